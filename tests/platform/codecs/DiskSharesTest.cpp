#include "platform/codecs/DiskShares.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

using namespace codecs;
using namespace std::chrono_literals;

namespace {

// A take() on a thread of its own.
std::future<qint64> takeLater(DiskShares &shares, qint64 bytes)
{
    return std::async(std::launch::async, [&shares, bytes] { return shares.take(bytes); });
}

bool ready(const std::future<qint64> &f)
{
    return f.wait_for(0s) == std::future_status::ready;
}

} // namespace

// Of 100 bytes with a reserve of 20: a share that fits in what is free is
// granted at once, also while a larger one asked before it waits, and no
// share takes the reserve.
TEST(DiskShares, AShareThatFitsIsGrantedBesideALargerWaiter)
{
    DiskShares shares(100, 20, 1h);
    EXPECT_EQ(shares.take(500), 80) << "the largest share";
    auto large = takeLater(shares, 80);
    ASSERT_TRUE(testsupport::waitFor([&] { return shares.waiting() == 1; }));
    auto small = takeLater(shares, 20);
    EXPECT_EQ(small.wait_for(20s), std::future_status::ready) << "the small share waited behind the large one";
    EXPECT_FALSE(ready(large));
    shares.give(80);
    EXPECT_EQ(small.get(), 20);
    EXPECT_EQ(large.get(), 80);
    shares.give(80);
    shares.give(20);
}

// A waiter that has waited its patience is passed by no later share, even
// one that fits; both are granted in their order once room is given back.
TEST(DiskShares, AWaiterPastItsPatienceIsNotPassed)
{
    DiskShares shares(100, 20, 0s);
    shares.take(80);
    auto large = takeLater(shares, 80);
    ASSERT_TRUE(testsupport::waitFor([&] { return shares.waiting() == 1; }));
    auto small = takeLater(shares, 10);
    ASSERT_TRUE(testsupport::waitFor([&] { return shares.waiting() == 2; })) << "the small share went first";
    shares.give(80);
    EXPECT_EQ(large.get(), 80);
    EXPECT_EQ(small.get(), 10);
    EXPECT_EQ(shares.waiting(), 0);
}

// Room given back goes to the waiters in the order they came, as far as it
// reaches.
TEST(DiskShares, RoomGoesToWaitersInTheirOrder)
{
    DiskShares shares(100, 0, 1h);
    shares.take(100);
    auto first = takeLater(shares, 60);
    ASSERT_TRUE(testsupport::waitFor([&] { return shares.waiting() == 1; }));
    auto second = takeLater(shares, 60);
    ASSERT_TRUE(testsupport::waitFor([&] { return shares.waiting() == 2; }));
    shares.give(100);
    EXPECT_EQ(first.get(), 60);
    EXPECT_EQ(shares.waiting(), 1);
    EXPECT_FALSE(ready(second));
    shares.give(60);
    EXPECT_EQ(second.get(), 60);
}

namespace {

// A holder that yields and notes when it is recalled; the test gives its
// share back.
struct Yielding final : DiskShares::Holder {
    std::atomic<bool> recalled{false};
    void recall() override { recalled = true; }
};

} // namespace

// Of 100 bytes, shares that yield are held and one that goes first asks
// for some: only as many of them as it needs are recalled, the latest
// first, and it is granted once those give back; none is recalled while
// shares that go first hold what it lacks.
TEST(DiskShares, AShareThatGoesFirstRecallsTheLatestThatYieldAsFarAsItNeeds)
{
    const struct {
        const char *what;
        qint64 heldFirst;                 // by a share that goes first
        std::vector<qint64> yielding;     // held in this order
        qint64 wanted;
        std::vector<bool> recalled;       // of the yielding, once it asked
    } cases[] = {
        {"room free", 0, {30, 30, 30}, 10, {false, false, false}},
        {"room of one", 0, {30, 30, 30}, 40, {false, false, true}},
        {"room of two", 0, {30, 30, 30}, 60, {false, true, true}},
        {"room of all", 0, {30, 30, 30}, 100, {true, true, true}},
        {"held by one that goes first", 50, {30}, 60, {false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DiskShares shares(100, 0, 1h);
        if (c.heldFirst)
            shares.take(c.heldFirst);
        std::vector<std::unique_ptr<Yielding>> holders;
        for (const qint64 bytes : c.yielding) {
            holders.push_back(std::make_unique<Yielding>());
            ASSERT_EQ(shares.take(bytes, holders.back().get()), bytes);
        }
        auto first = takeLater(shares, c.wanted);
        ASSERT_TRUE(testsupport::waitFor([&] { return ready(first) || shares.waiting() == 1; }));
        std::vector<bool> recalled;
        for (const auto &h : holders)
            recalled.push_back(h->recalled);
        EXPECT_EQ(recalled, c.recalled);
        for (size_t i = 0; i < holders.size(); ++i)
            if (holders[i]->recalled)
                shares.give(c.yielding[i], holders[i].get());
        if (c.heldFirst && !ready(first)) {
            EXPECT_FALSE(first.wait_for(100ms) == std::future_status::ready) << "it went past the first share";
            shares.give(c.heldFirst);
        }
        EXPECT_EQ(first.get(), c.wanted);
    }
}

// While a share that goes first waits for recalled ones, a share that
// yields is not granted even where it fits; it comes after.
TEST(DiskShares, AShareThatYieldsWaitsWhileOneThatGoesFirstWaits)
{
    DiskShares shares(100, 0, 1h);
    Yielding held, later;
    shares.take(60, &held);
    auto first = takeLater(shares, 60);
    ASSERT_TRUE(testsupport::waitFor([&] { return bool(held.recalled); }));
    auto second = std::async(std::launch::async, [&] { return shares.take(40, &later); });
    ASSERT_TRUE(testsupport::waitFor([&] { return shares.waiting() == 2; }));
    EXPECT_FALSE(second.wait_for(100ms) == std::future_status::ready) << "it went before the share that goes first";
    shares.give(60, &held);
    EXPECT_EQ(first.get(), 60);
    EXPECT_EQ(second.get(), 40);
    EXPECT_FALSE(later.recalled);
    shares.give(40, &later);
    shares.give(60);
    EXPECT_EQ(shares.holding(), 0);
}
