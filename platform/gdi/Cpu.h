#pragma once

namespace gdi {

// Whether this processor runs AVX2, asked once. The pixel loops that use it
// give the same results, bit for bit, as their narrower forms.
inline bool hasAvx2()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace gdi
