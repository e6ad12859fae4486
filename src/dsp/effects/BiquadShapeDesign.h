#pragma once

namespace brcdsp
{
/*  Second-order sections from the bilinear transform of the analogue prototypes
        low-pass  1 / (s^2/wc^2 + s/(wc Q) + 1)
        high-pass (s^2/wc^2) / (s^2/wc^2 + s/(wc Q) + 1)
    with the frequency warping matched at fm (fm > 0) or at the cutoff fc (fm <= 0): at that
    frequency the digital response equals the analogue one. The waveshaper's elliptic
    anti-aliasing sections mix a low-pass and a high-pass numerator designed this way over their
    common denominator.

    b receives b0, b1, b2; a receives a0 (always 1), a1, a2. fc, fm in Hz, fs in Hz, all in single
    precision. The arguments are not checked: fc or fm at or above fs / 2, or Q <= 0, give no
    usable section; callers keep them in range.

    Any thread; no allocation, no locks.
*/

/** High-pass section (see above). */
void designBiquadShapeA (float* b, float* a, float fc, float Q, float fs, float fm) noexcept;

/** Low-pass section (see above). */
void designBiquadShapeB (float* b, float* a, float fc, float Q, float fs, float fm) noexcept;
} // namespace brcdsp
