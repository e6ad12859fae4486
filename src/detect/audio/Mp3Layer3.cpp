// Layer III: side information, bit reservoir, scale factors, Huffman decoding, requantisation,
// stereo processing, reordering, alias reduction, IMDCT and the synthesis of each granule.

#include "detect/audio/Mp3Decoding.h"
#include "detect/audio/Mp3Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace brc::mp3
{
namespace
{
// Turns one frame into interleaved 16-bit samples. decodeLayer3 parses the side information, joins
// bytes kept from earlier frames with this frame's main data, then reads scale factors and
// spectrum lines per channel into a GranuleState. Stereo needs both channels, so the inverse
// transform runs in a second channel loop. The lookup and float tables are local statics, built on
// first use and constant afterwards. The reservoir and the overlap inside Mp3Decoder carry state
// between calls, so the frames of a stream must come in order. readLayer3SideInfo runs the same
// parse without a decoder.
constexpr int maxMainData = 4096;   // free-format frames stay below 2304 bytes
constexpr int readerSlack = 64;     // zero bytes after the main data: reads past its end see zeros

/** A reader of the main data that never reads outside its buffer: positions past the end read
    as zero bits. */
class BitReader
{
public:
    BitReader (const std::uint8_t* d, int bytes) noexcept : data (d), size (bytes) {}

    /** The next n bits (n <= 32) without consuming them. */
    std::uint32_t peek (int n) const noexcept
    {
        // The position counts bits. Eight bytes are loaded and up to 7 leading bits shifted out,
        // which leaves at least 57 valid ones, enough for the 32 a caller may ask for.
        const std::size_t byte = position >> 3;
        std::uint64_t word = 0;
        if (byte + 8 <= static_cast<std::size_t> (size))
        {
            std::memcpy (&word, data + byte, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // The stream has its most significant bit first, so a little-endian machine must swap
            // the bytes to bring the first one to the top.
            word = __builtin_bswap64 (word);
#endif
        }
        else
        {
            // Within eight bytes of the end the word is built in the same big-endian order, with
            // zeros in place of bytes that do not exist.
            for (std::size_t i = 0; i < 8; ++i)
                word = (word << 8) | (byte + i < static_cast<std::size_t> (size) ? data[byte + i] : 0u);
        }
        word <<= (position & 7);
        // Shifting a 64-bit value by 64 is undefined, so n = 0 is answered apart. It does occur:
        // scale factor groups may have a width of 0 and then read as 0.
        return n == 0 ? 0u : static_cast<std::uint32_t> (word >> (64 - n));
    }

    std::uint32_t read (int n) noexcept
    {
        const auto v = peek (n);
        position += static_cast<std::size_t> (n);
        return v;
    }

    // Neither skip nor seek checks the position against the size; peek copes with positions past
    // the end, and callers compare tell() with their own limit.
    void skip (int n) noexcept { position += static_cast<std::size_t> (n); }
    std::size_t tell() const noexcept { return position; }
    void seek (std::size_t p) noexcept { position = p; }

private:
    const std::uint8_t* data;
    int size;
    std::size_t position = 0;
};

//==============================================================================
// Huffman decoding through lookup tables built once from the code words: a first level
// indexed by the next rootBits bits, and for longer codes a second level per prefix.
struct FastTable
{
    int rootBits = 0;
    std::uint32_t offset = 0;   // into FastTables::entries
};

// Entry: leaf  = length << 8 | value; branch = 0x80000000 | bits << 24 | offset of the subtable.
struct FastTables
{
    // One array holds both levels of every table. Tables refer to it by index and not by pointer,
    // because it grows and may move while they are built.
    std::vector<std::uint32_t> entries;
    FastTable pairs[32];
    FastTable quads[2];

    FastTables()
    {
        for (int t = 0; t < 32; ++t)
            if (pairTables[t].count > 0)
                pairs[t] = build (pairTables[t]);
        for (int t = 0; t < 2; ++t)
            quads[t] = build (quadTables[t]);
    }

    // Appends one table to entries. A code is stored in every slot whose index begins with it, so
    // decoding needs no search. Subtables are sized and linked before any code is stored, because
    // a long code finds its subtable through the branch entry of its prefix.
    FastTable build (const HuffmanTable& table)
    {
        int maxLength = 0;
        for (int i = 0; i < table.count; ++i)
            maxLength = std::max (maxLength, static_cast<int> (table.codes[i].length));
        FastTable fast;
        fast.rootBits = std::min (maxLength, 8);
        fast.offset = static_cast<std::uint32_t> (entries.size());
        const int root = fast.rootBits;
        entries.resize (entries.size() + (std::size_t { 1 } << root), 0);

        // The longest code under each root prefix sizes its subtable.
        std::vector<int> longest (std::size_t { 1 } << root, 0);
        for (int i = 0; i < table.count; ++i)
        {
            const auto& c = table.codes[i];
            if (c.length > root)
            {
                const auto prefix = c.code >> (c.length - root);
                longest[prefix] = std::max (longest[prefix], static_cast<int> (c.length));
            }
        }
        for (std::size_t prefix = 0; prefix < longest.size(); ++prefix)
        {
            if (longest[prefix] == 0)
                continue;
            // With 8 root bits and a longest code of 12 bits under this prefix, the subtable is
            // indexed by 4 bits and has 16 entries.
            const int bits = longest[prefix] - root;
            const auto sub = static_cast<std::uint32_t> (entries.size());
            entries.resize (entries.size() + (std::size_t { 1 } << bits), 0);
            entries[fast.offset + prefix] = 0x80000000u | (static_cast<std::uint32_t> (bits) << 24) | sub;
        }
        for (int i = 0; i < table.count; ++i)
        {
            const auto& c = table.codes[i];
            if (c.length <= root)
            {
                // A 3-bit code under 8 root bits leaves 5 spare bits and so fills 32 consecutive
                // slots.
                const int spare = root - c.length;
                const auto first = c.code << spare;
                for (std::uint32_t k = 0; k < (1u << spare); ++k)
                    entries[fast.offset + first + k] = (static_cast<std::uint32_t> (c.length) << 8) | c.value;
            }
            else
            {
                const auto prefix = c.code >> (c.length - root);
                const auto branch = entries[fast.offset + prefix];
                const int bits = static_cast<int> ((branch >> 24) & 0x1F);
                const auto sub = branch & 0xFFFFFFu;
                // The subtable sees just the bits after the root. An 11-bit code with 8 root bits
                // keeps 3; in a 4-bit subtable that leaves 1 spare bit and fills 2 slots. The
                // stored length is 3 and not 11, since decode has skipped the root bits by then.
                const int rest = c.length - root;
                const auto low = c.code & ((1u << rest) - 1u);
                const int spare = bits - rest;
                for (std::uint32_t k = 0; k < (1u << spare); ++k)
                    entries[sub + (low << spare) + k] = (static_cast<std::uint32_t> (rest) << 8) | c.value;
            }
        }
        return fast;
    }

    // Peeks at a full index but then advances by the code's own length, so bits that belong to the
    // next symbol stay in the stream.
    int decode (const FastTable& table, BitReader& bits) const noexcept
    {
        auto e = entries[table.offset + bits.peek (table.rootBits)];
        if ((e & 0x80000000u) == 0)
        {
            bits.skip (static_cast<int> (e >> 8));
            return static_cast<int> (e & 0xFF);
        }
        bits.skip (table.rootBits);
        const int sub = static_cast<int> ((e >> 24) & 0x1F);
        e = entries[(e & 0xFFFFFFu) + bits.peek (sub)];
        // A prefix whose subtable has holes cannot occur in a complete code; a zero entry
        // reads as value 0 of length 0.
        bits.skip (static_cast<int> (e >> 8));
        return static_cast<int> (e & 0xFF);
    }
};

// The first caller builds the tables. C++ makes the initialisation of a local static thread-safe,
// and later calls share the const object.
const FastTables& fastTables()
{
    static const FastTables t;
    return t;
}

//==============================================================================
struct Requantiser
{
    float power43[129];
    float gainSteps[4];        // 2^(k/4)
    float alias[8][2];         // cs, ca
    float longWindows[4][36];  // block types 0 to 3
    float shortWindow[12];
    float imdctLong[18][18];   // [k][r]: line k's share of the r-th distinct output of the 36-point IMDCT
    float imdctShort[6][6];    // [k][r]: the same for the 12-point IMDCT
    float intensity1[7][2];    // MPEG-1 positions: left and right factors
    float intensity2[2][32];   // MPEG-2: io^k for intensity scale 0 and 1

    Requantiser() noexcept
    {
        for (int n = 0; n <= 128; ++n)
            power43[n] = static_cast<float> (std::pow (static_cast<double> (n), 4.0 / 3.0));
        for (int k = 0; k < 4; ++k)
            gainSteps[k] = static_cast<float> (std::pow (2.0, k / 4.0));

        constexpr double c[8] { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
        for (int i = 0; i < 8; ++i)
        {
            const double s = std::sqrt (1.0 + c[i] * c[i]);
            alias[i][0] = static_cast<float> (1.0 / s);
            alias[i][1] = static_cast<float> (c[i] / s);
        }

        // Windows of the four block types (type 2 uses shortWindow three times).
        for (int i = 0; i < 36; ++i)
        {
            const auto longSine = static_cast<float> (std::sin (M_PI / 36.0 * (i + 0.5)));
            longWindows[0][i] = longSine;
            longWindows[2][i] = 0.0f;
            // A start block rises like a long one, holds 1 for 6 samples, falls over 6 with the
            // short slope and ends in 6 zeros, so that its second half fits the short windows that
            // follow. Type 3 below is the same shape reversed in time.
            if (i < 18)
                longWindows[1][i] = longSine;
            else if (i < 24)
                longWindows[1][i] = 1.0f;
            else if (i < 30)
                longWindows[1][i] = static_cast<float> (std::sin (M_PI / 12.0 * (i - 18 + 0.5)));
            else
                longWindows[1][i] = 0.0f;

            if (i < 6)
                longWindows[3][i] = 0.0f;
            else if (i < 12)
                longWindows[3][i] = static_cast<float> (std::sin (M_PI / 12.0 * (i - 6 + 0.5)));
            else if (i < 18)
                longWindows[3][i] = 1.0f;
            else
                longWindows[3][i] = longSine;
        }
        for (int i = 0; i < 12; ++i)
            shortWindow[i] = static_cast<float> (std::sin (M_PI / 12.0 * (i + 0.5)));

        // x[i] = sum X[k] cos (pi / 72 (2i + 19) (2k + 1)): outputs 0-8 and 18-26 hold every
        // value (x[17 - i] = -x[i], x[53 - i] = x[i]).
        for (int r = 0; r < 18; ++r)
        {
            // Row 9 stands for output 18, row 17 for output 26. Computing 18 of 36 outputs halves
            // the multiplications in imdct, which fills in the rest by symmetry.
            const int i = r < 9 ? r : r + 9;
            for (int k = 0; k < 18; ++k)
                imdctLong[k][r] = static_cast<float> (std::cos (M_PI / 72.0 * (2 * i + 19) * (2 * k + 1)));
        }
        // x[i] = sum X[k] cos (pi / 24 (2i + 7) (2k + 1)), 12 outputs: rows 0-2 are outputs 0-2
        // (x[5 - i] = -x[i]) and rows 3-5 outputs 6-8 (x[17 - i] = x[i]).
        for (int r = 0; r < 6; ++r)
        {
            const int i = r < 3 ? r : r + 3;
            for (int k = 0; k < 6; ++k)
                imdctShort[k][r] = static_cast<float> (std::cos (M_PI / 24.0 * (2 * i + 7) * (2 * k + 1)));
        }

        for (int p = 0; p < 7; ++p)
        {
            const double angle = p * M_PI / 12.0;
            // The left share is tan / (1 + tan), written with sine and cosine because the tangent
            // has no finite value at position 6. Position 0 gives 0 and 1, position 3 one half
            // each, position 6 gives 1 and practically 0.
            const double s = std::sin (angle), co = std::cos (angle);
            intensity1[p][0] = static_cast<float> (s / (s + co));
            intensity1[p][1] = static_cast<float> (co / (s + co));
        }
        for (int scale = 0; scale < 2; ++scale)
            for (int k = 0; k < 32; ++k)
                intensity2[scale][k] = static_cast<float> (std::pow (scale == 0 ? std::pow (2.0, -0.25) : std::pow (2.0, -0.5), k));
    }

    /** |v|^(4/3): from the table up to 128, above by a second-order expansion around the
        nearest table point of v scaled into it. */
    float pow43 (int v) const noexcept
    {
        if (v <= 128)
            return power43[v];
        int x = v;
        float multiplier = 256.0f;
        if (v < 1024)
        {
            // Values from 129 to 1023 are multiplied by 8 so that they fall further along the
            // table, where the relative distance f is small. 256 is 64^(4/3); the factor 8 takes
            // out 8^(4/3) = 16, which leaves 16.
            x = 8 * v;
            multiplier = 16.0f;
        }
        // Rounds x / 64 to the nearest n: a remainder of 32 or more goes up. For v = 205, x = 1640
        // has remainder 40, so s = 64, n = 1704 / 64 = 26 and f = -24 / 1664, and 64 * 26 * (1 +
        // f) is 1640 again.
        const int s = (x & 32) != 0 ? 64 : 0;
        const int n = (x + s) / 64;
        const float f = static_cast<float> ((x % 64) - s) / static_cast<float> ((x - x % 64) + s);
        // The bracket expands (1 + f)^(4/3) up to the square of f. The clamp keeps the index
        // inside the table for values beyond its reach.
        return power43[std::min (n, 128)] * (1.0f + f * (4.0f / 3.0f + f * (2.0f / 9.0f))) * multiplier;
    }

    /** 2^(q / 4). */
    float gain (int q) const noexcept
    {
        // Rounds towards minus infinity, which integer division does not do for negative q, so
        // that the index into gainSteps stays in 0 to 3. For q = -5, whole is -2 and the index 3:
        // 2^(3/4) * 2^-2 = 2^(-5/4).
        const int whole = q >= 0 ? q / 4 : -((-q + 3) / 4);
        return std::ldexp (gainSteps[q - 4 * whole], whole);
    }
};

const Requantiser& requantiser() noexcept
{
    static const Requantiser r;
    return r;
}

//==============================================================================
struct GranuleChannel
{
    // part23Length covers the bits of scale factors and Huffman data together. bigValues counts
    // pairs of lines, hence the limit of 288 for 576 lines.
    int part23Length = 0, bigValues = 0, globalGain = 0, scalefacCompress = 0;
    int blockType = 0;          // 0 normal, 1 start, 2 short, 3 stop
    bool windowSwitching = false, mixed = false;
    int tableSelect[3] {}, subblockGain[3] {};
    int region0Count = 0, region1Count = 0;
    int preflag = 0, scalefacScale = 0, count1Table = 0;
};

struct SideInfo
{
    int mainDataBegin = 0;
    // Indexed by channel and scale factor group: a set flag makes granule 1 reuse that group from
    // granule 0. The granules below are indexed by granule first, then channel.
    int scfsi[2][4] {};
    GranuleChannel granules[2][2];
};

/** Reads the side information of a Layer III frame after its header and CRC. */
bool readSide (const std::uint8_t* frame, int length, SideInfo& side, Mp3SideInfo& summary) noexcept
{
    // This return and the next come before the summary is reset, so the caller's values stay as
    // they were; later failures leave it filled as far as it was read.
    if (length < 4 || Mp3Frame::layer (frame) != 3)
        return false;
    const int headerBytes = 4 + (Mp3Frame::isProtected (frame) ? 2 : 0);
    if (length < headerBytes)
        return false;

    const bool mpeg1 = Mp3Frame::isMpeg1 (frame);
    const int nch = Mp3Frame::channels (frame);
    summary = {};
    summary.channels = nch;
    summary.granules = mpeg1 ? 2 : 1;
    // The sizes follow from the fields read below. MPEG-1 stereo: 9 bits of mainDataBegin, 3
    // skipped, 8 scfsi flags and 4 times 59 bits of granule data make 256 bits, or 32 bytes.
    summary.bytes = mpeg1 ? (nch == 1 ? 17 : 32) : (nch == 1 ? 9 : 17);
    if (length - headerBytes < summary.bytes)
    {
        summary.mainDataBegin = 0;
        return false;
    }
    BitReader bits (frame + headerBytes, summary.bytes);

    side = {};
    side.mainDataBegin = static_cast<int> (bits.read (mpeg1 ? 9 : 8));
    summary.mainDataBegin = side.mainDataBegin;
    bits.skip (mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
    if (mpeg1)
        for (int c = 0; c < nch; ++c)
            for (int b = 0; b < 4; ++b)
                side.scfsi[c][b] = static_cast<int> (bits.read (1));

    // A bad value sets this flag and parsing goes on, so part23Bits and maxBigValues cover the
    // whole frame even when the result is false.
    bool rejected = false;
    for (int g = 0; g < summary.granules; ++g)
    {
        for (int c = 0; c < nch; ++c)
        {
            auto& gc = side.granules[g][c];
            gc.part23Length = static_cast<int> (bits.read (12));
            summary.part23Bits += gc.part23Length;
            gc.bigValues = static_cast<int> (bits.read (9));
            summary.maxBigValues = std::max (summary.maxBigValues, gc.bigValues);
            if (gc.bigValues > 288)
                rejected = true;
            gc.globalGain = static_cast<int> (bits.read (8));
            gc.scalefacCompress = static_cast<int> (bits.read (mpeg1 ? 4 : 9));
            gc.windowSwitching = bits.read (1) != 0;
            if (gc.windowSwitching)
            {
                // Both branches read 22 bits, which keeps the fields after them in step. Type 0 is
                // refused because a switched window has to be one of the other three types.
                gc.blockType = static_cast<int> (bits.read (2));
                if (gc.blockType == 0)
                    rejected = true;
                gc.mixed = bits.read (1) != 0;
                for (int r = 0; r < 2; ++r)
                    gc.tableSelect[r] = static_cast<int> (bits.read (5));
                for (int w = 0; w < 3; ++w)
                    gc.subblockGain[w] = static_cast<int> (bits.read (3));
                // Implicit regions: region 1 starts after 8 long bands, or 3 short bands of pure
                // short blocks; region 2 is empty.
                gc.region0Count = gc.blockType == 2 && ! gc.mixed ? 8 : 7;
                gc.region1Count = 20 - gc.region0Count;
            }
            else
            {
                for (int r = 0; r < 3; ++r)
                    gc.tableSelect[r] = static_cast<int> (bits.read (5));
                gc.region0Count = static_cast<int> (bits.read (4));
                gc.region1Count = static_cast<int> (bits.read (3));
            }
            if (mpeg1)
                gc.preflag = static_cast<int> (bits.read (1));
            gc.scalefacScale = static_cast<int> (bits.read (1));
            gc.count1Table = static_cast<int> (bits.read (1));
        }
    }

    const int mainDataBits = (length - headerBytes - summary.bytes) * 8;
    // The granules may use this frame's main data plus the bytes it points back to. With 400 bytes
    // after the side information and mainDataBegin 100, the limit is 4000 bits.
    if (mainDataBits < 0 || summary.part23Bits > mainDataBits + side.mainDataBegin * 8)
        rejected = true;
    return ! rejected;
}

//==============================================================================
/** Scale factors of one granule and channel. */
struct ScaleFactors
{
    int longBands[22] {};       // band 21 carries none (0)
    int shortBands[13][3] {};   // band 12 carries none (0)
    // Intensity stereo of the low sampling rates: the largest (illegal) position per band.
    int longIllegal[22] {};
    int shortIllegal[13] {};
};

// Fixed additions to the scale factors of the upper long bands, applied in readSpectrum when
// preflag is set.
constexpr int pretab[22] { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0 };

// For granule 1, sf must still hold the values of granule 0, since groups flagged in scfsi are
// skipped and not read. scalefacCompress picks one width for the lower bands and one for the
// upper: 11 gives 3 bits and 1 bit.
void readScaleFactorsMpeg1 (BitReader& bits, const GranuleChannel& gc, const int* scfsi, int granule, ScaleFactors& sf) noexcept
{
    static constexpr int slen1[16] { 0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4 };
    static constexpr int slen2[16] { 0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3 };
    const int s1 = slen1[gc.scalefacCompress & 15], s2 = slen2[gc.scalefacCompress & 15];

    if (gc.blockType == 2)
    {
        int sfb = 0;
        if (gc.mixed)
        {
            for (; sfb < 8; ++sfb)
                sf.longBands[sfb] = static_cast<int> (bits.read (s1));
            // The 8 long bands stand in for the first three short ones, so the short bands go on
            // from 3.
            sfb = 3;
        }
        for (; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w)
                sf.shortBands[sfb][w] = static_cast<int> (bits.read (sfb < 6 ? s1 : s2));
        for (int w = 0; w < 3; ++w)
            sf.shortBands[12][w] = 0;
        return;
    }

    // Long blocks in four groups; the second granule may reuse the first one's groups.
    static constexpr int groupStart[5] { 0, 6, 11, 16, 21 };
    for (int group = 0; group < 4; ++group)
    {
        if (granule == 1 && scfsi[group] != 0)
            continue;
        for (int sfb = groupStart[group]; sfb < groupStart[group + 1]; ++sfb)
            sf.longBands[sfb] = static_cast<int> (bits.read (group < 2 ? s1 : s2));
    }
    sf.longBands[21] = 0;
}

// scalefacCompress selects a row of the table and up to four bit widths; the block kind then
// selects how many factors use each width. preflag is an output because these frames have no bit
// for it: it becomes 1 for values from 500 up on a channel that is not the intensity one.
void readScaleFactorsMpeg2 (BitReader& bits, const GranuleChannel& gc, bool intensityRight, ScaleFactors& sf, int& preflag) noexcept
{
    // Indexed by row, block kind and partition. The counts of a row add up to 21 for long blocks,
    // 36 (12 bands of 3 windows) for short ones and 33 (6 long bands, then 9 bands of 3 windows)
    // for mixed ones, so the loop below ends with the last band that carries a factor.
    static constexpr int partitions[6][3][4] {
        { { 6, 5, 5, 5 }, { 9, 9, 9, 9 }, { 6, 9, 9, 9 } },
        { { 6, 5, 7, 3 }, { 9, 9, 12, 6 }, { 6, 9, 12, 6 } },
        { { 11, 10, 0, 0 }, { 18, 18, 0, 0 }, { 15, 18, 0, 0 } },
        { { 7, 7, 7, 0 }, { 12, 12, 12, 0 }, { 6, 15, 12, 0 } },
        { { 6, 6, 6, 3 }, { 12, 9, 9, 6 }, { 6, 12, 9, 6 } },
        { { 8, 8, 5, 0 }, { 15, 12, 9, 0 }, { 6, 18, 9, 0 } },
    };
    int slen[4] {};
    int row = 0;
    int sfc = gc.scalefacCompress;
    preflag = 0;
    if (! intensityRight)
    {
        if (sfc < 400)
        {
            // For 300, 300 >> 4 is 18, which gives widths 3 and 3; the low four bits are 12, which
            // gives widths 3 and 0.
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            row = 0;
        }
        else if (sfc < 500)
        {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            row = 1;
        }
        else
        {
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            row = 2;
            preflag = 1;
        }
    }
    else
    {
        // The lowest bit is the intensity scale, which stereo takes from the same field; the
        // widths are coded in the 8 bits above it.
        sfc >>= 1;
        if (sfc < 180)
        {
            slen[0] = sfc / 36;
            slen[1] = (sfc % 36) / 6;
            slen[2] = (sfc % 36) % 6;
            row = 3;
        }
        else if (sfc < 244)
        {
            sfc -= 180;
            slen[0] = (sfc & 63) >> 4;
            slen[1] = (sfc & 15) >> 2;
            slen[2] = sfc & 3;
            row = 4;
        }
        else
        {
            sfc -= 244;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            row = 5;
        }
    }

    const int kind = gc.blockType == 2 ? (gc.mixed ? 2 : 1) : 0;
    const int* counts = partitions[row][kind];

    // The bands in the order their scale factors come: long bands, or (band, window) pairs.
    int longBand = 0, shortBand = 0, window = 0;
    const int mixedLong = kind == 2 ? 6 : 0;
    if (kind == 2)
        shortBand = 3;
    for (int p = 0; p < 4; ++p)
    {
        // Width 3 gives 7. Past the long bands of a mixed block the short counts are multiples of
        // 3, so the three windows of a band share one partition and one limit.
        const int illegal = (1 << slen[p]) - 1;
        for (int n = 0; n < counts[p]; ++n)
        {
            const int value = static_cast<int> (bits.read (slen[p]));
            if (kind == 0 || longBand < mixedLong)
            {
                if (longBand < 22)
                {
                    sf.longBands[longBand] = value;
                    sf.longIllegal[longBand] = illegal;
                }
                ++longBand;
            }
            else
            {
                if (shortBand < 13)
                {
                    sf.shortBands[shortBand][window] = value;
                    sf.shortIllegal[shortBand] = illegal;
                }
                if (++window == 3)
                {
                    window = 0;
                    ++shortBand;
                }
            }
        }
    }
    // The last band of each kind carries no scale factor: it takes the position rules of the
    // band before it.
    sf.longIllegal[21] = sf.longIllegal[20];
    sf.shortIllegal[12] = sf.shortIllegal[11];
}

//==============================================================================
struct GranuleState
{
    // Short blocks stay grouped window by window inside each band from readSpectrum through
    // stereo; reorder changes that afterwards.
    float lines[2][576];
    // Later steps use this as an upper bound to pass over silent lines, so a step that moves or
    // copies lines upwards has to raise it.
    int nonzero[2];   // lines up to the last non-zero one, per channel
    ScaleFactors scaleFactors[2];
};

/** Huffman decoding of one granule and channel from the current position up to end, with
    requantisation. Returns the number of lines up to the last non-zero one. */
int readSpectrum (BitReader& bits, std::size_t end, const GranuleChannel& gc, const ScaleFactors& sf, const BandEdges& edges,
                  bool mpeg1, float* xr) noexcept
{
    const auto& fast = fastTables();
    const auto& rq = requantiser();
    int values[576];

    // Region boundaries.
    const int bigLines = std::min (576, gc.bigValues * 2);
    int region1, region2;
    if (gc.windowSwitching)
    {
        region1 = gc.blockType == 2 && ! gc.mixed ? 3 * edges.shortEdges[3] : edges.longEdges[8];
        region2 = 576;
    }
    else
    {
        region1 = edges.longEdges[std::min (22, gc.region0Count + 1)];
        region2 = edges.longEdges[std::min (22, gc.region0Count + gc.region1Count + 2)];
    }
    // Band edges can lie beyond the coded pairs, so both borders are cut to bigLines. With
    // switched windows this turns 576 into bigLines and leaves the third region empty.
    region1 = std::min (region1, bigLines);
    region2 = std::min (region2, bigLines);

    int line = 0;
    for (int region = 0; region < 3; ++region)
    {
        const int stop = region == 0 ? region1 : (region == 1 ? region2 : bigLines);
        const int t = gc.tableSelect[region];
        const auto& table = pairTables[t];
        // A table without codes means a region of zeros that takes no bits from the stream.
        if (table.count == 0)
        {
            for (; line < stop; ++line)
                values[line] = 0;
            continue;
        }
        const auto& lookup = fast.pairs[t];
        const int linbits = table.linbits;
        for (; line < stop; line += 2)
        {
            const int pair = fast.decode (lookup, bits);
            // The high half is the first line, the low half the second. Where linbits apply, 15 is
            // a base: an extension of 3 gives 18. The extension precedes the sign, x is finished
            // before y starts, and 0 has no sign bit; any other order would put the rest of the
            // stream out of step.
            int x = pair >> 4, y = pair & 15;
            if (linbits > 0 && x == 15)
                x += static_cast<int> (bits.read (linbits));
            if (x != 0 && bits.read (1) != 0)
                x = -x;
            if (linbits > 0 && y == 15)
                y += static_cast<int> (bits.read (linbits));
            if (y != 0 && bits.read (1) != 0)
                y = -y;
            values[line] = x;
            values[line + 1] = y;
        }
    }

    // The count1 part: quadruples of -1, 0 and 1 until the granule's bits end.
    const auto& quad = fast.quads[gc.count1Table];
    // No count is stored for this part: it ends where the granule's bits end, or at 576 lines if
    // bits are left over.
    while (line + 4 <= 576 && bits.tell() < end)
    {
        const auto before = bits.tell();
        const int q = fast.decode (quad, bits);
        int v[4];
        for (int k = 0; k < 4; ++k)
        {
            v[k] = (q >> (3 - k)) & 1;
            if (v[k] != 0 && bits.read (1) != 0)
                v[k] = -1;
        }
        if (bits.tell() > end)
        {
            // A quadruple running past the granule's bits is not part of it.
            bits.seek (before);
            break;
        }
        for (int k = 0; k < 4; ++k)
            values[line + k] = v[k];
        line += 4;
    }
    const int decoded = line;
    for (; line < 576; ++line)
        values[line] = 0;

    // Zeros at the end of the decoded part are cut off as well, so the later steps follow the
    // content and not the coded length.
    int nonzero = decoded;
    while (nonzero > 0 && values[nonzero - 1] == 0)
        --nonzero;

    // Requantisation band by band.
    // Gains in quarter powers of 2: a scale factor step is half a power (2 quarters), or a
    // whole one (4) with scalefac_scale.
    const int multiplierShift = gc.scalefacScale != 0 ? 2 : 1;
    const int baseGain = gc.globalGain - 210;
    // Writes sign(v) * |v|^(4/3) * 2^(q / 4) for a run of lines with one gain. Lines from nonzero
    // on are passed over, which is why xr is cleared before the first run.
    auto requantiseRun = [&] (int from, int to, int q)
    {
        const float g = rq.gain (q);
        for (int i = from; i < to && i < nonzero; ++i)
        {
            const int v = values[i];
            xr[i] = v == 0 ? 0.0f : (v > 0 ? rq.pow43 (v) * g : -rq.pow43 (-v) * g);
        }
    };

    std::fill (xr, xr + 576, 0.0f);
    const bool shortBlocks = gc.blockType == 2;
    const int longBands = ! shortBlocks ? 22 : (gc.mixed ? (mpeg1 ? 8 : 6) : 0);
    for (int sfb = 0; sfb < longBands; ++sfb)
    {
        const int from = edges.longEdges[sfb], to = edges.longEdges[sfb + 1];
        if (from >= nonzero)
            break;
        const int scale = sf.longBands[sfb] + (gc.preflag != 0 ? pretab[sfb] : 0);
        // With globalGain 210, scale 3 and scalefacScale 0, q is 0 - 2 * 1 * 3 = -6, a factor of
        // 2^-1.5.
        requantiseRun (from, to, baseGain - 2 * multiplierShift * scale);
    }
    if (shortBlocks)
    {
        for (int sfb = gc.mixed ? 3 : 0; sfb < 13; ++sfb)
        {
            const int width = edges.shortEdges[sfb + 1] - edges.shortEdges[sfb];
            const int start = 3 * edges.shortEdges[sfb];
            if (start >= nonzero)
                break;
            for (int w = 0; w < 3; ++w)
            {
                const int from = start + w * width;
                // One step of subblockGain takes off 8 quarter powers, which divides that window
                // by 4.
                requantiseRun (from, from + width, baseGain - 8 * gc.subblockGain[w] - 2 * multiplierShift * sf.shortBands[sfb][w]);
            }
        }
    }
    return nonzero;
}

//==============================================================================
/** The lines of short band sfb, window w: [start, start + width). */
struct ShortBand
{
    int start, width;
};

ShortBand shortBand (const BandEdges& e, int sfb, int w) noexcept
{
    const int width = e.shortEdges[sfb + 1] - e.shortEdges[sfb];
    return { 3 * e.shortEdges[sfb] + w * width, width };
}

void midSide (float* l, float* r, int from, int to) noexcept
{
    // 1 / sqrt (2) preserves the energy of the pair: m = 1 and s = 0 give about 0.707 in both
    // channels.
    constexpr float half = 0.70710678118654752f;
    for (int i = from; i < to; ++i)
    {
        const float m = l[i], s = r[i];
        l[i] = (m + s) * half;
        r[i] = (m - s) * half;
    }
}

/** Intensity stereo of one band: right from left, by the band's position. Returns false for
    the illegal position (the band then stays as it is, mid/side when that is on). */
bool intensityBand (float* l, float* r, int from, int to, int position, int illegal, bool mpeg1, int intensityScale) noexcept
{
    const auto& rq = requantiser();
    if (position == illegal || position < 0)
        return false;
    float kl, kr;
    if (mpeg1)
    {
        if (position > 6)
            return false;
        kl = rq.intensity1[position][0];
        kr = rq.intensity1[position][1];
    }
    else
    {
        // One side keeps its level and the other is lowered: odd positions lower the left, even
        // ones the right. Position 3 with scale 0 multiplies the left by 2^(-0.25 * 2), about
        // 0.707; position 0 gives both sides the same signal.
        kl = kr = 1.0f;
        if (position > 0)
        {
            if ((position & 1) != 0)
                kl = rq.intensity2[intensityScale][std::min (31, (position + 1) / 2)];
            else
                kr = rq.intensity2[intensityScale][std::min (31, position / 2)];
        }
    }
    for (int i = from; i < to; ++i)
    {
        const float v = l[i];
        l[i] = v * kl;
        r[i] = v * kr;
    }
    return true;
}

// Converts the pair in place, each line at most once: bands up to the right channel's last content
// go through midSide if that is on, those above through band. It must run before reorder, because
// short bands are addressed window by window here.
void stereo (GranuleState& g, const GranuleChannel& right, const std::uint8_t* h, const BandEdges& edges, bool mpeg1) noexcept
{
    const int modeExtension = (h[3] >> 4) & 3;
    const bool joint = (h[3] >> 6) == 1;
    const bool ms = joint && (modeExtension & 2) != 0;
    const bool is = joint && (modeExtension & 1) != 0;
    float* l = g.lines[0];
    float* r = g.lines[1];
    const int both = std::max (g.nonzero[0], g.nonzero[1]);

    if (! is)
    {
        if (ms)
        {
            midSide (l, r, 0, both);
            // After mid/side either channel can have content wherever one of them had it.
            g.nonzero[0] = g.nonzero[1] = both;
        }
        return;
    }

    const auto& sf = g.scaleFactors[1];
    const int intensityScale = right.scalefacCompress & 1;
    const int rightEnd = g.nonzero[1];
    auto longPosition = [&] (int sfb) { return sf.longBands[sfb < 21 ? sfb : 20]; };
    // MPEG-1 has the fixed illegal position 7; the other versions derive it from the width of the
    // band's scale factor.
    auto longIllegal = [&] (int sfb) { return mpeg1 ? 7 : sf.longIllegal[sfb]; };
    auto shortPosition = [&] (int sfb, int w) { return sf.shortBands[sfb < 12 ? sfb : 11][w]; };
    auto shortIllegal = [&] (int sfb) { return mpeg1 ? 7 : sf.shortIllegal[sfb]; };
    auto band = [&] (int from, int to, int position, int illegal)
    {
        if (! intensityBand (l, r, from, to, position, illegal, mpeg1, intensityScale) && ms)
            midSide (l, r, from, to);
    };

    if (right.blockType != 2)
    {
        // sfb: the band holding the right channel's last non-zero line; intensity starts after.
        int sfb = 0;
        // If the last non-zero line lies in band 5, first becomes 6 and bound the start of band 6.
        // A silent right channel gives first 0, so intensity covers the whole spectrum; content in
        // band 21 gives 22, so it covers nothing.
        while (sfb < 21 && edges.longEdges[sfb + 1] <= rightEnd - 1)
            ++sfb;
        const int first = rightEnd == 0 ? 0 : sfb + 1;
        const int bound = first >= 22 ? 576 : edges.longEdges[first];
        if (ms)
            midSide (l, r, 0, bound);
        for (int b = first; b < 22; ++b)
            band (edges.longEdges[b], edges.longEdges[b + 1], longPosition (b), longIllegal (b));
    }
    else
    {
        const int firstShort = right.mixed ? 3 : 0;
        const int mixedEnd = right.mixed ? 3 * edges.shortEdges[3] : 0;
        // The first intensity band of each window: the one after the window's last non-zero line.
        int firstBand[3] { firstShort, firstShort, firstShort };
        bool shortNonzero = false;
        for (int w = 0; w < 3; ++w)
        {
            // Searches downwards through the right channel as decoded. The search has to finish
            // for all three windows before midSide writes to r, or mixed values would count as
            // content.
            for (int sfb = 12; sfb >= firstShort; --sfb)
            {
                const auto b = shortBand (edges, sfb, w);
                bool any = false;
                for (int i = b.start; i < b.start + b.width; ++i)
                    any = any || r[i] != 0.0f;
                if (any)
                {
                    firstBand[w] = sfb + 1;
                    shortNonzero = true;
                    break;
                }
            }
        }
        if (right.mixed && ! shortNonzero)
        {
            // All of the right channel lies in the long part: intensity from the band after its
            // last non-zero line, through every short band.
            int sfb = 0;
            const int longBands = mpeg1 ? 8 : 6;
            while (sfb < longBands - 1 && edges.longEdges[sfb + 1] <= rightEnd - 1)
                ++sfb;
            const int first = rightEnd == 0 ? 0 : sfb + 1;
            const int bound = std::min (first >= longBands ? mixedEnd : edges.longEdges[first], mixedEnd);
            if (ms)
                midSide (l, r, 0, bound);
            for (int b = first; b < longBands; ++b)
                band (edges.longEdges[b], edges.longEdges[b + 1], longPosition (b), longIllegal (b));
        }
        else if (ms)
        {
            // Content in a short band lies above the long part, so the long part as a whole is
            // below the intensity range.
            midSide (l, r, 0, mixedEnd);
        }
        for (int w = 0; w < 3; ++w)
        {
            for (int sfb = firstShort; sfb < 13; ++sfb)
            {
                const auto b = shortBand (edges, sfb, w);
                // Each window has its own border. Content in band 12 sets it to 13, and that
                // window then gets no intensity at all.
                if (sfb < firstBand[w])
                {
                    if (ms)
                        midSide (l, r, b.start, b.start + b.width);
                }
                else
                {
                    band (b.start, b.start + b.width, shortPosition (sfb, w), shortIllegal (sfb));
                }
            }
        }
    }
    // Intensity may have filled the right channel up to the top, so the bound goes to its maximum.
    g.nonzero[0] = g.nonzero[1] = 576;
}

//==============================================================================
void reorder (float* xr, const GranuleChannel& gc, const BandEdges& edges) noexcept
{
    float tmp[576];
    for (int sfb = gc.mixed ? 3 : 0; sfb < 13; ++sfb)
    {
        const int width = edges.shortEdges[sfb + 1] - edges.shortEdges[sfb];
        const int start = 3 * edges.shortEdges[sfb];
        for (int w = 0; w < 3; ++w)
            for (int k = 0; k < width; ++k)
                tmp[start + 3 * k + w] = xr[start + w * width + k];
        std::memcpy (xr + start, tmp + start, sizeof (float) * static_cast<std::size_t> (3 * width));
    }
}

// Rotates the 8 lines on each side of a subband border against each other, reading both inputs
// before writing either. The two groups of 8 in an 18-line subband do not meet, so borders are
// independent of one another. boundaries must not exceed 31, or upper would leave the 576 lines.
void antialias (float* xr, int boundaries) noexcept
{
    const auto& rq = requantiser();
    for (int sb = 1; sb <= boundaries; ++sb)
    {
        float* lower = xr + 18 * sb - 1;
        float* upper = xr + 18 * sb;
        for (int i = 0; i < 8; ++i)
        {
            const float bu = lower[-i], bd = upper[i];
            lower[-i] = bu * rq.alias[i][0] - bd * rq.alias[i][1];
            upper[i] = bd * rq.alias[i][0] + bu * rq.alias[i][1];
        }
    }
}

/** IMDCT of one subband's 18 lines with the block type's window, overlap-added: writes the 18
    time samples and keeps the second half in overlap. */
void imdct (const float* in, int blockType, float* overlap, float* out) noexcept
{
    const auto& rq = requantiser();
    float z[36];
    if (blockType != 2)
    {
        float x[18] {};
        for (int k = 0; k < 18; ++k)
        {
            const float v = in[k];
            if (v != 0.0f)
                for (int r = 0; r < 18; ++r)
                    x[r] += rq.imdctLong[k][r] * v;
        }
        for (int i = 0; i < 9; ++i)
        {
            // x[0] to x[8] are outputs 0 to 8 and x[9] to x[17] outputs 18 to 26; the mirrored
            // ones follow from the symmetries stated where the tables are built.
            z[i] = x[i];
            z[17 - i] = -x[i];
            z[18 + i] = x[9 + i];
            z[35 - i] = x[9 + i];
        }
        const float* w = rq.longWindows[blockType];
        for (int i = 0; i < 36; ++i)
            z[i] *= w[i];
    }
    else
    {
        // The three short transforms add into z, so it starts at zero. They cover samples 6 to 17,
        // 12 to 23 and 18 to 29, each overlapping the next by 6; the first and last six samples
        // stay 0.
        for (int i = 0; i < 36; ++i)
            z[i] = 0.0f;
        for (int win = 0; win < 3; ++win)
        {
            float y[12];
            float x[6] {};
            for (int k = 0; k < 6; ++k)
            {
                const float v = in[3 * k + win];
                for (int r = 0; r < 6; ++r)
                    x[r] += rq.imdctShort[k][r] * v;
            }
            for (int i = 0; i < 3; ++i)
            {
                y[i] = x[i];
                y[5 - i] = -x[i];
                y[6 + i] = x[3 + i];
                y[11 - i] = x[3 + i];
            }
            for (int i = 0; i < 12; ++i)
                z[6 + 6 * win + i] += y[i] * rq.shortWindow[i];
        }
    }
    for (int i = 0; i < 18; ++i)
    {
        // The second half left by the previous granule must be used before it is replaced. Each
        // subband therefore needs this update once per granule, even without any lines.
        out[i] = z[i] + overlap[i];
        overlap[i] = z[18 + i];
    }
}
} // namespace

// False means that decodeLayer3 would refuse the frame as well. True does not promise samples,
// since those also depend on the bytes in the reservoir.
bool readLayer3SideInfo (const std::uint8_t* frame, int length, Mp3SideInfo& summary) noexcept
{
    SideInfo side;
    return readSide (frame, length, side, summary);
}

// Returns the samples per channel: 1152 for MPEG-1, 576 for the other versions, or 0. pcm needs
// room for that number times the channels.
int decodeLayer3 (Mp3Decoder& decoder, const std::uint8_t* h, int length, std::int16_t* pcm) noexcept
{
    SideInfo side;
    Mp3SideInfo summary;
    if (! readSide (h, length, side, summary))
    {
        // A frame header begins with 0xFF, so a stored 0 matches none. The reservoir and the
        // overlap stay as they were.
        decoder.lastHeader[0] = 0;
        return 0;
    }

    // The main data of the granules: the end of the reservoir, then this frame's bytes after
    // the side information.
    std::uint8_t mainData[511 + maxMainData + readerSlack];
    const int mainOffset = 4 + (Mp3Frame::isProtected (h) ? 2 : 0) + summary.bytes;
    const int frameMain = std::clamp (length - mainOffset, 0, maxMainData);
    // mainDataBegin counts back from the reservoir's end: with 300 bytes stored and a value of
    // 120, copying starts at byte 180. The field has at most 9 bits, so carried fits the 511 bytes
    // set aside in mainData.
    const int carried = std::min (side.mainDataBegin, decoder.reservoirBytes);
    std::memcpy (mainData, decoder.reservoir + decoder.reservoirBytes - carried, static_cast<std::size_t> (carried));
    std::memcpy (mainData + carried, h + mainOffset, static_cast<std::size_t> (frameMain));
    const int bufferBytes = carried + frameMain;
    std::memset (mainData + bufferBytes, 0, readerSlack);

    // False when the frame points back to bytes that were not kept, as after starting in the
    // middle of a stream. Such a frame yields no samples, but its main data is still stored below.
    const bool decodable = decoder.reservoirBytes >= side.mainDataBegin;
    int usedBytes = 0;
    int produced = 0;

    if (decodable)
    {
        const bool mpeg1 = Mp3Frame::isMpeg1 (h);
        const int nch = summary.channels;
        const int rate = Mp3Frame::sampleRate (h);
        // Three rates per version: 0 to 2 for MPEG-1, 3 to 5 for MPEG-2 and 6 to 8 for MPEG-2.5.
        // The % 3 turns the reserved rate code 3 into 0 and so keeps the index within 8.
        const int rateIndex = ((h[2] >> 2) & 3) % 3 + (mpeg1 ? 0 : (Mp3Frame::isMpeg25 (h) ? 6 : 3));
        const auto& edges = bandEdges[rateIndex];
        const int modeExtension = (h[3] >> 4) & 3;
        const bool intensity = (h[3] >> 6) == 1 && (modeExtension & 1) != 0;

        BitReader bits (mainData, bufferBytes + readerSlack);
        GranuleState g;
        std::size_t position = 0;
        float timeSlots[18][32];

        for (int gr = 0; gr < summary.granules; ++gr)
        {
            for (int ch = 0; ch < nch; ++ch)
            {
                const auto& gc = side.granules[gr][ch];
                bits.seek (position);
                // The stored length fixes where the next channel begins, wherever the reader stops
                // in this one.
                const std::size_t end = position + static_cast<std::size_t> (gc.part23Length);
                auto& sf = g.scaleFactors[ch];
                int preflag = gc.preflag;
                if (mpeg1)
                {
                    readScaleFactorsMpeg1 (bits, gc, side.scfsi[ch], gr, sf);
                }
                else
                {
                    // MPEG-1 values are not cleared, because its second granule may reuse those of
                    // the first.
                    sf = {};
                    readScaleFactorsMpeg2 (bits, gc, intensity && ch == 1, sf, preflag);
                }
                // The copy carries the preflag found while reading the scale factors; the parsed
                // side information stays unchanged.
                auto withPreflag = gc;
                withPreflag.preflag = preflag;
                if (bits.tell() > end)
                {
                    // Scale factors beyond the granule's bits: the granule is silent.
                    std::fill (g.lines[ch], g.lines[ch] + 576, 0.0f);
                    g.nonzero[ch] = 0;
                }
                else
                {
                    g.nonzero[ch] = readSpectrum (bits, end, withPreflag, sf, edges, mpeg1, g.lines[ch]);
                }
                position = end;
            }

            if (nch == 2)
                stereo (g, side.granules[gr][1], h, edges, mpeg1);

            for (int ch = 0; ch < nch; ++ch)
            {
                const auto& gc = side.granules[gr][ch];
                float* xr = g.lines[ch];
                // Subbands that get the long transform: all 32, none, or the long part of a mixed
                // block, which is 2 subbands (36 lines), but 4 (72 lines) at 8000 Hz.
                const int longSubbands = gc.blockType != 2 ? 32 : (gc.mixed ? (rate == 8000 ? 4 : 2) : 0);
                if (gc.blockType == 2)
                {
                    reorder (xr, gc, edges);
                    // Reordering spreads a band's lines over all of it.
                    int sfb = 0;
                    while (sfb < 12 && 3 * edges.shortEdges[sfb + 1] < g.nonzero[ch])
                        ++sfb;
                    g.nonzero[ch] = std::max (g.nonzero[ch], 3 * edges.shortEdges[sfb + 1]);
                }

                // Subbands that can carry sound: those with lines, and one more for the alias
                // butterflies.
                const int active = std::min (32, (g.nonzero[ch] + 17) / 18 + 1);
                // Butterflies belong between long subbands: 31 borders among 32 of them, 1 among
                // the 2 of a mixed block, 0 in a pure short block.
                antialias (xr, std::min (longSubbands == 32 ? 31 : std::max (0, longSubbands - 1), active));

                for (int sb = 0; sb < 32; ++sb)
                {
                    float out[18];
                    float* overlap = decoder.overlap[ch][sb];
                    if (sb >= active)
                    {
                        // The same result as imdct on 18 zero lines, without the work: the
                        // previous half goes out and a silent one takes its place.
                        for (int i = 0; i < 18; ++i)
                        {
                            out[i] = overlap[i];
                            overlap[i] = 0.0f;
                        }
                    }
                    else
                    {
                        // The long part of a mixed block uses the normal window although the block
                        // itself has type 2.
                        const int type = sb < longSubbands ? (gc.blockType == 2 ? 0 : gc.blockType) : 2;
                        imdct (xr + 18 * sb, type, overlap, out);
                    }
                    // Frequency inversion: odd time samples of odd subbands change sign.
                    for (int i = 0; i < 18; ++i)
                        timeSlots[i][sb] = (sb & i & 1) != 0 ? -out[i] : out[i];
                }
                // In stereo, granule 1 of channel 1 starts at 576 * 2 + 1 = 1153. Each time slot
                // then fills 32 samples of this channel, nch apart.
                std::int16_t* target = pcm + (gr * 576) * nch + ch;
                for (int t = 0; t < 18; ++t)
                    Synthesis::run (decoder, ch, timeSlots[t], target + t * 32 * nch, nch);
            }
        }
        // Rounds up to whole bytes, so 1001 bits count as 126 bytes; mainDataBegin can address
        // whole bytes only.
        usedBytes = static_cast<int> (std::min<std::size_t> ((position + 7) / 8, static_cast<std::size_t> (bufferBytes)));
        produced = summary.granules * 576;
    }

    // What follows the last bit read stays for the frames to come, at most 511 bytes.
    const int left = bufferBytes - usedBytes;
    const int kept = std::min (left, 511);
    // The newest bytes are the ones to keep, because the next frame counts back from the end.
    std::memmove (decoder.reservoir, mainData + bufferBytes - kept, static_cast<std::size_t> (kept));
    decoder.reservoirBytes = kept;
    return produced;
}
} // namespace brc::mp3
