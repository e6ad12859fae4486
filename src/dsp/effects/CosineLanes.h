#pragma once

namespace brcdsp
{
/**
    std::cos of each argument, to the bit as the C library gives it.

    On a processor with AVX2 and FMA the cosines are taken four at a time by the C library's own
    steps (glibc's double cos as its FMA build runs it: the same branches by the argument's size,
    its sine and cosine table, its polynomials and its fused multiply-adds in its order), checked
    against std::cos over a spread of arguments when the library loads; where that check fails,
    and for a vector with an argument of 10^8 or more in size (or not finite), std::cos is taken
    argument by argument.

    Threads: any; no allocation. cosines may be arguments itself.
*/
void cosinesOf (const double* arguments, double* cosines, int count) noexcept;

/** Whether cosinesOf takes its vector road on this machine (for the tests). */
bool cosinesRunInLanes() noexcept;
} // namespace brcdsp
