// The controller's start and end, also when memory runs out or its threads are still at work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "core/controller.h"
#include "core/support/threading.h"
#include "support/allocation_fault.h"
#include "support/host.h"
#include "support/os.h"

using namespace VornMsgSdk;
using namespace support;

static bool leaksOnPurpose = false;

// LeakSanitizer asks this at exit.
extern "C" int __lsan_is_turned_off() {  // NOLINT(bugprone-reserved-identifier)
    return leaksOnPurpose;
}

namespace {

constexpr const char *CLOSE_COMMAND = R"({"cmd":"close"})";

void destroyController() {
    delete VornMsgController::getInstance();
}

void registAt(const Directory &directory) {
    ASSERT_EQ(control(configHttp(directory.url()).c_str(), 0), SDK_OK);
    ASSERT_EQ(control(REGIST_COMMAND, 1), SDK_OK);
}

// Shows that the worker is alive, and leaves it the library's only thread.
void expectDirectoryRequest() {
    Directory directory;
    registAt(directory);
    directory.hangUp();
    char event[100];
    waitUntil("the failure is reported", [&] { return fetchOne(event, sizeof event) > 0; });
}

TEST(Worker, AFirstCallWithoutMemoryFailsAndLeavesTheLibraryUsable) {
    int result = -1;
    int failures = -1;
    while (result == -1) {
        const AllocationFault fault(AllocationFault::ThisThread, ++failures);
        result = control(CLOSE_COMMAND, 0);
    }
    EXPECT_EQ(result, SDK_OK);
    EXPECT_GT(failures, 0);
    expectDirectoryRequest();
    destroyController();
}

TEST(Worker, GoesOnAfterAHandlerRanOutOfMemory) {
    // With no group subscribed, the handler would return before any allocation that throws.
    ASSERT_EQ(control(R"({"cmd":"sub","groups":["another"]})", 0), SDK_OK);
    constexpr const char *UNSUB =
        R"({"cmd":"unsub","groups":["a name too long to be stored inline"]})";
    expectDirectoryRequest();

    // On the worker, the pump would catch what the window procedure lets out. So while the worker
    // is idle, the procedure first runs on this thread, for a second window of its class.
    const HWND hwnd = CreateWindowExA(0, CONTROLLER_WINDOW_CLASS, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    MSG message{};
    bool reached = true;
    int failures = -1;
    while (reached) {
        postRecord(hwnd, WM_SDK_COMMAND, std::make_unique<std::string>(UNSUB));
        ASSERT_TRUE(PeekMessageA(&message, hwnd, 0, 0, PM_REMOVE));
        const AllocationFault fault(AllocationFault::ThisThread, ++failures);
        ASSERT_NO_THROW(DispatchMessageA(&message)) << failures;
        reached = AllocationFault::reached();
    }
    EXPECT_GT(failures, 0);
    DestroyWindow(hwnd);

    for (int skipped = 0; skipped < 12; ++skipped) {
        const AllocationFault fault(AllocationFault::OtherThreads, skipped);
        waitUntil("the fault is reached", [] {
            control(UNSUB, 0);
            return AllocationFault::reached();
        });
    }
    expectDirectoryRequest();
    destroyController();
}

TEST(Worker, EndsWithTheControllerAndFreesWhatStillWaits) {
    for (int round = 0; round < 3; ++round) {
        expectDirectoryRequest();
        for (int i = 0; i < 50; ++i) {
            control(CLOSE_COMMAND, i);
        }
        destroyController();
    }
}

TEST(Worker, ClientsWhoseThreadsStillRunOutliveTheController) {
    leaksOnPurpose = true;
    Directory directory;
    Listener server;
    registAt(directory);
    Socket request = directory.accept();
    request.readHead();
    destroyController();
    request.write(httpReply(listing({server.address()})));
    request.readToEnd();

    registAt(directory);
    directory.list({server.address()});
    Connection connection = Host::takeRegistration(server);
    destroyController();
    EXPECT_EQ(connection.receive(CLOSE), "\x03\xE9");
    const int threads = os::countThreads();
    connection.close();
    waitUntil("the connection thread has ended", [&] { return os::countThreads() < threads; });
}

TEST(Worker, IsNotFreedWhileItIsLate) {
    // The worker gets stuck in its parse of the command, for longer than the destructor's wait.
    static std::atomic<bool> stuck{false};
    static std::atomic<bool> released{false};
    cJSON_Hooks hooks{[](std::size_t size) {
                          stuck = true;
                          waitUntil("the worker is released", [] { return released.load(); });
                          return std::malloc(size);
                      },
                      std::free};
    cJSON_InitHooks(&hooks);
    VornMsgController::getInstance()->control(CLOSE_COMMAND, 0);
    waitUntil("the worker is stuck", [] { return stuck.load(); });

    auto destruction = std::async(std::launch::async, destroyController);
    EXPECT_EQ(destruction.wait_for(std::chrono::milliseconds(SHUTDOWN_WAIT_MS) + QUIET),
              std::future_status::timeout);
    released = true;
}

}  // namespace
