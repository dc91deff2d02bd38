/*
 * Adapts Winsock to the names that the shared socket code uses.
 */
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

namespace support::os {

using SocketHandle = SOCKET;
using BufferSize = int;
constexpr int SEND_FLAGS = 0;

// Winsock counts its start-ups, so a call from each listener does no harm.
inline void startSockets() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}
inline void closeSocket(SocketHandle socket) {
    closesocket(socket);
}

}  // namespace support::os
