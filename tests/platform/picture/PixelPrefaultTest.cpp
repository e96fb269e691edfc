#include "platform/gdi/PixelMemory.h"
#include "platform/gdi/PixelPrefault.h"

#include <gtest/gtest.h>

#include <cstring>

// Faulting memory in beside a writer never changes what the writer wrote,
// whichever end both start from, and stopping early is safe.
TEST(PixelPrefault, WritesBesideItKeepTheirValues)
{
    constexpr size_t kBytes = size_t(40) << 20;
    for (bool fromEnd : {false, true}) {
        SCOPED_TRACE(fromEnd ? "from the end" : "from the start");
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
