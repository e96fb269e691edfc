#include "platform/gdi/PixelPrefault.h"

#include <QThread>
#include <algorithm>

#include <sys/mman.h>

namespace gdi {
namespace {
// The least a second or further thread is given.
constexpr size_t kMinPart = size_t(24) << 20;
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
    const uintptr_t span = last - first;
    // One thread a part, and a core left for the writer.
    const int count = std::clamp(std::min(int(span / kMinPart), QThread::idealThreadCount() - 1), 1, kMaxThreads);
    // Parts of whole huge pages, the first one where the caller starts.
    const uintptr_t part = ((span / uintptr_t(count)) + kStep - 1) & ~(kStep - 1);
    stop_ = false;
    threads_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const uintptr_t begin = std::min(span, part * uintptr_t(i));
        const uintptr_t end = i == count - 1 ? span : std::min(span, part * uintptr_t(i + 1));
        if (begin >= end)
            break;
        // Offsets begin ... end from the caller's starting end.
        threads_.emplace_back([this, first, last, begin, end, fromEnd] {
            for (uintptr_t done = begin; done < end && !stop_.load(std::memory_order_relaxed);) {
                const uintptr_t n = std::min<uintptr_t>(kStep, end - done);
                const uintptr_t at = fromEnd ? last - done - n : first + done;
                if (::madvise(reinterpret_cast<void *>(at), n, MADV_POPULATE_WRITE) != 0)
                    return;
                done += n;
            }
        });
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
    threads_.clear();
}

} // namespace gdi
