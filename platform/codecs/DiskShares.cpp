/*
 * Hands out temporary-file bytes under one mutex. take() queues a waiter that lives on the
 * caller's stack and blocks until grant() marks it; give() hands bytes back and calls grant()
 * again. Shares without a holder get a pass before those that yield, and when one of them does not
 * fit, the yielding pass is skipped and makeRoom() recalls yielding holders. held_ never exceeds
 * capacity_, since grant() adds only a share that fits.
 */
#include "platform/codecs/DiskShares.h"

#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PictureLimits.h"

#include <algorithm>

namespace codecs {

// The reserve is clamped into [0, capacity], so largestShare() is never negative.
DiskShares::DiskShares(qint64 capacity, qint64 reserve, Clock::duration patience)
    : capacity_(capacity), reserve_(std::clamp<qint64>(reserve, 0, capacity)), patience_(patience)
{
}

qint64 DiskShares::take(qint64 wanted, Holder *yielding)
{
    // The waiter lives on this stack: grant() erases it from waiters_ under the lock before this
    // call can return.
    Waiter me{std::clamp<qint64>(wanted, 0, largestShare()), yielding, Clock::now()};
    std::unique_lock lock(mutex_);
    waiters_.push_back(&me);
    grant();
    granted_.wait(lock, [&me] { return me.granted; });
    return me.bytes;
}

void DiskShares::give(qint64 share, Holder *yielding)
{
    std::lock_guard lock(mutex_);
    held_ -= share;
    --holding_;
    if (yielding) {
        // Only the first entry of this holder goes, so any other shares it still holds stay
        // counted as yieldable.
        const auto it = std::find_if(yielding_.begin(), yielding_.end(),
                                     [yielding](const Held &h) { return h.holder == yielding; });
        if (it != yielding_.end())
            yielding_.erase(it);
    }
    grant();
}

int DiskShares::waiting() const
{
    std::lock_guard lock(mutex_);
    return int(waiters_.size());
}

int DiskShares::holding() const
{
    std::lock_guard lock(mutex_);
    return holding_;
}

void DiskShares::grant()
{
    const Clock::time_point now = Clock::now();
    bool any = false, firstWaits = false;
    // Those that go first; those that yield only while none of them waits.
    for (const bool first : {true, false}) {
        if (firstWaits)
            break;
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            Waiter *w = *it;
            if ((w->yielding == nullptr) != first) {
                ++it;
            } else if (held_ + w->bytes <= capacity_) {
                held_ += w->bytes;
                ++holding_;
                if (w->yielding)
                    yielding_.push_back({w->bytes, w->yielding});
                w->granted = true;
                any = true;
                it = waiters_.erase(it);
            } else {
                if (first) {
                    firstWaits = true;
                    // Example: capacity 100, held 70, a first waiter of 50 asks makeRoom(20);
                    // yielding waiters then wait this round.
                    makeRoom(held_ + w->bytes - capacity_);
                }
                // Past its patience, this waiter keeps every later waiter of its kind from going
                // before it in this pass.
                if (now - w->since >= patience_)
                    break;
                ++it;
            }
        }
    }
    if (any)
        granted_.notify_all();
}

void DiskShares::makeRoom(qint64 bytes)
{
    qint64 yieldable = 0;
    for (const Held &h : yielding_)
        yieldable += h.bytes;
    // Recalling less than the shortfall would still leave the waiter short, so none is recalled.
    if (yieldable < bytes)
        return; // it waits for shares that go first
    // The latest first; those recalled already are on their way back.
    for (auto it = yielding_.rbegin(); it != yielding_.rend() && bytes > 0; ++it) {
        // Shares recalled already still count toward the room, so they are not recalled twice.
        bytes -= it->bytes;
        if (!it->recalled) {
            it->recalled = true;
            it->holder->recall();
        }
    }
}

// Never destroyed: decodes still waiting for a share when the program ends
// (on threads it no longer waits for) must not hold up its exit.
DiskShares &DiskShares::ofDecodes()
{
    static DiskShares *shares = [] {
        // largestShare() then equals magickDiskLimit().
        const qint64 reserve = 4 * kDecodeDiskLeast;
        return new DiskShares(magickDiskLimit() + reserve, reserve, std::chrono::milliseconds(decodeMilliseconds(0)));
    }();
    return *shares;
}

} // namespace codecs
