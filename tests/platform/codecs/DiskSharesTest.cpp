#include "platform/codecs/DiskShares.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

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
