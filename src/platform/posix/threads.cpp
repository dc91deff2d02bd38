#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/posix/win32.h"

namespace {

enum class Phase { Suspended, Running, Ended };

// Shared by a thread and its handle, since either may go first.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Running;

    void enter(Phase next) {
        const std::lock_guard lock(mutex);
        phase = next;
        changed.notify_all();
    }

    void waitUntilResumed() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return phase != Phase::Suspended; });
    }
};

// A new thread inherits its creator's mask, so this is how one starts with the signals blocked.
// Those of a fault stay open, for the host's crash handler.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t blocked;
        sigfillset(&blocked);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
            sigdelset(&blocked, fault);
        }
        pthread_sigmask(SIG_BLOCK, &blocked, &m_previous);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

private:
    sigset_t m_previous{};
};

}  // namespace

struct ThreadHandle {
    std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
};

HANDLE CreateThread(void *, std::size_t, LPTHREAD_START_ROUTINE routine, void *argument,
                    DWORD flags, DWORD *) noexcept {
    try {
        auto handle = std::make_unique<ThreadHandle>();
        if (flags & CREATE_SUSPENDED) handle->state->phase = Phase::Suspended;
        const SignalsBlocked blocked;
        std::thread([state = handle->state, routine, argument] {
            state->waitUntilResumed();
            routine(argument);
            state->enter(Phase::Ended);
        }).detach();
        return handle.release();
    } catch (const std::exception &) {
        return nullptr;
    }
}

void ResumeThread(HANDLE thread) noexcept {
    // Once resumed, the thread may close this handle and end before we return.
    const std::shared_ptr<ThreadState> state = thread->state;
    state->enter(Phase::Running);
}

DWORD WaitForSingleObject(HANDLE thread, DWORD timeoutMs) noexcept {
    ThreadState &state = *thread->state;
    std::unique_lock lock(state.mutex);
    const bool ended = state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                              [&] { return state.phase == Phase::Ended; });
    return ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void CloseHandle(HANDLE thread) noexcept {
    delete thread;
}

void Sleep(DWORD milliseconds) noexcept {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
