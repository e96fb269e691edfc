#pragma once
#include <QtGlobal>

#include <algorithm>
#include <atomic>

// Limits every picture decoder keeps to: no file can make one take more.
namespace codecs {

// Largest picture decoded, per side and in pixels.
constexpr int kMaxSide = 65'000;
constexpr qint64 kMaxPixels = 200'000'000;

// The processor time a decode through Magick++, or a metafile's drawing, may
// take before it is given up: a base and a share for each pixel it makes,
// those of the picture the file declares and of each layer a layered file
// declares (counted in processor time, so that a busy machine turns no
// picture away). Tests set a smaller one.
struct DecodeBudget {
    qint64 baseMilliseconds = 2'000;
    qint64 pixelsPerMillisecond = 8'000; // a second for 8 million pixels
};

namespace detail {
inline std::atomic<qint64> budgetBase{DecodeBudget{}.baseMilliseconds};
inline std::atomic<qint64> budgetPixels{DecodeBudget{}.pixelsPerMillisecond};
} // namespace detail

inline void setDecodeBudget(const DecodeBudget &budget)
{
    detail::budgetBase = std::max<qint64>(1, budget.baseMilliseconds);
    detail::budgetPixels = std::max<qint64>(1, budget.pixelsPerMillisecond);
}

// How many times each pixel's share counts. Once in a metafile's drawing:
// what a drawing costs is its records', which no share of pixels bounds.
// Twice in a decode through the system's picture library, which passes over
// the pixels several times in memory (a busy machine slows that most), and
// four times where the library decodes them into temporary files (past its
// memory or area limit), at several times the cost.
constexpr qint64 kDecodedBudgetFactor = 2;
constexpr qint64 kOnDiskBudgetFactor = 4;

// The most pixels a budget counts: the largest picture, and as many again
// in its layers.
constexpr qint64 kMaxBudgetPixels = 2 * kMaxPixels;

inline qint64 decodeMilliseconds(qint64 pixels, qint64 factor = 1)
{
    const qint64 pixelsShare = std::clamp<qint64>(pixels, 0, kMaxBudgetPixels) / detail::budgetPixels;
    return detail::budgetBase + factor * pixelsShare;
}

// A decoding process is given up once it has used no processor time (it
// waits on something) for this many times its budget in wall-clock time,
// and at least kDecodeBackstopMinimum milliseconds. Tests set a shorter one.
constexpr int kDecodeBackstopFactor = 8;
constexpr qint64 kDecodeBackstopMinimum = 10'000;

namespace detail {
inline std::atomic<qint64> backstopFactor{kDecodeBackstopFactor};
inline std::atomic<qint64> backstopMinimum{kDecodeBackstopMinimum};
} // namespace detail

inline void setDecodeBackstop(qint64 factor, qint64 minimumMilliseconds)
{
    detail::backstopFactor = std::max<qint64>(0, factor);
    detail::backstopMinimum = std::max<qint64>(1, minimumMilliseconds);
}

inline qint64 decodeBackstopMilliseconds(qint64 budgetMilliseconds)
{
    return std::max<qint64>(detail::backstopMinimum, detail::backstopFactor * budgetMilliseconds);
}

// At the program's end, decodes still under way give up at once and fail:
// a decode through Magick++ ends its child, a metafile stops drawing, the
// strip's readers stop reading. Never taken back. A termination signal's
// handler may give them up: a store to a lock-free atomic.
namespace detail {
inline std::atomic<bool> givenUp{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace detail

inline void giveUpDecodes()
{
    detail::givenUp = true;
}

inline bool decodesGivenUp()
{
    return detail::givenUp.load(std::memory_order_relaxed);
}

// Most temporary file bytes one decode may use, unless the system's picture
// library allows less (its policy). The decodes of one process hold that
// and a reserve at once; a decode waits for its share (codecs/DiskShares).
// The least share a decode asks for; one decode leaves room for four such
// to the others.
constexpr qint64 kDecodeDiskBytes = qint64(4) << 30;
constexpr qint64 kDecodeDiskLeast = qint64(16) << 20;

} // namespace codecs
