// Hand-made MPEG audio frames for the decoder tests.

#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace orvelle::test::detect
{
using Bytes = std::vector<std::uint8_t>;

/** An MPEG-1 Layer III header: 44100 Hz, the given bit-rate index, no CRC, stereo. */
inline Bytes mpeg1Layer3Header (int bitrateIndex = 9, bool padding = false, int rateIndex = 0, int mode = 0)
{
    return { 0xFF, 0xFB, static_cast<std::uint8_t> ((bitrateIndex << 4) | (rateIndex << 2) | (padding ? 2 : 0)),
             static_cast<std::uint8_t> (mode << 6) };
}

/** A whole frame of the given length: header, zero side information and main data. */
inline Bytes frame (Bytes header, int length)
{
    header.resize (static_cast<size_t> (length), 0);
    return header;
}

inline Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

inline Bytes repeat (const Bytes& b, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i)
        out = out + b;
    return out;
}

inline Bytes text (const char* s)
{
    return Bytes (s, s + std::strlen (s));
}
} // namespace orvelle::test::detect
