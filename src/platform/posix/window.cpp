#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/posix/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT SHORTEST_PERIOD_MS = 10;

struct Timer {
    Clock::duration period;
    Clock::time_point due;
};

struct Window {
    WNDPROC procedure = nullptr;
    std::thread::id owner;
    std::deque<MSG> posted;
    std::map<UINT_PTR, Timer> timers;
};

struct Registry {
    std::mutex mutex;  // Guards the rest. Never held while a window procedure runs.
    std::map<std::string, WNDPROC, std::less<>> classes;
    std::map<HWND, Window> windows;
    std::uintptr_t lastHandle = 0;  // Handles are never reused, so a stale one stays invalid.
};

Registry &theRegistry() {
    static Registry registry;
    return registry;
}

// Runs an action under the registry's lock. Without memory the result is its type's zero value.
template <typename Action>
std::invoke_result_t<Action, Registry &> withRegistry(Action action) noexcept {
    try {
        Registry &registry = theRegistry();
        const std::lock_guard lock(registry.mutex);
        return action(registry);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

// The same for one window, with the zero value also when there is no such window.
template <typename Action>
std::invoke_result_t<Action, Window &> withWindow(HWND hwnd, Action action) noexcept {
    return withRegistry([&](Registry &registry) -> std::invoke_result_t<Action, Window &> {
        const auto found = registry.windows.find(hwnd);
        if (found == registry.windows.end()) return {};
        return action(found->second);
    });
}

bool takeMessage(HWND hwnd, Window &window, MSG &message) {
    if (!window.posted.empty()) {
        message = window.posted.front();
        window.posted.pop_front();
        return true;
    }
    for (auto &[id, timer] : window.timers) {
        const Clock::duration late = Clock::now() - timer.due;
        if (late < Clock::duration::zero()) continue;
        // Missed ticks are skipped, and the next one keeps to the original beat.
        timer.due += timer.period * (late / timer.period + 1);
        message = {hwnd, WM_TIMER, id, 0};
        return true;
    }
    return false;
}

}  // namespace

BOOL RegisterClassA(const WNDCLASSA *windowClass) noexcept {
    return withRegistry([&](Registry &registry) {
        return registry.classes.emplace(windowClass->lpszClassName, windowClass->lpfnWndProc)
            .second;
    });
}

BOOL UnregisterClassA(const char *className, HINSTANCE) noexcept {
    return withRegistry([&](Registry &registry) { return registry.classes.erase(className) != 0; });
}

HWND CreateWindowExA(DWORD, const char *className, const char *, DWORD, int, int, int, int, HWND,
                     void *, HINSTANCE, void *) noexcept {
    return withRegistry([&](Registry &registry) -> HWND {
        const auto found = registry.classes.find(className);
        if (found == registry.classes.end()) return nullptr;
        auto *const hwnd = reinterpret_cast<HWND>(++registry.lastHandle);
        Window &window = registry.windows[hwnd];
        window.procedure = found->second;
        window.owner = std::this_thread::get_id();
        return hwnd;
    });
}

BOOL DestroyWindow(HWND hwnd) noexcept {
    return withRegistry([&](Registry &registry) { return registry.windows.erase(hwnd) != 0; });
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return withWindow(hwnd, [&](Window &window) {
        window.posted.push_back({hwnd, message, wParam, lParam});
        return true;
    });
}

BOOL PeekMessageA(MSG *message, HWND filter, UINT, UINT, UINT) noexcept {
    return withRegistry([&](Registry &registry) {
        for (auto &[hwnd, window] : registry.windows) {
            if (window.owner != std::this_thread::get_id() || (filter && filter != hwnd)) continue;
            if (takeMessage(hwnd, window, *message)) return true;
        }
        return false;
    });
}

LRESULT DispatchMessageA(const MSG *message) noexcept {
    const WNDPROC procedure =
        withWindow(message->hwnd, [](const Window &window) { return window.procedure; });
    if (!procedure) return 0;
    return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, void *) noexcept {
    const std::chrono::milliseconds period(std::max(periodMs, SHORTEST_PERIOD_MS));
    return withWindow(hwnd, [&](Window &window) {
        window.timers[id] = {period, Clock::now() + period};
        return id;
    });
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) noexcept {
    return withWindow(hwnd, [&](Window &window) { return window.timers.erase(id) != 0; });
}
