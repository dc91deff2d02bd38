#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/support/critical_section.h"
#include "platform/platform.h"
#include "websocket/ws_event.h"

// Declared ahead, so that only the client's own source file reads websocketpp and Asio.
namespace websocketpp {
template <typename config>
class client;
namespace config {
struct asio_client;
}
namespace message_buffer {
template <template <class> class con_msg_manager>
class message;
namespace alloc {
template <typename message>
class con_msg_manager;
}
}  // namespace message_buffer
}  // namespace websocketpp

namespace VornMsgSdk {

// The one connection to a message server. Each attempt has a thread of its own, which reports to
// the window with WM_SDK_WSEVENT. The public operations are the worker's; none waits for the
// network.
//
//     Idle --connect--> Connecting --> Open --> Ending --thread's last step--> Idle
//                           '--------------------^
class WebSocketClient {
public:
    explicit WebSocketClient(HWND hwnd) : m_hwnd(hwnd) {}
    // Must not run while isBusy(): the connection thread uses the client up to its last step.
    virtual ~WebSocketClient();

    // Starts an attempt if the client is Idle, and otherwise does nothing.
    void connect(const std::string &address);
    // Sends one text frame. It is dropped if the connection is not open or the text is not UTF-8.
    void send(const std::string &text) noexcept;
    // Begins the closing handshake of an open connection. The close event follows.
    void close() noexcept;

    bool isConnected() const;
    // The attempt is over, but its thread is not. A name look-up that timed out can hold the client
    // in this state for many seconds.
    bool isEnding() const;
    // Anything but Idle.
    bool isBusy() const;

private:
    using Endpoint = websocketpp::client<websocketpp::config::asio_client>;
    using Hdl = std::weak_ptr<void>;
    using MessagePtr = std::shared_ptr<
        websocketpp::message_buffer::message<websocketpp::message_buffer::alloc::con_msg_manager>>;

    bool _isWritable() const;  // The caller holds m_lock.

    // The rest runs on the connection thread.
    static DWORD WINAPI run(void *client);
    void _attempt(Endpoint &endpoint);
    void _reportAbort(const char *message) noexcept;

    void onOpen(Hdl hdl);
    void onMessage(const Hdl &hdl, const MessagePtr &message);
    void onClose(const Hdl &hdl);
    void onFail(const Hdl &hdl);

    Endpoint *_enterEnding();
    void _setEndpoint(Endpoint *endpoint);
    void _post(WsEventType type, std::string text) const;
    void _postEnd(WsEventType type, std::string text);

    const HWND m_hwnd;
    bool m_connected = false;        // Guarded by m_lock.
    bool m_ending = false;           // Guarded by m_lock.
    HANDLE m_thread = nullptr;       // Guarded by m_lock. The busy mark.
    Endpoint *m_endpoint = nullptr;  // Guarded by m_lock. Owned by the connection thread.
    Hdl m_hdl;                       // Guarded by m_lock. Emptied by close().
    std::string m_address;           // Written only while no connection thread runs.
    // The event with which this attempt still has to end. The connection thread's alone.
    std::optional<WsEventType> m_owedEvent;
    mutable CriticalSection m_lock;
};

}  // namespace VornMsgSdk
