// The library as a guest: whatever the host does with its process, and what it finds afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <optional>

#include "support/host.h"
#include "support/os.h"

using namespace support;

namespace {

constexpr int HOSTS_OWN_CODE = 42;

// Runs a story as a host process of its own. That must exit with its own code, and nothing may have
// been written to its standard output or error. Nor may it sit out a directory request's 15 s.
template <typename Story>
void expectCleanExit(Story story) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Clock::time_point start = Clock::now();
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            story();
            std::exit(HOSTS_OWN_CODE);
        },
        testing::ExitedWithCode(HOSTS_OWN_CODE), "^$");
    EXPECT_LT(Clock::now() - start, 15s);
}

TEST(Guest, PrintsNothingWhenThingsGoWrong) {
    expectCleanExit([] {
        Host host;
        const Listener down(Listener::Refusing);
        host.command(REGIST_COMMAND, 1);
        host.directory.hangUp();
        host.nextEvent();
        host.regist({down.address(), host.server.address()});
        host.nextEvent();
        host.nextEvent();
        host.command(REGIST_COMMAND, 1);
        Connection connection = Host::takeRegistration(host.server);
        connection.write(frame(TEXT, "not JSON") + frame(3, "malformed"));
        host.nextEvent();
    });
}

TEST(Guest, SurvivesBeingUnloaded) {
    expectCleanExit([] {
        os::unloadLibrary(Library().handle);  // Before anything has started.
        Host host;
        Connection connection = host.connect();
        os::unloadLibrary(host.library.handle);
        // It takes both the connection thread and the worker to answer this.
        connection.send(R"({"cmd":"kick"})");
        connection.acceptClose();
    });
}

TEST(Guest, WorksOnWhileTheHostsExitHandlersRun) {
    // Registered before the library is loaded, this handler runs after any that the library or its
    // dependencies might register, and it sends the library's threads through all of their code.
    expectCleanExit([] {
        static Host *host = nullptr;
        std::atexit([] {
            host->command(configHttp("https://" + host->directory.address()));
            host->command(REGIST_COMMAND, 1);
            host->directory.hangUp();
            host->nextEvent();
            host->command(configHttp(host->directory.url()));
            host->connect();
        });
        host = new Host;
        host->command(REGIST_COMMAND, 1);
        host->directory.hangUp();
        host->nextEvent();
    });
}

TEST(Guest, LetsTheHostExitAtAnyMoment) {
    // Never destroyed, so the peers stay open and silent to the end.
    static std::optional<Host> &host = *new std::optional<Host>;
    static Socket &peer = *new Socket;
    expectCleanExit([] { host.emplace().command(REGIST_COMMAND); });
    for (const std::string scheme : {"http://", "https://"}) {
        for (const auto delay : {0ms, 2ms, 20ms}) {
            expectCleanExit([&] {
                host.emplace();
                host->command(configHttp(scheme + host->directory.address()));
                host->command(REGIST_COMMAND);
                peer = host->directory.accept();
                std::this_thread::sleep_for(delay);
            });
        }
    }
    expectCleanExit([] {
        host.emplace().regist({host->server.address()});
        peer = host->server.accept();
    });
    expectCleanExit([] {
        peer = host.emplace().connect();
        for (int i = 0; i < 2000; ++i) {
            peer.write(frame(TEXT, "[1, 2, 3]"));
        }
    });
}

TEST(Guest, NeitherChangesNorMindsTheHostsLocale) {
    struct Grouping : std::numpunct<char> {
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale grouping(std::locale::classic(), new Grouping);
    std::locale::global(grouping);
    const char *const set = os::setTurkishLocale();
    ASSERT_NE(set, nullptr);
    const std::string name = set;

    Host host;
    Connection connection = host.connect();
    EXPECT_EQ(headerOf(connection.request(), "Host"), host.server.address());
    host.command(R"({"cmd":"regist","INFO":1234.5})", 1000);
    EXPECT_EQ(connection.receive(), envelope("regist", 1000, "1234.500000"));
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), name);
    EXPECT_TRUE(std::locale() == grouping);
}

TEST(Guest, LeavesTheHostsRandomSequenceAlone) {
    std::srand(99);
    const int first = std::rand();
    std::srand(99);

    Host host;
    host.connect().close();
    host.nextEvent();
    EXPECT_EQ(host.nextEvent(), notification("RECONNECT", "code=1006, reason=End of File"));
    EXPECT_EQ(std::rand(), first);
}

}  // namespace
