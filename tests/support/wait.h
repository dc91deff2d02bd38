#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace support {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long anything that must happen may take: more than the heartbeat's period. Only a failing
// test waits this long.
constexpr std::chrono::milliseconds PATIENCE = 45s;

// How long to watch for something that must not happen: several passes of the pump.
constexpr std::chrono::milliseconds QUIET = 600ms;

// Like everything in this folder, it fails a test by throwing.
template <typename Condition>
void waitUntil(const std::string &what, Condition condition) {
    const Clock::time_point deadline = Clock::now() + PATIENCE;
    while (!condition()) {
        if (Clock::now() > deadline) throw std::runtime_error("gave up waiting until " + what);
        std::this_thread::sleep_for(1ms);
    }
}

template <typename Condition>
bool staysTrue(Condition condition, std::chrono::milliseconds duration = QUIET) {
    const Clock::time_point end = Clock::now() + duration;
    for (; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
        if (!condition()) return false;
    }
    return condition();
}

}  // namespace support
