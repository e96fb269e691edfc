#pragma once
#include <cstddef>
#include <cstdint>

namespace gdi {

// Zeroed memory for pixels. Large blocks come straight from the kernel,
// advised for huge pages, so making a big picture costs no fill pass and
// few page faults; the last large block let go is kept (up to 512 MB) and
// cleared for the next block of its size, which then costs no page fault at
// all. A block whose every byte the caller writes at once may skip that
// clearing. Empty when the memory cannot be had.
class PixelMemory {
public:
    enum class Contents { Zeroed, Overwritten };
    PixelMemory() = default;
    explicit PixelMemory(size_t bytes, Contents contents = Contents::Zeroed);
    ~PixelMemory();
    PixelMemory(PixelMemory &&other) noexcept;
    PixelMemory &operator=(PixelMemory &&other) noexcept;
    PixelMemory(const PixelMemory &) = delete;
    PixelMemory &operator=(const PixelMemory &) = delete;

    // Memory taken elsewhere (a large picture Qt made) and not yet touched,
    // advised as this class's own large blocks are.
    static void adviseFresh(void *data, size_t bytes);

    uint8_t *get() const { return data_; }
    size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    void release();
    uint8_t *data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

} // namespace gdi
