#pragma once
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace codecs {

// Bytes of temporary files shared out among the decodes that run at once.
// One decode holds at most the whole less a reserve, which is always left to
// the others (small pictures start beside a large one). A share taken for
// the interface thread goes first: it is granted before any share that
// yields, and holders that yield are recalled until it fits, so it never
// waits for them to end. Among the rest, waiters are served in the order
// they came, each as soon as its share fits in what is free, also before
// earlier waiters whose share does not fit yet; but once the earliest of
// those has waited `patience`, no later one goes before it.
class DiskShares
{
public:
    using Clock = std::chrono::steady_clock;

    // One who holds a share that yields: asked to give it back soon, and to
    // take a share again later, when one that goes first needs its room.
    class Holder
    {
    public:
        // Called under the shares' lock, on the thread that needs the room:
        // it only passes the word on, and never calls back into the shares.
        virtual void recall() = 0;

    protected:
        ~Holder() = default;
    };

    DiskShares(qint64 capacity, qint64 reserve, Clock::duration patience);

    // The share of `wanted` bytes (at most the largest share), once it is
    // granted; returns its size, which give() takes back with the same
    // holder. Without a holder the share goes first.
    qint64 take(qint64 wanted, Holder *yielding = nullptr);
    void give(qint64 share, Holder *yielding = nullptr);

    qint64 capacity() const { return capacity_; }
    qint64 largestShare() const { return capacity_ - reserve_; }
    // How many wait for a share now, and how many hold one.
    int waiting() const;
    int holding() const;

    // The shares of this process's decodes: the temporary file bytes the
    // system's picture library allows one decode (magickDiskLimit) as the
    // largest share, beside a reserve of four least shares, and the patience
    // of a decode's base budget.
    static DiskShares &ofDecodes();

private:
    struct Waiter {
        qint64 bytes;
        Holder *yielding;
        Clock::time_point since;
        bool granted = false;
    };
    struct Held {
        qint64 bytes;
        Holder *holder;
        bool recalled = false;
    };
    // Grants what can be granted now; under mutex_.
    void grant();
    // Recalls holders that yield, the latest first, until `bytes` more fit
    // once they give back (none when that cannot be); under mutex_.
    void makeRoom(qint64 bytes);

    const qint64 capacity_, reserve_;
    const Clock::duration patience_;
    mutable std::mutex mutex_;
    std::condition_variable granted_;
    std::list<Waiter *> waiters_;
    std::list<Held> yielding_; // the shares held that yield, in the order granted
    qint64 held_ = 0;
    int holding_ = 0;
};

} // namespace codecs
