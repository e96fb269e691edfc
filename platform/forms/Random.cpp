#include "platform/forms/Random.h"

#include "platform/gdi/Cpu.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace forms {
namespace {
constexpr uint32_t kSeed = 0x50000;
uint32_t state = kSeed;
std::function<float()> custom;

// 24-bit linear congruential generator, and its steps four at once.
constexpr uint32_t kA = 0x43FD43FDu, kC = 0xC39EC3u, kMask = 0xFFFFFFu;
constexpr uint32_t kA4 = kA * kA * kA * kA;
constexpr uint32_t kC4 = kC * (kA * kA * kA + kA * kA + kA + 1u);

float builtin()
{
    state = (state * kA + kC) & kMask;
    return static_cast<float>(state) / 16777216.0f;
}
} // namespace

float Rnd()
{
    return custom ? custom() : builtin();
}

namespace {
#if defined(__x86_64__)
// Eight chains in the lanes of one register, each taken eight steps at once
// from the value eight places before it; needs i >= 8. Returns where it
// stopped (fewer than eight left).
__attribute__((target("avx2"))) size_t rndEightWide(float *out, size_t i, size_t n)
{
    constexpr uint32_t kA8 = kA4 * kA4, kC8 = kC4 * (kA4 + 1u);
    const __m256 scale = _mm256_set1_ps(16777216.0f), unit = _mm256_set1_ps(1.0f / 16777216.0f);
    const __m256i a = _mm256_set1_epi32(int32_t(kA8)), c = _mm256_set1_epi32(int32_t(kC8)),
                  mask = _mm256_set1_epi32(int32_t(kMask));
    __m256i s = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_loadu_ps(out + i - 8), scale));
    for (; i + 8 <= n; i += 8) {
        s = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(s, a), c), mask);
        _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_cvtepi32_ps(s), unit));
    }
    return i;
}
#endif
} // namespace

void Rnd(float *out, size_t n)
{
    if (custom) {
        for (size_t i = 0; i < n; ++i)
            out[i] = custom();
        return;
    }
    // Interleaved chains: a value is the generator taken four (or eight)
    // steps at once from the value four (eight) places before it, the same
    // sequence without waiting on the previous multiplication.
    size_t i = 0;
    for (; i < n && i < 8; ++i)
        out[i] = builtin();
#if defined(__x86_64__)
    if (i + 8 <= n && gdi::hasAvx2()) {
        i = rndEightWide(out, i, n);
        state = static_cast<uint32_t>(out[i - 1] * 16777216.0f);
    }
#endif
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
