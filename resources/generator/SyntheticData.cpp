/*
 * Builds three kinds of data in memory: wave tables as decimal text, a sky cube map as DDS bytes,
 * and text padded to a given length. makeCubeMap writes its header and then asks skyColour for
 * each texel, passing the result through toHalf. The functions keep no state between calls, and
 * sizes are part of the result, so number widths, separators and header fields cannot change
 * freely.
 */
#include "SyntheticData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace orvelle::resources
{
namespace
{
constexpr double pi = 3.141592653589793;

// The width is a minimum: shorter numbers are padded on the left, and a longer one takes the room
// it needs.
std::string formatRightAligned (double value, int width, int decimals)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%*.*f", width, decimals, value);
    return buffer;
}

// Moves a 32-bit float into 16 bits by changing the exponent bias from 127 to 15 and cutting the
// mantissa from 23 to 10 bits. 1.0 has exponent 127 - 127 + 15 = 15 and no mantissa, giving
// 0x3c00.
std::uint16_t toHalf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7fffffu;

    // Reached by magnitudes below 2^-14, about 0.00006; the sign is kept.
    if (exponent <= 0)
        return static_cast<std::uint16_t> (sign); // tiny values flush to zero

    // Magnitudes of 65536 and more become infinity, and so does NaN.
    if (exponent >= 31)
        return static_cast<std::uint16_t> (sign | 0x7c00u);

    // Round to nearest.
    mantissa += 0x1000u;

    // Rounding has carried out of the mantissa, so the value is the next power of two with an
    // empty mantissa. From exponent 30 this yields 31, the code for infinity.
    if ((mantissa & 0x800000u) != 0)
        return static_cast<std::uint16_t> (sign | (static_cast<std::uint32_t> (exponent + 1) << 10));

    return static_cast<std::uint16_t> (sign | (static_cast<std::uint32_t> (exponent) << 10) | (mantissa >> 13));
}

// The direction can have any length except zero, as it is normalised first. Radiance colours may
// go above 1, which the half-float texels can hold.
void skyColour (double x, double y, double z, bool radiance, int mip, double rgb[3])
{
    const double length = std::sqrt (x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;

    // Up is +y: a blue zenith, a warm horizon and a dark ground.
    const double up = std::max (0.0, y), down = std::max (0.0, -y), horizon = 1.0 - std::abs (y);
    rgb[0] = 0.25 * up + 0.9 * horizon * horizon + 0.06 * down;
    rgb[1] = 0.45 * up + 0.6 * horizon * horizon + 0.05 * down;
    rgb[2] = 0.95 * up + 0.35 * horizon * horizon + 0.05 * down;

    if (radiance)
    {
        const double sx = 0.5, sy = 0.6, sz = 0.62;
        const double sunLength = std::sqrt (sx * sx + sy * sy + sz * sz);
        const double cosine = (x * sx + y * sy + z * sz) / sunLength;
        // Each mip level makes the spot four times as wide in this measure: 0.002, 0.008, 0.032.
        // The peak falls more slowly, from 6 to about 4.24 at level 1.
        const double width = 0.002 * std::pow (4.0, mip);
        const double sun = std::exp ((cosine - 1.0) / width) * 6.0 / std::sqrt (1.0 + mip);
        rgb[0] += sun;
        rgb[1] += sun * 0.92;
        rgb[2] += sun * 0.8;
    }
    else
    {
        // Irradiance is the sky averaged over a hemisphere: flatten it.
        for (int i = 0; i < 3; ++i)
            rgb[i] = 0.35 + 0.4 * rgb[i];
    }
}
} // namespace

// The seed affects the noise table alone. An unknown shape throws.
std::string makeWaveTable (const std::string& shape, std::uint64_t seed)
{
    std::string text;

    if (shape == "noise")
    {
        // Values are written "%9.7f": positive ones take nine characters and negative ones
        // ten, which gives the recorded size when 112 of the 256 values are negative.
        Random random (seed);
        std::vector<char> negative (256, 0);

        for (int i = 0; i < 112; ++i)
            negative[static_cast<std::size_t> (i)] = 1;

        // Fisher-Yates shuffle: swaps move the marks around, so exactly 112 stay set and the text
        // length is the same for any seed, 144 * 9 + 112 * 10 + 256 * 3 = 3184 bytes.
        for (std::size_t i = 255; i > 0; --i)
            std::swap (negative[i], negative[static_cast<std::size_t> (random.next() % (i + 1))]);

        for (std::size_t i = 0; i < 256; ++i)
        {
            // Keeps the magnitude off 0 and 1, so that after rounding to seven decimals a negative
            // value still prints as a nonzero number.
            const double magnitude = 0.0000001 + 0.9999998 * random.unit();
            text += formatRightAligned (negative[i] != 0 ? -magnitude : magnitude, 9, 7) + ",\r\n";
        }

        return text;
    }

    const bool square = shape == "square";
    // The width is that of the longest value, "-1.0000000" or "-1.000", so every line has the same
    // length whatever the sign.
    const int width = square ? 6 : 10;
    const int decimals = square ? 3 : 7;

    for (int i = 0; i <= 256; ++i)
    {
        // The remainder brings index 256 back to phase 0, which makes the last value equal the
        // first.
        const double phase = static_cast<double> (i % 256) / 256.0;
        double v = 0.0;

        if (shape == "sine")
            v = std::sin (2.0 * pi * phase);
        else if (shape == "triangle")
            v = phase < 0.25 ? 4.0 * phase : (phase < 0.75 ? 2.0 - 4.0 * phase : 4.0 * phase - 4.0);
        else if (shape == "saw")
            v = -1.0 + 2.0 * phase;
        else if (square)
            v = phase < 0.5 ? 1.0 : -1.0;
        else
            throw std::runtime_error ("unknown wave table " + shape);

        // Half of the last printed decimal. The sine at half a turn comes out near 1e-16 instead
        // of 0, and such leftovers are cleared here.
        if (std::abs (v) < 5e-8)
            v = 0.0; // no "-0.0000000"

        text += formatRightAligned (v, width, decimals);

        if (i < 256)
            text += ",\r\n";
    }

    return text;
}

