/*
 * Gives a test a window whose messages it takes out by hand, one at a time, at once or after a
 * wait. Taking must happen on the thread that made the window, since PeekMessageA only sees
 * windows of the calling thread.
 */
#pragma once

#include "platform/platform.h"
#include "support/wait.h"

namespace support {

// A message-only window of the test's thread, standing where the controller's would.
class Inbox {
public:
    Inbox() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TestInbox";
        // The class stays registered, so for a second Inbox this call fails and the window is made
        // from the existing class.
        RegisterClassA(&windowClass);
        m_hwnd = CreateWindowExA(0, "TestInbox", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
    }
    ~Inbox() { DestroyWindow(m_hwnd); }

    HWND hwnd() const { return m_hwnd; }

    bool poll(MSG &message) { return PeekMessageA(&message, m_hwnd, 0, 0, PM_REMOVE); }

    bool empty() {
        // A message that is found here is removed and lost.
        MSG message;
        return !poll(message);
    }

    MSG next() {
        MSG message{};
        waitUntil("a message is posted", [&] { return poll(message); });
        return message;
    }

private:
    HWND m_hwnd;
};

}  // namespace support
