/*
 * Adapts POSIX sockets to the names that the shared socket code uses.
 */
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support::os {

using SocketHandle = int;
using BufferSize = size_t;
// Writing to a closed peer then returns an error instead of raising SIGPIPE.
constexpr int SEND_FLAGS = MSG_NOSIGNAL;

inline void startSockets() {}
inline void closeSocket(SocketHandle socket) {
    close(socket);
}

}  // namespace support::os
