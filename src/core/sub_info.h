#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/support/json.h"

namespace VornMsgSdk {

// What the host has subscribed to. The worker's alone.
struct SubInfo {
    std::int32_t m_context = 0;         // Of the last "sub".
    std::vector<std::string> m_groups;  // No name twice; in the order in which they were added.

    // The names are the children of `groups`, which may be null. One that is no string counts as
    // "".
    void addGroups(const cJSON *groups);
    void removeGroups(const cJSON *groups);

    JsonPtr toJsonArray() const;
};

}  // namespace VornMsgSdk
