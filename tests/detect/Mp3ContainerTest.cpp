/*
 * Checks how MP3 data is cut into frames and how the tags around them are read, mostly on byte
 * strings built in memory. The cases climb from single header fields to finding frames by their
 * neighbours, then side information, the bit reservoir, tag stripping and the stream layout.
 * Decoding steps share one decoder, whose last header, learned free-format length and reservoir
 * carry over from call to call, so the order of calls within a test matters. The caller moves on
 * by the byte count that decoding reports. A last group runs the same functions over fixture files
 * and compares them with a manifest.
 */
#include "detect/audio/AudioFileLoading.h"
#include "detect/audio/Mp3File.h"

#include "Mp3TestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

using namespace brc;
using namespace orvelle::test::detect;

namespace
{
std::unique_ptr<Mp3Decoder> freshDecoder()
{
    auto d = std::make_unique<Mp3Decoder>();
    // Zero bytes mean no last header, no learned free-format length and an empty reservoir, so a
    // test's first decode depends on nothing but its input.
    std::memset (d.get(), 0, sizeof (Mp3Decoder));
    return d;
}

/** An "Info" tag frame (MPEG-1 Layer III stereo, 128 kbit/s, 417 bytes) with a LAME extension. */
Bytes infoFrame (std::uint32_t frames, int delayField, int paddingField, int flags = 0x0F, bool extension = true)
{
    // The tag goes at byte 36: 4 bytes of header and 32 of MPEG-1 stereo side information come
    // first. The flags end at byte 43 and the frame count follows, high byte first.
    auto f = frame (mpeg1Layer3Header(), 417);
    std::memcpy (&f[36], "Info", 4);
    f[43] = static_cast<std::uint8_t> (flags);
    f[44] = static_cast<std::uint8_t> (frames >> 24);
    f[45] = static_cast<std::uint8_t> (frames >> 16);
    f[46] = static_cast<std::uint8_t> (frames >> 8);
    f[47] = static_cast<std::uint8_t> (frames);
    // Optional fields push the extension back. With flags 0x0F it starts at 48 + 4 + 100 + 4 =
    // 156. The base of 48 counts the frame count as present whatever bit 0 of the flags says.
    int p = 48 + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    if (extension)
    {
        std::memcpy (&f[static_cast<size_t> (p)], "LAME3.100", 9);
        // Delay and padding are 12 bits each, packed into three bytes. For 576 (0x240) and 1000
        // (0x3E8) they are 0x24, 0x03 and 0xE8, at bytes 177 to 179.
        f[static_cast<size_t> (p + 21)] = static_cast<std::uint8_t> (delayField >> 4);
        f[static_cast<size_t> (p + 22)] = static_cast<std::uint8_t> (((delayField & 15) << 4) | (paddingField >> 8));
        f[static_cast<size_t> (p + 23)] = static_cast<std::uint8_t> (paddingField & 255);
    }
    return f;
}

// One row of the manifest. `frames` leaves out the tag frame, and `values` counts samples over all
// channels, so a stereo frame of 1152 samples adds 2304.
struct ManifestEntry
{
    std::string file;
    int channels = 0, rate = 0, frames = 0;
    std::size_t values = 0;
};

std::vector<ManifestEntry> manifest()
{
    std::vector<ManifestEntry> entries;
    std::ifstream in (std::string (ORVELLE_MP3_FIXTURES) + "/manifest.txt");
    ManifestEntry e;
    // Reading stops at the first row that doesn't parse, and a file that can't be opened gives an
    // empty list, so the caller has to check the size.
    while (in >> e.file >> e.channels >> e.rate >> e.frames >> e.values)
        entries.push_back (e);
    return entries;
}
} // namespace

