#pragma once
#include "platform/threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

// Faults fresh pixel memory in on threads of their own while the caller fills
// it, from its start or from its end as the caller writes, so the kernel's
// clearing of the pages runs beside the caller's work instead of inside it.
// A large block is shared among up to kMaxThreads threads (one fewer than the
// cores the process may run on), each taking one part in the caller's order.
// A part no thread can be had for is faulted in by start() itself. It never
// writes to the memory; on a kernel without the means it does nothing. The
// memory must outlive finish() (also run on destruction).
class PixelPrefault {
public:
    PixelPrefault() = default;
    PixelPrefault(const PixelPrefault &) = delete;
    PixelPrefault &operator=(const PixelPrefault &) = delete;
    ~PixelPrefault() { finish(); }

    static constexpr int kMaxThreads = 4;
    // Below this a thread costs more than it saves: start() does nothing.
    static constexpr size_t kMinBytes = size_t(8) << 20;

    void start(uint8_t *data, size_t bytes, bool fromEnd);
    // Stops early if still running and waits for the threads.
    void finish();

private:
    std::vector<threads::Thread> threads_;
    std::atomic<bool> stop_{false};
};

} // namespace gdi
