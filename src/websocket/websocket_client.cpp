#include "websocket/websocket_client.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <utility>

#include "core/support/threading.h"

namespace VornMsgSdk {
namespace {

namespace ws = websocketpp;

// What the servers have always seen, whichever release of websocketpp we are built with.
constexpr const char *USER_AGENT = "WebSocket++/0.7.0";

constexpr const char *UNKNOWN_ERROR = "Generic error";

// The address is the directory's text, and it goes into the request line and a header unescaped.
bool couldWriteIntoHandshake(std::string_view address) {
    return std::any_of(address.begin(), address.end(),
                       [](unsigned char byte) { return byte <= ' ' || byte == 0x7F; });
}

// websocketpp reads the port with atoi, which takes a sign and wraps 4294967376 round to 80.
bool hasUnreadablePort(std::string_view address) {
    const std::size_t hostEnd =
        address.find_first_of(":/", address.substr(0, 1) == "[" ? address.find(']') : 0);
    if (hostEnd == std::string_view::npos || address[hostEnd] == '/') return false;
    const std::string_view port = address.substr(0, address.find('/', hostEnd)).substr(hostEnd + 1);
    std::uint16_t number = 0;
    return !port.empty() &&
           std::from_chars(port.data(), port.data() + port.size(), number).ec != std::errc();
}

// Throws websocketpp::exception for an address that must not be connected to.
ws::uri_ptr uriOf(const std::string &address) {
    auto uri = std::make_shared<ws::uri>("ws://" + address + "/websocket");
    if (!uri->get_valid() || couldWriteIntoHandshake(address) || hasUnreadablePort(address)) {
        throw ws::exception(make_error_code(ws::error::invalid_uri));
    }
    // Asio would resolve the empty name to this machine, and the registration would go to whatever
    // listens here. It fails like any other name that does not resolve.
    if (uri->get_host().empty()) {
        throw ws::exception(make_error_code(ws::transport::error::pass_through));
    }
    return uri;
}

std::string closeText(ws::close::status::value code, const char *reason) {
    return "code=" + std::to_string(code) + ", reason=" + reason;
}

// websocketpp only shuts an ended connection's socket down. On Windows that leaves its read pending
// until the server speaks, so a silent server would keep the thread, and the client busy, for ever.
void closeSocket(ws::client<ws::config::asio_client>::connection_type &connection) {
    boost::system::error_code ignored;
    // Under Wine, closing alone leaves a blocked write pending.
    connection.get_raw_socket().cancel(ignored);
    connection.get_raw_socket().close(ignored);
}

}  // namespace

// The worker's side

WebSocketClient::~WebSocketClient() {
    close();
}

void WebSocketClient::connect(const std::string &address) {
    // Held until the mark is set, because the new thread needs the lock to clear it.
    const CriticalScope scope(&m_lock);
    if (m_connected || m_thread) return;
    m_address = address;
    m_thread = startThread(run, this);
}

// websocketpp changes a connection's state without its lock when the connection ends, so its send
// and close are safe on the connection thread only, and both are queued for it, in order. A refusal
// there means that the connection is already on its way to the close event.

void WebSocketClient::send(const std::string &text) noexcept {
    const CriticalScope scope(&m_lock);
    if (!_isWritable()) return;
    try {
        boost::asio::post(m_endpoint->get_io_service(), [endpoint = m_endpoint, hdl = m_hdl, text] {
            ws::lib::error_code refused;
            endpoint->send(hdl, text, ws::frame::opcode::text, refused);
        });
    } catch (...) {
        // Dropped, like a refused frame.
    }
}

void WebSocketClient::close() noexcept {
    const CriticalScope scope(&m_lock);
    if (!_isWritable()) return;
    try {
        boost::asio::post(m_endpoint->get_io_service(), [endpoint = m_endpoint, hdl = m_hdl] {
            ws::lib::error_code refused;
            endpoint->close(hdl, ws::close::status::going_away, "", refused);
        });
        m_hdl.reset();
    } catch (...) {
        // The handle stays, so a later close can try again.
    }
}

bool WebSocketClient::_isWritable() const {
    return m_connected && m_endpoint && !m_hdl.expired();
}

bool WebSocketClient::isConnected() const {
    const CriticalScope scope(&m_lock);
    return m_connected;
}

bool WebSocketClient::isEnding() const {
    const CriticalScope scope(&m_lock);
    return m_ending;
}

bool WebSocketClient::isBusy() const {
    const CriticalScope scope(&m_lock);
    return m_thread != nullptr;
}

// The connection thread

DWORD WINAPI WebSocketClient::run(void *client) {
    auto &self = *static_cast<WebSocketClient *>(client);
    self.m_owedEvent = WS_EVENT_FAIL;
    std::unique_ptr<Endpoint> endpoint;  // Deleted last, when the worker can no longer reach it.
    try {
        endpoint = std::make_unique<Endpoint>();
        self._attempt(*endpoint);
    } catch (const std::exception &error) {
        self._reportAbort(error.what());
    } catch (...) {
        // It has no message of its own; the next line reports it.
    }
    self._reportAbort(UNKNOWN_ERROR);

    const CriticalScope scope(&self.m_lock);
    CloseHandle(std::exchange(self.m_thread, nullptr));
    self.m_endpoint = nullptr;
    self.m_ending = false;
    return 0;
}

void WebSocketClient::_attempt(Endpoint &endpoint) {
    _setEndpoint(&endpoint);
    endpoint.clear_access_channels(ws::log::alevel::all);
    endpoint.clear_error_channels(ws::log::elevel::all);
    endpoint.set_user_agent(USER_AGENT);
    endpoint.init_asio();

    // A connection takes the endpoint's handlers when it is created.
    using std::placeholders::_1;
    using std::placeholders::_2;
    endpoint.set_message_handler(std::bind(&WebSocketClient::onMessage, this, _1, _2));
    endpoint.set_open_handler(std::bind(&WebSocketClient::onOpen, this, _1));
    endpoint.set_close_handler(std::bind(&WebSocketClient::onClose, this, _1));
    endpoint.set_fail_handler(std::bind(&WebSocketClient::onFail, this, _1));

    ws::lib::error_code error;
    const Endpoint::connection_ptr connection = endpoint.get_connection(uriOf(m_address), error);
    if (error) throw ws::exception(error);
    endpoint.connect(connection);
    endpoint.run();
}

// Ends an attempt that no handler has ended. Without an event the controller would neither tell the
// host nor try the next address.
void WebSocketClient::_reportAbort(const char *message) noexcept {
    if (!m_owedEvent) return;
    _enterEnding();
    try {
        if (m_owedEvent == WS_EVENT_CLOSE) {
            _postEnd(WS_EVENT_CLOSE, closeText(ws::close::status::abnormal_close, message));
        } else {
            _postEnd(WS_EVENT_FAIL, message);
        }
    } catch (...) {
        // Not even the event fits into memory.
    }
}

// Each handler writes the client's fields before it posts, so the worker never sees an event ahead
// of the state that it reports.
//
// After a handshake reply with a malformed extension header, websocketpp fails the connection and
// then goes on to open, read and close it. Hence the tests of m_owedEvent: nothing follows the end.

void WebSocketClient::onOpen(Hdl hdl) {
    if (!m_owedEvent) return;
    {
        const CriticalScope scope(&m_lock);
        m_connected = true;
        m_hdl = std::move(hdl);
    }
    _post(WS_EVENT_OPEN, {});
    m_owedEvent = WS_EVENT_CLOSE;
}

void WebSocketClient::onMessage(const Hdl &, const MessagePtr &message) {
    if (m_owedEvent) _post(WS_EVENT_MESSAGE, message->get_payload());
}

void WebSocketClient::onClose(const Hdl &hdl) {
    Endpoint *const endpoint = _enterEnding();
    if (!endpoint || !m_owedEvent) return;
    const Endpoint::connection_ptr connection = endpoint->get_con_from_hdl(hdl);
    closeSocket(*connection);
    _postEnd(WS_EVENT_CLOSE, closeText(connection->get_local_close_code(),
                                       connection->get_local_close_reason().c_str()));
    _setEndpoint(nullptr);
}

void WebSocketClient::onFail(const Hdl &hdl) {
    Endpoint *const endpoint = _enterEnding();
    if (!endpoint || !m_owedEvent) return;
    const Endpoint::connection_ptr connection = endpoint->get_con_from_hdl(hdl);
    closeSocket(*connection);
    _postEnd(WS_EVENT_FAIL, connection->get_local_close_reason());
}

// Gives the attempt's endpoint, read under the same hold of the lock.
WebSocketClient::Endpoint *WebSocketClient::_enterEnding() {
    const CriticalScope scope(&m_lock);
    m_connected = false;
    m_ending = true;
    return m_endpoint;
}

void WebSocketClient::_setEndpoint(Endpoint *endpoint) {
    const CriticalScope scope(&m_lock);
    m_endpoint = endpoint;
}

void WebSocketClient::_post(WsEventType type, std::string text) const {
    postRecord(m_hwnd, WM_SDK_WSEVENT, std::make_unique<WsEvent>(WsEvent{type, std::move(text)}));
}

void WebSocketClient::_postEnd(WsEventType type, std::string text) {
    _post(type, std::move(text));
    m_owedEvent.reset();
}

}  // namespace VornMsgSdk