TEST (Mp3Frame, HeaderTable)
{
    struct Case
    {
        const char* name;
        Bytes header;
        bool valid;
        int length, padding, rate, samples;
    };
    const std::vector<Case> cases {
        { "MPEG-1 III 128k 44.1k", mpeg1Layer3Header (9), true, 417, 0, 44100, 1152 },
        { "padded", mpeg1Layer3Header (9, true), true, 417, 1, 44100, 1152 },
        { "48k 320k", mpeg1Layer3Header (14, false, 1), true, 960, 0, 48000, 1152 },
        { "free format", mpeg1Layer3Header (0), true, 0, 0, 44100, 1152 },
        { "bit-rate index 15", mpeg1Layer3Header (15), false, 0, 0, 0, 0 },
        { "rate index 3", mpeg1Layer3Header (9, false, 3), false, 0, 0, 0, 0 },
        { "MPEG-1 I 32k 44.1k padded", { 0xFF, 0xFF, 0x12, 0x00 }, true, 32, 4, 44100, 384 },
        { "MPEG-1 II 192k 48k", { 0xFF, 0xFD, 0xA4, 0x00 }, true, 576, 0, 48000, 1152 },
        { "MPEG-2 III 64k 22.05k", { 0xFF, 0xF3, 0x80, 0x00 }, true, 208, 0, 22050, 576 },
        { "MPEG-2.5 III 16k 8k", { 0xFF, 0xE3, 0x28, 0xC0 }, true, 144, 0, 8000, 576 },
        { "MPEG-2.5 with Layer I", { 0xFF, 0xE7, 0x28, 0xC0 }, false, 0, 0, 0, 0 },
        { "MPEG-2.5 with Layer II", { 0xFF, 0xE5, 0x28, 0xC0 }, false, 0, 0, 0, 0 },
        { "reserved version", { 0xFF, 0xEB, 0x90, 0x00 }, false, 0, 0, 0, 0 },
        { "layer bits 00", { 0xFF, 0xF9, 0x90, 0x00 }, false, 0, 0, 0, 0 },
        { "no sync", { 0xFE, 0xFB, 0x90, 0x00 }, false, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Mp3Frame::headerValid (c.header.data()), c.valid);
        // The remaining fields mean nothing for an invalid header, so they are not asked for.
        if (! c.valid)
            continue;
        EXPECT_EQ (Mp3Frame::frameLength (c.header.data(), 0), c.length);
        EXPECT_EQ (Mp3Frame::paddingLength (c.header.data()), c.padding);
        EXPECT_EQ (Mp3Frame::sampleRate (c.header.data()), c.rate);
        EXPECT_EQ (Mp3Frame::samplesPerFrame (c.header.data()), c.samples);
    }
    // Free format has no bit rate to compute a length from, so the second argument is handed back.
    // That is why the table, which passes 0, expects 0 for its free-format row.
    EXPECT_EQ (Mp3Frame::frameLength (mpeg1Layer3Header (0).data(), 300), 300);
    // The top two bits of the fourth byte are the channel mode, and 11 is mono.
    EXPECT_EQ (Mp3Frame::channels ((Bytes { 0xFF, 0xE3, 0x28, 0xC0 }).data()), 1);

    // Compatibility ignores the protection bit and padding, not the version, layer or rate.
    const auto a = mpeg1Layer3Header (9), b = mpeg1Layer3Header (5, true);
    Bytes protectedHeader { 0xFF, 0xFA, 0x90, 0x00 };
    EXPECT_TRUE (Mp3Frame::headersCompatible (a.data(), b.data()));
    EXPECT_TRUE (Mp3Frame::headersCompatible (a.data(), protectedHeader.data()));
    EXPECT_FALSE (Mp3Frame::headersCompatible (a.data(), mpeg1Layer3Header (9, false, 1).data()));
    // Two different bit rates may follow each other, as indexes 9 and 5 do above, but free format
    // doesn't mix with a coded bit rate.
    EXPECT_FALSE (Mp3Frame::headersCompatible (a.data(), mpeg1Layer3Header (0).data()));
    EXPECT_FALSE (Mp3Frame::headersCompatible (a.data(), (Bytes { 0xFF, 0xF3, 0x90, 0x00 }).data()));
}

