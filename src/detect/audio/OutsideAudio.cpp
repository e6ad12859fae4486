/*
 * Screens an audio stream's container by hand, then opens it with a JUCE reader, or with
 * Mp3AudioFormat when no other format is recognised. screenFile picks the format from the leading
 * bytes, and the matching screen fills the Header (what the file claims and what its bytes can
 * hold) and the Layout (where the audio lies). A refusal travels up as a non-empty string, an
 * empty one means accepted. After screening, open() wraps WAV and AIFF audio in a CanonicalStream
 * behind a freshly written header, may patch the frame count of a FLAC, and rewinds the stream for
 * Ogg and MP3. It then compares the reader with the screened header and cuts the reader's length
 * to the frames held. The remaining functions serve the reading of samples afterwards: limiting,
 * block reading, allocation and clean-up.
 */
#include "detect/audio/OutsideAudio.h"

#include "core/FileAccess.h"
#include "detect/audio/Mp3AudioFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace brc
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

/** Up to n bytes from pos (fewer at the end of the stream). */
Bytes readAt (juce::InputStream& in, juce::int64 pos, int n)
{
    // The buffer is allocated at full size before anything is read, so callers keep n small or
    // bounded. A failed seek or read gives an empty result; a short read gives a shorter one,
    // which is why callers compare size() with what they asked for.
    Bytes b ((std::size_t) juce::jmax (0, n));
    if (n <= 0 || ! in.setPosition (pos))
        return {};
    const int got = in.read (b.data(), n);
    b.resize ((std::size_t) juce::jmax (0, got));
    return b;
}

// Numbers are put together byte by byte, so neither the host's byte order nor the alignment of p
// matters. The caller must have that many bytes at p; no length is checked here.
std::uint32_t le32 (const std::uint8_t* p) { return std::uint32_t (p[0]) | (std::uint32_t (p[1]) << 8) | (std::uint32_t (p[2]) << 16) | (std::uint32_t (p[3]) << 24); }
std::uint16_t le16 (const std::uint8_t* p) { return (std::uint16_t) (p[0] | (p[1] << 8)); }
std::uint64_t le64 (const std::uint8_t* p) { return std::uint64_t (le32 (p)) | (std::uint64_t (le32 (p + 4)) << 32); }
std::uint32_t be32 (const std::uint8_t* p) { return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | std::uint32_t (p[3]); }
std::uint16_t be16 (const std::uint8_t* p) { return (std::uint16_t) ((p[0] << 8) | p[1]); }
// Compares exactly four bytes, so p needs four readable ones and tag must be four characters long,
// with a trailing space where the chunk name has one ("fmt ").
bool is (const std::uint8_t* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }

// Keeps the low 32 bits of v. Sizes must therefore already fit, which open() arranges by limiting
// heldFrames before it has a header written.
void putLe32 (juce::MemoryOutputStream& out, juce::int64 v) { out.writeInt ((int) (std::uint32_t) v); }
void putBe32 (juce::MemoryOutputStream& out, juce::int64 v) { out.writeIntBigEndian ((int) (std::uint32_t) v); }

