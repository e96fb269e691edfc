#include "platform/gdi/PixelPrefault.h"

#include <algorithm>
#include <system_error>

#include <sys/mman.h>

namespace gdi {
namespace {
// Below this a thread costs more than it saves.
constexpr size_t kMinBytes = size_t(8) << 20;
// One huge page at a time, so the caller never waits long behind it.
constexpr size_t kStep = size_t(2) << 20;
constexpr uintptr_t kPage = 4096;
} // namespace

void PixelPrefault::start(uint8_t *data, size_t bytes, bool fromEnd)
{
    finish();
#ifdef MADV_POPULATE_WRITE
    if (!data || bytes < kMinBytes)
        return;
    // madvise takes page-aligned ranges; the partial pages at the ends are
    // left to the caller's own faults.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (last <= first)
        return;
    stop_ = false;
    try {
        thread_ = std::thread([this, first, last, fromEnd] {
        for (uintptr_t done = 0; done < last - first && !stop_.load(std::memory_order_relaxed);) {
            const uintptr_t n = std::min<uintptr_t>(kStep, last - first - done);
            const uintptr_t at = fromEnd ? last - done - n : first + done;
            if (::madvise(reinterpret_cast<void *>(at), n, MADV_POPULATE_WRITE) != 0)
                return;
            done += n;
        }
    });
    } catch (const std::system_error &) {
        // No thread to be had: the caller's own faults do the work.
    }
#else
    (void)data;
    (void)bytes;
    (void)fromEnd;
#endif
}

void PixelPrefault::finish()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

} // namespace gdi
