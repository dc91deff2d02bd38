#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <numeric>
#include <vector>

#include "api/vornmsg.h"
#include "core/controller.h"
#include "core/reply.h"
#include "support/allocation_fault.h"
#include "support/wait.h"

using namespace VornMsgSdk;
using namespace support;
using namespace std::string_literals;

namespace {

using Export = int (*)(char *, int);

class EventQueue : public testing::Test {
protected:
    std::unique_ptr<VornMsgController> controller{VornMsgController::getInstance()};
};

// Goes through every way of not taking the reply, and then takes it with a buffer that just fits.
void expectReply(Export take, const std::string &expected) {
    const int size = static_cast<int>(expected.size());
    const std::string untouched(expected.size() + 1, '#');
    std::string buffer = untouched;
    EXPECT_EQ(take(nullptr, -5), size);
    for (const int length : {size - 1, -1, INT_MIN}) {
        EXPECT_EQ(take(buffer.data(), length), SDK_ERR_BUFFER_TOO_SMALL);
        EXPECT_EQ(buffer, untouched);
    }
    EXPECT_EQ(take(buffer.data(), size), size);
    EXPECT_EQ(buffer, expected + '#');
}

TEST_F(EventQueue, FetchTakesEveryEventAsOneArray) {
    controller->pushEvent(R"({"cmd":"kick"})");
    controller->notify("CONNECT_FAIL", "http_error");
    controller->pushEvent(
        "[\x01"
        "1]\0rest"s);
    expectReply(fetch, R"(["{\"cmd\":\"kick\"}", "{\n\t\"cmd\":\t\"notify\",\n\t\"code\":\t)"
                       R"(\"CONNECT_FAIL\",\n\t\"reason\":\t\"http_error\"\n}", "[1]"])");
    expectReply(fetch, "[]");
}

TEST_F(EventQueue, FetchOneTakesTheOldestUnchanged) {
    const std::string raw =
        "[\x01"
        "1]\0rest"s;
    controller->pushEvent(raw);
    controller->notify("DISCONNECT", "a\"\x02\n\0b"s);
    expectReply(fetchOne, raw);
    expectReply(fetchOne,
                "{\n\t\"cmd\":\t\"notify\",\n\t\"code\":\t\"DISCONNECT\",\n"
                "\t\"reason\":\t\"a\\\"\\n\"\n}");
    expectReply(fetchOne, "");
}

TEST_F(EventQueue, ConcurrentPollersGetEachTextOnce) {
    constexpr int COUNT = 3000;
    std::atomic<int> taken{0};
    std::array<std::vector<int>, 4> seen;
    std::vector<std::thread> pollers;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        pollers.emplace_back([&, i] {
            for (char buffer[2048]; taken < COUNT; std::this_thread::yield()) {
                const int length = (i % 2 ? fetch : fetchOne)(buffer, sizeof buffer - 1);
                ASSERT_GE(length, 0);
                buffer[length] = '\0';
                const auto texts = i % 2 ? jsonItemStrings(jsonParse(buffer).get())
                                         : std::vector<std::string>(length ? 1 : 0, buffer);
                for (const std::string &text : texts) {
                    seen[i].push_back(std::stoi(text));
                    ++taken;
                }
            }
        });
    }
    for (int n = 0; n < COUNT; ++n) {
        waitUntil("the queue has room", [&] { return n - taken < 100; });
        controller->pushEvent(std::to_string(n));
    }
    std::vector<int> all;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        pollers[i].join();
        EXPECT_TRUE(std::is_sorted(seen[i].begin(), seen[i].end()));
        all.insert(all.end(), seen[i].begin(), seen[i].end());
    }
    std::sort(all.begin(), all.end());
    std::vector<int> expected(COUNT);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);
}

TEST_F(EventQueue, AFetchWithoutMemoryLosesNothing) {
    const std::string text(100, '7');
    controller->pushEvent(text);
    controller->pushEvent(text);
    std::string buffer(1000, '#');
    int length = SDK_ERR_BUFFER_TOO_SMALL;
    int failures = -1;
    while (length == SDK_ERR_BUFFER_TOO_SMALL) {
        ASSERT_EQ(buffer[0], '#');
        const AllocationFault fault(AllocationFault::ThisThread, ++failures);
        length = fetch(buffer.data(), 1000);
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(length)),
              "[\"" + text + "\", \"" + text + "\"]");
}

TEST(Reply, OneTooLongForAnIntIsRefusedEvenForItsLength) {
    // Only the views' sizes are looked at.
    char buffer[1] = {};
    const std::size_t longest = INT_MAX;
    EXPECT_EQ(copyReply({buffer, longest}, nullptr, 0), INT_MAX);
    for (const std::size_t size : {longest + 1, std::size_t{UINT_MAX} + 2}) {
        EXPECT_EQ(copyReply({buffer, size}, nullptr, 0), SDK_ERR_BUFFER_TOO_SMALL);
        EXPECT_EQ(copyReply({buffer, size}, buffer, INT_MAX), SDK_ERR_BUFFER_TOO_SMALL);
    }
}

}  // namespace
