#pragma once

namespace brcdsp
{
/*  The correction tables of the band-limited oscillator core, written at build time by
    src/dsp/generator/BlepTableGenerator.cpp (see there for the design of the step).

    Both tables hold 64 sub-sample positions per output sample. Entry i stands for the time
    i / 64 samples after a discontinuity of the naive wave; the ideal step or ramp is placed at
    sample 4 (entry 256), where the naive wave enters the core's ring.

    - blepTable[i] = { B(i) - (i >= 256 ? 1 : 0), B(i + 1) - B(i) }: the band-limited unit
      step B minus the ideal step, and its slope to the next entry for linear interpolation
      (the last slope is 0). B is 0 before 0.6 samples, crosses one half near 4.27 samples,
      overshoots to about 1.22 near 5.75 samples, rings about 1 and is exactly 1 from 71 samples.
    - blampTable[i] = (B(0) + ... + B(i)) / 64 - max(0, i - 256) / 64: the running integral of
      the same step minus the ideal ramp; it ends at 0.

    Constant data shared by every core; any thread.
*/
inline constexpr int blepPositionsPerSample = 64;
inline constexpr int blepTableSize = 4608;   // 72 samples
inline constexpr int blampTableSize = 4545;

extern const float blepTable[blepTableSize][2];
extern const float blampTable[blampTableSize];
} // namespace brcdsp
