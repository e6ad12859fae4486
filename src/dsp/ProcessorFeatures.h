#pragma once

namespace brcdsp
{
/** Whether the processor runs AVX (and the system keeps its registers). Each kernel with an AVX
    road keeps the answer in a flag of its own, taken when the library loads, so that the audio
    thread only reads a flag. */
inline bool processorHasAvx() noexcept
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool hasAvx = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();
    return hasAvx;
#else
    return false;
#endif
}

/** Whether the processor runs AVX2 and fused multiply-adds, taken once as processorHasAvx is. */
inline bool processorHasAvx2AndFma() noexcept
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
    }();
    return has;
#else
    return false;
#endif
}
} // namespace brcdsp
