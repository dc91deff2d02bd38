// Native only: Windows has no such signals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "support/host.h"

using namespace support;

namespace {

std::vector<sighandler_t> signalHandlers() {
    std::vector<sighandler_t> handlers;
    for (int number = 1; number <= SIGSYS; ++number) {
        struct sigaction action {};
        sigaction(number, nullptr, &action);
        handlers.push_back(action.sa_handler);
    }
    return handlers;
}

TEST(Guest, LeavesTheSignalHandlersAloneEvenDuringARequest) {
    std::signal(SIGPIPE, [](int) {});
    const auto before = signalHandlers();

    Host host;
    host.command(REGIST_COMMAND, 1);
    Socket request = host.directory.accept();
    request.readHead();
    EXPECT_EQ(signalHandlers(), before);
    request.write(httpReply(listing({host.server.address()})));
    Host::takeRegistration(host.server);
    EXPECT_EQ(signalHandlers(), before);
}

TEST(Guest, TakesNoSignalThatTheHostWaitsFor) {
    Host host;
    const Connection connection = host.connect();

    // If one of the library's threads had it unblocked, the signal would end the process there.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    kill(getpid(), SIGUSR1);
    int received = 0;
    EXPECT_EQ(sigwait(&signals, &received), 0);
    EXPECT_EQ(received, SIGUSR1);
}

}  // namespace
