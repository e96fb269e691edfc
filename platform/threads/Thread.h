#pragma once
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

// The one way work is started on other threads.
namespace threads {

// One piece of work on a thread of its own. When no thread can be started
// (the system has none to give, or a test refuses them) the work runs here,
// on the caller, before start() returns: it is never lost and a failed start
// never ends the process. The thread is waited for by join(), by the next
// start() and on destruction.
class Thread {
public:
    Thread() = default;
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Thread>)
    explicit Thread(F &&work)
    {
        start(std::forward<F>(work));
    }
    Thread(Thread &&) noexcept = default;
    Thread &operator=(Thread &&other) noexcept;
    ~Thread() { join(); }

    template <typename F>
    void start(F &&work)
    {
        // Held here as well as by the thread, so that it outlives a failed start.
        auto task = std::make_shared<std::decay_t<F>>(std::forward<F>(work));
        launch([task] { (*task)(); });
    }
    void join();

private:
    void launch(const std::function<void()> &work);
    std::thread thread_;
};

// True while work given to a Thread runs on its caller because no thread
// could be started: work that would wait for the caller must not.
bool runningOnCaller();

// Runs work(i) once for every i in [0, n), on the caller and on up to
// workers - 1 threads, each taking the next i as it gets free; returns when
// all are done.
void forEach(int n, int workers, const std::function<void(int)> &work);

// For tests: while set, no thread is started and all work runs on its caller.
void refuseThreadsForTests(bool refuse);

} // namespace threads
