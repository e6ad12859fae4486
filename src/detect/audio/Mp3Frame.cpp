#include "detect/audio/Mp3Frame.h"

#include <cmath>
#include <cstring>

namespace brc
{
namespace
{
// Bit rates in kbit/s by index: MPEG-1 Layers I, II, III; then MPEG-2 and 2.5 Layer I, and
// Layers II and III.
constexpr int bitrates[5][15] {
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
};
constexpr int baseRates[3] { 44100, 48000, 32000 };

int clampTo (int lo, int hi, int v) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

int bitrateIndex (const std::uint8_t* h) noexcept { return h[2] >> 4; }
int rateIndex (const std::uint8_t* h) noexcept { return (h[2] >> 2) & 3; }

/** A bit reader that never reads past its end; reading past it sets a flag and yields zeros. */
class BitReader
{
public:
    BitReader (const std::uint8_t* d, int bytes) noexcept : data (d), limit (static_cast<long long> (bytes) * 8) {}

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

bool chainPasses (const std::uint8_t* data, int size, int offset, int length, int freeFormatBytes) noexcept
{
    const std::uint8_t* first = data + offset;
    int at = offset, step = length, matches = 0;
    for (int n = 0; n < 10; ++n)
    {
        const int next = at + step;
        if (next + 4 > size)
            return matches > 0;
        const std::uint8_t* h = data + next;
        if (! Mp3Frame::headersCompatible (first, h))
            return false;
        ++matches;
        const int len = Mp3Frame::frameLength (h, freeFormatBytes);
        if (len <= 0)
            return false;
        at = next;
        step = len + Mp3Frame::paddingLength (h);
    }
    return true;
}
} // namespace

bool Mp3Frame::headerValid (const std::uint8_t* h) noexcept
{
    if (h[0] != 0xFF)
        return false;
    if (! (h[1] >= 0xF0 || (h[1] & 0xFE) == 0xE2))
        return false;
    return ((h[1] >> 1) & 3) != 0 && bitrateIndex (h) != 15 && rateIndex (h) != 3;
}

bool Mp3Frame::headersCompatible (const std::uint8_t* first, const std::uint8_t* second) noexcept
{
    return headerValid (second) && ((first[1] ^ second[1]) & 0xFE) == 0 && rateIndex (first) == rateIndex (second)
           && ((bitrateIndex (first) == 0) == (bitrateIndex (second) == 0));
}

int Mp3Frame::sampleRate (const std::uint8_t* h) noexcept
{
    const int base = baseRates[rateIndex (h) % 3];
    return isMpeg1 (h) ? base : (isMpeg25 (h) ? base / 4 : base / 2);
}

int Mp3Frame::bitrateKbps (const std::uint8_t* h) noexcept
{
    const int l = layer (h);
    const int row = isMpeg1 (h) ? l - 1 : (l == 1 ? 3 : 4);
    return bitrates[row][bitrateIndex (h) % 15];
}

int Mp3Frame::samplesPerFrame (const std::uint8_t* h) noexcept
{
    const int l = layer (h);
    return l == 1 ? 384 : (l == 3 && ! isMpeg1 (h) ? 576 : 1152);
}

int Mp3Frame::frameLength (const std::uint8_t* h, int freeFormatBytes) noexcept
{
    int length = samplesPerFrame (h) * bitrateKbps (h) * 125 / sampleRate (h);
    if (layer (h) == 1)
        length &= ~3;
    return length == 0 ? freeFormatBytes : length;
}

int Mp3Frame::paddingLength (const std::uint8_t* h) noexcept
{
    if ((h[2] & 2) == 0)
        return 0;
    return layer (h) == 1 ? 4 : 1;
}

int Mp3Frame::locate (const std::uint8_t* data, int size, int& freeFormatBytes, int& frameLengthOut) noexcept
{
    for (int i = 0; i < size - 4; ++i)
    {
        const std::uint8_t* h = data + i;
        if (! headerValid (h))
            continue;

        int length = frameLength (h, freeFormatBytes);
        const int padding = paddingLength (h);
        if (length == 0)
        {
            for (int k = 4; k < 2304 && i + 2 * k < size - 4; ++k)
            {
                if (! headersCompatible (h, h + k))
                    continue;
                const int fb = k - padding;
                const int next = fb + paddingLength (h + k);
                if (i + k + next + 4 <= size && headersCompatible (h, h + k + next))
                {
                    freeFormatBytes = fb;
                    length = fb;
                    break;
                }
            }
        }
        const int withPadding = length > 0 ? length + padding : 0;

        const bool chained = withPadding > 0 && i + withPadding <= size && chainPasses (data, size, i, withPadding, freeFormatBytes);
        const bool lone = i == 0 && withPadding == size;
        if (chained || lone)
        {
            frameLengthOut = withPadding;
            return i;
        }
        freeFormatBytes = 0;
    }
    frameLengthOut = 0;
    return size;
}

bool Mp3Frame::readSideInfo (const std::uint8_t* frame, int length, Mp3SideInfo& out) noexcept
{
    if (length < 4 || layer (frame) != 3)
        return false;

    const int headerBytes = 4 + (isProtected (frame) ? 2 : 0);
    if (length < headerBytes)
        return false;
    BitReader bits (frame + headerBytes, length - headerBytes);

    const bool mpeg1 = isMpeg1 (frame);
    const int nch = channels (frame);
    out = {};
    out.channels = nch;
    out.granules = mpeg1 ? 2 : 1;
    out.bytes = mpeg1 ? (nch == 1 ? 17 : 32) : (nch == 1 ? 9 : 17);
    out.mainDataBegin = static_cast<int> (bits.read (mpeg1 ? 9 : 8));
    bits.read (mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
    if (mpeg1)
        bits.read (4 * nch);

    bool rejected = false;
    for (int g = 0; g < out.granules; ++g)
    {
        for (int c = 0; c < nch; ++c)
        {
            out.part23Bits += static_cast<int> (bits.read (12));
            const int bigValues = static_cast<int> (bits.read (9));
            out.maxBigValues = bigValues > out.maxBigValues ? bigValues : out.maxBigValues;
            if (bigValues > 288)
                rejected = true;
            bits.read (8);                    // global gain
            bits.read (mpeg1 ? 4 : 9);        // scale-factor compression
            if (bits.read (1) != 0)           // window switching
            {
                if (bits.read (2) == 0)       // block type 0 is not allowed here
                    rejected = true;
                bits.read (1 + 2 * 5 + 3 * 3);
            }
            else
            {
                bits.read (3 * 5 + 4 + 3);
            }
            bits.read (mpeg1 ? 3 : 2);        // preflag (MPEG-1), scale-factor scale, count1 table
        }
    }

    const int mainDataBits = (length - headerBytes - out.bytes) * 8;
    if (mainDataBits < 0 || out.part23Bits > mainDataBits + out.mainDataBegin * 8)
        rejected = true;
    return ! rejected && ! bits.overran();
}

std::int16_t Mp3Frame::toPcm (float value) noexcept
{
    if (! (value < 32767.0f))
        return value != value ? 0 : 32767;
    if (value <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t> (std::lround (value));
}

int Mp3Frame::decode (Mp3Decoder& decoder, const std::uint8_t* data, int size, std::int16_t* pcm, Mp3FrameDetails& details) noexcept
{
    details = {};
    if (data == nullptr || size <= 0)
        return 0;

    int offset = -1, length = 0;
    if (size > 4 && decoder.lastHeader[0] == 0xFF && headersCompatible (decoder.lastHeader, data))
    {
        length = frameLength (data, decoder.freeFormatBytes) + paddingLength (data);
        if (length > 0 && (length == size || (size >= length + 4 && headersCompatible (data, data + length))))
            offset = 0;
    }

    if (offset < 0)
    {
        std::memset (&decoder, 0, sizeof (decoder));
        offset = size > 4 ? locate (data, size, decoder.freeFormatBytes, length) : size;
        if (length == 0 || offset >= size)
        {
            details.frameBytes = size;
            return 0;
        }
    }

    const std::uint8_t* h = data + offset;
    std::memcpy (decoder.lastHeader, h, 4);
    details.frameBytes = offset + length;
    details.frameOffset = offset;
    details.channels = channels (h);
    details.sampleRate = sampleRate (h);
    details.layer = layer (h);
    details.bitrateKbps = bitrateKbps (h);

    if (pcm == nullptr)
        return samplesPerFrame (h);

    if (details.layer == 3)
    {
        Mp3SideInfo side;
        if (! readSideInfo (h, length, side))
        {
            decoder.lastHeader[0] = 0;
            return 0;
        }

        // The main data of the granules: the end of the reservoir, then this frame's bytes
        // after the side information. Granules are decoded only when the reservoir holds all
        // that main_data_begin asks for; the sample decoding is not part of this build, so the
        // whole buffer carries over, keeping the last 511 bytes.
        constexpr int maxMainData = 4096;
        std::uint8_t mainData[511 + maxMainData];
        const int mainOffset = 4 + (isProtected (h) ? 2 : 0) + side.bytes;
        const int frameMain = clampTo (0, maxMainData, length - mainOffset);
        const int carried = side.mainDataBegin < decoder.reservoirBytes ? side.mainDataBegin : decoder.reservoirBytes;
        std::memcpy (mainData, decoder.reservoir + decoder.reservoirBytes - carried, static_cast<size_t> (carried));
        std::memcpy (mainData + carried, h + mainOffset, static_cast<size_t> (frameMain));
        const int bufferBytes = carried + frameMain;

        const int kept = bufferBytes < 511 ? bufferBytes : 511;
        std::memmove (decoder.reservoir, mainData + bufferBytes - kept, static_cast<size_t> (kept));
        decoder.reservoirBytes = kept;
    }
    return 0;
}
} // namespace brc
