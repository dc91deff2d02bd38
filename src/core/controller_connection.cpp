// The connection's state machine, on the worker thread.
#include "core/controller.h"
#include "core/support/debug_log.h"
#include "directory/address_manager.h"
#include "websocket/websocket_client.h"

namespace VornMsgSdk {

void VornMsgController::onOpen() {
    m_autoReconnect = true;
    m_reconnectAttempts = 0;
    if (!m_heartbeatTimer) _setTimer(m_heartbeatTimer, IDT_HEARTBEAT, HEARTBEAT_INTERVAL_MS);
    // Only the registration goes out here. The groups follow when the server answers it with "OK".
    if (!m_registInfo->m_info.empty()) {
        sendMessage("regist", m_registInfo->m_context, m_registInfo->m_info);
    }
}

void VornMsgController::onDisconnect(bool failed, const std::string &text) {
    debugLog("on disconnect, error %d, %s\n", failed ? 1 : 0, text.c_str());
    _killTimer(m_heartbeatTimer);
    notify(failed ? "CONNECT_ERROR" : "DISCONNECT", text);
    if (m_autoReconnect) {
        reconnect(text);
    } else if (!m_subInfo->m_groups.empty()) {
        // Groups added after the last one was removed still need a connection, so this registers
        // again without a delay or a counted attempt.
        _rerunRegistration();
    }
}

void VornMsgController::reconnect(const std::string &reason) {
    if (m_wsClient->isConnected()) return;  // A newer connection has opened meanwhile.
    ++m_reconnectAttempts;
    // A remainder of 37, for example, waits 3,700 ms; the longest wait is 9,900 ms.
    const UINT delayMs = static_cast<UINT>(threadRand() % 100) * RECONNECT_DELAY_STEP_MS;
    notify("RECONNECT", reason);
    // Only an open resets the count, so five disconnects in a row each set the timer and the sixth
    // reports CONNECT_FAIL instead.
    if (m_reconnectAttempts <= RECONNECT_ATTEMPT_LIMIT) {
        _setTimer(m_reconnectTimer, IDT_RECONNECT, delayMs);
    } else {
        notify("CONNECT_FAIL", reason);
    }
}

// Asks the directory even when addresses are known; its result decides what follows.
void VornMsgController::_onReconnectTick() {
    // A Windows timer repeats until it is killed, and one tick must start one request.
    _killTimer(m_reconnectTimer);
    m_addressManager->startRequest();
}

void VornMsgController::onAddressResult(bool found) {
    if (!found) {
        notify("CONNECT_FAIL", "http_error");
    } else if (!m_wsClient->isConnected()) {
        _rerunRegistration();
    }
}

void VornMsgController::handleServerMessage(const std::string &text) {
    const JsonPtr message = jsonParse(text.c_str());
    if (!message) return;
    const std::string cmd = jsonGetString(message.get(), "cmd");
    const bool subscribed = !m_subInfo->m_groups.empty();

    if (cmd == "regist") {
        if (jsonGetString(message.get(), "code") != "OK") {
            m_autoReconnect = false;
            m_wsClient->close();
        } else if (subscribed) {
            // Passes a fresh array of the whole set, because sub() adds its argument to that same
            // set.
            sub(m_subInfo->toJsonArray().get(), m_subInfo->m_context);
        }
    } else if (cmd == "kick" || (cmd == "unsub" && !subscribed)) {
        // The closing leads to onDisconnect. A kick leaves m_autoReconnect alone, so a reconnect
        // may follow; removing the last group has already cleared it.
        m_wsClient->close();
    }
    pushEvent(text);
}

void VornMsgController::_setTimer(std::int32_t &timer, std::int32_t id, UINT periodMs) {
    _killTimer(timer);
    // The id is stored only on success, so zero keeps meaning that no timer runs.
    if (SetTimer(m_hwnd, static_cast<UINT_PTR>(id), periodMs, nullptr)) timer = id;
}

void VornMsgController::_killTimer(std::int32_t &timer) {
    if (timer) KillTimer(m_hwnd, static_cast<UINT_PTR>(timer));
    timer = 0;
}

}  // namespace VornMsgSdk
