/*
 * Plays the server's end of TCP connections on loopback with blocking calls, each wait for the
 * client bounded by select. Reads go through _readSome, which waits up to PATIENCE and gives an
 * empty string at the end of the connection; its callers decide whether that is an error. A
 * Listener takes a free port from the system and, by its mode, accepts, refuses or ignores
 * clients.
 */
#include "support/sockets.h"

#include "os_sockets.h"

namespace support {
namespace {

os::SocketHandle native(const Socket &socket) {
    return static_cast<os::SocketHandle>(socket.handle());
}

Socket own(os::SocketHandle handle) {
    Socket socket(static_cast<std::intptr_t>(handle));
    // Winsock's INVALID_SOCKET also becomes -1 in the signed type, so one check serves both
    // systems.
    if (socket.handle() == -1) throw std::runtime_error("no socket");
    return socket;
}

template <typename Value>
void setOption(const Socket &socket, int level, int name, const Value &value) {
    setsockopt(native(socket), level, name, reinterpret_cast<const char *>(&value), sizeof value);
}

}  // namespace

bool Socket::readableWithin(std::chrono::milliseconds time) const {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(native(*this), &readable);
    // 1500 ms becomes 1 s and 500000 us.
    timeval timeout{static_cast<int>(time / 1s), static_cast<int>(time % 1s / 1us)};
    return select(static_cast<int>(m_handle) + 1, &readable, nullptr, nullptr, &timeout) > 0;
}

std::string Socket::_readSome(std::size_t most) {
    if (!readableWithin(PATIENCE)) throw std::runtime_error("the client sent nothing");
    std::string bytes(most, '\0');
    const auto count = recv(native(*this), bytes.data(), static_cast<os::BufferSize>(most), 0);
    // An orderly close gives 0 and a reset -1; both end up as an empty string.
    bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return bytes;
}

std::string Socket::read(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
        const std::string more = _readSome(count - bytes.size());
        if (more.empty()) throw std::runtime_error("the client closed the connection");
        bytes += more;
    }
    return bytes;
}

std::string Socket::readHead() {
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Byte by byte, so that nothing behind the head is taken from the reads that follow.
        head += read(1);
    }
    return head;
}

std::string Socket::readToEnd() {
    std::string bytes;
    for (std::string more; !(more = _readSome(4096)).empty();) {
        bytes += more;
    }
    return bytes;
}

void Socket::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto count = send(native(*this), bytes.data(),
                                static_cast<os::BufferSize>(bytes.size()), os::SEND_FLAGS);
        if (count <= 0) throw std::runtime_error("the client is gone");
        // send may take only a part; the rest goes out in the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

void Socket::close() {
    if (m_handle != -1) os::closeSocket(native(*this));
    // Makes a second close, such as the destructor's, do nothing.
    m_handle = -1;
}

void Socket::reset() {
    // Lingering for zero seconds makes the close drop the connection with a reset instead of an
    // orderly end.
    setOption(*this, SOL_SOCKET, SO_LINGER, linger{1, 0});
    close();
}

Listener::Listener(Mode mode) {
    os::startSockets();
    m_socket = own(socket(AF_INET, SOCK_STREAM, 0));
    // The port stays 0, which asks the system for a free one; getsockname then writes the chosen
    // port into `local`.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto *const name = reinterpret_cast<sockaddr *>(&local);
    socklen_t size = sizeof local;
    if (bind(native(m_socket), name, size) != 0 ||
        getsockname(native(m_socket), name, &size) != 0) {
        throw std::runtime_error("no port");
    }
    m_port = std::to_string(ntohs(local.sin_port));

    // A port that is bound without listening refuses connections and cannot be taken by another
    // listener.
    if (mode != Refusing) listen(native(m_socket), mode == Unresponsive ? 0 : 16);
    if (mode == Unresponsive) {
        m_filler = own(socket(AF_INET, SOCK_STREAM, 0));
        // `name` holds the real port by now. The filler is never accepted, so it keeps its place
        // in the backlog.
        if (connect(native(m_filler), name, size) != 0 || !calledWithin(PATIENCE)) {
            throw std::runtime_error("cannot fill the backlog");
        }
    }
}

Socket Listener::accept() {
    // Waiting first keeps accept from blocking for good when no client comes.
    if (!calledWithin(PATIENCE)) throw std::runtime_error("no client came to " + address());
    Socket peer = own(::accept(native(m_socket), nullptr, nullptr));
    setOption(peer, IPPROTO_TCP, TCP_NODELAY, 1);
    return peer;
}

}  // namespace support
