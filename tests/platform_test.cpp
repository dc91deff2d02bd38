// What the library relies on. Under Wine the same tests hold our layer against the real calls.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/support/threading.h"
#include "support/inbox.h"

using namespace VornMsgSdk;
using namespace support;

namespace {

TEST(Platform, PostsKeepEachThreadsOrderAndReachOnlyTheOwner) {
    Inbox inbox;
    std::vector<std::thread> posters;
    for (WPARAM poster = 0; poster < 4; ++poster) {
        posters.emplace_back([&inbox, poster] {
            for (LPARAM i = 0; i < 500; ++i) {
                EXPECT_TRUE(PostMessageA(inbox.hwnd(), WM_USER, poster, i));
            }
            MSG message;
            EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        });
    }
    LPARAM expected[4] = {};
    for (int i = 0; i < 2000; ++i) {
        const MSG message = inbox.next();
        EXPECT_EQ(message.lParam, expected[message.wParam]++);
    }
    for (std::thread &poster : posters) {
        poster.join();
    }
}

TEST(Platform, ARecordWhosePostFailsIsFreed) {
    const HWND destroyed = Inbox().hwnd();
    const Inbox successor;
    const auto witness = std::make_shared<int>();
    for (const HWND hwnd : {destroyed, HWND()}) {
        postRecord(hwnd, WM_USER, std::make_unique<std::shared_ptr<int>>(witness));
        EXPECT_EQ(witness.use_count(), 1);
    }
}

TEST(Platform, ATimerRepeatsUntilKilledAndItsTicksDoNotPileUp) {
    Inbox inbox;
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(SetTimer(inbox.hwnd(), 7, 50, nullptr));
    EXPECT_EQ(inbox.next().message, UINT{WM_TIMER});
    EXPECT_GE(Clock::now() - start, 30ms);

    Sleep(1000);  // Twenty periods go by unfetched.
    PostMessageA(inbox.hwnd(), WM_USER, 0, 0);
    const Clock::time_point fetching = Clock::now();
    EXPECT_EQ(inbox.next().message, UINT{WM_USER});
    EXPECT_EQ(inbox.next().wParam, 7U);
    int moreTicks = 0;
    while (!inbox.empty()) {
        ++moreTicks;
    }
    EXPECT_LE(moreTicks, (Clock::now() - fetching) / 50ms + 1);

    EXPECT_TRUE(KillTimer(inbox.hwnd(), 7));
    EXPECT_TRUE(staysTrue([&] { return inbox.empty(); }));
}

TEST(Platform, ASuspendedThreadRunsOnlyOnceResumed) {
    std::atomic<bool> ran{false};
    const HANDLE thread = startThread(
        [](void *flag) -> DWORD {
            *static_cast<std::atomic<bool> *>(flag) = true;
            return 0;
        },
        &ran, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 200), DWORD{WAIT_TIMEOUT});
    EXPECT_FALSE(ran);
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(thread, 45000), DWORD{WAIT_OBJECT_0});
    EXPECT_TRUE(ran);
    CloseHandle(thread);
}

}  // namespace
