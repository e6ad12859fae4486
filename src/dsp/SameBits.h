#pragma once

#include <cstring>

namespace brcdsp
{
/** Whether two numbers are the same to the bit (a NaN is the same as itself, -0 is not 0): what
    a cached result may be reused on. */
inline bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

inline bool sameBits (double a, double b) noexcept
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace brcdsp
