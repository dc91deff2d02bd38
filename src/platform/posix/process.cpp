// On Linux, exit runs its handlers while our threads are still at work, so none may be registered
// that frees what those threads use. Against dlclose the library is linked as not deletable.
#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

// The linker sends every registration of a static destructor in this module here (--wrap).
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __wrap___cxa_atexit(void (*)(void *), void *, void *) {
    return 0;
}

namespace VornMsgSdk {

// libcurl would otherwise have OpenSSL register its clean-up at the first directory request.
void pinModule() noexcept {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

// glibc has one state of rand for the whole process, and that one is the host's. This is the same
// generator, in the state in which an unseeded rand starts.
int threadRand() noexcept {
    thread_local random_data generator{};
    alignas(std::int32_t) thread_local std::array<char, 128> state{};
    if (!generator.state) initstate_r(1, state.data(), state.size(), &generator);
    std::int32_t value = 0;
    random_r(&generator, &value);
    return value;
}

}  // namespace VornMsgSdk
