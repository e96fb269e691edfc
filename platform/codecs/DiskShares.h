#pragma once
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace codecs {

// Bytes of temporary files shared out among the decodes that run at once.
// One decode holds at most the whole less a reserve, which is always left to
// the others (small pictures start beside a large one). Waiters are served in the order they came, each
// as soon as its share fits in what is free, also before earlier waiters
// whose share does not fit yet; but once the earliest of those has waited
// `patience`, no later one goes before it.
class DiskShares
{
public:
    using Clock = std::chrono::steady_clock;

    DiskShares(qint64 capacity, qint64 reserve, Clock::duration patience);

    // The share of `wanted` bytes (at most the largest share), once it is
    // granted; returns its size, which give() takes back.
    qint64 take(qint64 wanted);
    void give(qint64 share);

    qint64 largestShare() const { return capacity_ - reserve_; }
    // How many wait for a share now, and how many hold one.
    int waiting() const;
    int holding() const;

    // The shares of this process's decodes: kDecodeDiskBytes, a reserve of
    // four least shares, and the patience of a decode's base budget.
    static DiskShares &ofDecodes();

private:
    struct Waiter {
        qint64 bytes;
        Clock::time_point since;
        bool granted = false;
    };
    // Grants what can be granted now; under mutex_.
    void grant();

    const qint64 capacity_, reserve_;
    const Clock::duration patience_;
    mutable std::mutex mutex_;
    std::condition_variable granted_;
    std::list<Waiter *> waiters_;
    qint64 held_ = 0;
    int holding_ = 0;
};

} // namespace codecs
