#pragma once
#include "platform/threads/Thread.h"

#include <chrono>
#include <future>
#include <type_traits>
#include <utility>

namespace threads {

// The result of work run on a Thread (so on the caller, before the
// constructor returns, when no thread can be started). An exception the work
// throws comes out of get(). Dropping it waits for the work.
template <typename R>
class Future {
public:
    Future() = default;
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Future>)
    explicit Future(F &&work)
    {
        std::packaged_task<R()> task(std::forward<F>(work));
        result_ = task.get_future();
        thread_.start(std::move(task));
    }

    // False before work was given and after its result was taken.
    bool valid() const { return result_.valid(); }
    // Waits for the result and takes it.
    R get() { return result_.get(); }
    bool ready() const
    {
        return result_.valid() && result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Waits at most the given time for the result.
    void waitFor(std::chrono::milliseconds time) const
    {
        if (result_.valid())
            result_.wait_for(time);
    }

private:
    std::future<R> result_;
    Thread thread_; // after result_: joined before it goes
};

} // namespace threads
