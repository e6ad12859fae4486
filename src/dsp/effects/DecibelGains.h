#pragma once

namespace brcdsp
{
/**
    The gain of each value of a limiter's gain curve (dB, 0 or below): 1 for 0 (and -0), 0 at
    -100 dB and below, else std::pow (10.0f, v / 20.0f), to the bit as the C library gives it.

    On a processor with AVX2 and FMA the powers are taken four at a time by the C library's own
    steps (glibc's powf for the base 10, the same double operations in the same order, the
    constants of its tables), checked against std::pow over a spread of values when the library
    loads; where that check fails, or a value lies outside [-100, 0], each value takes std::pow.

    Threads: any; no allocation. gains may be values itself.
*/
void gainsOfDecibels (const float* values, float* gains, int numValues) noexcept;

/** Whether gainsOfDecibels takes its vector road on this machine (for the tests). */
bool decibelGainsRunInLanes() noexcept;

/** gainsOfDecibels one value at a time through std::pow (the reference the lanes must equal). */
float gainOfDecibels (float value) noexcept;

/**
    The level of each sample for a limiter's detector: 0 for a magnitude below quietBound, else
    20 std::log10 of the magnitude held to at least 0.0001, to the bit as the C library gives it.
    The lanes take glibc's log10f steps (the float steps around its logf, then logf's table,
    polynomial and fused multiply-adds) where gainsOfDecibels takes its lanes; a vector with a
    magnitude that is not finite takes std::log10 value by value.

    Threads: any; no allocation.
*/
void levelsInDecibels (const float* samples, float quietBound, float* levels, int numSamples) noexcept;

/** levelsInDecibels one sample at a time through std::log10 (the reference of the lanes). */
float levelInDecibels (float sample, float quietBound) noexcept;
} // namespace brcdsp
