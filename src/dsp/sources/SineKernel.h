#pragma once

namespace brcdsp
{
/** y[i] = sin (x[i]) for single-precision arguments, each the correctly rounded sine: the
    double-precision sine of the long road (below) rounded to single precision.

    The long road reduces the argument by a three-part pi / 2 and takes the quadrant's sine or
    cosine from Taylor polynomials of degree 15 and 16 in double precision (four arguments of
    one quadrant parity evaluate only the polynomial they take); its double lies within about
    1e-16 of the true sine, so its rounding is the correctly rounded sine (the C library's sinf
    is one unit in the last place off for about one argument in a hundred). Four at a time in
    AVX, two at a time in SSE2, one at a time otherwise, every form with the same operations.

    Where the processor has AVX, groups of four take the short road first: the same reduction,
    polynomials of degree 9 and 8, and the float each lane rounds to taken only when every
    double within sineRoads::shortRoadBound of the lane's value (relative to it) rounds to that
    same float; a group with a lane that is closer to the halfway point between two floats takes
    the long road. Both roads therefore give the same floats, to the bit; every float argument
    up to the reduction limit has been compared.

    Arguments beyond 2^20 in size take the C library's double-precision sine; NaN and
    infinities give NaN. x and y may be the same array.
    Any thread; no allocation. */
void sinOfFloats (const float* x, float* y, int numValues) noexcept;

/** The reduction limit: arguments up to this in size take the kernel's own reduction. */
inline constexpr float sineReductionLimit = 1048576.0f;

/** sinOfFloats for arguments the caller knows to be finite and within sineReductionLimit in
    size (an oscillator's phases, say): the same floats, without the short road's test of each
    group's size. Anything else among the arguments may give any value. */
void sinOfFloatsWithinLimit (const float* x, float* y, int numValues) noexcept;

/** The two roads apart, for the comparisons of the tests. */
namespace sineRoads
{
    /** How far apart the two roads' doubles may lie, relative to the value: the short road's
        polynomials are within 6.4e-11 of the true sine and cosine, the long road's within 1e-16,
        and each evaluation rounds by a few units of 1e-16. */
    inline constexpr double shortRoadBound = 6.5e-11;

    /** sinOfFloats on the long road alone. */
    void longRoad (const float* x, float* y, int numValues) noexcept;

    /** The short road in AVX (only where processorHasAvx) and in AVX2 with fused multiply-adds
        (only where processorHasAvx2AndFma), with the given bound: both do the first multiple of
        four of the values and return how many they did. */
    int shortRoadAvx (const float* x, float* y, int numValues, double bound) noexcept;
    int shortRoadAvx2Fma (const float* x, float* y, int numValues, double bound) noexcept;

    /** The same for arguments within sineReductionLimit alone (sinOfFloatsWithinLimit's). */
    int shortRoadAvxWithinLimit (const float* x, float* y, int numValues, double bound) noexcept;
    int shortRoadAvx2FmaWithinLimit (const float* x, float* y, int numValues, double bound) noexcept;
} // namespace sineRoads
} // namespace brcdsp
