/*
 * Runs WebSocketClient against a server that the test plays itself, and compares the events that
 * the client posts to a window. The client works on a thread of its own, so a test calls connect,
 * plays the server's side and then reads the events as text. Each attempt has to end with exactly
 * one "fail" or "close" event. remainingEvents waits for that end and empties the inbox, which has
 * to happen before the next attempt starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <set>
#include <vector>

#include "core/support/threading.h"
#include "support/allocation_fault.h"
#include "support/inbox.h"
#include "support/servers.h"
#include "websocket/websocket_client.h"

using namespace VornMsgSdk;
using namespace support;
using namespace std::string_literals;

namespace {

using Events = std::vector<std::string>;

class WebSocket : public testing::Test {
protected:
    static std::string describe(const MSG &message) {
        // The text matches no expected event, so a foreign message fails the comparison.
        if (message.message != 5025) return "a stray message";
        const auto event = takeRecord<WsEvent>(message.wParam);
        const char *const names[] = {"open", "close ", "fail ", "message "};
        // The type, from 0 to 3, picks the name. "open" has no space behind it, so it equals
        // "open" only if its text is empty.
        return names[event->m_type] + event->m_text;
    }

    std::string nextEvent() { return describe(inbox.next()); }

    // Every further event of the attempt, once its thread has ended.
    Events remainingEvents() {
        // The inbox may be drained only after this wait; before it, an event could still arrive
        // behind the last poll.
        waitUntil("the attempt has ended", [&] { return !client.isBusy(); });
        EXPECT_FALSE(client.isConnected());
        EXPECT_FALSE(client.isEnding());
        Events events;
        for (MSG message; inbox.poll(message);) {
            events.push_back(describe(message));
        }
        return events;
    }

    Connection open(const std::string &address) {
        // Has to return before the handshake is done, as this same thread answers it in the next
        // line.
        client.connect(address);
        Connection connection(server);
        EXPECT_EQ(nextEvent(), "open");
        return connection;
    }
    Connection open() { return open(server.address()); }

    // Fails a test that leaves an event unread, so a test that opens a connection must take its
    // closing event too.
    void TearDown() override { EXPECT_EQ(remainingEvents(), Events()); }

    Inbox inbox;
    Listener server;
    // Declared last and so destroyed first, while the window it posts to and the server still
    // exist.
    WebSocketClient client{inbox.hwnd()};
};

TEST_F(WebSocket, TheHandshakeHasExactlyTheseHeaders) {
    const std::pair<std::string, std::string> suffixesAndPaths[] = {
        {"", "/websocket"}, {"letters", "/websocket"}, {"/a:b", "/a:b/websocket"}};
    std::string previousKey;
    for (const auto &[suffix, path] : suffixesAndPaths) {
        // The connection is a temporary that hangs up at the end of this statement; the request is
        // copied before that.
        const std::string request = open(server.address() + suffix).request();
        const std::string key = headerOf(request, "Sec-WebSocket-Key");
        // The key is 16 bytes, which are 24 characters in Base64.
        EXPECT_EQ(key.size(), 24U);
        // Compares with the key of the round before and stores the new one in the same step.
        EXPECT_NE(key, std::exchange(previousKey, key));
        std::string expected = "GET " + path + " HTTP/1.1\r\nConnection: Upgrade\r\n";
        expected += "Host: " + server.address() + "\r\nSec-WebSocket-Key: " + key + "\r\n";
        expected += "Sec-WebSocket-Version: 13\r\nUpgrade: websocket\r\n";
        EXPECT_EQ(request, expected + "User-Agent: WebSocket++/0.7.0\r\n\r\n");
        // Takes the event of the hang-up, so that the next round starts with an idle client and an
        // empty inbox.
        remainingEvents();
    }
}

TEST_F(WebSocket, CarriesMessagesBothWaysUntilItCloses) {
    client.connect(server.address());
    // Neither these nor a second start disturb the attempt.
    client.send("too early");
    client.close();
    client.connect("elsewhere:0");
    Connection connection(server);
    EXPECT_EQ(nextEvent(), "open");
    EXPECT_TRUE(client.isConnected());

    // The ping stands between the two pieces of one message: it has to be answered without
    // breaking the message up.
    connection.write(frame(BINARY, "a\0\xFF"s) + frame(TEXT, "") + frame(TEXT, "two ", false) +
                     frame(PING, "hello") + frame(CONTINUATION, "pieces"));
    EXPECT_EQ(nextEvent(), "message a\0\xFF"s);
    EXPECT_EQ(nextEvent(), "message ");
    EXPECT_EQ(nextEvent(), "message two pieces");
    EXPECT_EQ(connection.receive(PONG), "hello");

    // Above 65535 bytes, so the frame carries its size in eight bytes.
    const std::string large(200000, 'x');
    // Never arrives: the first text frame that the server gets is the large one.
    client.send("not UTF-8 \xFF");
    client.send(large);
    client.send("last");
    client.close();
    client.close();
    // Dropped as well, since the frame behind "last" has to be the close frame.
    client.send("too late");
    EXPECT_EQ(connection.receive(), large);
    EXPECT_EQ(connection.receive(), "last");
    // Close has been called, but the connection counts as open until the server answers.
    EXPECT_TRUE(client.isConnected());
    connection.acceptClose();
    EXPECT_EQ(remainingEvents(), Events{"close code=1001, reason="});
}

TEST_F(WebSocket, DeliversAMessageOfTheLargestSize) {
    // The server hangs up right after writing, yet the whole message must still be delivered. One
    // byte more is refused, as the "oversized message" case below shows.
    open().send(std::string().append(32000000, 'x'));
    EXPECT_EQ(nextEvent().size(), "message "s.size() + 32000000);
    remainingEvents();
}

TEST_F(WebSocket, TheCloseTextSaysHowTheConnectionEnded) {
    using Script = std::function<void(Connection &)>;
    // Makes a script that writes the bytes, waits for the client's close frame, whatever its code,
    // and hangs up.
    const auto sends = [](const std::string &bytes) -> Script {
        return [bytes](Connection &connection) {
            connection.write(bytes);
            connection.receive(CLOSE);
            connection.close();
        };
    };
    // With the two bytes of the code this makes 125, the most that a control frame may carry.
    const std::string longest(123, 'r');
    const struct {
        const char *name;
        Script script;
        std::string text;
    } cases[] = {
        {"code and reason", sends(closeFrame(4000, "bye")), "code=4000, reason=bye"},
        {"longest reason", sends(closeFrame(4000, longest)), "code=4000, reason=" + longest},
        {"NUL in the reason", sends(closeFrame(4000, "a\0b"s)), "code=4000, reason=a"},
        {"no code", sends(frame(CLOSE, "")), "code=1000, reason="},
        {"forbidden code", sends(closeFrame(999)), "code=1002, reason=Invalid close code"},
        {"bad reason", sends(closeFrame(1000, "\xFF")), "code=1002, reason=Invalid close reason"},
        {"malformed frame", sends(frame(3, "x")), "code=1002, reason=invalid opcode"},
        {"oversized message", sends(frameHeader(TEXT, 32000001)),
         "code=1009, reason=A message was too large"},
        {"hang-up", &Connection::close, "code=1006, reason=End of File"},
        {"reset",
         [&](Connection &connection) {
             // Wine takes a reset for a hang-up if it meets a read that is just starting. The
             // client writes this frame only once its read waits.
             client.send("reading");
             connection.receive();
             connection.reset();
         },
         "code=1006, reason=Underlying Transport Error"},
        {"our close, answered by a hang-up",
         [&](Connection &connection) {
             client.close();
             // Writes nothing, takes the client's close frame and hangs up without an answer. The
             // text still carries the client's own code, 1001.
             sends("")(connection);
         },
         "code=1001, reason="},
        {"our close, behind frames that the server never reads",
         [&](Connection &) {
             // These 16 MiB are never read, so the close frame can get stuck behind them; no
             // answer comes in any case.
             for (int i = 0; i < 16; ++i) {
                 client.send(std::string(1 << 20, 'x'));
             }
             client.close();
         },
         "code=1006, reason=The closing handshake timed out"},
        {"the server's close, without a hang-up",
         [](Connection &connection) { connection.write(closeFrame(1000)); },
         "code=1006, reason=The closing handshake timed out"},
    };
    for (const auto &[name, script, text] : cases) {
        // Has to live until the events are in. If it were destroyed sooner, it would hang up, and
        // the cases that wait for a time-out would end differently.
        Connection connection = open();
        script(connection);
        EXPECT_EQ(remainingEvents(), Events{"close " + text}) << name;
    }
}

TEST_F(WebSocket, TheFailureTextSaysWhatWasWrongWithTheHandshake) {
    using Reply = std::function<std::string(const std::string &request)>;
    const auto fixed = [](const std::string &reply) -> Reply {
        return [reply](const std::string &) { return reply; };
    };
    const struct {
        const char *name;
        // Gives the bytes that answer the request. An empty function stands for a server that
        // stays silent with the connection open.
        Reply reply;
        std::string text;
    } cases[] = {
        {"hang-up", fixed(""), "End of File"},
        {"not 101", fixed(httpReply("", 404)), "Invalid HTTP status."},
        {"no upgrade", fixed(httpReply("", 101)), "A required HTTP header is missing"},
        {"wrong accept value", fixed(upgradeReply("")), "A required HTTP header is missing"},
        {"not HTTP", fixed("nonsense\r\n\r\n"), "Generic error"},
        {"malformed extension, then a message",
         [](const std::string &request) {
             // The message comes right behind the faulty reply; it must not show up as an event
             // after the failure.
             return upgradeReply(request, "Sec-WebSocket-Extensions: ;;\r\n") + frame(TEXT, "1");
         },
         "Extension negotiation failed"},
        {"silence", nullptr, "The opening handshake timed out"},
    };
    for (const auto &[name, reply, text] : cases) {
        client.connect(server.address());
        // A plain socket, because a Connection would accept the handshake by itself.
        Socket peer = server.accept();
        const std::string request = peer.readHead();
        if (reply) {
            peer.write(reply(request));
            peer.close();
        }
        EXPECT_EQ(remainingEvents(), Events{"fail " + text}) << name;
    }
}

TEST_F(WebSocket, EveryUnusableAddressGivesOneFailureAndNoConnection) {
    const Listener refusing(Listener::Refusing);
    const Listener unresponsive(Listener::Unresponsive);
    // With port 5000 this is 4294972296, whose low 32 bits are 5000 again. A parser that cuts the
    // number off would reach the server.
    const std::string wrappingPort = std::to_string(std::stoll(server.port()) + (1LL << 32));
    const std::pair<std::string, std::string> cases[] = {
        {refusing.address(), "Underlying Transport Error"},
        {"no..name", "Underlying Transport Error"},
        {"", "Underlying Transport Error"},
        {":" + server.port(), "Underlying Transport Error"},
        {unresponsive.address(), "Timer Expired"},
        {"127.0.0.1:0", "invalid uri"},
        {"127.0.0.1:65536", "invalid uri"},
        {"127.0.0.1:port", "invalid uri"},
        {"127.0.0.1:+" + server.port(), "invalid uri"},
        {"127.0.0.1:" + wrappingPort, "invalid uri"},
        {"[::1", "invalid uri"},
        {"[::1]x", "invalid uri"},
        {server.address() + "/ HTTP/1.1\r\nX-Injected: 1\r\nY: ", "invalid uri"},
        {server.address() + "/a b", "invalid uri"},
        {server.address() + "/\n", "invalid uri"},
        {server.address() + "/\x7F", "invalid uri"},
    };
    for (const auto &[address, text] : cases) {
        client.connect(address);
        EXPECT_EQ(remainingEvents(), Events{"fail " + text}) << address;
        // A connection would be waiting in the server's backlog by now, so there is no need to
        // wait. It would also be accepted in place of a later one, hence the stop.
        ASSERT_FALSE(server.calledWithin(0ms)) << address;
    }
    // The colons inside brackets are no port.
    open("[::ffff:127.0.0.1]:" + server.port());
    remainingEvents();
}

// For ThreadSanitizer above all.
TEST_F(WebSocket, SendAndCloseMayMeetTheConnectionsEnd) {
    // The remainders by 3 and by 2 combine in six ways, so each mix of the server's close frame
    // and the client's close runs ten times.
    for (int round = 0; round < 60; ++round) {
        Connection connection = open();
        // Resets the connection from a second thread as soon as the first "x" has come, while this
        // thread goes on sending. The future is destroyed before the connection and waits for the
        // thread, which therefore never uses a dead object.
        const auto ending = std::async(std::launch::async, [&] {
            connection.receive();
            if (round % 3 == 0) connection.write(closeFrame(1000));
            connection.reset();
        });
        for (int sent = 0; client.isBusy(); ++sent) {
            client.send("x");
            // In odd rounds only, and later each time: round 1 closes after its second send, round
            // 3 after its fourth.
            if (round % 2 && sent == round) client.close();
            std::this_thread::yield();
        }
        const Events events = remainingEvents();
        ASSERT_EQ(events.size(), 1U);
        // The rest of the text depends on which side ended first.
        EXPECT_EQ(events[0].substr(0, 6), "close ");
    }
}

TEST_F(WebSocket, AnAttemptThatRunsOutOfMemoryStillEndsWithItsEvent) {
    std::atomic<bool> done{false};
    const auto serving = std::async(std::launch::async, [&] {
        AllocationFault::spareThisThread();
        while (!done) {
            try {
                // Does the handshake, sends one message and hangs up at the end of the statement,
                // so an undisturbed attempt gives open, message and close.
                if (server.calledWithin(10ms)) Connection(server).send(std::string(40, 'm'));
            } catch (const std::runtime_error &) {
                // The client gave up half way.
            }
        }
    });
    std::set<std::string> endings;
    bool reached = true;
    // Each round starts a new attempt with `skipped` one higher, until the fault is no longer
    // reached or a check has failed.
    for (int skipped = 0; reached && !HasFailure(); ++skipped) {
        const AllocationFault fault(AllocationFault::OtherThreads, skipped);
        client.connect(server.address());
        std::string kinds;
        const Events events = remainingEvents();
        for (const std::string &event : events) {
            // First letters only: "omc" is open, message, close; "oc" lost its message; "f" never
            // opened.
            kinds += event[0];
        }
        EXPECT_TRUE(kinds == "f" || kinds == "oc" || kinds == "omc") << skipped << ": " << kinds;
        if (!events.empty()) endings.insert(events.back());
        reached = AllocationFault::reached();
    }
    // Lets the serving loop end. The future's destructor waits for it, so the test must not return
    // before this line.
    done = true;
    // Over all the rounds, memory must have run out both before the connection opened and after
    // it.
    EXPECT_EQ(endings.count("fail std::bad_alloc"), 1U);
    EXPECT_EQ(endings.count("close code=1006, reason=std::bad_alloc"), 1U);
}

}  // namespace
