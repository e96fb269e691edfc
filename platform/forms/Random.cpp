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
    // Four interleaved chains: a value is the generator taken four steps at
    // once from the value four places before it, the same sequence without
    // waiting on the previous multiplication.
    constexpr uint32_t kA = 0x43FD43FDu, kC = 0xC39EC3u, kMask = 0xFFFFFFu;
    constexpr uint32_t kA4 = kA * kA * kA * kA;
    constexpr uint32_t kC4 = kC * (kA * kA * kA + kA * kA + kA + 1u);
    size_t i = 0;
    for (; i < n && i < 4; ++i)
        out[i] = builtin();
    if (i < n) {
        uint32_t s[4];
        for (int k = 0; k < 4; ++k)
            s[k] = static_cast<uint32_t>(out[i - 4 + size_t(k)] * 16777216.0f);
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k) {
                s[k] = (s[k] * kA4 + kC4) & kMask;
                out[i + size_t(k)] = static_cast<float>(s[k]) / 16777216.0f;
            }
        state = s[3];
        for (; i < n; ++i)
            out[i] = builtin();
    }
}

void setRandomSource(std::function<float()> source)
{
    custom = std::move(source);
    if (!custom)
        state = kSeed;
}

} // namespace forms
