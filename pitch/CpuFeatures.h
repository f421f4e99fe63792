#pragma once

#include <atomic>

/*  Run-time checks for the instruction sets that hot loops may choose, so that the build
    itself targets plain x86-64. A loop built for a set (target attribute) runs only where
    the check passes and must round exactly as its plain version does. */
namespace lumeno
{
/** Tests clear this to run the plain loops on a machine that has AVX2. */
inline std::atomic<bool>& avx2Allowed() noexcept
{
    static std::atomic<bool> allowed { true };
    return allowed;
}

inline bool hasAvx2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports ("avx2");
    return supported && avx2Allowed().load (std::memory_order_relaxed);
#else
    return false;
#endif
}
} // namespace lumeno
