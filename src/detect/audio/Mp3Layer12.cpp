// Layers I and II: bit allocation, scale factors, sample dequantisation and synthesis.

#include "detect/audio/Mp3Decoding.h"
#include "detect/audio/Mp3Tables.h"

#include <algorithm>
#include <cmath>

namespace brc::mp3
{
namespace
{
/** A reader limited to one frame: reading past it sets a flag and yields zeros. */
class FrameReader
{
public:
    FrameReader (const std::uint8_t* d, int bytes) noexcept : data (d), limit (static_cast<long long> (bytes) * 8) {}

    // Takes bits from the top of each byte down: for 0xB4, two reads of 4 bits give 11 and 4. Past
    // the limit the position still advances and zeros come in, so callers can parse on and ask
    // overran once before using the values.
    unsigned read (int bits) noexcept
    {
        unsigned value = 0;
        for (int i = 0; i < bits; ++i)
        {
            value <<= 1;
            if (position < limit)
                value |= (static_cast<unsigned> (data[position >> 3]) >> static_cast<unsigned> (7 - (position & 7))) & 1u;
            else
                overread = true;
            ++position;
        }
        return value;
    }

    bool overran() const noexcept { return overread; }

private:
    const std::uint8_t* data;
    long long limit;
    long long position = 0;
    bool overread = false;
};

/** The scale factors 2^(1 - i/3) of Layers I and II. */
struct ScaleTable
{
    float values[64];

    ScaleTable() noexcept
    {
        // Three steps halve the value: index 0 is 2, index 3 is 1, index 6 is 0.5. With 64
        // entries, a 6-bit code cannot leave the table.
        for (int i = 0; i < 64; ++i)
            values[i] = static_cast<float> (std::pow (2.0, 1.0 - i / 3.0));
    }
};

const float* scaleFactors() noexcept
{
    static const ScaleTable t;
    return t.values;
}

/** A sample code of a quantiser with the given levels, as a fraction of the scale factor. */
float dequantise (unsigned code, int levels) noexcept
{
    // The codes lie evenly around 0: 3 levels give -2/3, 0 and 2/3. The cast to int comes before
    // the subtraction, which would wrap for small codes in unsigned arithmetic.
    return static_cast<float> (2 * static_cast<int> (code) - (levels - 1)) / static_cast<float> (levels);
}

// Subbands from the bound upwards share one set of sample codes between both channels. The
// extension bits 0 to 3 give 4, 8, 12 or 16; the minimum applies when a table has fewer subbands.
// Modes other than joint stereo share nothing.
int jointBound (const std::uint8_t* h, int full) noexcept
{
    if ((h[3] >> 6) != 1)
        return full;
    return std::min (full, 4 * (((h[3] >> 4) & 3) + 1));
}

int decodeLayer1 (Mp3Decoder& decoder, FrameReader& bits, const std::uint8_t* h, std::int16_t* pcm) noexcept
{
    const int nch = Mp3Frame::channels (h);
    const int bound = nch == 2 ? jointBound (h, 32) : 32;
    const float* scales = scaleFactors();

    int allocation[2][32] {};
    // The fields lie in the stream without markers, so allocations, scale factors and samples must
    // be read in exactly this order; one skipped or extra read shifts everything after it.
    for (int sb = 0; sb < 32; ++sb)
    {
        if (sb < bound)
            for (int ch = 0; ch < nch; ++ch)
                allocation[ch][sb] = static_cast<int> (bits.read (4));
        else
            allocation[0][sb] = allocation[1][sb] = static_cast<int> (bits.read (4));
    }
    // Allocation 15 is forbidden: such a subband is silent.
    for (int ch = 0; ch < 2; ++ch)
        for (int sb = 0; sb < 32; ++sb)
            if (allocation[ch][sb] == 15)
                allocation[ch][sb] = 0;

    float scale[2][32] {};
    // Each channel has its own scale factors even above the bound, while silent subbands have none
    // in the stream.
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < nch; ++ch)
            if (allocation[ch][sb] != 0)
                scale[ch][sb] = scales[bits.read (6)];