// A header pattern can turn up in junk by chance, so a frame counts when a compatible header
// follows at its computed distance or when it ends exactly at the end of the buffer. One spare
// byte after a lone frame is enough to refuse it.
TEST (Mp3Frame, FramesAreTrustedOnlyInAChain)
{
    const auto f = frame (mpeg1Layer3Header (9), 417);
    const auto mpeg2 = frame ({ 0xFF, 0xF3, 0x80, 0x00 }, 208);
    struct Case
    {
        const char* name;
        Bytes data;
        int offset, length, samples;
    };
    // The ten junk bytes include a lone 0xFF, which must not pass for a sync. In the incompatible
    // row, 4 header bytes and 413 zeros make exactly 417, so the next header does lie where the
    // first one points and is refused for its version.
    const std::vector<Case> cases {
        { "a lone frame filling the buffer", f, 0, 417, 1152 },
        { "a lone frame and one junk byte", f + Bytes { 0 }, 0, 0, 0 },
        { "a lone frame and three junk bytes", f + Bytes { 1, 2, 3 }, 0, 0, 0 },
        { "junk, then frames", text ("junk\xff junk") + repeat (f, 3), 10, 417, 1152 },
        // An MPEG-1 header whose successor at its computed distance is an MPEG-2 one.
        { "a header followed by an incompatible one is skipped", Bytes { 0xFF, 0xFB, 0x90, 0x00 } + Bytes (413, 0) + repeat (mpeg2, 3),
          417, 208, 576 },
        { "four bytes or fewer", Bytes { 0xFF, 0xFB, 0x90, 0x00 }, 4, 0, 0 },
        { "nothing valid", Bytes (2000, 0xFF), 2000, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The length starts at -1 so that a call that leaves it unwritten fails the check, even in
        // the rows that expect 0.
        int freeFormat = 0, length = -1;
        const int offset = Mp3Frame::locate (c.data.data(), static_cast<int> (c.data.size()), freeFormat, length);
        // When no frame is found, the offset is the whole size, and the row's own `offset` is not
        // used.
        EXPECT_EQ (offset, c.length == 0 ? static_cast<int> (c.data.size()) : c.offset);
        EXPECT_EQ (length, c.length);

        auto decoder = freshDecoder();
        Mp3FrameDetails details;
        // With a null output the call still returns the frame's sample count per channel.
        const int samples = Mp3Frame::decode (*decoder, c.data.data(), static_cast<int> (c.data.size()), nullptr, details);
        EXPECT_EQ (samples, c.samples);
        // The byte count includes the junk skipped in front: 10 + 417 = 427 for the junk row.
        // Without a frame it is the whole buffer, so a caller that adds it up steps past the junk.
        EXPECT_EQ (details.frameBytes, c.length == 0 ? static_cast<int> (c.data.size()) : c.offset + c.length);
    }
}

TEST (Mp3Frame, FreeFormatStreamsAreFoundByTheirSpacing)
{
    // Free-format frames of 300 bytes: the length is learned from two following headers.
    const auto f = frame (mpeg1Layer3Header (0), 300);
    const auto stream = text ("xx") + repeat (f, 5);
    int freeFormat = 0, length = 0;
    EXPECT_EQ (Mp3Frame::locate (stream.data(), static_cast<int> (stream.size()), freeFormat, length), 2);
    EXPECT_EQ (length, 300);
    EXPECT_EQ (freeFormat, 300);

    // The decoder keeps the learned length for the frames that follow.
    auto decoder = freshDecoder();
    Mp3FrameDetails details;
    int position = 0, frames = 0;
    // The first call uses 302 bytes, the two junk bytes included, and the next four use 300 each,
    // which makes the full 1502. The last frames no longer have two headers after them, so they
    // depend on the length learned earlier.
    while (position < static_cast<int> (stream.size()))
    {
        const int samples = Mp3Frame::decode (*decoder, stream.data() + position, static_cast<int> (stream.size()) - position, nullptr, details);
        if (samples > 0)
            ++frames;
        position += details.frameBytes;
        // Without this exit, a call that uses no bytes would repeat forever.
        if (details.frameBytes == 0)
            break;
    }
    EXPECT_EQ (frames, 5);
    EXPECT_EQ (decoder->freeFormatBytes, 300);
}

TEST (Mp3Frame, RejectedSideInformationClearsTheHeader)
{
    auto good = frame (mpeg1Layer3Header (9), 417);
    auto bad = good;
    // big_values of the first granule and channel: bits 21 to 29 after main_data_begin (9),
    // private bits (3), scfsi (8) and part2_3_length (12), all counted from the side info start.
    // Set big_values to 289 = 0b100100001.
    {
        Mp3SideInfo side;
        EXPECT_TRUE (Mp3Frame::readSideInfo (good.data(), 417, side));
        EXPECT_EQ (side.bytes, 32);
        EXPECT_EQ (side.granules, 2);

        // This is bit 32 of the side information, so the field starts at byte 8 of the frame and
        // runs one bit into byte 9. The value 289 sets byte 8 to 0x90 and the top bit of byte 9.
        const int bitStart = 9 + 3 + 8 + 12;
        // big_values counts pairs of spectral lines, and a granule has 576 lines, so 288 is the
        // largest possible value and 289 the first one beyond it.
        const unsigned value = 289;
        for (int b = 0; b < 9; ++b)
        {
            const int bit = bitStart + b;
            const bool on = (value >> (8 - b)) & 1u;
            auto& byte = bad[static_cast<size_t> (4 + bit / 8)];
            // Bits are set here but not cleared, which works because the field is zero in the
            // copied frame.
            if (on)
                byte = static_cast<std::uint8_t> (byte | (0x80 >> (bit % 8)));
        }
        EXPECT_FALSE (Mp3Frame::readSideInfo (bad.data(), 417, side));
        // The largest value seen is reported even though the side information is refused.
        EXPECT_EQ (side.maxBigValues, 289);
    }

    const auto stream = repeat (good, 2) + bad + repeat (good, 3);
    auto decoder = freshDecoder();
    // Room for one stereo frame, 2 x 1152 values.
    std::vector<std::int16_t> pcm (2304);
    Mp3FrameDetails details;
    int position = 0;
    for (int i = 0; i < 2; ++i)
    {
        Mp3Frame::decode (*decoder, stream.data() + position, static_cast<int> (stream.size()) - position, pcm.data(), details);
        position += details.frameBytes;
        EXPECT_EQ (decoder->lastHeader[0], 0xFF);
    }
    // The bad frame gives no samples but still reports its 417 bytes, so the caller can go on. The
    // cleared last header makes the next call look for a chain of frames again instead of relying
    // on the previous header.
    EXPECT_EQ (Mp3Frame::decode (*decoder, stream.data() + position, static_cast<int> (stream.size()) - position, pcm.data(), details), 0);
    EXPECT_EQ (details.frameBytes, 417);
    EXPECT_EQ (decoder->lastHeader[0], 0);

    // A side information that claims more main data than the frame and reservoir hold.
    auto greedy = good;
    // Byte 6 holds bits 16 to 23, and the length starts at bit 20, so its top four bits become
    // ones: 0xF00 is 3840 bits, or 480 bytes, against a frame of 100.
    greedy[4 + 2] = 0xFF; // part2_3_length of the first granule: most of 12 bits set
    Mp3SideInfo side;
    EXPECT_FALSE (Mp3Frame::readSideInfo (greedy.data(), 100, side));
}

TEST (Mp3Frame, MissingReservoirBytesCostTheFrameButFillTheReservoir)
{
    // 32 kbit/s frames of 104 bytes: 68 bytes of main data after the 32 of side information.
    const auto first = frame (mpeg1Layer3Header (1), 104);
    auto greedy = first;
    // The 9-bit field fills byte 4 and the top bit of byte 5: 300 is 150 * 2 + 0.
    greedy[4] = 300 >> 1; // main_data_begin 300 (9 bits), far more than the reservoir holds
    greedy[5] = static_cast<std::uint8_t> ((300 & 1) << 7);
    const auto stream = first + greedy + repeat (first, 3);

    auto decoder = freshDecoder();
    std::vector<std::int16_t> pcm (2304);
    Mp3FrameDetails details;
    // A frame of empty granules is silence, and its unread main data stays in the reservoir.
    EXPECT_EQ (Mp3Frame::decode (*decoder, stream.data(), static_cast<int> (stream.size()), pcm.data(), details), 1152);
    EXPECT_EQ (std::count (pcm.begin(), pcm.end(), 0), 2304);
    EXPECT_EQ (decoder->reservoirBytes, 68);
    // The frame wants 300 earlier bytes and 68 are there, so it yields nothing. Its own 68 bytes
    // are kept all the same, which makes 136 and lets later frames reach back into them.
    EXPECT_EQ (Mp3Frame::decode (*decoder, stream.data() + 104, static_cast<int> (stream.size()) - 104, pcm.data(), details), 0);
    EXPECT_EQ (details.frameBytes, 104);
    EXPECT_EQ (decoder->reservoirBytes, 136);
    EXPECT_EQ (decoder->lastHeader[0], 0xFF); // no resync: the next frame takes the fast path

    // Later frames that reach back keep what they reach for plus their own main data; one that
    // reaches back 0 bytes keeps only its own.
    EXPECT_EQ (Mp3Frame::decode (*decoder, greedy.data(), 104, pcm.data(), details), 0);
    EXPECT_EQ (decoder->reservoirBytes, 136 + 68);
    EXPECT_EQ (Mp3Frame::decode (*decoder, first.data(), 104, pcm.data(), details), 1152);
    EXPECT_EQ (decoder->reservoirBytes, 68);

    // The reservoir never holds more than 511 bytes.
    auto big = frame (mpeg1Layer3Header (9), 417);
    // 511 is the largest value of 9 bits: 255 in byte 4 and a 1 at the top of byte 5.
    big[4] = 511 >> 1;
    big[5] = 0x80;
    const auto bigStream = repeat (big, 3);
    // These frames bring 417 - 36 = 381 bytes of main data. From 68, the reservoir grows to 449,
    // then reaches 830 and is cut to 511, where the third frame leaves it.
    for (int i = 0; i < 3; ++i)
        Mp3Frame::decode (*decoder, bigStream.data() + i * 417, static_cast<int> (bigStream.size()) - i * 417, pcm.data(), details);
    EXPECT_EQ (decoder->reservoirBytes, 511);
}

TEST (Mp3Frame, SaturationAndRounding)
{
    EXPECT_EQ (Mp3Frame::toPcm (40000.0f), 32767);
    EXPECT_EQ (Mp3Frame::toPcm (-40000.0f), -32768);
    // The input is already on the 16-bit scale. -0.7 gives -1 where plain truncation would give 0,
    // and 32766.6 rounds up to the limit without wrapping.
    EXPECT_EQ (Mp3Frame::toPcm (-0.7f), -1);
    EXPECT_EQ (Mp3Frame::toPcm (0.4f), 0);
    EXPECT_EQ (Mp3Frame::toPcm (32766.6f), 32767);
}

TEST (Mp3File, Id3v2AndTrailingTags)
{
    struct Case
    {
        const char* name;
        Bytes data;
        std::size_t id3Length;
    };
    // The four size bytes carry 7 bits each, so 2, 1 is 2 * 128 + 1 = 257, and a byte with its top
    // bit set can't belong to a size. The 10 header bytes are not part of the size, nor are the 10
    // of a footer, which flag 0x10 announces.
    const std::vector<Case> cases {
        { "a tag of 257 bytes", Bytes { 'I', 'D', '3', 4, 0, 0, 0, 0, 2, 1 }, 10 + 257 },
        { "with a footer", Bytes { 'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5 }, 10 + 5 + 10 },
        { "a size byte of 0x80 is no tag", Bytes { 'I', 'D', '3', 4, 0, 0, 0x80, 0, 0, 5 }, 0 },
        { "low flag bits set is no tag", Bytes { 'I', 'D', '3', 4, 0, 0x01, 0, 0, 0, 5 }, 0 },
        { "too short", Bytes { 'I', 'D', '3', 4, 0 }, 0 },
        { "no tag", Bytes (20, 0), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The length comes from the header alone and may exceed the data: the first row has 10
        // bytes and gives 267.
        EXPECT_EQ (Mp3File::id3v2TagLength (c.data.data(), c.data.size()), c.id3Length);
    }

    const auto audio = repeat (frame (mpeg1Layer3Header (9), 417), 2);
    auto id3v1 = text ("TAG") + Bytes (125, ' ');
    auto tagPlus = text ("TAG+") + Bytes (223, ' ');
    auto ape = text ("APE body") + text ("APETAGEX") + Bytes (24, 0);
    // The size sits at byte 12 of the 32-byte footer, low byte first. The rows below expect 40
    // bytes to go: 8 of body and 32 of footer.
    ape[8 + 12] = 8; // the body size, 8 bytes before the footer

    struct Strip
    {
        const char* name;
        Bytes data;
        std::size_t skipped, remaining;
    };
    Bytes id3 { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6 };
    // Trailing tags come off in one pass from the end: ID3v1, then TAG+, then APE. An ID3v1 tag
    // that shows up once an APE tag is gone therefore stays in the data. In front, a tag that
    // claims 16383 bytes takes no more than the 10 there are.
    const std::vector<Strip> strips {
        { "ID3v2 in front", id3 + audio, 16, audio.size() },
        { "ID3v1 at the end", audio + id3v1, 0, audio.size() },
        { "TAG+ before ID3v1", audio + tagPlus + id3v1, 0, audio.size() },
        { "APE at the end", audio + ape, 0, audio.size() },
        { "all of them, APE before ID3v1", id3 + audio + ape + tagPlus + id3v1, 16, audio.size() },
        { "APE after ID3v1 hides it", audio + id3v1 + ape, 0, audio.size() + id3v1.size() },
        { "only a tag", id3, 16, 0 },
        { "a tag longer than the data", Bytes { 'I', 'D', '3', 4, 0, 0, 0, 0, 0x7F, 0x7F }, 10, 0 },
    };
    for (const auto& s : strips)
    {
        SCOPED_TRACE (s.name);
        const std::uint8_t* d = s.data.data();
        std::size_t size = s.data.size();
        // Both arguments change in place: the pointer moves past the front tag, and the size
        // shrinks at both ends.
        Mp3File::stripTags (d, size);
        EXPECT_EQ (static_cast<std::size_t> (d - s.data.data()), s.skipped);
        EXPECT_EQ (size, s.remaining);
    }
}

TEST (Mp3File, XingAndInfoTags)
{
    std::uint32_t frames = 0;
    int delay = 0, padding = 0;
    auto info = infoFrame (100, 576, 1000);
    EXPECT_EQ (Mp3File::readVbrInfoTag (info.data(), 417, frames, delay, padding), 1);
    EXPECT_EQ (frames, 100u);
    // The decoder's own delay of 529 samples is added to the encoder's delay and taken from the
    // padding: 576 + 529 = 1105 and 1000 - 529 = 471.
    EXPECT_EQ (delay, 1105);
    EXPECT_EQ (padding, 471);

    // The stream's layout: at most 2 x (115200 - 1105 - 471) values, decoding after the tag.
    const auto stream = info + repeat (frame (mpeg1Layer3Header (9), 417), 4);
    const auto layout = Mp3File::analyse (stream.data(), stream.size());
    EXPECT_TRUE (layout.found);
    EXPECT_EQ (layout.tag, 1);
    // The total follows the 100 frames the tag announces, not the four that are in the stream.
    // Total and skip count values over both channels.
    EXPECT_EQ (layout.total, 227248u);
    EXPECT_EQ (layout.skip, 2u * 1105u);
    EXPECT_EQ (layout.start, 417u);

    // Padding of 529 or less removes nothing: only the delay is taken off.
    auto small = infoFrame (100, 576, 300);
    // The joined bytes live until the end of this statement, so nothing but the layout's numbers
    // may be used after it.
    const auto smallLayout = Mp3File::analyse ((small + repeat (frame (mpeg1Layer3Header (9), 417), 2)).data(), 417 * 3);
    EXPECT_EQ (smallLayout.total, 2u * (115200u - 1105u));

    // Flags 0x0E leave bit 0 clear, so this tag gives no frame count.
    auto xing = infoFrame (100, 0, 0, 0x0E, false);
    std::memcpy (&xing[36], "Xing", 4);
    EXPECT_EQ (Mp3File::readVbrInfoTag (xing.data(), 417, frames, delay, padding), -1);
    const auto xingStream = xing + repeat (frame (mpeg1Layer3Header (9), 417), 3);
    const auto xingLayout = Mp3File::analyse (xingStream.data(), xingStream.size());
    EXPECT_EQ (xingLayout.tag, -1);
    EXPECT_EQ (xingLayout.start, 417u);
    // Without a total from the tag, the layout offers an estimate from the three audio frames. The
    // tag frame is not among them.
    EXPECT_EQ (xingLayout.estimate, 3u * 2304u);

    // A tag without an encoder extension: delay and padding 0.
    auto plain = infoFrame (7, 0, 0, 0x01, false);
    EXPECT_EQ (Mp3File::readVbrInfoTag (plain.data(), 417, frames, delay, padding), 1);
    EXPECT_EQ (frames, 7u);
    EXPECT_EQ (delay, 0);

    // An extension that would run past the frame makes the tag absent.
    EXPECT_EQ (Mp3File::readVbrInfoTag (info.data(), 170, frames, delay, padding), 0);
    // No tag at all.
    const auto audio = frame (mpeg1Layer3Header (9), 417);
    EXPECT_EQ (Mp3File::readVbrInfoTag (audio.data(), 417, frames, delay, padding), 0);
}

TEST (Mp3File, StreamsWithoutAudio)
{
    auto decoder = freshDecoder();
    DecodedMp3 out;
    EXPECT_EQ (Mp3File::decodeMemory (*decoder, nullptr, 10, out), -1);

    for (const auto& data : { Bytes { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 2, 0, 0 }, Bytes (5000, 0x55), Bytes (3, 0xFF) })
    {
        // Data without audio is not an error: the result is 0 with an empty output, so a caller
        // must look at the sample count as well. A null pointer, by contrast, gives -1.
        EXPECT_EQ (Mp3File::decodeMemory (*decoder, data.data(), data.size(), out), 0);
        EXPECT_EQ (out.channels, 0);
        EXPECT_EQ (out.sampleCount, 0u);
        EXPECT_EQ (out.samples, nullptr);
    }

    // A tag announcing no samples.
    const auto none = infoFrame (0, 0, 0) + repeat (frame (mpeg1Layer3Header (9), 417), 3);
    // Three real frames follow, but the tag's count of 0 decides.
    EXPECT_EQ (Mp3File::decodeMemory (*decoder, none.data(), none.size(), out), 0);
    EXPECT_EQ (out.sampleCount, 0u);

    MappedFile mapped;
    const auto folder = orvelle::test::makeFreshFolder ("mp3-map");
    const auto empty = folder.getChildFile ("empty.mp3");
    ASSERT_TRUE (empty.create());
    // An empty file fails in the same way as a missing one or a folder, and the data pointer stays
    // null.
    EXPECT_EQ (Mp3File::mapFileReadOnly (empty.getFullPathName().toStdString(), mapped), -3);
    EXPECT_EQ (Mp3File::mapFileReadOnly (folder.getChildFile ("missing.mp3").getFullPathName().toStdString(), mapped), -3);
    EXPECT_EQ (Mp3File::mapFileReadOnly (folder.getFullPathName().toStdString(), mapped), -3);
    EXPECT_EQ (mapped.data, nullptr);
}

TEST (Mp3File, LameFilesAgreeWithMpg123)
{
    const auto entries = manifest();
    // Guards against a missing or cut-off manifest, with which the loop below would pass without
    // checking much.
    ASSERT_GE (entries.size(), 10u);
    for (const auto& e : entries)
    {
        SCOPED_TRACE (e.file);
        MappedFile mapped;
        ASSERT_EQ (Mp3File::mapFileReadOnly (std::string (ORVELLE_MP3_FIXTURES) + "/" + e.file, mapped), 0);
        const std::uint8_t* data = mapped.data;
        std::size_t size = mapped.size;
        // Tags go first, so that the layout's start is an offset from the stripped pointer. That
        // pointer leads into the mapping, which has to stay alive through the loop.
        Mp3File::stripTags (data, size);

        const auto layout = Mp3File::analyse (data, size);
        ASSERT_TRUE (layout.found);
        EXPECT_EQ (layout.channels, e.channels);
        EXPECT_EQ (layout.sampleRate, e.rate);
        EXPECT_EQ (layout.layer, 3);

        // Every frame after the tag frame is found, and no junk is taken for one.
        auto decoder = freshDecoder();
        Mp3FrameDetails details;
        // Starting behind the tag frame keeps it out of the count, as in the manifest.
        std::size_t position = layout.start;
        int frames = 0, samplesPerFrame = 0;
        while (position < size)
        {
            const int n = Mp3Frame::decode (*decoder, data + position, static_cast<int> (size - position), nullptr, details);
            if (n > 0)
            {
                ++frames;
                samplesPerFrame = n;
                // A frame must begin right where the previous one ended; a nonzero offset would
                // mean that bytes were skipped.
                EXPECT_EQ (details.frameOffset, 0);
            }
            if (details.frameBytes == 0)
                break;
            position += static_cast<std::size_t> (details.frameBytes);
        }
        EXPECT_EQ (frames, e.frames);

        // The exact length after delay and padding, as mpg123 decodes it.
        if (layout.tag == 1)
            EXPECT_EQ (layout.total, e.values);
        else
            EXPECT_EQ (static_cast<std::size_t> (frames * samplesPerFrame * e.channels), e.values);
    }
}

TEST (AudioFileLoading, TheMp3BranchIgnoresCase)
{
    const auto folder = juce::File (ORVELLE_MP3_FIXTURES);
    for (const auto* name : { "cbr_stereo_44k.mp3", "SHOUT.MP3" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (AudioFileLoading::isMp3File (folder.getChildFile (name)));
    }
    // What counts is the last extension: "song.mp3.wav" is a WAV name, and "mp3" has no extension
    // at all.
    for (const auto* name : { "song.wav", "song.mp3.wav", "mp3", "song.mp4" })
        EXPECT_FALSE (AudioFileLoading::isMp3File (folder.getChildFile (name)));
}
