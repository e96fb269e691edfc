/*
 * Picks the instruction level the pixel loops use: the processor's own, lowered when VISTREL_CPU
 * names a lower one, or whatever forceCpuLevel sets later. All calls share one atomic, which is
 * set up on first use.
 */
#include "platform/gdi/Cpu.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace gdi {

namespace {

// An absent or unknown name gives otherwise.
CpuLevel namedLevel(const char *name, CpuLevel otherwise)
{
    if (!name)
        return otherwise;
    if (!std::strcmp(name, "plain"))
        return CpuLevel::Plain;
    if (!std::strcmp(name, "sse2"))
        return CpuLevel::Sse2;
    if (!std::strcmp(name, "avx2"))
        return CpuLevel::Avx2;
    return otherwise;
}

std::atomic<CpuLevel> &levelInUse()
{
    // The variable is read on the first call only; std::min works because the levels are declared
    // lowest first.
    static std::atomic<CpuLevel> level{
        std::min(processorCpuLevel(), namedLevel(std::getenv("VISTREL_CPU"), CpuLevel::Avx2))};
    return level;
}

} // namespace

CpuLevel processorCpuLevel()
{
#if defined(__x86_64__) && defined(__SSE2__)
    static const CpuLevel level = __builtin_cpu_supports("avx2") ? CpuLevel::Avx2 : CpuLevel::Sse2;
    return level;
#else
    return CpuLevel::Plain;
#endif
}

CpuLevel cpuLevel()
{
    return levelInUse().load(std::memory_order_relaxed);
}

CpuLevel forceCpuLevel(CpuLevel level)
{
    level = std::min(level, processorCpuLevel());
    levelInUse().store(level, std::memory_order_relaxed);
    return level;
}

} // namespace gdi