    float subbands[2][12][32] {};
    for (int s = 0; s < 12; ++s)
    {
        for (int sb = 0; sb < 32; ++sb)
        {
            if (sb < bound)
            {
                for (int ch = 0; ch < nch; ++ch)
                {
                    const int a = allocation[ch][sb];
                    // Allocation a means a + 1 bits and 2^(a + 1) - 1 levels: a = 3 reads 4 bits
                    // for 15 levels.
                    if (a != 0)
                        subbands[ch][s][sb] = dequantise (bits.read (a + 1), (1 << (a + 1)) - 1) * scale[ch][sb];
                }
            }
            else if (allocation[0][sb] != 0)
            {
                const int a = allocation[0][sb];
                const float v = dequantise (bits.read (a + 1), (1 << (a + 1)) - 1);
                for (int ch = 0; ch < nch; ++ch)
                    subbands[ch][s][sb] = v * scale[ch][sb];
            }
        }
    }
    // Tested before synthesis, so a frame that is too short touches neither pcm nor the synthesis
    // history. Clearing lastHeader makes the next Mp3Frame::decode wipe the decoder and search
    // again.
    if (bits.overran())
    {
        decoder.lastHeader[0] = 0;
        return 0;
    }
    // Each channel starts at its own offset and steps by nch: in stereo, slot 1 of channel 1
    // starts at pcm[65].
    for (int s = 0; s < 12; ++s)
        for (int ch = 0; ch < nch; ++ch)
            Synthesis::run (decoder, ch, subbands[ch][s], pcm + s * 32 * nch + ch, nch);
    return 384;
}

/** The bit-allocation table of a Layer II frame. */
const Layer2Allocation& allocationTable (const std::uint8_t* h) noexcept
{
    if (! Mp3Frame::isMpeg1 (h))
        return layer2Allocations[4];
    const int rate = Mp3Frame::sampleRate (h);
    // The table depends on the rate per channel: 128 kbit/s stereo counts as 64 and takes table 0;
    // 192 counts as 96 and takes table 1, or 0 at 48000 Hz. Zero comes only from free format, as
    // the lowest tabled rate still gives 32 / 2 = 16.
    const int perChannel = Mp3Frame::bitrateKbps (h) / Mp3Frame::channels (h);
    if (perChannel == 0)                      // free format: as at the highest rates
        return layer2Allocations[rate == 48000 ? 0 : 1];
    if (perChannel <= 48)
        return layer2Allocations[rate == 32000 ? 3 : 2];
    if (perChannel <= 80)
        return layer2Allocations[0];
    return layer2Allocations[rate == 48000 ? 0 : 1];
}

int decodeLayer2 (Mp3Decoder& decoder, FrameReader& bits, const std::uint8_t* h, std::int16_t* pcm) noexcept
{
    const int nch = Mp3Frame::channels (h);
    const auto& table = allocationTable (h);
    const int limit = table.subbands;
    const int bound = nch == 2 ? jointBound (h, limit) : limit;
    const float* scales = scaleFactors();

    int allocation[2][32] {};
    for (int sb = 0; sb < limit; ++sb)
    {
        const int width = table.allocationBits[sb];
        if (sb < bound)
            for (int ch = 0; ch < nch; ++ch)
                allocation[ch][sb] = static_cast<int> (bits.read (width));
        else
            allocation[0][sb] = allocation[1][sb] = static_cast<int> (bits.read (width));
    }

    int selection[2][32] {};
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < nch; ++ch)
            if (allocation[ch][sb] != 0)
                selection[ch][sb] = static_cast<int> (bits.read (2));

