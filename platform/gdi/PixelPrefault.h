#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace gdi {

// Faults fresh pixel memory in on a thread of its own while the caller fills
// it, from its start or from its end as the caller writes, so the kernel's
// clearing of the pages runs beside the caller's work instead of inside it.
// It never writes to the memory; on a kernel without the means it does
// nothing. The memory must outlive finish() (also run on destruction).
class PixelPrefault {
public:
    PixelPrefault() = default;
    PixelPrefault(const PixelPrefault &) = delete;
    PixelPrefault &operator=(const PixelPrefault &) = delete;
    ~PixelPrefault() { finish(); }

    void start(uint8_t *data, size_t bytes, bool fromEnd);
    // Stops early if still running and waits for the thread.
    void finish();

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

} // namespace gdi
