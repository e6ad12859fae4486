#pragma once

#include <cstdint>
#include <cstring>

namespace orvelle::test
{
/** A float's or a double's bit pattern and back, for comparing numbers to the bit. */
inline std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf (double value) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

inline float floatOf (std::uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

inline double doubleOf (std::uint64_t bits) noexcept
{
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}
} // namespace orvelle::test
