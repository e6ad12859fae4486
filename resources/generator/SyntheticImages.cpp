/*
 * Draws pictures from formulas and encodes them as PNG, and composes simple SVG icons as text.
 * makePlaceholderImage picks an ImageSpec by id: a size, an alpha flag and a function that gives
 * the colour at a position from 0 to 1 across and down. encodePng calls that function once per
 * pixel through filteredRows, compresses the rows with zlib and stretches a text chunk until the
 * file has the requested size. Nothing is drawn until encodePng runs, so the pixel functions
 * capture what they need by value.
 */
#include "SyntheticImages.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace orvelle::resources
{
namespace
{
// The length counts the data alone, while the checksum covers the type and the data, hence the
// joined buffer. type has to have four characters; empty data is fine, as for IEND.
void appendChunk (Bytes& png, const char* type, const Bytes& data)
{
    appendBE32 (png, static_cast<std::uint32_t> (data.size()));
    Bytes typed (type, type + 4);
    typed.insert (typed.end(), data.begin(), data.end());
    png.insert (png.end(), typed.begin(), typed.end());
    appendBE32 (png, static_cast<std::uint32_t> (crc32 (0L, typed.data(), static_cast<uInt> (typed.size()))));
}

std::uint8_t toByte (double v)
{
    return static_cast<std::uint8_t> (std::lround (std::max (0.0, std::min (1.0, v)) * 255.0));
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by taking the one
// closest to a + b - c. Ties go to a, then b; a decoder uses the same order, so it must not
// change. With 10, 20 and 15 the estimate is 15 and c is chosen.
int paeth (int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Raw rows with the PNG filter per row chosen by the usual smallest-sum heuristic.
Bytes filteredRows (const ImageSpec& image)
{
    const auto channels = static_cast<std::size_t> (image.withAlpha ? 4 : 3);
    const auto width = static_cast<std::size_t> (image.width);
    const auto stride = width * channels;
    // The row above the first one counts as zeros in PNG, so previous starts that way.
    Bytes previous (stride, 0), row (stride), out;
    out.reserve ((stride + 1) * static_cast<std::size_t> (image.height));

    for (int y = 0; y < image.height; ++y)
    {
        for (std::size_t x = 0; x < width; ++x)
        {
            // The half offsets sample pixel centres: a picture 4 pixels wide is read at 0.125,
            // 0.375, 0.625 and 0.875.
            const auto c = image.pixel ((static_cast<double> (x) + 0.5) / image.width, (y + 0.5) / image.height);
            row[x * channels + 0] = toByte (c.r);
            row[x * channels + 1] = toByte (c.g);
            row[x * channels + 2] = toByte (c.b);

            if (image.withAlpha)
                row[x * channels + 3] = toByte (c.a);
        }

        Bytes best;
        // A negative score marks that no filter has been tried yet for this row.
        long bestScore = -1;

        for (int filter = 0; filter < 5; ++filter)
        {
            // The average filter is not tried, so the last branch of the predictor below stands
            // for filter 4, Paeth.
            if (filter == 3)
                continue;

            Bytes candidate (stride + 1);
            // Each row begins with its filter number, which is why rows are one byte longer than
            // stride.
            candidate[0] = static_cast<std::uint8_t> (filter);
            long score = 0;

            for (std::size_t i = 0; i < stride; ++i)
            {
                // The left neighbour is the same channel of the previous pixel, a whole pixel back
                // and not one byte; before the first pixel it is 0.
                const int a = i >= channels ? row[i - channels] : 0;
                const int b = previous[i];
                const int c = i >= channels ? previous[i - channels] : 0;
                const int predictor = filter == 0 ? 0 : filter == 1 ? a
                                                    : filter == 2   ? b
                                                                    : paeth (a, b, c);
                // Differences wrap modulo 256 and the decoder adds them back the same way: 10 - 20
                // is stored as 246.
                const auto v = static_cast<std::uint8_t> ((row[i] - predictor) & 0xff);
                candidate[i + 1] = v;
                // Reads the byte as a signed difference, so 246 costs 10. Small sums tend to
                // compress better.
                score += v < 128 ? v : 256 - v;
            }

            // The strict comparison leaves ties with the lower filter number.
            if (bestScore < 0 || score < bestScore)
            {
                bestScore = score;
                best = std::move (candidate);
            }
        }

        out.insert (out.end(), best.begin(), best.end());
        // The unfiltered bytes are kept, because the next row is predicted from real pixel values.
        previous = row;
    }

    return out;
}

// t is clamped, so callers may pass values outside 0 to 1 and get one of the end colours.
Rgba mix (const Rgba& a, const Rgba& b, double t)
{
    t = std::max (0.0, std::min (1.0, t));
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

// Takes 0xRRGGBB and gives an opaque colour with channels from 0 to 1.
Rgba hex (std::uint32_t rgb)
{
    return { ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0 };
}

// Needs at least two stops, spread evenly over 0 to 1. With three stops, 0.75 becomes 1.5 and lies
// halfway between the second and third.
Rgba gradient (const std::vector<std::uint32_t>& stops, double t)
{
    t = std::max (0.0, std::min (1.0, t)) * static_cast<double> (stops.size() - 1);
    // At t = 1 the position falls on the last stop; the cap keeps i + 1 inside the vector, and mix
    // then gets a share of 1.
    const auto i = std::min (static_cast<std::size_t> (t), stops.size() - 2);
    return mix (hex (stops[i]), hex (stops[i + 1]), t - static_cast<double> (i));
}

// Smooth value noise on a lattice, for the stone and metal materials.
double valueNoise (double x, double y, std::uint32_t seed)
{
    // Hashes a lattice point to a repeatable value from 0 to 1. Unsigned arithmetic makes overflow
    // well defined, also for negative coordinates.
    auto lattice = [seed] (int ix, int iy)
    {
        auto h = static_cast<std::uint32_t> (ix) * 374761393u + static_cast<std::uint32_t> (iy) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<double> ((h ^ (h >> 16)) & 0xffffu) / 65535.0;
    };

    // Floor instead of a plain cast, so that cells left of or above zero are numbered correctly
    // and the fractions stay within 0 to 1.
    const int ix = static_cast<int> (std::floor (x)), iy = static_cast<int> (std::floor (y));
    const double fx = x - ix, fy = y - iy;
    // Smoothstep weights have zero slope at both ends, so neighbouring cells join without visible
    // creases.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = lattice (ix, iy) + (lattice (ix + 1, iy) - lattice (ix, iy)) * sx;
    const double bottom = lattice (ix, iy + 1) + (lattice (ix + 1, iy + 1) - lattice (ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Adds four layers, each twice as fine and half as strong as the one before, with its own seed.
// The strengths 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so the division brings the range
// back to 0 to 1.
double fractalNoise (double x, double y, std::uint32_t seed)
{
    double sum = 0, amplitude = 0.5;

    for (int octave = 0; octave < 4; ++octave)
    {
        sum += amplitude * valueNoise (x, y, seed + static_cast<std::uint32_t> (octave));
        x *= 2.0;
        y *= 2.0;
        amplitude *= 0.5;
    }

    return sum / 0.9375;
}

// A black picture whose alpha fades from the middle to nothing at the edge. With horizontalSlices
// the width has to be at least the height, or the clamp of the capsule's centre line has no room.
ImageSpec softShadow (int width, int height, bool horizontalSlices)
{
    ImageSpec s{ width, height, true, nullptr };
    const double aspect = static_cast<double> (width) / height;

    s.pixel = [aspect, horizontalSlices] (double x, double y)
    {
        double distance = 0.0;

        if (horizontalSlices)
        {
            // A capsule: round caps as wide as the picture is high, a straight middle.
            const double px = x * aspect, half = 0.5;
            // Nearest point on the centre line, in units of the picture's height. At 180 x 24 the
            // aspect is 7.5, so the line runs from 0.5 to 7.0 and the middle part looks the same
            // in every column.
            const double cx = std::max (half, std::min (aspect - half, px));
            distance = std::hypot (px - cx, y - 0.5) / half;
        }
        else
            distance = std::hypot (x - 0.5, y - 0.5) / 0.5;

        // Quadratic fall: 0.55 in the middle, 0.1375 halfway out, 0 at the edge and beyond.
        const double alpha = 0.55 * std::max (0.0, 1.0 - distance) * std::max (0.0, 1.0 - distance);
        return Rgba{ 0, 0, 0, alpha };
    };

    return s;
}

ImageSpec panel (int width, int height, std::uint32_t from, std::uint32_t to)
{
    return { width, height, false, [from, to] (double x, double y)
             {
                 // The blend runs diagonally, from the first colour at the top left to the second
                 // at the bottom right.
                 auto c = mix (hex (from), hex (to), 0.5 * (x + y));
                 // The limits are shares of each side, so the border's thickness in pixels follows
                 // the picture's size: about 5 by 8 pixels at 512 x 512.
                 const bool frame = x < 0.01 || x > 0.99 || y < 0.015 || y > 0.985;
                 return frame ? mix (c, Rgba{ 1, 1, 1, 1 }, 0.25) : c;
             } };
}

// Gives a 512 x 512 opaque texture for a known id and throws for others. As makePlaceholderImage
// ends here, this is also where an unknown picture id fails.
ImageSpec material (const std::string& id)
{
    // Colours are listed from the picture's centre outwards. The distance is divided by 0.7071,
    // the way from centre to corner, so the last colour is reached in the corners.
    static const std::map<std::string, std::vector<std::uint32_t>> palettes{
        { "coral_png", { 0xff6f61, 0xffb3a7, 0xfff1e6 } },
        { "grove_png", { 0x0b3d20, 0x3f7d3a, 0xa7c957 } },
        { "neon_png", { 0x12002f, 0xff00c8, 0x00f0ff } },
        { "seafoam_png", { 0x0a4d68, 0x05bfdb, 0xc9f7ef } },
        { "spacey_png", { 0x050014, 0x3a0ca3, 0xf72585 } },
        { "sunset_png", { 0x2b1055, 0xd53369, 0xff9e3d, 0xffe29a } },
        { "neptune_png", { 0x001b48, 0x02457a, 0x97cadb } },
        { "tendo_png", { 0xe60012, 0xffffff, 0x0096d6 } },
        { "yellow_gold_png", { 0x7a5901, 0xd4a017, 0xfff1a8 } },
    };

    ImageSpec s{ 512, 512, false, nullptr };

    if (auto it = palettes.find (id); it != palettes.end())
    {
        const auto stops = it->second;
        // The blob maps its texture in polar form: radius follows the latitude.
        s.pixel = [stops] (double x, double y)
        { return gradient (stops, std::hypot (x - 0.5, y - 0.5) / 0.7071); };
    }
    else if (id == "black_and_white_1_png" || id == "black_and_white_2_png" || id == "black_and_white_3_png")
    {
        // Number of light-dark cycles per picture width, counted along the radius. With 2, the
        // centre is white, a distance of 0.25 is black and 0.5 is white again.
        const double bands = id == "black_and_white_1_png" ? 2.0 : (id == "black_and_white_2_png" ? 6.0 : 12.0);
        s.pixel = [bands] (double x, double y)
        {
            const double v = 0.5 + 0.5 * std::cos (std::hypot (x - 0.5, y - 0.5) * bands * 6.283185307179586);
            return Rgba{ v, v, v, 1 };
        };
    }
    else if (id == "grid_png")
        s.pixel = [] (double x, double y)
        {
            const bool line = std::fmod (x * 16.0, 1.0) < 0.06 || std::fmod (y * 16.0, 1.0) < 0.06;
            return line ? Rgba{ 0.9, 0.9, 0.95, 1 } : Rgba{ 0.08, 0.08, 0.12, 1 };
        };
    else if (id == "bricks_png")
        s.pixel = [] (double x, double y)
        {
            const double row = std::floor (y * 16.0);
            // Eight bricks per row, with every second row shifted by half a brick.
            const double bx = std::fmod (x * 8.0 + (std::fmod (row, 2.0) == 0.0 ? 0.0 : 0.5), 1.0);
            // A brick is 64 x 32 pixels, so the smaller share across gives joints of the same 4
            // pixels in both directions.
            const bool mortar = std::fmod (y * 16.0, 1.0) < 0.12 || bx < 0.06;
            return mortar ? Rgba{ 0.75, 0.72, 0.68, 1 } : mix (hex (0x8e3b2f), hex (0xb5533c), valueNoise (x * 40, y * 40, 3));
        };
    else if (id == "concrete_png")
        s.pixel = [] (double x, double y)
        {
            // Noise from 0 to 1 keeps the grey between 0.45 and 0.70.
            const double v = 0.45 + 0.25 * fractalNoise (x * 8, y * 8, 11);
            return Rgba{ v, v, v * 0.98, 1 };
        };
    else if (id == "crushed_metal_png")
        s.pixel = [] (double x, double y)
        {
            const double v = fractalNoise (x * 12, y * 12, 29);
            // Squaring darkens the middle tones; above a v of about 0.85 the product passes 1 and
            // mix holds it at the bright colour.
            return mix (hex (0x3c3f44), hex (0xd8dde3), v * v * 1.4);
        };
    else
        throw std::runtime_error ("no material pattern for " + id);

    return s;
}
} // namespace

// An exactSize of 0 means no fixed size, and the comment is written as it is. Otherwise trailing
// spaces in the text chunk make up the difference, and a picture that is already too large throws.
Bytes encodePng (const ImageSpec& image, std::size_t exactSize, const std::string& comment)
{
    const auto raw = filteredRows (image);
    // Worst-case size for the buffer. compress2 reads it as the room available and overwrites it
    // with the bytes used, hence the resize afterwards.
    uLongf compressedSize = compressBound (static_cast<uLong> (raw.size()));
    Bytes compressed (compressedSize);

    if (compress2 (compressed.data(), &compressedSize, raw.data(), static_cast<uLong> (raw.size()), 6) != Z_OK)
        throw std::runtime_error ("zlib failed");

    compressed.resize (compressedSize);

    Bytes header;
    appendBE32 (header, static_cast<std::uint32_t> (image.width));
    appendBE32 (header, static_cast<std::uint32_t> (image.height));
    // 8 bits per channel, then colour type 6 for RGBA or 2 for RGB, which has to match the channel
    // count in filteredRows. The three zeros select the standard compression and filter methods
    // and no interlacing.
    header.push_back (8);
    header.push_back (image.withAlpha ? 6 : 2);
    header.push_back (0);
    header.push_back (0);
    header.push_back (0);

    const std::string keyword = "Comment";
    std::string text = comment.empty() ? std::string ("Orvelle stand-in picture, drawn by the resource generator.") : comment;

    // 8 signature, 25 IHDR, 12 + keyword + 1 + text for tEXt, 12 + data for IDAT, 12 IEND.
    const auto fixedSize = 8 + 25 + 12 + keyword.size() + 1 + 12 + compressed.size() + 12;

    if (exactSize > 0)
    {
        // The whole comment has to fit, so the resize below can lengthen the text but never cut
        // it.
        if (exactSize < fixedSize + text.size())
            throw std::runtime_error ("picture too large for its recorded size");

        // The tEXt chunk is stored uncompressed, so each space adds exactly one byte. With a
        // fixedSize of 5000 and 9000 requested, the text becomes 4000 characters long.
        text.resize (exactSize - fixedSize, ' ');
    }

    Bytes png{ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    appendChunk (png, "IHDR", header);

    Bytes commentChunk = toBytes (keyword);
    // A zero byte separates the keyword from the text.
    commentChunk.push_back (0);
    appendText (commentChunk, text);
    appendChunk (png, "tEXt", commentChunk);

    appendChunk (png, "IDAT", compressed);
    appendChunk (png, "IEND", {});

    if (exactSize > 0 && png.size() != exactSize)
        throw std::runtime_error ("picture came out at the wrong size");

    return png;
}

// Tries the ids with their own drawing first and hands the rest to material.
ImageSpec makePlaceholderImage (const std::string& id)
{
    if (id == "SliderBGx4_png")
        return { 1024, 256, false, [] (double x, double y)
                 {
                     // Cells are 64 pixels wide and their lines one pixel; the line across the
                     // middle is two pixels high.
                     const bool line = std::fmod (x * 16.0, 1.0) < 0.01 || std::abs (y - 0.5) < 0.004;
                     return line ? Rgba{ 0.22, 0.22, 0.26, 1 } : Rgba{ 0.1, 0.1, 0.12, 1 };
                 } };

    if (id == "default_pack_image_png")
        return panel (512, 512, 0x202030u, 0x5a4b8au);

    if (id == "pack_rectangle_default_png" || id == "preset_pack_default_image_png")
        return panel (1024, 512, 0x202030u, 0x5a4b8au);

    if (id == "knob_shadow_png")
        return softShadow (152, 152, false);

    if (id == "handle_shadow_png")
        return softShadow (56, 56, false);

    if (id == "slider_shadow_3_slice_2x_png")
        return softShadow (180, 24, true);

    if (id == "linecursorbig_png")
    {
        // The waveform's pointer: a thin white bar with a dark outline, so it shows on the
        // dark wave and on the bright play region alike. The program shows it at 40 x 40 and
        // scale 2 with the hot spot at (8, 8), i.e. at (40, 40) of these 100 x 100 pixels: the
        // bar is centred there, 5 px wide and 72 px tall, inside a 5 px outline, ends rounded.
        return { 100, 100, true, [] (double x, double y)
                 {
                     const double px = x * 100.0, py = y * 100.0;
                     const double dx = std::abs (px - 40.0);
                     const double dy = std::max (0.0, std::abs (py - 40.0) - 36.0); // past the bar's ends
                     // Both parts are zero inside the bar. Past a corner they combine to a true
                     // distance, which rounds the outline: at (44.5, 80) they are 2 and 4, so d is
                     // about 4.47 and still within the outline.
                     const double d = std::hypot (std::max (0.0, dx - 2.5), dy);    // distance from the bar
                     if (d <= 0.0)
                         return Rgba{ 1, 1, 1, 1 };
                     if (d <= 5.0)
                         return Rgba{ 0.08, 0.08, 0.1, 0.9 };
                     return Rgba{ 0, 0, 0, 0 };
                 } };
    }

    if (id == "magnifier_png")
        return { 64, 64, true, [] (double x, double y)
                 {
                     // A ring around a point up and left of the middle, with a diagonal handle
                     // towards the lower right. The colour is white everywhere and the shape lies
                     // in the alpha alone.
                     const double r = std::hypot (x - 0.42, y - 0.42);
                     const bool ring = r > 0.22 && r < 0.3;
                     const bool handle = x > 0.6 && y > 0.6 && std::abs ((x - 0.6) - (y - 0.6)) < 0.06 && x < 0.92;
                     return Rgba{ 1, 1, 1, ring || handle ? 1.0 : 0.0 };
                 } };

    if (id == "eithnotes_png" || id == "singlenote_png")
    {
        const bool pair = id == "eithnotes_png";
        return { 96, 96, true, [pair] (double x, double y)
                 {
                     // The factor 1.3 narrows the head to about 0.092 on either side of cx, so the
                     // stem, which starts at cx + 0.09, touches its right edge.
                     auto head = [] (double px, double py, double cx)
                     { return std::hypot ((px - cx) * 1.3, py - 0.75) < 0.12; };
                     auto stem = [] (double px, double py, double cx)
                     { return px > cx + 0.09 && px < cx + 0.13 && py > 0.2 && py < 0.75; };
                     // The beam runs from 0.39 to 0.78, from the left edge of the first stem to
                     // the right edge of the second.
                     bool on = pair ? (head (x, y, 0.3) || head (x, y, 0.65) || stem (x, y, 0.3) || stem (x, y, 0.65) || (y > 0.2 && y < 0.28 && x > 0.39 && x < 0.78))
                                    : (head (x, y, 0.45) || stem (x, y, 0.45));
                     return Rgba{ 1, 1, 1, on ? 1.0 : 0.0 };
                 } };
    }

    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    if (id.rfind ("largekeybasewhite", 0) == 0)
    {
        // The shade depends on the length of the id: 17 characters leave a remainder of 3 and give
        // 0.945. Ids of equal length look the same.
        const double shade = 0.9 + 0.015 * static_cast<double> (id.size() % 7);
        return { 120, 480, true, [shade] (double x, double y)
                 {
                     const bool inside = x > 0.04 && x < 0.96 && y < 0.98;
                     return Rgba{ shade, shade, shade, inside ? 1.0 : 0.0 };
                 } };
    }

    return material (id);
}

// Chooses a path by words found in the id and wraps it in an SVG. The first match wins, so the
// order of the tests matters: an id with both "play" and "circle" gets the triangle. An id that
// matches nothing gets a rounded square instead of an error.
std::string makePlaceholderSvg (const std::string& id)
{
    auto has = [&id] (const char* word)
    { return id.find (word) != std::string::npos; };
    std::string d;

    // Expects the id to end in "_svg". The shortened name serves the exact comparisons for the
    // crosses; a search for "x" anywhere would catch unrelated ids.
    const auto name = id.substr (0, id.size() - 4); // without "_svg"

    if (name == "x" || name == "xbold" || name == "xcirclethin")
        d = "M52 68 68 52 128 112 188 52 204 68 144 128 204 188 188 204 128 144 68 204 52 188 112 128Z";
    else if (has ("plus"))
        d = "M116 40h24v76h76v24h-76v76h-24v-76H40v-24h76Z";
    else if (has ("pause"))
        d = "M64 40h40v176H64ZM152 40h40v176h-40Z";
    else if (has ("play") || has ("fastforward") || has ("caretright"))
        d = "M72 40 200 128 72 216Z";
    else if (has ("rewind") || has ("caretleft") || has ("arrowleft"))
        d = "M184 40 56 128 184 216Z";
    else if (has ("arrowup") || has ("caretup") || has ("filearrowup"))
        d = "M128 48 216 184H40Z";
    else if (has ("arrowdown") || has ("caretdown") || has ("filearrowdown") || has ("download"))
        d = "M40 72h176l-88 136Z";
    else if (has ("arrowright") || has ("arrowsquarein") || has ("arrowcircleupright"))
        d = "M72 40 200 128 72 216Z";
    else if (has ("check"))
        d = "M40 136 64 112 104 152 192 64 216 88 104 200Z";
    else if (has ("circle") || has ("record"))
        d = "M128 24a104 104 0 1 0 0.1 0ZM128 48a80 80 0 1 1-0.1 0Z";
    else if (has ("star"))
        d = "M128 24 158 96 236 100 176 150 196 228 128 186 60 228 80 150 20 100 98 96Z";
    else if (has ("lock"))
        d = "M80 112V80a48 48 0 0 1 96 0v32h24v120H56V112ZM104 112h48V80a24 24 0 0 0-48 0Z";
    else if (has ("trash"))
        d = "M88 40h80v16h48v24H40V56h48ZM64 96h128l-12 136H76Z";
    else if (has ("saw"))
        d = "M24 200 168 56v144h64v24h-88V112L40 216Z";
    else if (has ("sine") || has ("wave") || has ("pulse"))
        d = "M24 128c26-80 78-80 104 0s78 80 104 0v24c-26 80-78 80-104 0S50 72 24 152Z";
    else
        d = "M64 32h128a32 32 0 0 1 32 32v128a32 32 0 0 1-32 32H64a32 32 0 0 1-32-32V64a32 32 0 0 1 32-32Z";

    // Paths are drawn on a 256 x 256 grid, which the viewBox scales to the 24 x 24 icon.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 256 256\">\r\n"
           "<title>" +
           id + "</title>\r\n"
                "<path d=\"" +
           d + "\" fill=\"#000000\"/>\r\n"
               "</svg>\r\n";
}
} // namespace orvelle::resources
