/*
 * Starts work on a std::thread and, when no thread can be had or tests refuse them, runs the work
 * on the caller instead. A thread-local flag marks that fallback for runningOnCaller. forEach
 * shares an atomic counter between the caller and helper Threads so that each index is taken
 * exactly once.
 */
#include "platform/threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <vector>

namespace threads {
namespace {
// Shared by all threads; relaxed loads suffice because it only switches the fallback.
std::atomic<bool> refused{false};
// Per thread, so only the thread that fell back sees true.
thread_local bool onCaller = false;
} // namespace

Thread &Thread::operator=(Thread &&other) noexcept
{
    // Assigning over a joinable std::thread ends the process, so the old work is waited for first.
    join();
    thread_ = std::move(other.thread_);
    return *this;
}

void Thread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void Thread::launch(const std::function<void()> &work)
{
    join();
    if (!refused.load(std::memory_order_relaxed)) {
        try {
            thread_ = std::thread(work);
            return;
        } catch (const std::system_error &) {
        } catch (const std::bad_alloc &) {
        }
    }
    struct OnCaller {
        // The previous value is restored on leaving, so nested fallbacks do not clear the flag
        // early.
        bool outer = onCaller;
        OnCaller() { onCaller = true; }
        ~OnCaller() { onCaller = outer; }
    } scope;
    work();
}

bool runningOnCaller()
{
    return onCaller;
}

void forEach(int n, int workers, const std::function<void(int)> &work)
{
    std::atomic<int> next{0};
    const auto loop = [&] {
        // next++ is atomic, so no index is run twice: with n=10 and workers=4, the caller and
        // three helpers each take indices until next reaches 10.
        for (int i = next++; i < n; i = next++)
            work(i);
    };
    // Declared after what they use: on leaving, they are waited for first.
    std::vector<Thread> helpers(size_t(std::max(0, std::min(n, workers) - 1)));
    for (Thread &t : helpers)
        t.start(loop);
    loop();
}

void refuseThreadsForTests(bool refuse)
{
    refused = refuse;
}

} // namespace threads
