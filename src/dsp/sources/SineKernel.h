#pragma once

namespace brcdsp
{
/** y[i] = sin (x[i]) for single-precision arguments, two at a time in SSE2 double precision (a
    scalar loop of the same arithmetic elsewhere): the argument is reduced by a three-part pi / 2
    and the quadrant's sine or cosine taken from Taylor polynomials of degree 15 and 16. The
    double result is within about 1e-16 of the true sine, so its rounding to single precision is
    the correctly rounded sine for all but a vanishing share of arguments, the value the C
    library's sinf returns nearly always as well.

    Accurate for |x| up to 2^20; NaN and infinities give NaN. x and y may be the same array.
    Any thread; no allocation. */
void sinOfFloats (const float* x, float* y, int numValues) noexcept;
} // namespace brcdsp
