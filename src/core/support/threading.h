// How the library starts its threads, and how they hand heap records to the worker.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/platform.h"

namespace VornMsgSdk {

// Only the initial commit: every thread still gets the platform's default stack reservation.
constexpr std::size_t THREAD_STACK_SIZE = 1024;

// Null when no thread could be started.
inline HANDLE startThread(LPTHREAD_START_ROUTINE routine, void *argument, DWORD flags = 0) {
    return CreateThread(nullptr, THREAD_STACK_SIZE, routine, argument, flags, nullptr);
}

// Posts a record as a message's WPARAM. The message then owns it; if the post fails, it is freed.
template <typename Record>
void postRecord(HWND hwnd, UINT message, std::unique_ptr<Record> record, LPARAM lParam = 0) {
    // Windows would take a null window to mean the calling thread's queue, which nobody reads.
    if (hwnd && PostMessageA(hwnd, message, reinterpret_cast<WPARAM>(record.get()), lParam)) {
        static_cast<void>(record.release());
    }
}

// Takes over the record of a message that postRecord sent.
template <typename Record>
std::unique_ptr<Record> takeRecord(WPARAM wParam) {
    return std::unique_ptr<Record>(reinterpret_cast<Record *>(wParam));
}

}  // namespace VornMsgSdk
