#include "platform/gdi/PixelMemory.h"
#include "platform/gdi/PixelPrefault.h"
#include "platform/threads/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// Faulting memory in beside a writer never changes what the writer wrote,
// whichever end both start from, and stopping early is safe. The block is
// large enough to be shared among threads where there are cores for them;
// with no thread to be had, start() faults it in itself.
TEST(PixelPrefault, WritesBesideItKeepTheirValues)
{
    constexpr size_t kBytes = size_t(77) << 20;
    for (bool refused : {false, true})
        for (bool fromEnd : {false, true}) {
            SCOPED_TRACE(testing::Message() << (refused ? "no threads, " : "")
                                            << (fromEnd ? "from the end" : "from the start"));
            threads::refuseThreadsForTests(refused);
            gdi::PixelMemory memory(kBytes);
            ASSERT_TRUE(memory);
            uint8_t *p = memory.get();
            gdi::PixelPrefault prefault;
            prefault.start(p, kBytes, fromEnd);
            // In the writer's order, as a decoder fills rows: each word its index.
            constexpr size_t kRow = 6000, kWords = kBytes / 4;
            auto *w = reinterpret_cast<uint32_t *>(p);
            for (size_t done = 0; done < kWords; done += kRow) {
                const size_t n = std::min(kRow, kWords - done);
                const size_t at = fromEnd ? kWords - done - n : done;
                for (size_t i = at; i < at + n; ++i)
                    w[i] = uint32_t(i);
            }
            prefault.finish();
            threads::refuseThreadsForTests(false);
            size_t wrong = 0;
            for (size_t i = 0; i < kWords; ++i)
                wrong += w[i] != uint32_t(i) ? 1 : 0;
            EXPECT_EQ(wrong, 0u);
        }
    gdi::PixelMemory memory(kBytes);
    gdi::PixelPrefault early;
    early.start(memory.get(), kBytes, false);
    early.finish();
    early.start(nullptr, 0, false); // nothing to do
}

// A large block let go is taken again for the next block of its size, and
// comes back cleared; a block of another size is fresh memory, also clear.
TEST(PixelMemory, ABlockLetGoComesBackCleared)
{
    constexpr size_t kBytes = size_t(3) << 20;
    auto allZero = [](const gdi::PixelMemory &m) {
        return std::all_of(m.get(), m.get() + m.size(), [](uint8_t b) { return b == 0; });
    };
    const uint8_t *first;
    {
        gdi::PixelMemory a(kBytes);
        ASSERT_TRUE(a);
        std::memset(a.get(), 0xA5, kBytes);
        first = a.get();
    }
    gdi::PixelMemory again(kBytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), first);
    EXPECT_TRUE(allZero(again));
    std::memset(again.get(), 0x5A, kBytes);
    again = gdi::PixelMemory();
    gdi::PixelMemory other(kBytes + 4096);
    ASSERT_TRUE(other);
    EXPECT_TRUE(allZero(other));
}
