#pragma once

namespace gdi {

// The widest instructions the pixel loops use. Every wider path gives the
// same results, bit for bit, as the plain one.
enum class CpuLevel { Plain, Sse2, Avx2 };

// What this processor runs.
CpuLevel processorCpuLevel();

// The level in use: the processor's, or the lower one VISTREL_CPU names
// (plain, sse2 or avx2), read once.
CpuLevel cpuLevel();

// Sets the level in use, held to what the processor runs (for tests that
// compare the paths); returns the level set.
CpuLevel forceCpuLevel(CpuLevel level);

inline bool hasSse2()
{
    return cpuLevel() >= CpuLevel::Sse2;
}

inline bool hasAvx2()
{
    return cpuLevel() >= CpuLevel::Avx2;
}

} // namespace gdi
