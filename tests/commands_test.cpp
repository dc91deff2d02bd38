// The host's commands and the server's messages, through the exports of the built library.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <vector>

#include "support/host.h"
#include "support/os.h"

using namespace support;
using namespace std::string_literals;

namespace {

struct Commands : testing::Test, Host {};

TEST(Control, RefusesWithoutStartingAnything) {
    const Library library;
    const int threads = os::countThreads();
    for (const char *text : {static_cast<const char *>(nullptr), "", " \r\n", "{", "{cmd:1}"}) {
        EXPECT_EQ(library.control(text, 0), SDK_ERR_NOT_JSON) << (text ? text : "null");
    }
    EXPECT_EQ(library.control(std::string(100000, '[').c_str(), 0), SDK_ERR_NOT_JSON);
    for (const char *text : {"{}", "5", R"("regist")", R"(["cmd"])", R"({"cmd":"Close"})",
                             R"({"cmd":"close "})", R"({"Cmd":5,"cmd":"sub"})"}) {
        EXPECT_EQ(library.control(text, 0), SDK_ERR_UNKNOWN_CMD) << text;
    }
    EXPECT_EQ(os::countThreads(), threads);

    for (const char *text :
         {R"({"CMD":"close"})", R"({"cmd":"sub","cmd":"bad"})", R"( {"cmd":"unsub"}xyz)"}) {
        EXPECT_EQ(library.control(text, 0), SDK_OK) << text;
    }
    EXPECT_GT(os::countThreads(), threads);
}

TEST(Control, OverlappingFirstCallsKeepEachThreadsOrder) {
    constexpr std::size_t THREADS = 8;
    constexpr int COMMANDS = 100;
    const Library library;
    std::atomic<std::size_t> ready{0};
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < THREADS; ++thread) {
        threads.emplace_back([&, thread] {
            for (++ready; ready < THREADS;) {
                std::this_thread::yield();
            }
            for (int i = 0; i < COMMANDS; ++i) {
                const std::string group = std::to_string(thread) + '-' + std::to_string(i);
                const std::string text = R"({"cmd":"sub","groups":[")" + group + "\"]}";
                EXPECT_EQ(library.control(text.c_str(), 0), SDK_OK);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }

    // The group set records the order in which the worker got the commands.
    Host host;
    const std::string request = host.connect().receive();
    for (std::size_t thread = 0; thread < THREADS; ++thread) {
        std::size_t position = 0;
        for (int i = 0; i < COMMANDS; ++i) {
            const std::string group = std::to_string(thread) + '-' + std::to_string(i);
            position = request.find('"' + group + '"', position);
            ASSERT_NE(position, std::string::npos) << group;
        }
    }
}

TEST_F(Commands, RegisterSubscribeReceiveUnsubscribeAndClose) {
    command(R"({"cmd":"sub","groups":["a","b"]})", 7);
    EXPECT_TRUE(staysQuiet());
    Connection connection = connect();
    EXPECT_EQ(connection.receive(),
              "{\n\t\"data\":\t{\n\t\t\"groups\":\t[\"a\", \"b\"]\n\t},\n\t\"cmd\":\t\"sub\",\n"
              "\t\"context\":\t7,\n\t\"version\":\t\"2001\"\n}");
    deliver(connection, R"({ "cmd" : "push", "price": 1.50 })");

    // A request lists the command's own items, whatever the set holds.
    command(R"({"Cmd":"sub","GROUPS":["c","c","a",1]})", INT_MIN);
    EXPECT_EQ(connection.receive(), groupsRequest("sub", INT_MIN, R"("c", "c", "a", "")"));
    command(R"({"cmd":"sub"})", -1);
    EXPECT_EQ(connection.receive(), groupsRequest("sub", -1, ""));
    command(R"({"cmd":"unsub","groups":["b","x"]})", INT_MAX);
    EXPECT_EQ(connection.receive(), groupsRequest("unsub", INT_MAX, R"("b", "x")"));
    deliver(connection, R"({"cmd":"unsub","code":"OK"})");

    command(R"({"cmd":"close"})", 9);
    EXPECT_EQ(connection.receive(), groupsRequest("unsub", 9, R"("a", "c", "")"));
    deliver(connection, R"({"cmd":"unsub","code":"OK"})");
    connection.acceptClose();
    EXPECT_EQ(nextEvent(), notification("DISCONNECT", "code=1001, reason="));
    EXPECT_TRUE(staysQuiet());

    // The registration and the addresses are still there.
    command(R"({"cmd":"sub","groups":["d"]})", 10);
    connection = takeRegistration(server);
    deliver(connection, REGIST_OK);
    EXPECT_EQ(connection.receive(), groupsRequest("sub", 10, R"("d")"));
}

TEST_F(Commands, AnyInfoIsSentAtOnceAndSomeCommandsSendNothing) {
    Connection connection = connect();
    command(R"({"cmd":"regist"})");
    command(R"({"cmd":"unsub","groups":["a"]})");
    command(R"({"cmd":"close"})");
    command(configHttp(directory.url()));

    const std::pair<std::string, std::string> infos[] = {
        {"null", "null"},
        {R"("te\u0001xt")", R"("text")"},
        {"[1.5,1e999]", "[1.500000, null]"},
        {R"({"a":{}})", "{\n\t\t\"a\":\t{\n\t\t}\n\t}"},
    };
    int context = 0;
    for (const auto &[info, data] : infos) {
        command(R"({"cmd":"regist","Info":)" + info + "}", ++context);
        EXPECT_EQ(connection.receive(), envelope("regist", context, data));
    }
    EXPECT_TRUE(staysQuiet());
}

TEST_F(Commands, ARegistWithoutInfoAsksTheDirectoryButRegistersNowhere) {
    command(R"({"cmd":"regist"})");
    directory.list({server.address()});
    EXPECT_TRUE(staysQuiet());
}

TEST_F(Commands, EveryJsonMessageIsQueuedAsItCameAndOthersAreDropped) {
    Connection connection = connect();
    connection.send("not JSON");
    connection.send("");
    for (const std::string &message :
         {"[1]"s, "5 trailing"s, "{}\0more"s, R"({"cmd":"Kick"})"s, R"({"code":"no"})"s}) {
        deliver(connection, message);
    }
    EXPECT_FALSE(connection.readableWithin(QUIET));
}

TEST_F(Commands, ABurstLeavesTheNewestHundredInOrder) {
    Connection connection = connect();
    std::string expected;
    for (int i = 1; i <= 150; ++i) {
        connection.send(std::to_string(i));
        if (i > 50) expected += (i == 51 ? "[\"" : ", \"") + std::to_string(i) + '"';
    }
    expected += ']';
    // The pong shows that the burst is posted, and the request that the worker is past it.
    connection.write(frame(PING, ""));
    connection.receive(PONG);
    command(R"({"cmd":"sub"})");
    connection.receive();

    std::string reply(expected.size(), '\0');
    EXPECT_EQ(library.fetch(reply.data(), static_cast<int>(reply.size())), reply.size());
    EXPECT_EQ(reply, expected);
}

}  // namespace
