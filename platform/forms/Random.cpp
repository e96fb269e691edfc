#include "platform/forms/Random.h"

#include <cstdint>

namespace forms {
namespace {
constexpr uint32_t kSeed = 0x50000;
uint32_t state = kSeed;
std::function<float()> custom;

// 24-bit linear congruential generator.
float builtin()
{
    state = (state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(state) / 16777216.0f;
}
} // namespace

float Rnd()
{
    return custom ? custom() : builtin();
}

void Rnd(float *out, size_t n)
{
    if (custom) {
        for (size_t i = 0; i < n; ++i)
            out[i] = custom();
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = builtin();
}

void setRandomSource(std::function<float()> source)
{
    custom = std::move(source);
    if (!custom)
        state = kSeed;
}

} // namespace forms
