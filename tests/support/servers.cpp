/*
 * Builds the replies and WebSocket frames of a scripted server and reads the client's side of the
 * talk. Directory answers one HTTP request per call and then hangs up. Connection takes one client
 * through the upgrade in its constructor, after which frames can be exchanged in the order of the
 * script. Any departure from the script throws.
 */
#include "support/servers.h"

#include <array>
#include <websocketpp/base64/base64.hpp>
#include <websocketpp/sha1/sha1.hpp>

#include "support/os.h"

namespace support {
namespace {

std::string bigEndian(std::uint64_t value, int bytes) {
    std::string text;
    while (bytes-- > 0) {
        // Highest byte first: 1001 in 2 bytes is shifted by 8 and then by 0, which gives 03 E9.
        text += static_cast<char>(value >> (8 * bytes));
    }
    return text;
}

std::size_t fromBigEndian(const std::string &bytes) {
    std::size_t value = 0;
    for (const char byte : bytes) {
        // Without the cast, a byte from 0x80 up could be negative and would set all the higher
        // bits.
        value = value << 8 | static_cast<unsigned char>(byte);
    }
    return value;
}

}  // namespace

std::string httpReply(const std::string &body, int status, const std::string &headers) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string listing(const std::vector<std::string> &addresses) {
    std::string items;
    for (const std::string &address : addresses) {
        items += (items.empty() ? "\"" : ",\"") + address + '"';
    }
    return R"({"code":"OK","data":{"addr_list":[)" + items + "]}}";
}

std::string headerOf(const std::string &head, const std::string &name) {
    // The line break in front keeps the name from matching inside another header's name. The case
    // must match too.
    const std::size_t line = head.find("\r\n" + name + ": ");
    if (line == std::string::npos) return "";
    // The 4 counts the line break before the name and the colon and space after it.
    const std::size_t start = line + name.size() + 4;
    return head.substr(start, head.find('\r', start) - start);
}

std::string Directory::answer(const std::string &reply) {
    Socket client = accept();
    std::string head = client.readHead();
    client.write(reply);
    return head;
}

std::string Directory::list(const std::vector<std::string> &addresses) {
    return answer(httpReply(listing(addresses)));
}

void Directory::hangUp() {
    Socket client = accept();
    // Once a byte has come, the requesting thread is running and is part of the count below.
    client.read(1);
    // Must be counted before the close, which lets that thread end.
    const int threads = os::countThreads();
    client.close();
    waitUntil("the request thread has ended", [&] { return os::countThreads() < threads; });
}

std::string frameHeader(int opcode, std::size_t size, bool final) {
    const std::string first(1, static_cast<char>((final ? 0x80 : 0) | opcode));
    // Sizes up to 125 fit the second byte itself. 126 becomes 7E 00 7E, and 65536 becomes 7F with
    // eight bytes of length.
    if (size < 126) return first + bigEndian(size, 1);
    if (size < 65536) return first + '\x7E' + bigEndian(size, 2);
    return first + '\x7F' + bigEndian(size, 8);
}

std::string frame(int opcode, std::string_view payload, bool final) {
    return frameHeader(opcode, payload.size(), final).append(payload);
}

std::string closeFrame(int code, const std::string &reason) {
    return frame(CLOSE, bigEndian(static_cast<std::uint64_t>(code), 2) + reason);
}

std::string upgradeReply(const std::string &request, const std::string &moreHeaders) {
    // A request without the key still gives a complete reply, but its accept value fits no real
    // key.
    const std::string seed =
        headerOf(request, "Sec-WebSocket-Key") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    std::array<unsigned char, 20> digest{};
    websocketpp::sha1::calc(seed.data(), seed.size(), digest.data());
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           websocketpp::base64_encode(digest.data(), digest.size()) + "\r\n" + moreHeaders + "\r\n";
}

// The base class is initialised first, so the head is read from the client just accepted.
Connection::Connection(Listener &server) : Socket(server.accept()), m_request(readHead()) {
    write(upgradeReply(m_request));
}

std::string Connection::receive(Opcode expected) {
    const std::size_t first = fromBigEndian(read(1));
    const std::size_t second = fromBigEndian(read(1));
    if (!(second & 0x80)) throw std::runtime_error("the client's frame is not masked");
    std::size_t size = second & 0x7F;
    // 126 and 127 are no sizes but say that the size follows in 2 or 8 bytes.
    if (size >= 126) size = fromBigEndian(read(size == 126 ? 2 : 8));
    const std::string mask = read(4);
    std::string payload = read(size);
    for (std::size_t i = 0; i < size; ++i) {
        payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    }
    // Checked only after the payload is read, so that the error can show it. A final text frame
    // begins with 0x81; a fragment lacks the top bit and fails here.
    if (first != (0x80U | expected)) {
        throw std::runtime_error("unexpected frame " + std::to_string(first) + ": " + payload);
    }
    return payload;
}

void Connection::acceptClose() {
    if (receive(CLOSE) != bigEndian(1001, 2)) throw std::runtime_error("not a plain close 1001");
    write(closeFrame(1001));
    close();
}

}  // namespace support
