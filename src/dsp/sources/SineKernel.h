#pragma once

namespace brcdsp
{
/** y[i] = sin (x[i]) for single-precision arguments in double precision: four at a time in AVX
    where the processor has it, two at a time in SSE2, one at a time otherwise, every path with
    the same operations and so the same results. The argument is reduced by a three-part pi / 2
    and the quadrant's sine or cosine taken from Taylor polynomials of degree 15 and 16 (four
    arguments of one quadrant parity evaluate only the polynomial they take); the
    double result lies within about 1e-16 of the true sine, so its rounding to single precision
    is the correctly rounded sine (the C library's sinf is one unit in the last place off for
    about one argument in a hundred).

    Arguments beyond 2^20 in size take the C library's double-precision sine; NaN and
    infinities give NaN. x and y may be the same array.
    Any thread; no allocation. */
void sinOfFloats (const float* x, float* y, int numValues) noexcept;
} // namespace brcdsp
