// The event queue: filled by the worker, drained by the host's threads.
#include <string_view>

#include "core/controller.h"
#include "core/reply.h"

namespace VornMsgSdk {

// One hold of the lock throughout, so that the events removed are exactly the ones copied.
int VornMsgController::fetch(char *buffer, int length) {
    const CriticalScope scope(&m_eventLock);
    const int result = copyReply(jsonToString(jsonStringArray(m_events).get()), buffer, length);
    if (buffer && result > 0) m_events.clear();
    return result;
}

int VornMsgController::fetchOne(char *buffer, int length) {
    const CriticalScope scope(&m_eventLock);
    const std::string_view oldest = m_events.empty() ? std::string_view() : m_events.front();
    const int result = copyReply(oldest, buffer, length);
    if (buffer && result > 0) m_events.pop_front();
    return result;
}

void VornMsgController::pushEvent(const std::string &text) {
    const CriticalScope scope(&m_eventLock);
    m_events.push_back(text);
    if (m_events.size() > EVENT_QUEUE_LIMIT) m_events.pop_front();
}

void VornMsgController::notify(const std::string &code, const std::string &reason) {
    const JsonPtr notification = jsonOwn(cJSON_CreateObject());
    jsonAddString(notification.get(), "cmd", "notify");
    jsonAddString(notification.get(), "code", code.c_str());
    jsonAddString(notification.get(), "reason", reason.c_str());
    pushEvent(jsonToString(notification.get()));
}

}  // namespace VornMsgSdk
