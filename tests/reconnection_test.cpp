// The connection's state machine, through the exports, with the shipped delays in real time.
#include <gtest/gtest.h>

#include "support/held_lookup.h"
#include "support/host.h"
#include "support/os.h"

using namespace support;

namespace {

constexpr const char *HANG_UP = "code=1006, reason=End of File";
constexpr const char *OUR_CLOSE = "code=1001, reason=";
constexpr const char *UNREACHABLE = "Underlying Transport Error";
constexpr const char *REGIST_REFUSED = R"({"cmd":"regist","code":"ok"})";
constexpr const char *SUB_COMMAND = R"({"cmd":"sub","groups":["a"]})";
// Nobody seeds the generator, so the first delay is always the same: 8.3 s, or 4.1 s on Windows.
// That is the time in which a story may act while the reconnection is armed.
constexpr auto LONGEST_DELAY = 9900ms + QUIET;

struct Reconnection : testing::Test, Host {
    void expectNotified(std::initializer_list<const char *> codes, const std::string &reason) {
        for (const char *code : codes) {
            EXPECT_EQ(nextEvent(), notification(code, reason));
        }
    }

    void refuseRegistration(Listener &at) {
        Connection connection = takeRegistration(at);
        deliver(connection, REGIST_REFUSED);
        connection.acceptClose();
        expectNotified({"DISCONNECT"}, OUR_CLOSE);
    }

    void failDirectoryRequest() {
        command(REGIST_COMMAND, 1);
        directory.hangUp();
        expectNotified({"CONNECT_FAIL"}, "http_error");
    }

