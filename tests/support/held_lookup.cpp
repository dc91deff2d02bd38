#include "support/held_lookup.h"

#include <atomic>
#include <string_view>

#include "support/os.h"
#include "support/wait.h"

namespace support {
namespace {

std::atomic<bool> held{false};

bool holdLookup(const char *name) {
    if (std::string_view(name) != HeldLookup::ADDRESS) return false;
    while (held) {
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

HeldLookup::HeldLookup(void *library) {
    held = true;
    os::interceptLookups(library, holdLookup);
}

HeldLookup::~HeldLookup() {
    held = false;
}

}  // namespace support
