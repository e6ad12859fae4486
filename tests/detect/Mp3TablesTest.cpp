// The generated tables of the MP3 decoder, checked from first principles: complete prefix codes
// over the value ranges the standard gives each Huffman table, band edges that tile the
// granule, allocation tables of the standard's shape, and a window quantised as the standard
// prints it. (Whether the numbers are the right ones the decoded fixtures show.)

#include "detect/audio/Mp3Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace brc::mp3;

namespace
{
/** Kraft sum (exactly 1 for a complete code) and no code word the prefix of another. */
void expectCompletePrefixCode (const HuffmanTable& table)
{
    ASSERT_GT (table.count, 0);
    std::uint64_t kraft = 0;
    for (int i = 0; i < table.count; ++i)
    {
        const auto& c = table.codes[i];
        ASSERT_GE (c.length, 1);
        ASSERT_LE (c.length, 32);
        EXPECT_LT (c.code, 1ull << c.length);
        kraft += 1ull << (32 - c.length);
    }
    EXPECT_EQ (kraft, 1ull << 32);

    for (int i = 0; i < table.count; ++i)
    {
        for (int j = 0; j < table.count; ++j)
        {
            const auto& a = table.codes[i];
            const auto& b = table.codes[j];
            if (i != j && a.length <= b.length)
            {
                EXPECT_NE (b.code >> (b.length - a.length), a.code) << "code " << i << " is a prefix of code " << j;
            }
        }
    }
}
} // namespace

TEST (Mp3Tables, HuffmanPairTablesAreCompleteCodesOverTheirRanges)
{
    // Table: values 0 to size - 1 in x and y, and the linbits of the escape tables.
    constexpr int sizes[32] { 0, 2, 3, 3, 0, 4, 4, 6, 6, 6, 8, 8, 8, 16, 0, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16 };
    constexpr int linbits[32] { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13 };
    for (int t = 0; t < 32; ++t)
    {
        SCOPED_TRACE (t);
        const auto& table = pairTables[t];
        EXPECT_EQ (table.linbits, linbits[t]);
        if (sizes[t] == 0)
        {
            EXPECT_EQ (table.count, 0); // table 0 (all zero) and the unused 4 and 14
            continue;
        }
        expectCompletePrefixCode (table);
        std::set<int> seen;
        for (int i = 0; i < table.count; ++i)
        {
            const int x = table.codes[i].value >> 4, y = table.codes[i].value & 15;
            EXPECT_LT (x, sizes[t]);
            EXPECT_LT (y, sizes[t]);
            seen.insert (table.codes[i].value);
        }
        EXPECT_EQ (seen.size(), static_cast<std::size_t> (sizes[t] * sizes[t])) << "every (x, y) exactly once";
        EXPECT_EQ (table.count, sizes[t] * sizes[t]);
    }
    // The escape tables share two codes: 16 to 23 one, 24 to 31 the other.
    for (int t = 17; t < 24; ++t)
        EXPECT_EQ (pairTables[t].codes, pairTables[16].codes);
    for (int t = 25; t < 32; ++t)
        EXPECT_EQ (pairTables[t].codes, pairTables[24].codes);
}

TEST (Mp3Tables, CountOneTablesCoverEveryQuadruple)
{
    for (int t = 0; t < 2; ++t)
    {
        SCOPED_TRACE (t);
        expectCompletePrefixCode (quadTables[t]);
        std::set<int> seen;
        for (int i = 0; i < quadTables[t].count; ++i)
            seen.insert (quadTables[t].codes[i].value);
        EXPECT_EQ (seen.size(), 16u);
        EXPECT_EQ (*seen.rbegin(), 15);
    }
    // Table B is the plain 4-bit code of the inverted quadruple.
    for (int i = 0; i < quadTables[1].count; ++i)
    {
        EXPECT_EQ (quadTables[1].codes[i].length, 4);
        EXPECT_EQ (quadTables[1].codes[i].code, 15u - quadTables[1].codes[i].value);
    }
}