    // Three scale factors per subband, one for each third of the frame.
    float scale[2][32][3] {};
    for (int sb = 0; sb < limit; ++sb)
    {
        for (int ch = 0; ch < nch; ++ch)
        {
            if (allocation[ch][sb] == 0)
                continue;
            float* s = scale[ch][sb];
            // The selection says how the three factors are packed: 0 sends all of them, 1 shares
            // the first between parts 0 and 1, 2 sends one for the whole frame, and 3 shares the
            // second between parts 1 and 2.
            switch (selection[ch][sb])
            {
                case 0:
                    s[0] = scales[bits.read (6)];
                    s[1] = scales[bits.read (6)];
                    s[2] = scales[bits.read (6)];
                    break;
                case 1:
                    s[0] = s[1] = scales[bits.read (6)];
                    s[2] = scales[bits.read (6)];
                    break;
                case 2:
                    s[0] = s[1] = s[2] = scales[bits.read (6)];
                    break;
                default:
                    s[0] = scales[bits.read (6)];
                    s[1] = s[2] = scales[bits.read (6)];
                    break;
            }
        }
    }

    auto readTriple = [&bits] (const Layer2Quantiser& q, float* out)
    {
        if (q.grouped)
        {
            // One code holds three samples as digits in base levels, lowest digit first: with 3
            // levels, 14 splits into 2, 1, 1, which gives 2/3, 0, 0.
            unsigned code = bits.read (q.bits);
            for (int k = 0; k < 3; ++k)
            {
                out[k] = dequantise (code % q.levels, q.levels);
                code /= q.levels;
            }
        }
        else
        {
            for (int k = 0; k < 3; ++k)
                out[k] = dequantise (bits.read (q.bits), q.levels);
        }
    };

    float subbands[2][3][32];
    for (int gr = 0; gr < 12; ++gr)
    {
        // A part spans four rounds of 3 slots: gr 0 to 3 use factor 0, 4 to 7 factor 1, 8 to 11
        // factor 2.
        const int part = gr / 4;
        // The buffer is reused each round, and silent subbands as well as those from limit up are
        // not written below, so old values would sound again.
        for (int ch = 0; ch < 2; ++ch)
            for (int t = 0; t < 3; ++t)
                for (int sb = 0; sb < 32; ++sb)
                    subbands[ch][t][sb] = 0.0f;

        for (int sb = 0; sb < limit; ++sb)
        {
            if (sb < bound)
            {
                for (int ch = 0; ch < nch; ++ch)
                {
                    const int a = allocation[ch][sb];
                    if (a == 0)
                        continue;
                    float v[3];
                    readTriple (layer2Quantisers[table.quantiser[sb][a]], v);
                    for (int t = 0; t < 3; ++t)
                        subbands[ch][t][sb] = v[t] * scale[ch][sb][part];
                }
            }
            else if (allocation[0][sb] != 0)
            {
                float v[3];
                readTriple (layer2Quantisers[table.quantiser[sb][allocation[0][sb]]], v);
                for (int ch = 0; ch < nch; ++ch)
                    for (int t = 0; t < 3; ++t)
                        subbands[ch][t][sb] = v[t] * scale[ch][sb][part];
            }
        }
        // Rounds before the overrun have already gone through synthesis, but returning 0 reports
        // no samples for this frame, and the cleared header has the history wiped on the next
        // decode.
        if (bits.overran())
        {
            decoder.lastHeader[0] = 0;
            return 0;
        }
        for (int t = 0; t < 3; ++t)
            for (int ch = 0; ch < nch; ++ch)
                Synthesis::run (decoder, ch, subbands[ch][t], pcm + (gr * 3 + t) * 32 * nch + ch, nch);
    }
    return 1152;
}
} // namespace

int decodeLayer12 (Mp3Decoder& decoder, const std::uint8_t* h, int length, std::int16_t* pcm) noexcept
{
    const int headerBytes = 4 + (Mp3Frame::isProtected (h) ? 2 : 0);
    // A shorter frame would give the reader a negative bit count and a start beyond the frame.
    if (length < headerBytes)
    {
        decoder.lastHeader[0] = 0;
        return 0;
    }
    FrameReader bits (h + headerBytes, length - headerBytes);
    return Mp3Frame::layer (h) == 1 ? decodeLayer1 (decoder, bits, h, pcm) : decodeLayer2 (decoder, bits, h, pcm);
}
} // namespace brc::mp3
