#include "core/sub_info.h"

#include <algorithm>
#include <utility>

namespace VornMsgSdk {

void SubInfo::addGroups(const cJSON *groups) {
    for (std::string &name : jsonItemStrings(groups)) {
        const auto found = std::find(m_groups.begin(), m_groups.end(), name);
        if (found == m_groups.end()) m_groups.push_back(std::move(name));
    }
}

void SubInfo::removeGroups(const cJSON *groups) {
    for (const std::string &name : jsonItemStrings(groups)) {
        const auto found = std::find(m_groups.begin(), m_groups.end(), name);
        if (found != m_groups.end()) m_groups.erase(found);
    }
}

JsonPtr SubInfo::toJsonArray() const {
    return jsonStringArray(m_groups);
}

}  // namespace VornMsgSdk
