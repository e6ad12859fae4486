/*
 * Maps an MP3 file into memory and turns its bytes into interleaved 16-bit samples. decodeFrames
 * strips the surrounding tags, lets analyse find the first frame and read a Xing/Info tag, then
 * walks the data through Mp3Frame::decode and hands the trimmed values to a sink. decodeMemory
 * supplies such a sink, appending to a growing malloc block whose first size comes from the same
 * analysis. The mapping and the sample block belong to their objects and end with release, which
 * may run more than once.
 */
#include "detect/audio/Mp3File.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brc
{
MappedFile::~MappedFile()
{
    release();
}

void MappedFile::release() noexcept
{
    if (data != nullptr)
        ::munmap (const_cast<std::uint8_t*> (data), size);
    data = nullptr;
    size = 0;
}

void DecodedMp3::release() noexcept
{
    std::free (samples);
    samples = nullptr;
    sampleCount = 0;
    channels = 0;
    sampleRate = 0;
}

int Mp3File::mapFileReadOnly (const std::string& path, MappedFile& out)
{
    // Dropping the old mapping first leaves out empty, not stale, whenever -3 is returned.
    out.release();
    // A pipe would block a plain open until someone writes to it: the open does not wait, and
    // only a regular file is mapped.
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -3;

    struct stat info {};
    int result = -3;
    // Empty files are refused here because mmap fails for a length of 0.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size > 0)
    {
        const auto bytes = static_cast<std::size_t> (info.st_size);
        // The mapping outlives the descriptor, so fd can be closed below whether or not the
        // mapping worked.
        void* view = ::mmap (nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
        if (view != MAP_FAILED)
        {
            out.data = static_cast<const std::uint8_t*> (view);
            out.size = bytes;
            result = 0;
        }
    }
    ::close (fd);
    return result;
}

// The size is stored in four bytes of 7 bits each, so a set top bit rejects the tag. Bytes 00 00
// 02 01 give 2 * 128 + 1 = 257, thus 267 with the 10-byte header, and 277 when flag 0x10 announces
// a footer. The result may exceed size; stripTags clamps it.
std::size_t Mp3File::id3v2TagLength (const std::uint8_t* d, std::size_t size) noexcept
{
    if (size < 10 || std::memcmp (d, "ID3", 3) != 0 || (d[5] & 0x0F) != 0)
        return 0;
    for (int i = 6; i < 10; ++i)
        if (d[i] >= 0x80)
            return 0;
    const std::size_t body = (static_cast<std::size_t> (d[6]) << 21) | (static_cast<std::size_t> (d[7]) << 14)
                             | (static_cast<std::size_t> (d[8]) << 7) | d[9];
    return 10 + body + ((d[5] & 0x10) != 0 ? 10 : 0);
}

void Mp3File::stripTags (const std::uint8_t*& data, std::size_t& size) noexcept
{
    const auto skip = std::min (id3v2TagLength (data, size), size);
    data += skip;
    size -= skip;

    // The order matters, as each test looks only at the current end of the data: "TAG+" is sought
    // only in front of an ID3v1 tag, and an APE footer in front of them shows only once they are
    // cut off.
    if (size >= 128 && std::memcmp (data + size - 128, "TAG", 3) == 0)
    {
        size -= 128;
        if (size >= 227 && std::memcmp (data + size - 227, "TAG+", 4) == 0)
            size -= 227;
    }

    if (size > 32 && std::memcmp (data + size - 32, "APETAGEX", 8) == 0)
    {
        const std::uint8_t* footer = data + size - 32;
        const std::size_t tagSize = static_cast<std::size_t> (footer[12]) | (static_cast<std::size_t> (footer[13]) << 8)
                                    | (static_cast<std::size_t> (footer[14]) << 16) | (static_cast<std::size_t> (footer[15]) << 24);
        // The footer's 32 bytes go first, then the little-endian size from its bytes 12 to 15: a
        // field of 1000 removes 1032 bytes. A size larger than what is left removes the footer
        // alone.
        size -= 32;
        if (size >= tagSize)
            size -= tagSize;
    }
}

int Mp3File::readVbrInfoTag (const std::uint8_t* frame, int frameLength, std::uint32_t& frames, int& delay, int& padding) noexcept
{
    Mp3SideInfo side;
    if (! Mp3Frame::readSideInfo (frame, frameLength, side))
        return 0;

    const int tagOffset = 4 + (Mp3Frame::isProtected (frame) ? 2 : 0) + side.bytes;
    if (tagOffset + 12 > frameLength)
        return 0;
    const std::uint8_t* tag = frame + tagOffset;
    if (std::memcmp (tag, "Xing", 4) != 0 && std::memcmp (tag, "Info", 4) != 0)
        return 0;

    const int flags = tag[7];
    // Without a count the frame is still a tag, so -1 lets analyse skip it and estimate from the
    // data size instead.
    if ((flags & 1) == 0)
        return -1;

    frames = (static_cast<std::uint32_t> (tag[8]) << 24) | (static_cast<std::uint32_t> (tag[9]) << 16)
             | (static_cast<std::uint32_t> (tag[10]) << 8) | tag[11];
    int p = tagOffset + 12;
    if ((flags & 2) != 0)
        p += 4;
    if ((flags & 4) != 0)
        p += 100;
    if ((flags & 8) != 0)
        p += 4;

    delay = padding = 0;
    // Returning 0 for a tag cut off by the frame's end makes analyse treat the frame as ordinary
    // audio.
    if (p >= frameLength)
        return 0;
    if (frame[p] != 0)
    {
        if (p + 35 >= frameLength)
            return 0;
        const std::uint8_t* e = frame + p;
        // Two 12-bit numbers share e[21] to e[23]. The hex bytes 24 04 B0 give a delay of 576 +
        // 529 = 1105 and a padding of 1200 - 529 = 671; a stored padding below 529 comes out
        // negative.
        delay = (e[21] * 16 + e[22] / 16) + decoderDelay;
        padding = ((e[22] % 16) * 256 + e[23]) - decoderDelay;
    }
    return 1;
}

Mp3File::Layout Mp3File::analyse (const std::uint8_t* data, std::size_t size) noexcept
{
    Layout layout;
    int freeFormat = 0, firstLength = 0;
    std::size_t at = 0;
    while (at < size)
    {
        const auto chunk = static_cast<int> (std::min<std::size_t> (size - at, 0x7fffffff));
        const int offset = Mp3Frame::locate (data + at, chunk, freeFormat, firstLength);
        if (firstLength > 0)
        {
            at += static_cast<std::size_t> (offset);
            break;
        }
        // Nothing in this window; a window cut at 2^31 - 1 bytes goes on after it.
        if (static_cast<std::size_t> (chunk) == size - at)
            return layout;
        // locate does not try the last 4 bytes of a window as a frame start, so the next window
        // overlaps by them.
        at += static_cast<std::size_t> (chunk) - 4;
    }
    if (firstLength == 0)
        return layout;

    const std::uint8_t* first = data + at;
    layout.found = true;
    layout.channels = Mp3Frame::channels (first);
    layout.sampleRate = Mp3Frame::sampleRate (first);
    layout.layer = Mp3Frame::layer (first);
    layout.firstFrame = at;
    layout.firstFrameLength = firstLength;
    layout.start = at;
    const std::size_t frameSamples = static_cast<std::size_t> (Mp3Frame::samplesPerFrame (first)) * static_cast<std::size_t> (layout.channels);

    std::uint32_t tagFrames = 0;
    int delay = 0, padding = 0;
    layout.tag = layout.layer == 3 ? readVbrInfoTag (first, firstLength, tagFrames, delay, padding) : 0;
    if (layout.tag == 1)
    {
        // Counts here cover all channels. For 100 stereo frames of 1152, a delay of 1105 and a
        // padding of 671, total is 230400 - 2210 - 1342 = 226848. A negative padding removes
        // nothing.
        std::size_t total = static_cast<std::size_t> (tagFrames) * frameSamples;
        const std::size_t skip = static_cast<std::size_t> (std::max (0, delay)) * static_cast<std::size_t> (layout.channels);
        if (total >= skip)
            total -= skip;
        const long long pad = static_cast<long long> (padding) * layout.channels;
        if (pad > 0 && total >= static_cast<std::size_t> (pad))
            total -= static_cast<std::size_t> (pad);
        layout.total = total;
        layout.skip = skip;
        layout.start = at + static_cast<std::size_t> (firstLength);
        layout.estimate = total;
    }
    else if (layout.tag == -1)
    {
        layout.start = at + static_cast<std::size_t> (firstLength);
        layout.estimate = frameSamples * ((size - layout.start) / static_cast<std::size_t> (firstLength));
    }
    else
    {
        layout.estimate = frameSamples * ((size - at) / static_cast<std::size_t> (firstLength));
    }

    // A tag's count never sizes the first allocation beyond what the data could hold (the
    // shortest frame is 24 bytes); the output grows on demand anyway.
    layout.estimate = std::min (layout.estimate, (size / 24 + 1) * frameSamples);
    return layout;
}

int Mp3File::decodeFrames (Mp3Decoder& decoder, const std::uint8_t* data, std::size_t size, int& channels, int& sampleRate,
                           const FrameSink& sink)
{
    channels = sampleRate = 0;
    if (data == nullptr || size == std::numeric_limits<std::size_t>::max())
        return -1;

    stripTags (data, size);
    if (size == 0)
        return 0;

    // An invalid last header makes the first decode call wipe the whole decoder, so nothing from
    // an earlier file carries over into this one.
    decoder.lastHeader[0] = 0;
    const auto layout = analyse (data, size);
    // A tag that leaves nothing ends here, because further down a total of 0 stands for an unknown
    // length.
    if (! layout.found || (layout.tag == 1 && layout.total == 0))
        return 0;

    channels = layout.channels;
    sampleRate = layout.sampleRate;
    const int layer = layout.layer;
    std::size_t skip = layout.skip, handed = 0;
    const std::size_t total = layout.total, start = layout.start;
    auto clampInt = [] (std::size_t n) { return static_cast<int> (std::min<std::size_t> (n, 0x7fffffff)); };

    std::int16_t pcm[frameRoomBytes / 2];
    std::size_t position = start;
    while (true)
    {
        Mp3FrameDetails details;
        // decode takes an int, so a larger remainder is cut. With nothing left after a tag frame
        // it reports 0 frameBytes, which ends the loop.
        const int remaining = clampInt (size - position);
        const int perChannel = Mp3Frame::decode (decoder, data + position, remaining, pcm, details);
        position += static_cast<std::size_t> (details.frameBytes);

        if (perChannel > 0)
        {
            if (details.sampleRate != sampleRate || details.layer != layer || details.channels != channels)
                return -5;
            // With 2210 values to skip, a first stereo frame of 2304 hands on its last 94; a
            // larger skip carries over into the following frames. Once total values are handed on,
            // n stays 0, but decoding runs on to the end of the data and a format change still
            // gives -5.
            std::size_t n = static_cast<std::size_t> (perChannel) * static_cast<std::size_t> (channels);
            const auto dropped = std::min (skip, n);
            skip -= dropped;
            n -= dropped;
            if (total > 0)
                n = std::min (n, total - handed);
            if (n > 0)
            {
                if (const int code = sink (pcm + dropped, n); code != 0)
                    return code;
                handed += n;
            }
        }
        if (details.frameBytes == 0 || position >= size)
            break;
    }
    return 0;
}

int Mp3File::decodeMemory (Mp3Decoder& decoder, const std::uint8_t* data, std::size_t size, DecodedMp3& out)
{
    if (data == nullptr || size == std::numeric_limits<std::size_t>::max())
        return -1;
    out.release();

    // The first allocation is sized by the layout's estimate; the block doubles when a frame
    // would not fit.
    std::size_t capacity = 0;
    {
        // decodeFrames strips the tags itself, so it gets the original data and only copies are
        // stripped here. capacity counts bytes, and the added frame room lets the first frame fit
        // whatever the estimate.
        const std::uint8_t* stripped = data;
        std::size_t strippedSize = size;
        stripTags (stripped, strippedSize);
        if (strippedSize > 0)
            capacity = analyse (stripped, strippedSize).estimate * 2 + frameRoomBytes;
    }

    int channels = 0, sampleRate = 0;
    auto append = [&out, &capacity] (const std::int16_t* values, std::size_t count)
    {
        if (out.samples == nullptr)
        {
            out.samples = static_cast<std::int16_t*> (std::malloc (capacity));
            if (out.samples == nullptr)
                return -2;
        }
        while (capacity - out.sampleCount * 2 < count * 2)
        {
            auto* grown = static_cast<std::int16_t*> (std::realloc (out.samples, capacity * 2));
            // A failed realloc leaves the old block alive, and out still owns it.
            if (grown == nullptr)
                return -2;
            out.samples = grown;
            capacity *= 2;
        }
        std::memcpy (out.samples + out.sampleCount, values, count * 2);
        out.sampleCount += count;
        return 0;
    };
    const int code = decodeFrames (decoder, data, size, channels, sampleRate, append);
    out.channels = channels;
    out.sampleRate = sampleRate;
    if (code == -2)
        return code;

    if (out.sampleCount == 0)
    {
        std::free (out.samples);
        out.samples = nullptr;
        return code;
    }
    // The block is trimmed also when code is -5, so the values decoded before the change are kept.
    if (auto* exact = static_cast<std::int16_t*> (std::realloc (out.samples, out.sampleCount * 2)))
        out.samples = exact;
    else
        return -2;
    return code;
}
} // namespace brc