// Returns an empty string when the shape is accepted, otherwise the reason. FLAC, Ogg and the
// final check in open() pass 16 bits, so that just the channels and the rate are tested there.
juce::String checkShape (int channels, double rate, int bits, bool floatingPoint)
{
    if (channels < 1 || channels > OutsideAudio::maxChannels)
        return "it has " + juce::String (channels) + " channels; 1 to " + juce::String (OutsideAudio::maxChannels) + " are read";
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // message converts the rate to an integer only when it is finite and below 1e15, because
    // converting a double that does not fit is undefined.
    if (! (rate >= OutsideAudio::lowestRate && rate <= OutsideAudio::highestRate))
        return "its sample rate of " + (std::isfinite (rate) && std::abs (rate) < 1.0e15 ? juce::String ((juce::int64) rate) : juce::String ("(no number)"))
               + " Hz lies outside " + juce::String ((int) OutsideAudio::lowestRate)
               + " to " + juce::String ((int) OutsideAudio::highestRate) + " Hz";
    if (floatingPoint ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return juce::String ("its ") + (floatingPoint ? "floating-point " : "") + "samples of " + juce::String (bits)
               + " bits are not read";
    return {};
}

//==============================================================================
/** The stream JUCE's WAV and AIFF readers are given: a header written from checked values,
    then the file's audio bytes. Any position may be set; past the end nothing is read. */
class CanonicalStream final : public juce::InputStream
{
public:
    // Takes over the source. headerBytes has been moved from by the time total is computed, so
    // total asks the member header; this relies on header being declared before total.
    CanonicalStream (std::unique_ptr<juce::InputStream> sourceStream, juce::MemoryBlock headerBytes, juce::int64 audioStart,
                     juce::int64 audioBytes) :
        source (std::move (sourceStream)), header (std::move (headerBytes)), start (audioStart),
        total ((juce::int64) header.getSize() + audioBytes)
    {
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    // Only records the position. The source is moved later, in read(), so a seek into the header
    // or past the end does not touch it.
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jmax ((juce::int64) 0, newPosition);
        return true;
    }

    // Fills the request from the header first and the source after it, looping because one request
    // can span both. With a 44-byte header, a read of 10 bytes at position 40 copies 4 header
    // bytes, then takes 6 from the source at start.
    int read (void* destination, int numBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        const auto headerSize = (juce::int64) header.getSize();

        while (done < numBytes && position < total)
        {
            // Stops at total even if the source has more bytes, so chunks that follow the audio
            // are not handed to the reader. The result fits an int because it is at most numBytes.
            const auto want = (int) juce::jmin ((juce::int64) (numBytes - done), total - position);
            int got = 0;

            if (position < headerSize)
            {
                got = (int) juce::jmin ((juce::int64) want, headerSize - position);
                std::memcpy (out + done, static_cast<const char*> (header.getData()) + position, (size_t) got);
            }
            else
            {
                // Maps a position in this stream to one in the source: the first byte after the
                // header is the source's byte at start. The seek is skipped when the source
                // already stands there, as in sequential reading.
                const auto at = start + position - headerSize;
                if (source->getPosition() != at && ! source->setPosition (at))
                    break;
                got = source->read (out + done, want);
                // A source that ends early or fails ends the loop; the caller gets the count so
                // far, and position has moved by just that much.
                if (got <= 0)
                    break;
            }

            done += got;
            position += got;
        }

        return done;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::MemoryBlock header;
    juce::int64 start, total, position = 0;
};

/** Where a screened file's audio lies, for the canonical header. */
struct Layout
{
    juce::int64 audioStart = 0;
    bool littleEndian = true;
    // -1 means that no bytes are to be replaced. screenFlac sets the offset as soon as it finds
    // the count and takes it back to -1 when it believes the count.
    juce::int64 flacCountAt = -1;   ///< where a FLAC's claimed count lies, when it is not believed
    std::uint8_t flacCountByte = 0; ///< the first byte of it with the count's bits cleared
};

/** A stream with a few bytes of its source replaced (a FLAC count JUCE must not believe). */
class PatchedStream final : public juce::InputStream
{
public:
    // Replaces bytes one for one, so positions and the total length are those of the source and
    // can be passed straight through.
    PatchedStream (std::unique_ptr<juce::InputStream> sourceStream, juce::int64 at, Bytes replacement) :
        source (std::move (sourceStream)), patchAt (at), patch (std::move (replacement))
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destination, int numBytes) override
    {
        // Must be taken before the read, which moves the source on.
        const auto from = source->getPosition();
        const int got = source->read (destination, numBytes);
        auto* out = static_cast<std::uint8_t*> (destination);

        // Each replacement byte is placed by itself, so a read that begins or ends inside the
        // patch gets just its share. With patchAt 21, a read from 20 puts patch[0] into out[1]; a
        // read from 23 puts patch[2] into out[0]. A failed read leaves got at 0 or less, and
        // nothing is written.
        for (int i = 0; i < (int) patch.size(); ++i)
            if (const auto at = patchAt + i - from; at >= 0 && at < got)
                out[at] = patch[(size_t) i];

        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 patchAt;
    Bytes patch;
};

//==============================================================================
juce::String screenWav (juce::InputStream& in, OutsideAudio::Header& h, Layout& layout)
{
    // Walks the chunks from byte 12 until both a format and a data chunk are known, and takes
    // everything the canonical header needs from those two. The chunks may come in either order.
    const auto size = h.fileBytes;
    const auto top = readAt (in, 0, 12);
    if (top.size() < 12 || ! is (top.data() + 8, "WAVE"))
        return "it is a RIFF file without WAVE audio";

    // screenFile sends only RIFF, RF64 and BW64 files here, so anything but RIFF is the 64-bit
    // form.
    const bool sixtyFour = ! is (top.data(), "RIFF");
    std::uint64_t bigDataLength = 0;
    juce::int64 pos = 12;

    if (sixtyFour)
    {
        // The ds64 chunk must come first in the 64-bit form: 8 bytes of chunk header and at least
        // 28 of body. The data length is the second 64-bit number of the body, hence offset 16.
        // The walk goes on behind the chunk, rounded up to an even position: a length of 28 leads
        // to 48, one of 29 to 50.
        const auto ds64 = readAt (in, 12, 8 + 28);
        if (ds64.size() < 36 || ! is (ds64.data(), "ds64") || le32 (ds64.data() + 4) < 28)
            return "its RF64 header has no ds64 chunk";
        bigDataLength = le64 (ds64.data() + 16);
        pos = 12 + 8 + (juce::int64) le32 (ds64.data() + 4);
        pos += pos & 1;
    }

    bool haveFormat = false, haveData = false;
    juce::int64 dataStart = 0, dataLength = 0;

    for (int chunks = 0; pos + 8 <= size; ++chunks)
    {
        // Limits the work on a file made of many tiny chunks. Each round moves pos on by at least
        // the 8 bytes of a chunk header, so the walk ends in any case.
        if (chunks >= OutsideAudio::maxChunks)
            return "it holds more than " + juce::String (OutsideAudio::maxChunks) + " chunks before its audio";

        const auto head = readAt (in, pos, 8);
        if (head.size() < 8)
            break;
        // A 32-bit length held in 64 bits, so body + length cannot overflow in the comparisons
        // below.
        const auto length = (juce::int64) le32 (head.data() + 4);
        const auto body = pos + 8;

        if (is (head.data(), "fmt "))
        {
            if (haveFormat)
                return "it has two format chunks";
            if (length < 16 || body + length > size)
                return "its format chunk is cut short";
            // 40 bytes reach to the end of the sub-format GUID of an extensible chunk; a longer
            // chunk is skipped over by its stated length, not by what was read.
            const auto fmt = readAt (in, body, (int) juce::jmin (length, (juce::int64) 40));
            auto tag = le16 (fmt.data());
            const int channels = le16 (fmt.data() + 2);
            const auto rate = (double) le32 (fmt.data() + 4);
            const int bits = le16 (fmt.data() + 14);

            if (tag == 0xfffe)
            {
                // The sub-format GUID: PCM (1) or IEEE float (3) with the standard or the
                // ambisonic B-format tail.
                static const std::uint8_t standard[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
                static const std::uint8_t ambisonic[12] = { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
                if (fmt.size() < 40)
                    return "its extensible format chunk is cut short";
                const auto sub = le32 (fmt.data() + 24);
                if ((sub != 1 && sub != 3) || (std::memcmp (fmt.data() + 28, standard, 12) != 0 && std::memcmp (fmt.data() + 28, ambisonic, 12) != 0))
                    return "it holds a compressed or unknown WAV sub-format";
                // From here on an extensible file is treated like a plain one, and its canonical
                // header is written with the plain format tag.
                tag = (std::uint16_t) sub;
            }

            if (tag != 1 && tag != 3)
                return "it holds compressed or unknown WAV audio (format " + juce::String (tag) + ")";
            h.channels = channels;
            h.sampleRate = rate;
            h.bitsPerSample = bits;
            h.floatingPoint = tag == 3;
            // Refusing a bad shape here also guarantees at least one channel of at least 8 bits,
            // so the division by frameBytes at the end cannot be by zero.
            if (auto why = checkShape (channels, rate, bits, h.floatingPoint); why.isNotEmpty())
                return why;
            haveFormat = true;
        }
        else if (is (head.data(), "data"))
        {
            // In the 64-bit form a length of 0xffffffff refers to the one in ds64. That number is
            // limited to half the 64-bit range so that adding the chunk's position to it cannot
            // overflow.
            const auto thisLength = sixtyFour && length == 0xffffffff
                                        ? (juce::int64) juce::jmin (bigDataLength, (std::uint64_t) std::numeric_limits<juce::int64>::max() / 2)
                                        : length;
            // The first data chunk counts and later ones are passed over. If no format chunk has
            // been seen yet, the walk goes on behind the audio to look for one.
            if (! haveData)
            {
                haveData = true;
                dataStart = body;
                dataLength = thisLength;
            }
            if (haveFormat)
                break;
            if (body + thisLength > size)
                break; // the audio runs to the end of the file: nothing after it
            // Chunks start at even positions, so a body of odd length is followed by one pad byte:
            // 5 bytes of audio move pos on by 6.
            pos = body + thisLength + (thisLength & 1);
            continue;
        }

        if (body + length > size)
            break; // a chunk cut short at the end of the file; nothing after it is read
        pos = body + length + (length & 1);
    }

    if (! haveFormat)
        return "it has no format chunk";
    if (! haveData)
        return "it holds no audio data";

    // The claim comes from the chunk's length, the held frames from what the file really contains
    // behind dataStart. For 16-bit stereo (4 bytes a frame), a chunk of 4000 bytes with 2000
    // present claims 1000 frames and holds 500. Division drops an incomplete last frame.
    const int frameBytes = h.channels * h.bitsPerSample / 8;
    h.claimedFrames = dataLength / frameBytes;
    h.heldFrames = juce::jmax ((juce::int64) 0, juce::jmin (dataLength, size - dataStart)) / frameBytes;
    layout.audioStart = dataStart;
    layout.littleEndian = true;
    return {};
}

/** An 80-bit IEEE extended number (AIFF's sample rate). */
double extended80 (const std::uint8_t* p)
{
    // The top bit is the sign, the next 15 the exponent with a bias of 16383. The 64-bit mantissa
    // carries its leading one explicitly, hence the further 63 in the scaling. For 44100 the
    // exponent is 16398 and the mantissa 0xAC44 shifted left by 48; scaling by 2^-48 gives 0xAC44,
    // which is 44100.
    const int exponent = ((p[0] & 0x7f) << 8) | p[1];
    std::uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = (mantissa << 8) | p[i];
    // The highest exponent stands for infinities and NaNs alike; both become infinity here, which
    // checkShape refuses as a rate.
    if (exponent == 0x7fff || mantissa == 0)
        return exponent == 0x7fff ? std::numeric_limits<double>::infinity() : 0.0;
    const double value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -value : value;
}

juce::String screenAiff (juce::InputStream& in, OutsideAudio::Header& h, Layout& layout)
{
    // Walks the chunks up to the sound data. Unlike in screenWav the order is fixed: the common
    // chunk has to come first, so the walk can stop at the sound chunk.
    const auto size = h.fileBytes;
    const auto top = readAt (in, 0, 12);
    if (top.size() < 12 || ! (is (top.data() + 8, "AIFF") || is (top.data() + 8, "AIFC")))
        return "it is an IFF file without AIFF audio";
    const bool compressedForm = is (top.data() + 8, "AIFC");

    bool haveCommon = false, haveData = false;
    juce::int64 dataStart = 0, dataLength = 0, frames = 0;

    for (juce::int64 pos = 12, chunks = 0; pos + 8 <= size; ++chunks)
    {
        if (chunks >= OutsideAudio::maxChunks)
            return "it holds more than " + juce::String (OutsideAudio::maxChunks) + " chunks before its audio";

        const auto head = readAt (in, pos, 8);
        if (head.size() < 8)
            break;
        const auto length = (juce::int64) be32 (head.data() + 4);
        const auto body = pos + 8;

        if (is (head.data(), "COMM"))
        {
            if (haveCommon)
                return "it has two common chunks";
            if (length < 18 || body + length > size)
                return "its common chunk is cut short";
            // 18 bytes hold the channels, frame count, sample size and rate; AIFC adds the four
            // characters of its compression kind, making 22.
            const auto comm = readAt (in, body, (int) juce::jmin (length, (juce::int64) 22));
            h.channels = be16 (comm.data());
            frames = (juce::int64) be32 (comm.data() + 2);
            // The sample size is a signed number in the file; a negative one stays negative and is
            // refused by checkShape.
            h.bitsPerSample = (std::int16_t) be16 (comm.data() + 6);
            h.sampleRate = extended80 (comm.data() + 8);
            // AIFF samples are big-endian unless the kind "sowt" says otherwise. The
            // floating-point kinds set a flag that makes checkShape insist on 32 bits.
            layout.littleEndian = false;

            if (compressedForm && comm.size() >= 22)
            {
                const auto* kind = comm.data() + 18;
                if (is (kind, "sowt"))
                    layout.littleEndian = true;
                else if (is (kind, "fl32") || is (kind, "FL32"))
                    h.floatingPoint = true;
                else if (! is (kind, "NONE") && ! is (kind, "twos"))
                    return "it holds compressed AIFF audio (" + juce::String::fromUTF8 (FileAccess::validUtf8 ((const char*) kind, 4).c_str()) + ")";
            }

            if (auto why = checkShape (h.channels, h.sampleRate, h.bitsPerSample, h.floatingPoint); why.isNotEmpty())
                return why;
            // Keeps the claimed frame count within the range of an int.
            if (frames > std::numeric_limits<int>::max())
                return "its header claims " + juce::String (frames) + " frames";
            haveCommon = true;
        }
        else if (is (head.data(), "SSND"))
        {
            if (! haveCommon)
                return "its sound data comes before its common chunk";
            if (length < 8)
                return "its sound data chunk is cut short";
            const auto ssnd = readAt (in, body, 8);
            if (ssnd.size() < 8)
                return "its sound data chunk is cut short";
            // The sound chunk's body begins with two 32-bit numbers, the offset of the first
            // sample and a block size, of which the offset is used. Since length is at least 8
            // here, length - 8 cannot be negative.
            const auto offset = (juce::int64) be32 (ssnd.data());
            if (offset > length - 8)
                return "its sound data offset lies past its chunk";
            // Both the 8 leading bytes and the offset come off the audio: a chunk of 4018 bytes
            // with an offset of 10 has its audio 18 bytes into the body and 4000 bytes long.
            dataStart = body + 8 + offset;
            dataLength = length - 8 - offset;
            haveData = true;
            break;
        }

        if (body + length > size)
            break;
        pos = body + length + (length & 1);
    }

    if (! haveCommon)
        return "it has no common chunk";
    if (! haveData)
        return "it holds no sound data";

    // A file whose sound chunk holds more than its common chunk claims plays what it claims.
    const int frameBytes = h.channels * h.bitsPerSample / 8;
    h.claimedFrames = frames;
    // The smallest of three numbers decides: the frames claimed, the bytes of the chunk and the
    // bytes left in the file. If the file ends before dataStart the difference is negative and
    // becomes 0.
    h.heldFrames = juce::jmin (frames, juce::jmax ((juce::int64) 0, juce::jmin (dataLength, size - dataStart)) / frameBytes);
    layout.audioStart = dataStart;
    return {};
}

/** The bytes of a leading ID3v2 tag (footer included), 0 when there is none. */
juce::int64 id3Length (const Bytes& b)
{
    if (b.size() < 10 || std::memcmp (b.data(), "ID3", 3) != 0)
        return 0;
    juce::int64 body = 0;
    for (int i = 6; i < 10; ++i)
    {
        // The tag's size is stored as four groups of 7 bits, so a byte with its top bit set means
        // that this is no valid tag. The bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, and with the
        // 10-byte header the tag takes 267 bytes. The size leaves out header and footer, so a
        // footer adds another 10.
        if (b[(size_t) i] >= 0x80)
            return 0;
        body = (body << 7) | b[(size_t) i];
    }
    return 10 + body + ((b[5] & 0x10) != 0 ? 10 : 0);
}

juce::String screenFlac (juce::InputStream& in, OutsideAudio::Header& h, juce::int64 start, Layout& layout)
{
    // Follows the metadata blocks from behind the four-byte marker at start to the block flagged
    // as last; what lies after it is taken as audio. The bounds of the file are tested after each
    // block.
    const auto size = h.fileBytes;
    juce::int64 pos = start + 4;
    bool last = false;

    for (int blocks = 0; ! last; ++blocks)
    {
        if (blocks >= OutsideAudio::maxChunks)
            return "it holds more than " + juce::String (OutsideAudio::maxChunks) + " metadata blocks";
        const auto head = readAt (in, pos, 4);
        if (head.size() < 4)
            return "its metadata is cut short";
        last = (head[0] & 0x80) != 0;
        const int type = head[0] & 0x7f;
        const auto length = (juce::int64) ((head[1] << 16) | (head[2] << 8) | head[3]);

        if (blocks == 0)
        {
            // The stream information must be the first block and has a fixed length of 34, so the
            // offsets below are valid once that many bytes have been read.
            if (type != 0 || length != 34)
                return "its first metadata block is no stream information";
            const auto info = readAt (in, pos + 4, 34);
            if (info.size() < 34)
                return "its stream information is cut short";
            const auto* p = info.data();
            // The rate is 20 bits long and ends in the upper half of p[12]: the bytes 0x0A, 0xC4
            // and 0x4? give 0x0AC44, 44100 Hz. Channels (3 bits) and sample size (5 bits, split
            // over two bytes) are stored less one, so 0x42 and 0xF0 in p[12] and p[13] mean 2
            // channels of 16 bits.
            const auto rate = (double) ((p[10] << 12) | (p[11] << 4) | (p[12] >> 4));
            h.channels = ((p[12] >> 1) & 7) + 1;
            h.bitsPerSample = (((p[12] & 1) << 4) | (p[13] >> 4)) + 1;
            h.sampleRate = rate;
            // The frame count has 36 bits, the top four in the lower half of p[13]. Zero means
            // that the count is not known, which is kept as -1.
            const auto total = ((juce::int64) (p[13] & 0x0f) << 32) | (juce::int64) be32 (p + 14);
            h.claimedFrames = total > 0 ? total : -1;
            // The count begins in byte 13 of the block's body, behind the 4-byte block header.
            // That byte shares its upper half with the sample size, so a patch has to keep those
            // four bits and clear the rest.
            layout.flacCountAt = pos + 4 + 13;
            layout.flacCountByte = (std::uint8_t) (p[13] & 0xf0);
            // FLAC allows sizes such as 12 or 20 bits that checkShape would refuse, so the size is
            // tested separately below.
            if (auto why = checkShape (h.channels, rate, 16, false); why.isNotEmpty())
                return why;
            if (h.bitsPerSample < 4)
                return "its samples of " + juce::String (h.bitsPerSample) + " bits are not read";
        }
        else if (type == 0)
        {
            return "it has two stream information blocks";
        }
        else if (type == 127)
        {
            return "it has an invalid metadata block";
        }

        pos += 4 + length;
        if (pos > size)
            return "its metadata runs past the end of the file";
    }

    const auto audioBytes = size - pos;
    if (audioBytes <= 0)
        return "it holds no audio frames";
    // This is an upper bound from the number of bytes, not a count. When the claim is not
    // believed, open() replaces it with the length the reader reports.
    h.heldFrames = audioBytes * OutsideAudio::flacFramesPerByte;

    // A count its bytes make plausible is believed; a larger one is not, and JUCE's reader then
    // counts the frames by decoding the file, as it does for a file that states no count.
    if (h.claimedFrames >= 0 && h.claimedFrames <= audioBytes * OutsideAudio::flacBelievedFramesPerByte)
        layout.flacCountAt = -1;
    return {};
}

//==============================================================================
std::uint32_t oggCrc (const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0)
{
    // The table is built on first use and gives the effect of one whole byte. The checksum runs
    // from the most significant bit down, starts from zero and is not inverted at the end, as Ogg
    // wants it; passing an earlier result as crc continues it over more data.
    static const auto table = []
    {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            auto r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

/** One whole Ogg page at pos: its header, segment table and body, with a matching CRC. */
struct OggPage
{
    // bytes may hold a partial page when complete is false. The accessors below test nothing, so
    // use them only on a complete page.
    Bytes bytes;
    int headerBytes = 0;
    bool complete = false, crcMatches = false;

    const std::uint8_t* body() const { return bytes.data() + headerBytes; }
    std::size_t bodySize() const { return bytes.size() - (std::size_t) headerBytes; }
    int flags() const { return bytes[5]; }
    std::int64_t granule() const { return (std::int64_t) le64 (bytes.data() + 6); }
    std::uint32_t serial() const { return le32 (bytes.data() + 14); }
};

OggPage readOggPage (juce::InputStream& in, juce::int64 pos, juce::int64 size)
{
    OggPage page;
    if (size - pos < 27)
        return page;
    // The bytes are kept even when they do not start with "OggS": screenOgg looks at them to tell
    // stray data from a page that is cut off.
    page.bytes = readAt (in, pos, 27);
    if (page.bytes.size() < 27 || ! is (page.bytes.data(), "OggS"))
        return page;
    const int segments = page.bytes[26];
    const auto table = readAt (in, pos + 27, segments);
    if ((int) table.size() < segments)
        return page;
    // At most 255 segments of 255 bytes, so a body has 65025 bytes at the most and reading it
    // whole stays cheap.
    int bodyBytes = 0;
    for (auto lace : table)
        bodyBytes += lace;
    page.headerBytes = 27 + segments;
    if (pos + page.headerBytes + bodyBytes > size)
        return page;
    const auto body = readAt (in, pos + page.headerBytes, bodyBytes);
    if ((int) body.size() < bodyBytes)
        return page;
    page.bytes.insert (page.bytes.end(), table.begin(), table.end());
    page.bytes.insert (page.bytes.end(), body.begin(), body.end());
    page.complete = true;

    // The checksum is computed with its own four bytes set to zero. That is done on a copy,
    // because the stored value is still needed for the comparison.
    auto check = page.bytes;
    std::fill (check.begin() + 22, check.begin() + 26, std::uint8_t (0));
    page.crcMatches = oggCrc (check.data(), check.size()) == le32 (page.bytes.data() + 22);
    return page;
}

/** Bits of a Vorbis packet, least significant first. */
struct PacketBits
{
    // A reference, so the packet has to outlive this object.
    const Bytes& bytes;
    std::uint64_t at = 0;
    bool ok = true;

    // The first bit read becomes the lowest bit of the value: from the byte 0x0B, read (3) gives 3
    // and then read (2) gives 1. Past the end ok turns false and the result is 0, so a loop driven
    // by values read here has to test ok as well.
    std::uint32_t read (int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++at)
        {
            if (at >= bytes.size() * 8)
            {
                ok = false;
                return 0;
            }
            value |= (std::uint32_t) ((bytes[(size_t) (at >> 3)] >> (at & 7)) & 1) << i;
        }
        return value;
    }

    void skip (std::uint64_t count)
    {
        // Compares count with the bits that remain instead of adding it first, so a huge count
        // cannot wrap the position round.
        if (count > bytes.size() * 8 - juce::jmin (at, (std::uint64_t) bytes.size() * 8))
            ok = false;
        else
            at += count;
    }
};

int bitsToHold (std::uint32_t value)
{
    // Counts the bits up to the highest one set: 0 needs 0 bits, 7 needs 3 and 8 needs 4.
    int n = 0;
    for (; value != 0; value >>= 1)
        ++n;
    return n;
}

/** The largest r with r^dim <= entries (the Vorbis codebook's lookup1_values). */
std::uint64_t lookupOneValues (std::uint64_t entries, std::uint64_t dim)
{
    // Needs dim of at least 1: with 0 the product would stay 1 and the search upwards would not
    // end. checkVorbisCodebooks refuses such a book first. Leaving at the first product above
    // entries keeps the numbers small.
    auto fits = [&] (std::uint64_t r)
    {
        std::uint64_t product = 1;
        for (std::uint64_t d = 0; d < dim; ++d)
            if ((product *= r) > entries)
                return false;
        return true;
    };
    // The floating-point root is just an estimate and may be off by one, so it is corrected
    // downwards and then upwards with whole numbers. For 1000 entries of 3 dimensions the root may
    // come out slightly under 10 and be cut to 9; 10 * 10 * 10 still fits, so the result is 10.
    auto r = (std::uint64_t) std::floor (std::exp (std::log ((double) juce::jmax<std::uint64_t> (1, entries)) / (double) dim));
    while (r > 0 && ! fits (r))
        --r;
    while (fits (r + 1))
        ++r;
    return r;
}

/** Every codebook of a Vorbis setup header must be one the decoder can build: at least one
    dimension (the decoder divides by a residue's codebook dimension and loops over it) and code
    lengths that fill the code tree exactly (or a single code of one bit). The Vorbis library
    gives up building the codebooks at the first it cannot build but keeps the half-built table,
    and the next decode divides by the zero dimension of a book it never built. */
juce::String checkVorbisCodebooks (const Bytes& setup)
{
    if (setup.size() < 8 || setup[0] != 5 || std::memcmp (setup.data() + 1, "vorbis", 6) != 0)
        return "its Vorbis setup header is missing";
    // Starts behind the packet type and the six letters. Codebooks have no stored length, so each
    // has to be parsed to its last bit to find the next; the mark at the start of every book also
    // shows whether the one before was parsed rightly.
    PacketBits bits { setup, 7 * 8 };
    const int books = (int) bits.read (8) + 1;
    constexpr std::uint64_t wholeTree = (std::uint64_t) 1 << 32;

    for (int b = 0; b < books && bits.ok; ++b)
    {
        if (bits.read (24) != 0x564342)
            return "its Vorbis codebooks are damaged";
        const auto dim = bits.read (16);
        const auto entries = bits.read (24);
        if (dim == 0)
            return "it holds a Vorbis codebook of no dimension";

        // The share of the code tree each used code takes: 2^(32 - length).
        std::uint64_t tree = 0, used = 0;
        std::uint32_t onlyLength = 0;
        if (bits.read (1) == 0)
        {
            // In a sparse book each entry has a flag in front, and an entry without a code takes
            // no share of the tree.
            const bool sparse = bits.read (1) != 0;
            for (std::uint32_t e = 0; e < entries && bits.ok; ++e)
                if (! sparse || bits.read (1) != 0)
                {
                    onlyLength = bits.read (5) + 1;
                    // Lengths 1, 2 and 2 add 2^31 + 2^30 + 2^30, exactly the 2^32 of wholeTree.
                    // The sum cannot overflow 64 bits, as there are fewer than 2^24 entries of at
                    // most 2^31 each.
                    tree += (std::uint64_t) 1 << (32 - onlyLength);
                    ++used;
                }
        }
        else
        {
            // The ordered form stores how many entries have each length, in rising order of
            // length. The width of that number depends on the entries left: with 8 left it takes 4
            // bits, with 2 left 2 bits.
            auto length = bits.read (5) + 1;
            for (std::uint32_t current = 0; current < entries && bits.ok; ++length)
            {
                const auto number = bits.read (bitsToHold (entries - current));
                current += number;
                // Has to come before the shift, since 32 - length would wrap for a length above
                // 32. It also ends the loop if the numbers keep being zero, because length grows
                // each round.
                if (current > entries || length > 32)
                    return "its Vorbis codebooks are damaged";
                tree += (std::uint64_t) number << (32 - length);
                used += number;
                onlyLength = length;
            }
        }
        // A book without any used code passes. A single code of length 1 fills just half of the
        // tree and is the one exception to the rule.
        if (used > 0 && tree != wholeTree && ! (used == 1 && onlyLength == 1))
            return "it holds a Vorbis codebook whose codes do not fill their tree";

        const auto lookup = bits.read (4);
        if (lookup == 1 || lookup == 2)
        {
            // The value table is skipped, not checked, but its size has to be right for the next
            // book to be found. Ahead of the values come two 32-bit numbers, the width of a value
            // less one and a flag. Type 1 stores one list of values shared by the dimensions, type
            // 2 a value for each dimension of each entry. The product stays under 2^44.
            bits.skip (64);
            const auto valueBits = bits.read (4) + 1;
            bits.read (1);
            const auto values = lookup == 1 ? lookupOneValues (entries, dim) : (std::uint64_t) entries * dim;
            bits.skip (values * valueBits);
        }
        else if (lookup != 0)
        {
            return "its Vorbis codebooks are damaged";
        }
    }

    return bits.ok ? juce::String() : juce::String ("its Vorbis setup header is cut short");
}

juce::String screenOgg (juce::InputStream& in, OutsideAudio::Header& h)
{
    // Goes through the file page by page, not just the start, and requires one Vorbis stream of
    // undamaged pages. On the way it gathers the three header packets, counts packets and
    // remembers the last granule position, which gives the claimed length.
    const auto size = h.fileBytes;
    std::uint32_t serial = 0;
    bool ended = false;
    std::int64_t lastGranule = -1;
    juce::int64 pos = 0, packets = 0, framesPerPacket = 0;
    std::vector<Bytes> headers (1); // the identification, comment and setup packets

    for (juce::int64 index = 0; pos < size; ++index)
    {
        const auto page = readOggPage (in, pos, size);
        if (! page.complete)
        {
            // A file must begin with a whole page, but may end in a partial one: a truncated file
            // still plays up to its last complete page.
            if (index == 0)
                return "its first Ogg page is cut short";
            if (page.bytes.size() >= 4 && ! is (page.bytes.data(), "OggS"))
                return "it holds stray bytes between its Ogg pages";
            break; // a page cut short at the end of the file
        }
        // Three flag bits are known: 1 for a packet continued from the page before, 2 for the
        // first page of a stream and 4 for the last.
        if (page.bytes[4] != 0 || (page.flags() & ~7) != 0)
            return "it holds an Ogg page of an unknown version";
        if (! page.crcMatches)
            return "it holds a damaged Ogg page";
        if (ended)
            return "it goes on after the end of its Ogg stream";

        const bool first = (page.flags() & 2) != 0;
        if (index == 0)
        {
            if (! first)
                return "its first Ogg page does not begin a stream";
            serial = page.serial();
            const auto* id = page.body();
            // The checks on size and signature come before the fields are read; the furthest byte
            // used is id[28].
            if (page.bodySize() < 30 || id[0] != 1 || std::memcmp (id + 1, "vorbis", 6) != 0)
                return "its Ogg stream holds no Vorbis audio";
            if (le32 (id + 7) != 0)
                return "its Vorbis stream is of an unknown version";
            h.channels = id[11];
            h.sampleRate = (double) le32 (id + 12);
            h.bitsPerSample = 16;
            // A packet decodes to at most half of the long block (2^6 to 2^13 frames).
            const int longBlock = id[28] >> 4;
            // Both block sizes are exponents of two packed in one byte, the short one in the lower
            // half. Since the short one is at least 6 and the long one not smaller, the shift
            // below is by 5 to 12: a long block of 2^11 gives 1024 frames a packet.
            if (longBlock > 13 || (id[28] & 0x0f) < 6 || (id[28] & 0x0f) > longBlock)
                return "its Vorbis block sizes are invalid";
            framesPerPacket = (juce::int64) 1 << (longBlock - 1);
            if (auto why = checkShape (h.channels, h.sampleRate, 16, false); why.isNotEmpty())
                return why;
        }
        else if (first || page.serial() != serial)
        {
            // Refuses streams that follow one another as well as streams that are interleaved.
            return "it holds more than one Ogg stream";
        }

        // A page hidden inside another's body would be found by the Vorbis reader's backward
        // search for the last page, and read as a stream of its own.
        const auto* body = page.body();
        // A match of the four letters can be chance, so the page is refused only if a whole page
        // with a matching checksum starts there. It is read from the file and not from the body,
        // as it could extend beyond this page's end.
        for (std::size_t k = 0; k + 4 <= page.bodySize(); ++k)
            if (body[k] == 'O' && std::memcmp (body + k, "OggS", 4) == 0)
                if (const auto inner = readOggPage (in, pos + page.headerBytes + (juce::int64) k, size); inner.complete && inner.crcMatches)
                    return "it holds an Ogg page inside another";

        const auto* data = page.body();
        for (int i = 0; i < page.headerBytes - 27; ++i)
        {
            const int lace = page.bytes[27 + (size_t) i];
            // A packet is a run of segments that ends with one shorter than 255: 600 bytes are
            // stored as 255, 255, 90, and 510 bytes as 255, 255, 0. A packet open at the end of a
            // page is continued by the next, since headers keeps its state across pages. A header
            // packet that reaches the size limit is neither extended nor closed, so the file is
            // refused below for having fewer than four entries.
            if (headers.size() <= 3 && headers.back().size() < (size_t) FileAccess::defaultMaxBytes)
            {
                headers.back().insert (headers.back().end(), data, data + lace);
                if (lace < 255)
                    headers.emplace_back();
            }
            data += lace;
            packets += lace < 255 ? 1 : 0;
        }
        // -1 marks a page on which no packet ends, so it says nothing about the length.
        if (page.granule() != -1)
            lastGranule = page.granule();
        ended = (page.flags() & 4) != 0;
        pos += (juce::int64) page.bytes.size();
    }

    // Finishing a header packet opens an empty successor, so three complete headers leave four
    // entries.
    if (headers.size() < 4)
        return "its Vorbis headers are cut short";
    if (auto why = checkVorbisCodebooks (headers[2]); why.isNotEmpty())
        return why;

    // Without a usable position the claim is -1, unknown. The held frames are an upper bound: the
    // three header packets are counted too, and each packet is taken at its largest.
    h.claimedFrames = lastGranule >= 0 ? (juce::int64) juce::jmin<std::int64_t> (lastGranule, std::numeric_limits<juce::int64>::max() / 2) : -1;
    h.heldFrames = packets * framesPerPacket;
    return {};
}

juce::MemoryBlock canonicalWavHeader (const OutsideAudio::Header& h, juce::int64 audioBytes)
{
    juce::MemoryOutputStream out;
    const int frameBytes = h.channels * h.bitsPerSample / 8;
    out.write ("RIFF", 4);
    // The size covers what follows this field: the 4 letters "WAVE", 24 bytes of format chunk, 8
    // of data chunk header, the audio and its padding. 1000 frames of 16-bit stereo give 4036 here
    // and a header of 44 bytes in all.
    putLe32 (out, 4 + 24 + 8 + audioBytes + (audioBytes & 1));
    out.write ("WAVEfmt ", 8);
    putLe32 (out, 16);
    out.writeShort ((short) (h.floatingPoint ? 3 : 1));
    out.writeShort ((short) h.channels);
    putLe32 (out, (juce::int64) h.sampleRate);
    putLe32 (out, (juce::int64) h.sampleRate * frameBytes);
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) h.bitsPerSample);
    out.write ("data", 4);
    putLe32 (out, audioBytes);
    return out.getMemoryBlock();
}

juce::MemoryBlock canonicalAiffHeader (const OutsideAudio::Header& h, bool littleEndian, juce::int64 audioBytes)
{
    juce::MemoryOutputStream out;
    const int frameBytes = h.channels * h.bitsPerSample / 8;
    out.write ("FORM", 4);
    // The size covers the 4 letters "AIFC", 30 bytes of common chunk and 16 of sound chunk before
    // the audio. The AIFC form is written even for a plain AIFF file, because it alone has the
    // field that states the sample kind.
    putBe32 (out, 4 + 30 + 16 + audioBytes);
    out.write ("AIFCCOMM", 8);
    putBe32 (out, 22);
    out.writeShortBigEndian ((short) h.channels);
    putBe32 (out, audioBytes / frameBytes);
    out.writeShortBigEndian ((short) h.bitsPerSample);

    // The integer rate as an 80-bit extended number: 2^e with the mantissa's top bit set.
    const auto rate = (std::uint32_t) h.sampleRate;
    // Finds the highest bit set, so rate must be at least 1. For 44100, e is 15: the exponent
    // field becomes 16398 and the upper half of the mantissa 44100 << 16, that is 0xAC440000. This
    // is the inverse of extended80, without the fraction of the rate.
    int e = 31;
    while ((rate >> e) == 0)
        --e;
    out.writeShortBigEndian ((short) (16383 + e));
    putBe32 (out, (juce::int64) rate << (31 - e));
    putBe32 (out, 0);
    out.write (h.floatingPoint ? "fl32" : (littleEndian ? "sowt" : "NONE"), 4);
    out.write ("SSND", 4);
    // The 8 extra bytes are the offset and the block size, both written as zero, so the audio
    // follows directly.
    putBe32 (out, 8 + audioBytes);
    putBe32 (out, 0);
    putBe32 (out, 0);
    return out.getMemoryBlock();
}
juce::String screenFile (juce::InputStream& in, OutsideAudio::Header& h, Layout& layout)
{
    using Format = OutsideAudio::Format;
    // Clears whatever the caller left in h, so fields a screen does not reach have their defaults.
    // The format is chosen by content alone; no file name is looked at.
    h = {};
    h.fileBytes = in.getTotalLength();
    const auto top = readAt (in, 0, 12);

    if (top.size() >= 4 && (is (top.data(), "RIFF") || is (top.data(), "RF64") || is (top.data(), "BW64")))
    {
        h.format = Format::wav;
        return screenWav (in, h, layout);
    }
    if (top.size() >= 4 && is (top.data(), "FORM"))
    {
        h.format = Format::aiff;
        return screenAiff (in, h, layout);
    }
    if (top.size() >= 4 && is (top.data(), "OggS"))
    {
        h.format = Format::ogg;
        return screenOgg (in, h);
    }

    // A FLAC stream may stand behind an ID3v2 tag, so its marker is looked for after the tag, or
    // at 0 when there is none.
    const auto tag = id3Length (top.size() >= 10 ? readAt (in, 0, 10) : Bytes());
    const auto marker = readAt (in, tag, 4);
    if (marker.size() == 4 && is (marker.data(), "fLaC"))
    {
        h.format = Format::flac;
        return screenFlac (in, h, tag, layout);
    }

    // Whatever is not recognised goes on as MP3, unchecked and with an empty shape. Whether it is
    // MP3 at all is decided in open(), by whether a reader can be made.
    h.format = Format::mp3;
    return {};
}
} // namespace

//==============================================================================
juce::String OutsideAudio::screen (juce::InputStream& in, Header& h)
{
    // The layout matters only for building a reader, so it is dropped here. After a refusal h can
    // be partly filled.
    Layout layout;
    return screenFile (in, h, layout);
}

OutsideAudio::Opened OutsideAudio::open (const juce::File& file, double maxSeconds)
{
    juce::String problem;
    auto stream = FileAccess::openForReading (file, FileAccess::maxAudioFileBytes, &problem);

    if (stream == nullptr)
    {
        Opened refused;
        // The text from FileAccess continues a sentence, like the reasons in this file, which
        // start with "it" or "its".
        refused.problem = "it " + problem;
        return refused;
    }

    return open (std::move (stream), maxSeconds);
}

OutsideAudio::Opened OutsideAudio::open (std::unique_ptr<juce::InputStream> stream, double maxSeconds)
{
    Opened result;
    // Gives up any reader but keeps the header read so far, so the caller can still see the
    // format. It moves result away, so its value has to be returned at once.
    auto refuse = [&result] (const juce::String& why)
    {
        result.reader.reset();
        result.problem = why;
        return std::move (result);
    };

    if (stream == nullptr)
        return refuse ("it cannot be read");

    try
    {
        Layout layout;
        {
            // The screens make many small reads, hence the buffer. It does not own the stream
            // (false) and ends with this block, before the stream is moved into a reader. The
            // stream's position is arbitrary afterwards, so the cases below rewind it or seek by
            // themselves.
            juce::BufferedInputStream buffered (stream.get(), 1 << 16, false);
            if (auto why = screenFile (buffered, result.header, layout); why.isNotEmpty())
                return refuse (why);
        }

        auto& h = result.header;

        std::unique_ptr<juce::AudioFormatReader> reader;
        // An MP3 has no shape yet, and a small mono FLAC sample comes to less than a byte; the
        // minimum of 1 keeps the division below valid.
        const int frameBytes = juce::jmax (1, h.channels * h.bitsPerSample / 8);
        // Held frames become whole frames within the 32-bit size fields. The 64 bytes kept back
        // cover what the headers add to the audio: 50 in the AIFF form size, 36 and a pad byte in
        // the RIFF size.
        if (h.format == Format::wav || h.format == Format::aiff)
            h.heldFrames = juce::jmin (h.heldFrames, (0xffffffffLL - 64) / frameBytes); // the canonical sizes fit 32 bits
        const auto audioBytes = h.heldFrames * frameBytes;

        switch (h.format)
        {
            case Format::wav:
            {
                auto canonical = std::make_unique<CanonicalStream> (std::move (stream), canonicalWavHeader (h, audioBytes), layout.audioStart, audioBytes);
                // The reader takes over the stream; true has JUCE delete it when no reader can be
                // made, so releasing it here does not leak.
                reader.reset (juce::WavAudioFormat().createReaderFor (canonical.release(), true));
                break;
            }
            case Format::aiff:
            {
                auto canonical = std::make_unique<CanonicalStream> (std::move (stream), canonicalAiffHeader (h, layout.littleEndian, audioBytes),
                                                                    layout.audioStart, audioBytes);
                reader.reset (juce::AiffAudioFormat().createReaderFor (canonical.release(), true));
                break;
            }
            case Format::flac:
            {
                stream->setPosition (0);
                std::unique_ptr<juce::InputStream> source = std::move (stream);
                // Overwrites the five bytes that contain the 36-bit count with zero, the FLAC
                // value for an unknown length, while the first byte keeps its bits of the sample
                // size.
                if (layout.flacCountAt >= 0)
                    source = std::make_unique<PatchedStream> (std::move (source), layout.flacCountAt,
                                                              Bytes { layout.flacCountByte, 0, 0, 0, 0 });
                reader.reset (juce::FlacAudioFormat().createReaderFor (source.release(), true));
                if (reader != nullptr && layout.flacCountAt >= 0)
                    h.heldFrames = reader->lengthInSamples; // counted by decoding
                break;
            }
            case Format::ogg:
                stream->setPosition (0);
                reader.reset (juce::OggVorbisAudioFormat().createReaderFor (stream.release(), true));
                break;
            case Format::mp3:
                stream->setPosition (0);
                // maxSeconds is used for MP3 alone; the other formats are opened at their full
                // length, and callers can limit them with framesWithin.
                reader.reset (Mp3AudioFormat (maxSeconds).createReaderFor (stream.release(), true));
                break;
        }

        if (reader == nullptr)
            return refuse (h.format == Format::mp3 ? "it holds no audio any reader knows" : "its audio cannot be decoded");

        // What the reader says must be what the screen checked (a FLAC or Vorbis decoder reads
        // its own headers again).
        if (auto why = checkShape ((int) reader->numChannels, reader->sampleRate, 16, false); why.isNotEmpty())
            return refuse (why);
        // The rate is compared without its fraction because the canonical AIFF header carries
        // whole numbers only: a stated rate of 22254.5 Hz is read back as 22254.
        if (h.format != Format::mp3 && ((int) reader->numChannels != h.channels || reader->sampleRate != std::floor (h.sampleRate)))
            return refuse ("its decoder reads another layout than its header states");

        // screenFile knew nothing but the format, so the shape of an MP3 is taken from its reader.
        if (h.format == Format::mp3)
        {
            h.channels = (int) reader->numChannels;
            h.sampleRate = reader->sampleRate;
            h.bitsPerSample = 16;
            h.heldFrames = reader->lengthInSamples;
        }

        // A reader may report more frames than the file's bytes can hold; this cuts its length to
        // heldFrames, so later reads sized by lengthInSamples stay within it. A negative length
        // becomes 0 and is refused.
        reader->lengthInSamples = juce::jmax ((juce::int64) 0, juce::jmin (reader->lengthInSamples, h.heldFrames));
        if (reader->lengthInSamples <= 0)
            return refuse ("it holds no audio");

        result.reader = std::move (reader);
        return result;
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("there is not enough memory to read it");
    }
}

int OutsideAudio::framesWithin (const juce::AudioFormatReader& reader, double maxSeconds) noexcept
{
    // The product is compared as a double before the conversion, since a value too large for the
    // integer type must not be converted. At 44100 Hz, 10 seconds allow 441000 frames; a file of
    // 300000 gives 300000. The result stays 4 below the largest int, so a caller can add a few
    // frames without overflow.
    const double wanted = reader.sampleRate * juce::jmax (0.0, maxSeconds);
    const auto limit = wanted < (double) std::numeric_limits<int>::max() ? (juce::int64) wanted : (juce::int64) std::numeric_limits<int>::max();
    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max() - 4, juce::jmin (limit, reader.lengthInSamples));
}

bool OutsideAudio::readInBlocks (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int startInBuffer,
                                 juce::int64 startInFile, int count, bool useRight, const std::function<bool()>& shouldExit)
{
    // Works in pieces of blockFrames so that shouldExit is asked between them; an empty function
    // is not called. False means stopped or failed, and the blocks read before that remain in the
    // buffer. A count of 0 or less reads nothing and succeeds.
    for (int done = 0; done < count;)
    {
        if (shouldExit != nullptr && shouldExit())
            return false;
        const int n = juce::jmin (blockFrames, count - done);
        if (! reader.read (&buffer, startInBuffer + done, n, startInFile + done, true, useRight))
            return false;
        done += n;
    }
    return true;
}

bool OutsideAudio::allocate (juce::AudioBuffer<float>& buffer, int channels, int frames, juce::String* problem)
{
    try
    {
        // Does not keep the old content (first false) and does not hold on to a larger old
        // allocation (last false).
        buffer.setSize (channels, frames, false, true, false);
        buffer.clear();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        // Leaves the buffer empty, so that its size does not promise memory that was not obtained.
        // problem may be null.
        buffer.setSize (0, 0);
        if (problem != nullptr)
            *problem = "there is not enough memory for " + juce::String (frames) + " frames of " + juce::String (channels) + " channels";
        return false;
    }
}

int OutsideAudio::cleanDecodedAudio (juce::AudioBuffer<float>& buffer, int frames, float loudest) noexcept
{
    int changed = 0;
    // A frames value beyond the buffer is cut to its length, so the loop stays inside the channel
    // data.
    frames = juce::jmin (frames, buffer.getNumSamples());

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* data = buffer.getWritePointer (c);

        for (int i = 0; i < frames; ++i)
        {
            const float x = data[i];
            // NaN fails both comparisons; infinities and absurd values fail one.
            if (! (x >= -loudest && x <= loudest))
            {
                // With loudest at 4, a sample of 9 becomes 4 and one of -9 becomes -4, while NaN
                // and both infinities become 0. The return value counts changed samples over all
                // channels, not frames.
                data[i] = std::isfinite (x) ? (x > 0.0f ? loudest : -loudest) : 0.0f;
                ++changed;
            }
        }
    }

    return changed;
}
} // namespace brc
