#include "platform/codecs/DiskShares.h"

#include "platform/codecs/PictureLimits.h"

#include <algorithm>

namespace codecs {

DiskShares::DiskShares(qint64 capacity, qint64 reserve, Clock::duration patience)
    : capacity_(capacity), reserve_(std::clamp<qint64>(reserve, 0, capacity)), patience_(patience)
{
}

qint64 DiskShares::take(qint64 wanted)
{
    Waiter me{std::clamp<qint64>(wanted, 0, largestShare()), Clock::now()};
    std::unique_lock lock(mutex_);
    waiters_.push_back(&me);
    grant();
    granted_.wait(lock, [&me] { return me.granted; });
    return me.bytes;
}

void DiskShares::give(qint64 share)
{
    std::lock_guard lock(mutex_);
    held_ -= share;
    --holding_;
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
    bool any = false;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        Waiter *w = *it;
        if (held_ + w->bytes <= capacity_) {
            held_ += w->bytes;
            ++holding_;
            w->granted = true;
            any = true;
            it = waiters_.erase(it);
        } else if (now - w->since >= patience_) {
            break;
        } else {
            ++it;
        }
    }
    if (any)
        granted_.notify_all();
}

// Never destroyed: decodes still waiting for a share when the program ends
// (on threads it no longer waits for) must not hold up its exit.
DiskShares &DiskShares::ofDecodes()
{
    static DiskShares *shares =
        new DiskShares(kDecodeDiskBytes, 4 * kDecodeDiskLeast, std::chrono::milliseconds(decodeMilliseconds(0)));
    return *shares;
}

} // namespace codecs
