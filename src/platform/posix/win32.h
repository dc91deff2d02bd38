// The few window, timer, thread and lock calls that the library uses, for systems without Win32.
// Unnamed parameters are ignored. No call throws; running out of memory is an ordinary failure.
//
// What the library relies on:
// - Any thread may post to a window. A post never waits for the window's thread, and the posts of
//   one thread come out in the order in which they were made.
// - A post that fails says so, and a post to a destroyed window fails.
// - Only the thread that created a window receives its messages.
// - Timers run on a monotonic clock. A tick comes out when no posted message waits, and a timer has
//   at most one tick waiting, however late it is fetched.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK

using BOOL = int;
using UINT = unsigned;
using DWORD = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = struct ThreadHandle *;
using HINSTANCE = struct ModuleTag *;
using HWND = struct WindowTag *;

// Windows and messages

constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT PM_REMOVE = 1;
constexpr std::nullptr_t HWND_MESSAGE = nullptr;  // Every window here is message-only.

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    WNDPROC lpfnWndProc;
    HINSTANCE hInstance;
    const char *lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

BOOL RegisterClassA(const WNDCLASSA *windowClass) noexcept;
BOOL UnregisterClassA(const char *className, HINSTANCE) noexcept;
HWND CreateWindowExA(DWORD, const char *className, const char *, DWORD, int, int, int, int, HWND,
                     void *, HINSTANCE, void *) noexcept;
BOOL DestroyWindow(HWND hwnd) noexcept;

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// Always removes the message. A null filter stands for every window of the calling thread.
BOOL PeekMessageA(MSG *message, HWND filter, UINT, UINT, UINT) noexcept;
LRESULT DispatchMessageA(const MSG *message) noexcept;

// Setting a timer again restarts it.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, void *) noexcept;
BOOL KillTimer(HWND hwnd, UINT_PTR id) noexcept;

inline HINSTANCE GetModuleHandleA(const char *) noexcept {
    return nullptr;
}
inline BOOL TranslateMessage(const MSG *) noexcept {
    return 0;
}
inline LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) noexcept {
    return 0;
}

// Threads

constexpr DWORD CREATE_SUSPENDED = 4;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

using LPTHREAD_START_ROUTINE = DWORD (*)(void *);

// The thread gets the default stack, and none of the signals that are meant for the host.
HANDLE CreateThread(void *, std::size_t, LPTHREAD_START_ROUTINE routine, void *argument,
                    DWORD flags, DWORD *) noexcept;
void ResumeThread(HANDLE thread) noexcept;
DWORD WaitForSingleObject(HANDLE thread, DWORD timeoutMs) noexcept;
// Releases the handle only: the thread runs on.
void CloseHandle(HANDLE thread) noexcept;
void Sleep(DWORD milliseconds) noexcept;

// Critical sections. Unlike on Windows, a thread must not enter one twice.

using CRITICAL_SECTION = pthread_mutex_t;

inline void InitializeCriticalSection(CRITICAL_SECTION *section) noexcept {
    pthread_mutex_init(section, nullptr);
}
inline void DeleteCriticalSection(CRITICAL_SECTION *section) noexcept {
    pthread_mutex_destroy(section);
}
inline void EnterCriticalSection(CRITICAL_SECTION *section) noexcept {
    pthread_mutex_lock(section);
}
inline void LeaveCriticalSection(CRITICAL_SECTION *section) noexcept {
    pthread_mutex_unlock(section);
}
