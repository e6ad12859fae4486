// The constant numbers of MPEG-1/2 audio used by the MP3 decoder. Mp3Tables.cpp is written by
// make_mp3_tables.py; a test regenerates it and compares.

#pragma once

#include <cstdint>

namespace brc::mp3
{
/** One code word of a Huffman table: its bits (right-aligned), their number and the value. A
    pair table's value is x * 16 + y; a quadruple table's is v * 8 + w * 4 + x * 2 + y. */
struct HuffmanCode
{
    std::uint32_t code;
    std::uint8_t length;
    std::uint8_t value;
};

/** A Huffman table: its code words (sorted by length, then code), and the linbits of the pair
    tables that extend the value 15 (tables 16 to 31). Tables 0, 4 and 14 have no codes. */
struct HuffmanTable
{
    const HuffmanCode* codes;
    int count;
    int linbits;
};

/** The 32 big-value pair tables of Layer III, by table_select. */
extern const HuffmanTable pairTables[32];
/** The two count1 quadruple tables (A and B). */
extern const HuffmanTable quadTables[2];

/** The scale-factor band edges of one sampling rate, in frequency lines: 22 long bands ending
    at 576 and 13 short bands per window ending at 192. */
struct BandEdges
{
    std::int16_t longEdges[23];
    std::int16_t shortEdges[14];
};

/** By sampling rate: 44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000 Hz. */
extern const BandEdges bandEdges[9];

/** A Layer II quantiser class: the number of levels, the bits of one sample (of three
    samples together when grouped). */
struct Layer2Quantiser
{
    std::uint16_t levels;
    std::uint8_t bits;
    bool grouped;
};

/** A Layer II bit-allocation table: the subbands it covers, per subband the width of the
    allocation field and, per allocation index, the quantiser class (index 0: no samples). */
struct Layer2Allocation
{
    int subbands;
    std::uint8_t allocationBits[32];
    std::uint8_t quantiser[32][16];
};

extern const Layer2Quantiser layer2Quantisers[17];
/** The four MPEG-1 tables (27, 30, 8 and 12 subbands) and the one of the low sampling rates. */
extern const Layer2Allocation layer2Allocations[5];

/** The first 257 taps of the synthesis window's prototype, a low-pass filter symmetric about
    tap 256 (tap 512 - i equals tap i). The window itself negates every other run of 64 taps:
    D[i] = h[i] for even i / 64, -h[i] for odd. */
extern const double synthesisWindow[257];
} // namespace brc::mp3
