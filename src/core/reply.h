#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string_view>

namespace VornMsgSdk {

constexpr int REPLY_REFUSED = -1;

// Copies a reply into the host's buffer, whole or not at all, and gives its length. A null buffer
// asks for the length alone.
inline int copyReply(std::string_view reply, char *buffer, int length) {
    if (reply.size() > static_cast<std::size_t>(INT_MAX)) return REPLY_REFUSED;
    const int size = static_cast<int>(reply.size());
    if (!buffer) return size;
    if (length < size) return REPLY_REFUSED;
    std::copy(reply.begin(), reply.end(), buffer);
    return size;
}

}  // namespace VornMsgSdk
