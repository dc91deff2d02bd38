// The directory and the message server, as far as a script needs them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/sockets.h"

namespace support {

// HTTP

std::string httpReply(const std::string &body, int status = 200, const std::string &headers = "");
// The body with which a directory lists addresses.
std::string listing(const std::vector<std::string> &addresses);
std::string headerOf(const std::string &head, const std::string &name);

struct Directory : Listener {
    std::string url() const { return "http://" + address() + "/servers"; }
    // Each answers the next request and returns its head.
    std::string answer(const std::string &reply);
    std::string list(const std::vector<std::string> &addresses);
    // Hangs up on the next request once it has begun to speak, and waits for its thread's end: the
    // library starts no further request before that, even after it has reported the failure.
    void hangUp();
};

// WebSocket

enum Opcode { CONTINUATION = 0, TEXT = 1, BINARY = 2, CLOSE = 8, PING = 9, PONG = 10 };

std::string frameHeader(int opcode, std::size_t size, bool final = true);
std::string frame(int opcode, std::string_view payload, bool final = true);
std::string closeFrame(int code, const std::string &reason = "");
// The reply that accepts a handshake request.
std::string upgradeReply(const std::string &request, const std::string &moreHeaders = "");

class Connection : public Socket {
public:
    // Accepts the next client, and its handshake.
    explicit Connection(Listener &server);

    const std::string &request() const { return m_request; }

    void send(std::string_view text) { write(frame(TEXT, text)); }
    // The payload of the next frame, which must be final, masked and of this kind.
    std::string receive(Opcode expected = TEXT);
    // Takes the client's close frame, which must be 1001 without a reason, answers and hangs up.
    void acceptClose();

private:
    std::string m_request;
};

}  // namespace support
