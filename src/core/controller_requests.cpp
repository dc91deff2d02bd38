// The outgoing side, on the worker thread. Nothing here reports to the host: what it learns comes
// from the server's replies and the connection's events.
#include <utility>

#include "core/controller.h"
#include "core/support/debug_log.h"
#include "directory/address_manager.h"
#include "websocket/websocket_client.h"

namespace VornMsgSdk {

void VornMsgController::sendMessage(const std::string &name, std::int32_t context,
                                    const std::string &payload) {
    debugLog("sendMessage %s %s\n", name.c_str(), payload.c_str());
    if (!m_wsClient->isConnected()) return;
    JsonPtr data = jsonParse(payload.c_str());
    if (!data) return;

    const JsonPtr envelope = jsonOwn(cJSON_CreateObject());
    jsonAddMember(envelope.get(), "data", std::move(data));
    jsonAddString(envelope.get(), "cmd", name.c_str());
    jsonAddContext(envelope.get(), context);
    jsonAddString(envelope.get(), "version", PROTOCOL_VERSION);
    m_wsClient->send(jsonToString(envelope.get()));
}

void VornMsgController::_sendHeartbeat() {
    const JsonPtr heartbeat = jsonOwn(cJSON_CreateObject());
    jsonAddString(heartbeat.get(), "cmd", "heartbeat");
    m_wsClient->send(jsonToString(heartbeat.get()));
}

void VornMsgController::connect() {
    // The turn advances even when this start is dropped, or joins one that already waits. The list
    // is tested afterwards, because a request thread may empty it at any moment.
    std::string address = m_addressManager->nextAddress();
    if (address.empty() && !m_addressManager->hasAddresses()) return;

    // An attempt under way makes this start needless: its event is yet to come. One that is ending
    // has had its say, and nothing would follow a dropped start. Asked in this order, a thread that
    // ends between the two questions cannot pass for one under way.
    const bool underWay = !m_wsClient->isEnding() && m_wsClient->isBusy();
    if (!underWay && !m_waitingStart) m_waitingStart = std::move(address);
    _makeWaitingStart();
}

// Every pass of the pump tries this again. One start in a pass is the limit, or attempts that fail
// at once could keep the worker from ever sleeping.
void VornMsgController::_makeWaitingStart() {
    if (!m_waitingStart || m_startedInThisPass || m_wsClient->isBusy()) return;
    m_wsClient->connect(*m_waitingStart);
    m_waitingStart.reset();
    m_startedInThisPass = true;
}

}  // namespace VornMsgSdk
