#pragma once

#include <cmath>
#include <limits>

namespace brcdsp
{
/**
    The Wright omega function: omega (x) is the y with y + ln y = x (so omega (x) = W (e^x), W
    the principal Lambert W). The diode models of the wave digital filters use it.

    Evaluation: a start from a cubic fit (-3 <= x < e), the asymptote x - ln x (x >= e) or
    e^x (x < -3), then Newton steps y -= (y - e^(x - y)) / (1 + y) until the change is below the
    type's resolution (at most six). Accurate to a few units in the last place of SampleType.

    Threads: any; no state.
*/
struct WrightOmega
{
    template <typename SampleType>
    static SampleType omega (SampleType x) noexcept
    {
        using T = SampleType;
        T y;

        if (x < T (-3))
            y = std::exp (x);
        else if (x < T (2.7182817))
            y = T (0.61652297) + x * (T (0.38841844) + x * (T (0.053437963) - T (0.0025107642) * x));
        else
            y = x - std::log (x) + T (0.32352057) * std::exp (T (-0.029614178) * x);

        if (x < T (-40))
            return y; // y + ln y = x already holds to the type's precision

        for (int i = 0; i < 6; ++i)
        {
            const T delta = (y - std::exp (x - y)) / (T (1) + y);
            y -= delta;

            if (std::abs (delta) <= std::abs (y) * T (4) * std::numeric_limits<T>::epsilon())
                break;
        }

        return y;
    }
};
} // namespace brcdsp