TEST (Mp3Tables, BandEdgesTileTheGranule)
{
    for (int r = 0; r < 9; ++r)
    {
        SCOPED_TRACE (r);
        const auto& e = bandEdges[r];
        EXPECT_EQ (e.longEdges[0], 0);
        EXPECT_EQ (e.longEdges[22], 576);
        EXPECT_EQ (e.shortEdges[0], 0);
        EXPECT_EQ (e.shortEdges[13], 192);
        int longSum = 0, shortSum = 0;
        for (int b = 0; b < 22; ++b)
        {
            const int width = e.longEdges[b + 1] - e.longEdges[b];
            EXPECT_GT (width, 0);
            EXPECT_EQ (width % 2, 0) << "Huffman pairs never straddle a band";
            longSum += width;
        }
        for (int b = 0; b < 13; ++b)
        {
            EXPECT_GT (e.shortEdges[b + 1] - e.shortEdges[b], 0);
            shortSum += e.shortEdges[b + 1] - e.shortEdges[b];
        }
        EXPECT_EQ (longSum, 576);
        EXPECT_EQ (3 * shortSum, 576);

        // Mixed blocks: the long bands they keep (8 at the MPEG-1 rates, 6 at the others) end
        // where short band 3 starts.
        EXPECT_EQ (e.longEdges[r < 3 ? 8 : 6], 3 * e.shortEdges[3]);
    }
    // MPEG-2.5 at 11025 and 12000 Hz shares one table.
    for (int b = 0; b < 23; ++b)
        EXPECT_EQ (bandEdges[6].longEdges[b], bandEdges[7].longEdges[b]);
}

TEST (Mp3Tables, Layer2AllocationTablesHaveTheStandardsShape)
{
    // Subbands with 4-, 3- and 2-bit allocation fields, lowest subbands first.
    struct Shape
    {
        int subbands, four, three, two;
    };
    constexpr Shape shapes[5] { { 27, 11, 12, 4 }, { 30, 11, 12, 7 }, { 8, 2, 6, 0 }, { 12, 2, 10, 0 }, { 30, 4, 7, 19 } };
    for (int t = 0; t < 5; ++t)
    {
        SCOPED_TRACE (t);
        const auto& table = layer2Allocations[t];
        ASSERT_EQ (table.subbands, shapes[t].subbands);
        for (int sb = 0; sb < table.subbands; ++sb)
        {
            const int expected = sb < shapes[t].four ? 4 : (sb < shapes[t].four + shapes[t].three ? 3 : 2);
            EXPECT_EQ (table.allocationBits[sb], expected) << "subband " << sb;
            // Allocation indices step up through ever finer quantisers.
            for (int a = 2; a < (1 << expected); ++a)
                EXPECT_GT (layer2Quantisers[table.quantiser[sb][a]].levels, layer2Quantisers[table.quantiser[sb][a - 1]].levels);
        }
    }
    for (const auto& q : layer2Quantisers)
    {
        SCOPED_TRACE (q.levels);
        if (q.grouped)
        {
            // Three samples in one code: levels^3 fits the bits and one bit fewer would not do.
            EXPECT_LE (q.levels * q.levels * q.levels, 1 << q.bits);
            EXPECT_GT (q.levels * q.levels * q.levels, 1 << (q.bits - 1));
        }
        else
        {
            EXPECT_EQ (q.levels, (1 << q.bits) - 1);
        }
    }
}

TEST (Mp3Tables, SynthesisWindowIsTheQuantisedSmoothPrototype)
{
    EXPECT_EQ (synthesisWindow[0], 0.0);
    int peak = 0;
    for (int i = 0; i < 257; ++i)
    {
        // Printed to nine decimals from multiples of 2^-16.
        const double steps = synthesisWindow[i] * 65536.0;
        EXPECT_NEAR (steps, std::round (steps), 1e-4) << i;
        if (std::abs (synthesisWindow[i]) > std::abs (synthesisWindow[peak]))
            peak = i;
    }
    EXPECT_EQ (peak, 256);
    // Smooth: no step between neighbours larger than the slope of the main lobe allows.
    for (int i = 1; i < 257; ++i)
        EXPECT_LT (std::abs (synthesisWindow[i] - synthesisWindow[i - 1]), 0.03) << i;
}
