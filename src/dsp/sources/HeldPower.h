#pragma once

#include <cmath>
#include <cstring>

namespace brc
{
/** std::pow (base, exponent) in single precision, made again only when the base or the exponent
    changed since the last call (bit for bit, so a NaN or a negative zero is a value like any
    other): a block-rate pitch or level that holds through a note costs one power per note
    instead of one per block. The answer is always the power of the arguments just given.
    Audio thread; no allocation. */
class HeldPower
{
public:
    float operator() (float base, float exponent) noexcept
    {
        if (! valid || ! sameBits (base, lastBase) || ! sameBits (exponent, lastExponent))
        {
            lastBase = base;
            lastExponent = exponent;
            value = std::pow (base, exponent);
            valid = true;
        }

        return value;
    }

private:
    static bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    bool valid = false;
    float lastBase = 0.0f, lastExponent = 0.0f, value = 0.0f;
};
} // namespace brc
