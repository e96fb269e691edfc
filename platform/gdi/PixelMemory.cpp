#include "platform/gdi/PixelMemory.h"

#include <cstdlib>
#include <utility>

#include <sys/mman.h>

namespace gdi {
namespace {
constexpr size_t kMapThreshold = size_t(1) << 20;
} // namespace

PixelMemory::PixelMemory(size_t bytes) : size_(bytes)
{
    if (bytes >= kMapThreshold) {
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            size_ = 0;
            return;
        }
        ::madvise(p, bytes, MADV_HUGEPAGE);
        data_ = static_cast<uint8_t *>(p);
        mapped_ = true;
        return;
    }
    data_ = static_cast<uint8_t *>(std::calloc(bytes ? bytes : 1, 1));
    if (!data_)
        size_ = 0;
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
        ::munmap(data_, size_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

} // namespace gdi