// Expects 1 to 8 mip levels, as 128 halves down to 1 at the eighth. With 8 levels a face has 21845
// texels of 8 bytes, so the whole map is 148 + 6 * 174760 = 1048708 bytes.
Bytes makeCubeMap (bool radiance, int mipLevels)
{
    constexpr int size = 128;
    Bytes b;
    appendText (b, "DDS ");

    // DDS_HEADER
    appendLE32 (b, 124);
    appendLE32 (b, 0x1u | 0x2u | 0x4u | 0x8u | 0x1000u | (mipLevels > 1 ? 0x20000u : 0u)); // caps, height, width, pitch, pixel format, mip count
    appendLE32 (b, size);
    appendLE32 (b, size);
    appendLE32 (b, size * 8); // pitch of one row
    appendLE32 (b, 0);
    appendLE32 (b, static_cast<std::uint32_t> (mipLevels));
    appendZeros (b, 11 * 4);

    // DDS_PIXELFORMAT: the format is in the DX10 header that follows.
    appendLE32 (b, 32);
    appendLE32 (b, 0x4u);
    appendText (b, "DX10");
    appendZeros (b, 5 * 4);

    appendLE32 (b, 0x1000u | 0x8u | (mipLevels > 1 ? 0x400000u : 0u)); // texture, complex, mip map
    appendLE32 (b, 0x200u | 0xfc00u);                                  // cube map with all six faces
    appendZeros (b, 3 * 4);

    // DDS_HEADER_DXT10
    appendLE32 (b, 10);   // DXGI_FORMAT_R16G16B16A16_FLOAT
    appendLE32 (b, 3);    // texture 2D
    appendLE32 (b, 0x4u); // texture cube
    // The array size counts whole cubes, so one stands for all six faces.
    appendLE32 (b, 1);
    appendLE32 (b, 0);

    // 4 bytes of magic, 124 of header and 20 of DX10 extension; the texels have to start right
    // after them.
    if (b.size() != 148)
        throw std::runtime_error ("DDS header size");

    // Faces in the order +x, -x, +y, -y, +z, -z, each with its mip levels.
    for (int face = 0; face < 6; ++face)
    {
        for (int mip = 0; mip < mipLevels; ++mip)
        {
            const int n = size >> mip;

            for (int row = 0; row < n; ++row)
            {
                for (int column = 0; column < n; ++column)
                {
                    // Samples at texel centres: two texels across give -0.5 and 0.5, never the
                    // edge itself.
                    const double u = 2.0 * (column + 0.5) / n - 1.0;
                    const double v = 2.0 * (row + 0.5) / n - 1.0;
                    double x = 0, y = 0, z = 0;

                    // Turns the position on a face into a direction from the cube's centre. Rows
                    // run downwards, so on the four side faces v enters y with a minus sign; the
                    // signs have to agree between faces or seams appear at the edges.
                    switch (face)
                    {
                        case 0:
                            x = 1;
                            y = -v;
                            z = -u;
                            break;
                        case 1:
                            x = -1;
                            y = -v;
                            z = u;
                            break;
                        case 2:
                            x = u;
                            y = 1;
                            z = v;
                            break;
                        case 3:
                            x = u;
                            y = -1;
                            z = -v;
                            break;
                        case 4:
                            x = u;
                            y = -v;
                            z = 1;
                            break;
                        default:
                            x = -u;
                            y = -v;
                            z = -1;
                            break;
                    }

                    double rgb[3];
                    // Smaller levels are computed afresh from the sky function, not averaged from
                    // the larger ones.
                    skyColour (x, y, z, radiance, mip, rgb);

                    for (double channel : rgb)
                        appendLE16 (b, toHalf (static_cast<float> (channel)));

                    appendLE16 (b, toHalf (1.0f));
                }
            }
        }
    }

    return b;
}

std::string padText (const std::string& text, std::size_t totalBytes)
{
    // Adding 1 on this side leaves room for the newline and also rejects a total of 0, for which
    // totalBytes - 1 below would wrap.
    if (text.size() + 1 > totalBytes)
        throw std::runtime_error ("text larger than its recorded size");

    std::string padded = text;
    // Ten characters padded to 16 bytes get five spaces and then the newline.
    padded.resize (totalBytes - 1, ' ');
    return padded + "\n";
}
} // namespace orvelle::resources
