#include "support/allocation_fault.h"
#include "support/directory_fixture.h"
#include "support/os.h"

using namespace VornMsgSdk;
using namespace support;

namespace {

std::string take(AddressManager &manager, int count) {
    std::string addresses;
    while (count-- > 0) {
        addresses += '<' + manager.nextAddress() + '>';
    }
    return addresses;
}

TEST_F(DirectoryClient, AsksForTheUrlAsItIsAndHandsOutAddressesInTurn) {
    manager.setUrl(directory.url() + "?app=1");
    manager.startRequest();
    EXPECT_EQ(
        directory.list({"a", "b:1", "c"}),
        "GET /servers?app=1 HTTP/1.1\r\nHost: " + directory.address() + "\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(result(), 1U);
    EXPECT_EQ(take(manager, 5), "<a><b:1><c><a><b:1>");

    // The turn survives an empty list and a longer one, and starts over in a shorter one.
    request(httpReply(listing({})));
    EXPECT_EQ(take(manager, 1), "<>");
    request(httpReply(listing({"d", "e", "f", "g"})));
    EXPECT_EQ(take(manager, 1), "<f>");
    request(httpReply(listing({"h", "i"})));
    EXPECT_EQ(take(manager, 1), "<h>");
}

TEST_F(DirectoryClient, AcceptsLooseReplies) {
    const std::pair<std::string, const char *> cases[] = {
        {R"({"CODE":"OK","Data":{"x":1,"ADDR_LIST":["a",5,""]}} trailing)", "<a><><>"},
        {R"({"code":"OK","data":{"addr_list":{"k":"a","l":"b","m":"c"}}})", "<a><b><c>"},
        {std::string(100000, ' ') + listing({"a", "a", " b"}), "<a><a>< b>"},
    };
    for (const auto &[body, addresses] : cases) {
        EXPECT_EQ(request(httpReply(body)), 1U);
        EXPECT_EQ(take(manager, 3), addresses);
    }
}

TEST_F(DirectoryClient, ARefusedReplyAlsoDropsTheOldAddresses) {
    const std::string good = listing({"a"});
    const std::string refused[] = {
        httpReply(good, 201),
        httpReply(good, 302, "Location: " + directory.url() + "\r\n"),
        httpReply(good, 500),
        httpReply(""),
        httpReply("<html>"),
        httpReply(R"({"code":"ok","data":{"addr_list":["a"]}})"),
        httpReply(R"({"data":{"addr_list":["a"]}})"),
        httpReply(R"({"code":"OK","addr_list":["a"]})"),
        httpReply(R"({"code":"OK","data":["a"]})"),
        httpReply(R"({"code":"OK","data":{"addr_list":"a"}})"),
        httpReply(listing({})),
        "HTTP/1.1 200 OK\r\nContent-Length: 999\r\n\r\n" + good,
        "not HTTP\r\n\r\n",
        "",
    };
    for (const std::string &reply : refused) {
        ASSERT_EQ(request(httpReply(good)), 1U);
        EXPECT_EQ(request(reply), 0U) << reply;
    }
}

TEST_F(DirectoryClient, FailsWhenNoDirectoryAnswers) {
    const Listener refusing(Listener::Refusing);
    const Clock::time_point start = Clock::now();
    // The last one takes the connection and stays silent until the time limit.
    for (const std::string &url :
         {std::string("http://[bad"), "http://" + refusing.address(), directory.url()}) {
        manager.setUrl(url);
        manager.startRequest();
        EXPECT_EQ(result(), 0U) << url;
    }
    EXPECT_GE(Clock::now() - start, 14s);
    EXPECT_LT(Clock::now() - start, 25s);
}

TEST_F(DirectoryClient, OneRequestRunsAtATimeWithTheUrlItStartedWith) {
    request(httpReply(listing({"old"})));
    manager.startRequest();
    Socket running = directory.accept();
    running.readHead();
    EXPECT_FALSE(manager.hasAddresses());

    Directory other;
    manager.setUrl(other.url());
    manager.startRequest();
    running.write(httpReply(listing({"a"})));
    EXPECT_EQ(result(), 1U);
    EXPECT_FALSE(other.calledWithin(QUIET));

    manager.startRequest();
    other.list({"b"});
    EXPECT_EQ(result(), 1U);
}

TEST_F(DirectoryClient, TheEmptyUrlMeansTheDefault) {
    // As a proxy, the scripted directory sees the whole URL without having to own port 80.
    os::setEnvironment("http_proxy", directory.address().c_str());
    os::setEnvironment("no_proxy", "nothing.invalid");
    manager.setUrl("");
    manager.startRequest();
    const std::string head = directory.list({"a"});
    EXPECT_EQ(head.substr(0, head.find('\r')),
              "GET http://" VORNMSG_DIRECTORY_HOST "/v1/distroommsg/serviceip HTTP/1.1");
    EXPECT_EQ(result(), 1U);
}

TEST_F(DirectoryClient, ARequestWithoutMemoryFailsWhole) {
    const std::string second(40, 'b');
    int skipped = 0;
    for (;; ++skipped) {
        const AllocationFault fault(AllocationFault::OtherThreads, skipped);
        manager.startRequest();
        waitUntil("the request is made or over",
                  [&] { return directory.calledWithin(0ms) || !manager.isBusy(); });
        if (directory.calledWithin(0ms)) directory.list({"a", second});
        const WPARAM found = result();
        ASSERT_EQ(found, AllocationFault::reached() ? 0U : 1U) << skipped;
        if (found) break;
    }
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(take(manager, 2), "<a><" + second + ">");
}

}  // namespace
