// Plain TCP on loopback. The test's own thread plays the server, step by step; a step that does not
// come about within PATIENCE throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "support/wait.h"

namespace support {

class Socket {
public:
    explicit Socket(std::intptr_t handle = -1) : m_handle(handle) {}
    Socket(Socket &&other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
    Socket &operator=(Socket &&other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Socket() { close(); }

    std::intptr_t handle() const { return m_handle; }

    // Data, the peer's close, or on a listening socket a connection.
    bool readableWithin(std::chrono::milliseconds time) const;
    std::string read(std::size_t count);
    // An HTTP head, up to and including its empty line.
    std::string readHead();
    // Whatever comes until the peer closes or resets the connection.
    std::string readToEnd();
    void write(std::string_view bytes);

    void close();
    void reset();

private:
    std::string _readSome(std::size_t most);

    std::intptr_t m_handle;
};

class Listener {
public:
    enum Mode {
        Accepting,
        Refusing,      // Holds a port on which nobody listens.
        Unresponsive,  // Its backlog is full, so a connection is neither made nor refused.
    };
    explicit Listener(Mode mode = Accepting);

    const std::string &port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + m_port; }

    Socket accept();
    bool calledWithin(std::chrono::milliseconds time) const {
        return m_socket.readableWithin(time);
    }

private:
    Socket m_socket;
    Socket m_filler;
    std::string m_port;
};

}  // namespace support
