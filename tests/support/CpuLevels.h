#pragma once
// The levels of the pixel loops (plain, SSE2, AVX2) this processor runs, for
// tests that hold each path to the plain one.
#include "platform/gdi/Cpu.h"

#include <string>
#include <vector>

namespace testsupport {

// Plain first, up to the processor's own.
inline std::vector<gdi::CpuLevel> cpuLevels()
{
    std::vector<gdi::CpuLevel> levels;
    for (int l = 0; l <= int(gdi::processorCpuLevel()); ++l)
        levels.push_back(gdi::CpuLevel(l));
    return levels;
}

inline std::string cpuLevelName(gdi::CpuLevel level)
{
    switch (level) {
    case gdi::CpuLevel::Plain: return "plain";
    case gdi::CpuLevel::Sse2: return "sse2";
    case gdi::CpuLevel::Avx2: return "avx2";
    }
    return "?";
}

// A level in force for one scope; the one before it comes back after.
class ForcedCpuLevel {
public:
    explicit ForcedCpuLevel(gdi::CpuLevel level) : before_(gdi::cpuLevel()) { gdi::forceCpuLevel(level); }
    ~ForcedCpuLevel() { gdi::forceCpuLevel(before_); }
    ForcedCpuLevel(const ForcedCpuLevel &) = delete;
    ForcedCpuLevel &operator=(const ForcedCpuLevel &) = delete;

private:
    gdi::CpuLevel before_;
};

} // namespace testsupport
