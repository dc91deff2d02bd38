#include "support/allocation_fault.h"

#include <cjson/cJSON.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace support {
namespace {

std::atomic<bool> armed{false};
std::atomic<bool> inTestThreads{false};
std::atomic<int> remaining{0};
thread_local bool isTestThread = false;

void *allocate(std::size_t size) {
    if (armed && isTestThread == inTestThreads && remaining-- == 0) return nullptr;
    return std::malloc(size ? size : 1);
}

// Before main, so before any thread parses.
const bool hooked = [] {
    cJSON_Hooks hooks{allocate, std::free};
    cJSON_InitHooks(&hooks);
    return true;
}();

}  // namespace

AllocationFault::AllocationFault(Where where, int skipped) {
    spareThisThread();
    inTestThreads = where == ThisThread;
    remaining = skipped;
    armed = hooked;
}

AllocationFault::~AllocationFault() {
    armed = false;
}

bool AllocationFault::reached() {
    return remaining < 0;
}

void AllocationFault::spareThisThread() {
    isTestThread = true;
}

}  // namespace support

void *operator new(std::size_t size) {
    if (void *memory = support::allocate(size)) return memory;
    throw std::bad_alloc();
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    return support::allocate(size);
}

void operator delete(void *memory) noexcept {
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept {
    std::free(memory);
}
