#pragma once

#include <cstdint>
#include <cstring>

namespace brcdsp::tube
{
/**
    A fast single-precision Wright omega function, omega (x) = the y with y + ln y = x, for the
    diode clipper: a first estimate (0 below -3, a cubic up to e, x - ln x + 0.32352057
    e^(-0.029614178 x) above), then three Newton steps y -= (y - e^(x - y)) / (1 + y), with 2^w
    and log2 by short polynomials on the float's exponent and mantissa. Within about 1e-4 of the
    exact function relative to max (1, omega).

    Threads: any; no state.
*/
struct OmegaProvider
{
    /** 2^w: w held to -126 .. 127, split into n (rounded down) and f = w - n in [0, 1). */
    static float pow2 (float w) noexcept
    {
        w = w < -126.0f ? -126.0f : (w > 127.0f ? 127.0f : w);
        auto n = (std::int32_t) w;

        if (w < 0.0f)
            n -= 1;

        const float f = w - (float) n;
        const auto bits = (std::uint32_t) ((n + 127) << 23);
        float scale;
        std::memcpy (&scale, &bits, sizeof (scale));
        return scale * (1.0f + f * (0.69303215f + f * (0.24137975f + f * (0.0520324f + 0.013555724f * f))));
    }

    static float exp (float z) noexcept { return pow2 (z * 1.442695f); }

    /** ln x for x > 0: x = m 2^e with 1 <= m < 2. */
    static float log (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        const auto e = (float) ((std::int32_t) ((bits >> 23) & 0xffu) - 127);
        bits = (bits & 0x007fffffu) | 0x3f800000u;
        float m;
        std::memcpy (&m, &bits, sizeof (m));
        return 0.6931472f * (e - 2.5198274f + m * (4.086378f + m * (-2.1341298f + m * (0.6497095f - 0.08213036f * m))));
    }

    static float omega (float x) noexcept
    {
        float y;

        if (x < -3.0f)
            y = 0.0f;
        else if (x < 2.7182817f)
            y = 0.61652297f + x * (0.38841844f + x * (0.053437963f - 0.0025107642f * x));
        else
            y = x - log (x) + 0.32352057f * exp (-0.029614178f * x);

        for (int i = 0; i < 3; ++i)
            y -= (y - exp (x - y)) / (1.0f + y);

        return y;
    }
};
} // namespace brcdsp::tube
