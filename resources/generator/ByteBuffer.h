#pragma once

// Little helpers for building binary files byte by byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orvelle::resources
{
using Bytes = std::vector<std::uint8_t>;

inline void appendText (Bytes& b, const std::string& text)
{
    // Grown by resize and filled by memcpy rather than by a range insert: after a few
    // push_backs, GCC 12 at -O3 follows the insert's reallocation into the standard library and
    // reports writes past a buffer the insert has just grown (-Wstringop-overflow, a false alarm).
    const auto at = b.size();
    b.resize (at + text.size());

    if (! text.empty())
        std::memcpy (b.data() + at, text.data(), text.size());
}

inline void appendLE16 (Bytes& b, std::uint32_t v)
{
    b.push_back (static_cast<std::uint8_t> (v & 0xffu));
    b.push_back (static_cast<std::uint8_t> ((v >> 8) & 0xffu));
}

inline void appendLE32 (Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back (static_cast<std::uint8_t> ((v >> (8 * i)) & 0xffu));
}

inline void appendBE16 (Bytes& b, std::uint32_t v)
{
    b.push_back (static_cast<std::uint8_t> ((v >> 8) & 0xffu));
    b.push_back (static_cast<std::uint8_t> (v & 0xffu));
}

inline void appendBE32 (Bytes& b, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back (static_cast<std::uint8_t> ((v >> (8 * i)) & 0xffu));
}

inline void appendZeros (Bytes& b, std::size_t count)
{
    b.insert (b.end(), count, 0);
}

inline Bytes toBytes (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

/** A small deterministic generator (splitmix64): the same seed gives the same numbers on every
    platform, unlike the standard distributions. */
class Random
{
public:
    explicit Random (std::uint64_t seed) :
        state (seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** Uniform in [0, 1). */
    double unit() { return static_cast<double> (next() >> 11) * (1.0 / 9007199254740992.0); }

    /** Uniform in [-1, 1). */
    double bipolar() { return unit() * 2.0 - 1.0; }

private:
    std::uint64_t state;
};
} // namespace orvelle::resources
