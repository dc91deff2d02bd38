#include <gtest/gtest.h>

#include "core/sub_info.h"

using namespace VornMsgSdk;

namespace {

TEST(GroupSet, KeepsEachNameOnceInTheOrderOfAdding) {
    constexpr auto ADD = &SubInfo::addGroups;
    constexpr auto REMOVE = &SubInfo::removeGroups;
    const struct {
        void (SubInfo::*change)(const cJSON *);
        const char *groups;
        const char *result;
    } steps[] = {
        {ADD, nullptr, "[]"},
        {ADD, R"("abc")", "[]"},
        {ADD, R"(["a","b","a"])", R"(["a", "b"])"},
        {ADD, R"(["A","a"])", R"(["a", "b", "A"])"},
        {REMOVE, R"(["a","a","x"])", R"(["b", "A"])"},
        {ADD, R"({"key":"a"})", R"(["b", "A", "a"])"},
        {ADD, "[1,null]", R"(["b", "A", "a", ""])"},
        {REMOVE, R"([true,"A"])", R"(["b", "a"])"},
        {REMOVE, nullptr, R"(["b", "a"])"},
    };
    SubInfo set;
    for (const auto &step : steps) {
        (set.*step.change)(jsonParse(step.groups).get());
        ASSERT_EQ(jsonToString(set.toJsonArray().get()), step.result);
    }
}

}  // namespace
