/*
 * Finds MPEG audio frames in a byte buffer, checks their headers and passes a found frame to its
 * layer's decoder. decode first tries to continue from decoder.lastHeader; when that fails it
 * clears the whole decoder and lets locate search for a header backed by the ones after it. The
 * header helpers do no size checks of their own, so callers must make sure that four bytes can be
 * read.
 */
#include "detect/audio/Mp3Frame.h"

#include "detect/audio/Mp3Decoding.h"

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

int bitrateIndex (const std::uint8_t* h) noexcept { return h[2] >> 4; }
int rateIndex (const std::uint8_t* h) noexcept { return (h[2] >> 2) & 3; }

// Steps from header to header, comparing each with the first and taking its length from its own
// bit rate and padding. Running out of data passes after at least one match; a frame without a
// successor fails, and locate treats a lone frame separately.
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
    // 0xF0 and above is the 12-bit sync of MPEG-1 and MPEG-2; 0xE2 and 0xE3 are MPEG-2.5 Layer
    // III, the only 2.5 layer accepted.
    if (! (h[1] >= 0xF0 || (h[1] & 0xFE) == 0xE2))
        return false;
    return ((h[1] >> 1) & 3) != 0 && bitrateIndex (h) != 15 && rateIndex (h) != 3;
}

bool Mp3Frame::headersCompatible (const std::uint8_t* first, const std::uint8_t* second) noexcept
{
    // The mask leaves out the checksum bit. Bit rate, padding and channel mode may differ between
    // frames, but free format must not mix with tabled rates.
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
            // k is the distance to the next header including this frame's padding, so the learned
            // length is k - padding. A third header has to confirm it: with padding 1 and k = 523,
            // 522 is learned, and after an unpadded second frame the third header must stand at i
            // + 523 + 522.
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
        // A length learned from a rejected candidate is forgotten; otherwise the next free-format
        // header would use it without a search.
        freeFormatBytes = 0;
    }
    frameLengthOut = 0;
    return size;
}

bool Mp3Frame::readSideInfo (const std::uint8_t* frame, int length, Mp3SideInfo& out) noexcept
{
    return mp3::readLayer3SideInfo (frame, length, out);
}

std::int16_t Mp3Frame::toPcm (float value) noexcept
{
    // The negated test also catches NaN, which becomes 0. Both limits come before the casts
    // because converting an out-of-range float to an integer is undefined.
    if (! (value < 32767.0f))
        return value != value ? 0 : 32767;
    if (value <= -32768.0f)
        return -32768;
    // Nearest, halves away from zero.
    return static_cast<std::int16_t> (value >= 0.0f ? static_cast<int> (value + 0.5f) : -static_cast<int> (0.5f - value));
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
        // A frame continues the stream only if it ends the buffer or a compatible header follows
        // it; only then do the reservoir, overlap and synthesis history survive.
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
    // Stored before decoding, since the layer decoders clear lastHeader[0] to reject a frame and
    // force a new search.
    std::memcpy (decoder.lastHeader, h, 4);
    details.frameBytes = offset + length;
    details.frameOffset = offset;
    details.channels = channels (h);
    details.sampleRate = sampleRate (h);
    details.layer = layer (h);
    details.bitrateKbps = bitrateKbps (h);

    if (pcm == nullptr)
        return samplesPerFrame (h);

    return details.layer == 3 ? mp3::decodeLayer3 (decoder, h, length, pcm) : mp3::decodeLayer12 (decoder, h, length, pcm);
}
} // namespace brc
