#include "platform/threads/Future.h"
#include "platform/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// No thread starts while one is alive, as when the system has none to give.
struct NoThreads {
    NoThreads() { threads::refuseThreadsForTests(true); }
    ~NoThreads() { threads::refuseThreadsForTests(false); }
};

struct Where {
    std::thread::id id;
    bool onCaller = false;
};

} // namespace

// Work runs on a thread of its own; when none can be started it runs on the
// caller before start() returns, and says so while it runs.
TEST(Thread, WorkRunsOnItsOwnThreadOrOnTheCaller)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "no threads" : "threads");
        std::unique_ptr<NoThreads> none = refused ? std::make_unique<NoThreads>() : nullptr;
        Where where;
        std::atomic<bool> done{false};
        threads::Thread t([&] {
            where = {std::this_thread::get_id(), threads::runningOnCaller()};
            done = true;
        });
        if (refused) {
            EXPECT_TRUE(done) << "not done when start() returned";
        }
        t.join();
        EXPECT_TRUE(done);
        EXPECT_EQ(where.id == std::this_thread::get_id(), refused);
        EXPECT_EQ(where.onCaller, refused);
        EXPECT_FALSE(threads::runningOnCaller());
    }
}

// A thread given new work, or another thread, first waits for its work;
// dropping one waits too. Nothing is lost and the process goes on.
TEST(Thread, NewWorkWaitsForTheOld)
{
    std::atomic<int> done{0};
    const auto slow = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++done;
    };
    {
        threads::Thread t(slow);
        t.start(slow);
        t = threads::Thread(slow);
        threads::Thread moved(std::move(t));
    }
    EXPECT_EQ(done, 3);
}

// Every index is done exactly once, for any count of items and workers, with
// threads and without; without, all on the caller.
TEST(Thread, ForEachDoesEveryItemOnce)
{
    for (bool refused : {false, true})
        for (int n : {0, 1, 7, 300})
            for (int workers : {0, 1, 4, 64}) {
                SCOPED_TRACE(testing::Message() << (refused ? "no threads, " : "") << n << " items, " << workers
                                                << " workers");
                std::unique_ptr<NoThreads> none = refused ? std::make_unique<NoThreads>() : nullptr;
                std::vector<std::atomic<int>> times(static_cast<size_t>(n));
                std::atomic<int> elsewhere{0};
                const std::thread::id caller = std::this_thread::get_id();
                threads::forEach(n, workers, [&](int i) {
                    ++times[size_t(i)];
                    if (std::this_thread::get_id() != caller)
                        ++elsewhere;
                });
                int wrong = 0;
                for (const std::atomic<int> &t : times)
                    wrong += t != 1 ? 1 : 0;
                EXPECT_EQ(wrong, 0);
                if (refused || workers <= 1) {
                    EXPECT_EQ(elsewhere, 0);
                }
            }
}

// A result, or the work's exception, comes back through the future; without
// threads it is there as soon as the future is made.
TEST(Thread, FutureHandsBackResultOrException)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "no threads" : "threads");
        std::unique_ptr<NoThreads> none = refused ? std::make_unique<NoThreads>() : nullptr;
        threads::Future<std::thread::id> id([] { return std::this_thread::get_id(); });
        if (refused) {
            EXPECT_TRUE(id.ready());
        }
        ASSERT_TRUE(id.valid());
        EXPECT_EQ(id.get() == std::this_thread::get_id(), refused);
        EXPECT_FALSE(id.valid());
        EXPECT_FALSE(id.ready());

        threads::Future<int> failing([]() -> int { throw std::runtime_error("no picture"); });
        failing.waitFor(std::chrono::seconds(5));
        EXPECT_TRUE(failing.ready());
        EXPECT_THROW(failing.get(), std::runtime_error);
    }
    threads::Future<int> none;
    EXPECT_FALSE(none.valid());
    none.waitFor(std::chrono::milliseconds(1)); // returns at once
}
