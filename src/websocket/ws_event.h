#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace VornMsgSdk {

// WPARAM is a heap WsEvent, which the receiver frees.
constexpr UINT WM_SDK_WSEVENT = WM_USER + 4001;

// An attempt gives either one FAIL, or one OPEN, its MESSAGEs and one CLOSE.
enum WsEventType : std::int32_t {
    WS_EVENT_OPEN = 0,     // No text.
    WS_EVENT_CLOSE = 1,    // "code=<number>, reason=<text>"
    WS_EVENT_FAIL = 2,     // The error's message.
    WS_EVENT_MESSAGE = 3,  // The payload, every byte of it.
};

struct WsEvent {
    WsEventType m_type;
    std::string m_text;
};

}  // namespace VornMsgSdk
