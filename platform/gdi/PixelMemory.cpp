#include "platform/gdi/PixelMemory.h"
#include "platform/gdi/PixelPrefault.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <sys/mman.h>

namespace gdi {
namespace {
constexpr size_t kMapThreshold = size_t(1) << 20;
// The last large block let go stays mapped, up to this size, for the next
// block of its size: a picture opened in place of another of its size is then
// made by clearing memory already in place, without the kernel's page faults.
constexpr size_t kSpareLimit = size_t(512) << 20;

std::mutex spareLock;
void *spare = nullptr;
size_t spareSize = 0;

void *takeSpare(size_t bytes)
{
    std::lock_guard<std::mutex> lock(spareLock);
    if (!spare || spareSize != bytes)
        return nullptr;
    return std::exchange(spare, nullptr);
}

void keepSpare(void *p, size_t bytes)
{
    void *old = nullptr;
    size_t oldSize = 0;
    if (bytes <= kSpareLimit) {
        std::lock_guard<std::mutex> lock(spareLock);
        old = std::exchange(spare, p);
        oldSize = std::exchange(spareSize, bytes);
    } else {
        old = p;
        oldSize = bytes;
    }
    if (old)
        ::munmap(old, oldSize);
}
} // namespace

PixelMemory::PixelMemory(size_t bytes, Contents contents) : size_(bytes)
{
    if (bytes >= kMapThreshold) {
        if (void *p = takeSpare(bytes)) {
            if (contents == Contents::Zeroed)
                std::memset(p, 0, bytes);
            data_ = static_cast<uint8_t *>(p);
            mapped_ = true;
            return;
        }
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            size_ = 0;
            return;
        }
        ::madvise(p, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        // A block too small for PixelPrefault's threads is faulted in here,
        // in one call instead of a fault a page.
        if (bytes < PixelPrefault::kMinBytes)
            ::madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
        data_ = static_cast<uint8_t *>(p);
        mapped_ = true;
        return;
    }
    data_ = static_cast<uint8_t *>(std::calloc(bytes ? bytes : 1, 1));
    if (!data_)
        size_ = 0;
}

void PixelMemory::adviseFresh(void *data, size_t bytes)
{
    if (bytes < kMapThreshold)
        return;
    constexpr uintptr_t page = 4096;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

PixelMemory::~PixelMemory()
{
    release();
}

PixelMemory::PixelMemory(PixelMemory &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false))
{
}

PixelMemory &PixelMemory::operator=(PixelMemory &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void PixelMemory::release()
{
    if (mapped_)
        keepSpare(data_, size_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

} // namespace gdi