    static void expectNoMoreThan(int threads, int handles) {
        waitUntil("the threads have ended", [&] { return os::countThreads() <= threads; });
        waitUntil("the handles are closed", [&] { return os::countHandles() <= handles; });
    }
};

TEST_F(Reconnection, ALostConnectionGoesToTheNextAddressWithEverythingSentAgain) {
    Listener second;
    regist({server.address(), second.address()});
    Connection connection = takeRegistration(server);
    command(R"({"cmd":"sub","groups":["a","b"]})", 2);
    command(R"({"cmd":"sub","groups":["c"]})", 3);
    command(R"({"cmd":"unsub","groups":["b"]})", 4);
    for (int i = 0; i < 3; ++i) {
        connection.receive();
    }
    connection.close();
    expectNotified({"DISCONNECT", "RECONNECT"}, HANG_UP);

    directory.list({server.address(), second.address()});
    connection = takeRegistration(second);
    deliver(connection, REGIST_OK);
    EXPECT_EQ(connection.receive(), groupsRequest("sub", 3, R"("a", "c")"));
    EXPECT_TRUE(staysQuiet(LONGEST_DELAY));  // The timer fired once only.
}

TEST_F(Reconnection, TheSixthFailureGivesUpUntilTheHostAsksAgain) {
    const Listener down(Listener::Refusing);
    // An entry that is no address counts like any other failure.
    std::vector<std::string> addresses(7, down.address());
    addresses[2] = "bad:port";
    addresses.push_back(server.address());

    regist(addresses);
    for (int failure = 1; failure <= 5; ++failure) {
        expectNotified({"CONNECT_ERROR", "RECONNECT"}, failure == 3 ? "invalid uri" : UNREACHABLE);
        directory.list(addresses);
    }
    expectNotified({"CONNECT_ERROR", "RECONNECT", "CONNECT_FAIL"}, UNREACHABLE);
    EXPECT_TRUE(staysQuiet(LONGEST_DELAY));

    // Only an open resets the count.
    command(SUB_COMMAND);
    expectNotified({"CONNECT_ERROR", "RECONNECT", "CONNECT_FAIL"}, UNREACHABLE);
    command(SUB_COMMAND);
    takeRegistration(server).close();
    expectNotified({"DISCONNECT", "RECONNECT"}, HANG_UP);
    EXPECT_TRUE(directory.calledWithin(PATIENCE));
    EXPECT_EQ(library.fetchOne(nullptr, 0), 0);
}

TEST_F(Reconnection, AKickIsFollowedByAReconnectionThatCloseDoesNotCancel) {
    command(SUB_COMMAND);
    Connection connection = connect();
    connection.receive();
    deliver(connection, R"({"CMD":"kick"})");
    connection.acceptClose();
    expectNotified({"DISCONNECT", "RECONNECT"}, OUR_CLOSE);

    command(R"({"cmd":"close"})");
    directory.list({server.address()});
    connection = takeRegistration(server);
    deliver(connection, REGIST_OK);
    EXPECT_FALSE(connection.readableWithin(QUIET));  // No group is left to subscribe.
    // The open has made reconnection wanted again.
    connection.close();
    expectNotified({"DISCONNECT", "RECONNECT"}, HANG_UP);
}

TEST_F(Reconnection, AFailedDirectoryEndsTheChain) {
    connect().close();
    expectNotified({"DISCONNECT", "RECONNECT"}, HANG_UP);
    directory.answer(httpReply("", 503));
    expectNotified({"CONNECT_FAIL"}, "http_error");
    EXPECT_TRUE(staysQuiet(LONGEST_DELAY));

    command(SUB_COMMAND);
    directory.list({server.address()});
    takeRegistration(server);
}

TEST_F(Reconnection, TheDirectorysTimeLimitLeavesAHangingLookupBehind) {
    // A first request makes what is made only once.
    failDirectoryRequest();
    const int threads = os::countThreads();
    const int handles = os::countHandles();
    {
        const HeldLookup lookup(library.handle);
        const Clock::time_point start = Clock::now();
        command(configHttp(std::string("http://") + HeldLookup::ADDRESS));
        command(REGIST_COMMAND, 1);
        expectNotified({"CONNECT_FAIL"}, "http_error");
        EXPECT_GE(Clock::now() - start, 14s);
        EXPECT_LT(Clock::now() - start, 25s);
        waitUntil("only the look-up is left", [&] { return os::countThreads() == threads + 1; });

        command(configHttp(directory.url()));
        regist({server.address()});
        refuseRegistration(server);  // So that the connection leaves nothing to count.
    }
    expectNoMoreThan(threads, handles);
}

TEST_F(Reconnection, ARefusedRegistrationIsRepeatedOnlyWhileGroupsAreSubscribed) {
    regist({server.address()});
    refuseRegistration(server);
    EXPECT_TRUE(staysQuiet());

    command(SUB_COMMAND);
    for (int round = 0; round < 8; ++round) {
        refuseRegistration(server);
    }
    EXPECT_FALSE(directory.calledWithin(0ms));
}

TEST_F(Reconnection, AttemptsThatFailAtOnceComeAtThePaceOfThePump) {
    std::vector<std::string> addresses(11, "bad:port");
    addresses.front() = server.address();
    command(SUB_COMMAND);
    regist(addresses);
    const Clock::time_point start = Clock::now();
    refuseRegistration(server);
    for (int i = 0; i < 10; ++i) {
        expectNotified({"CONNECT_ERROR"}, "invalid uri");
    }
    takeRegistration(server);
    EXPECT_GE(Clock::now() - start, 1s);
}

TEST_F(Reconnection, AStartDuringAnAttemptIsDroppedButTakesItsTurn) {
    Listener third;
    regist({server.address(), server.address(), third.address()});
    Socket attempt = server.accept();
    attempt.readHead();
    command(REGIST_COMMAND, 1);
    EXPECT_TRUE(staysQuiet());
    attempt.close();
    expectNotified({"CONNECT_ERROR", "RECONNECT"}, "End of File");
    EXPECT_TRUE(staysQuiet());

    command(REGIST_COMMAND, 1);
    const Connection connection = takeRegistration(third);
    // The armed timer still asks the directory, but the connection stays.
    directory.list({server.address()});
    EXPECT_TRUE(staysQuiet());
    EXPECT_FALSE(connection.readableWithin(0ms));
}

TEST_F(Reconnection, StartsWaitForAThreadThatIsStillEndingAndMakeOneAttempt) {
    {
        const HeldLookup lookup(library.handle);
        regist({HeldLookup::ADDRESS});
        expectNotified({"CONNECT_ERROR", "RECONNECT"}, "Timer Expired");
        directory.list({server.address()});
        EXPECT_TRUE(staysQuiet());
        command(SUB_COMMAND);
        command(SUB_COMMAND);
        EXPECT_TRUE(staysQuiet());
    }
    Connection connection = takeRegistration(server);
    deliver(connection, REGIST_OK);
    connection.receive();
    connection.close();
    expectNotified({"DISCONNECT", "RECONNECT"}, HANG_UP);
    EXPECT_FALSE(server.calledWithin(QUIET));
}

TEST_F(Reconnection, TheHeartbeatRunsFromEachOpenToItsClose) {
    // A timer that survived this first connection would beat too early on the second.
    regist({server.address()});
    refuseRegistration(server);
    EXPECT_TRUE(staysQuiet(3s));

    const Clock::time_point start = Clock::now();
    command(REGIST_COMMAND, 1);
    Connection connection = takeRegistration(server);
    for (int beat = 1; beat <= 2; ++beat) {
        EXPECT_EQ(connection.receive(), "{\n\t\"cmd\":\t\"heartbeat\"\n}");
        EXPECT_GE(Clock::now() - start, beat * 30s - 100ms);
        EXPECT_LT(Clock::now() - start, beat * 30s + 10s);
    }
    EXPECT_TRUE(staysQuiet());
}

TEST_F(Reconnection, RepeatedAttemptsLeaveNoThreadOrHandleBehind) {
    const Listener down(Listener::Refusing);
    const auto failDirectoryRequests = [&](int count) {
        for (int i = 0; i < count; ++i) {
            failDirectoryRequest();
        }
    };
    const auto failAttempts = [&](int count) {
        for (int i = 0; i < count; ++i) {
            refuseRegistration(server);
            expectNotified({"CONNECT_ERROR"}, UNREACHABLE);
            expectNotified({"CONNECT_ERROR"}, "invalid uri");
        }
        waitUntil("the next attempt has come", [&] { return server.calledWithin(0ms); });
    };
    // Each count is taken in the same state, after a first round has made what is made only once.
    const auto expectNothingLeft = [](const auto &repeat) {
        repeat(1);
        const int threads = os::countThreads();
        const int handles = os::countHandles();
        repeat(12);
        expectNoMoreThan(threads, handles);
    };
    expectNothingLeft(failDirectoryRequests);
    command(SUB_COMMAND);
    directory.list({server.address(), down.address(), "bad:port"});
    expectNothingLeft(failAttempts);
}

}  // namespace
