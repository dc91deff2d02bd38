// The host's commands, on the worker thread.
#include "core/command.h"
#include "core/controller.h"
#include "core/support/debug_log.h"
#include "directory/address_manager.h"
#include "websocket/websocket_client.h"

namespace VornMsgSdk {
namespace {

// Lists the command's own items, duplicates included, whatever the subscribed set holds.
std::string groupsPayload(const cJSON *groups) {
    const JsonPtr payload = jsonOwn(cJSON_CreateObject());
    jsonAddMember(payload.get(), "groups", jsonStringArray(jsonItemStrings(groups)));
    return jsonToString(payload.get());
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): the caller moves the message's text in.
void VornMsgController::handleJson(std::string json, std::int32_t context) {
    debugLog("handle json %s", json.c_str());
    const JsonPtr tree = jsonParse(json.c_str());
    switch (commandOf(tree.get())) {
        case Command::Regist:
            regist(jsonGetMember(tree.get(), "info"), context);
            break;
        case Command::Sub:
            sub(jsonGetMember(tree.get(), "groups"), context);
            break;
        case Command::Unsub:
            unsub(jsonGetMember(tree.get(), "groups"), context);
            break;
        case Command::ConfigHttp:
            m_addressManager->setUrl(jsonGetString(tree.get(), "address"));
            break;
        case Command::Close:
            // The connection itself is closed when the server has answered this "unsub".
            unsub(m_subInfo->toJsonArray().get(), context);
            break;
        case Command::Unknown:
            break;
    }
}

void VornMsgController::regist(const cJSON *info, std::int32_t context) {
    *m_registInfo = {context, jsonToString(info)};
    if (m_wsClient->isConnected()) {
        sendMessage("regist", context, m_registInfo->m_info);
    } else if (m_addressManager->hasAddresses()) {
        connect();
    } else {
        m_addressManager->startRequest();
    }
}

// Does nothing when no registration is stored: the empty text does not parse.
void VornMsgController::_rerunRegistration() {
    const JsonPtr info = jsonParse(m_registInfo->m_info.c_str());
    if (info) regist(info.get(), m_registInfo->m_context);
}

void VornMsgController::sub(const cJSON *groups, std::int32_t context) {
    m_subInfo->addGroups(groups);
    m_subInfo->m_context = context;
    if (m_wsClient->isConnected()) {
        sendMessage("sub", context, groupsPayload(groups));
    } else {
        // The whole set goes out once a server has accepted the registration.
        _rerunRegistration();
    }
}

void VornMsgController::unsub(const cJSON *groups, std::int32_t context) {
    if (m_subInfo->m_groups.empty()) return;
    m_subInfo->removeGroups(groups);
    if (m_subInfo->m_groups.empty()) m_autoReconnect = false;
    sendMessage("unsub", context, groupsPayload(groups));
}

}  // namespace VornMsgSdk
