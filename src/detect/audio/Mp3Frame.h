// The frame level of our MPEG audio decoder: finding, trusting and reading frames.

#pragma once

#include <cstddef>
#include <cstdint>

namespace brc
{
/**
    What persists from one frame to the next. A zero-filled decoder is a fresh one: it has no
    last header and searches for its first frame.
*/
struct Mp3Decoder
{
    float overlap[2][32][18];            ///< IMDCT overlap-add of the previous granule
    float synthesisHistory[2][1024];     ///< polyphase synthesis history per channel: 16 slots of 64 values
    int synthesisSlot[2];                ///< where the newest slot of each channel's history starts
    int reservoirBytes;                  ///< bytes in reservoir, 0 to 511
    std::uint8_t reservoir[511];         ///< Layer III main data left by earlier frames
    int freeFormatBytes;                 ///< learned frame length of a free-format stream, 0 unknown
    std::uint8_t lastHeader[4];          ///< header of the last frame; lastHeader[0] is 0xFF while valid
};

/** What one call reports about the frame it found. */
struct Mp3FrameDetails
{
    int frameBytes = 0;    ///< bytes to advance: junk before the frame plus the frame; all of the buffer when none was found
    int frameOffset = 0;   ///< junk bytes before the frame
    int channels = 0;      ///< 1 for single channel, else 2
    int sampleRate = 0;    ///< Hz
    int layer = 0;         ///< 1, 2 or 3
    int bitrateKbps = 0;   ///< 0 for free format
};

/** The Layer III side information of one frame, as far as the frame level checks it. */
struct Mp3SideInfo
{
    int mainDataBegin = 0;     ///< bytes back into the reservoir
    int granules = 0;          ///< 2 for MPEG-1, 1 for MPEG-2 and 2.5
    int channels = 0;
    int bytes = 0;             ///< size of the side information
    int part23Bits = 0;        ///< part2_3_length of all granules and channels together
    int maxBigValues = 0;
};

/**
    Frame finding and checking for MPEG-1, MPEG-2 and MPEG-2.5 audio (the last for Layer III
    only). Frames are trusted only when the following headers agree (a chain of up to ten), so a
    stray 0xFF byte in junk or tags is never taken for audio; free-format streams are found by
    the distance between two agreeing headers.

    Every read is bounded by the buffer it is given, whatever the headers say.

    Thread: the audio run's worker thread (any; a decoder belongs to one thread). No allocation.
*/
struct Mp3Frame
{
    static bool headerValid (const std::uint8_t* h) noexcept;
    static bool headersCompatible (const std::uint8_t* first, const std::uint8_t* second) noexcept;
    /** Bytes of the frame without padding; the learned length for free format. */
    static int frameLength (const std::uint8_t* h, int freeFormatBytes) noexcept;
    static int paddingLength (const std::uint8_t* h) noexcept;

    static int layer (const std::uint8_t* h) noexcept { return 4 - ((h[1] >> 1) & 3); }
    static bool isMpeg1 (const std::uint8_t* h) noexcept { return (h[1] & 0x08) != 0; }
    static bool isMpeg25 (const std::uint8_t* h) noexcept { return (h[1] & 0x10) == 0; }
    static bool isProtected (const std::uint8_t* h) noexcept { return (h[1] & 1) == 0; }
    static int channels (const std::uint8_t* h) noexcept { return (h[3] >> 6) == 3 ? 1 : 2; }
    static int sampleRate (const std::uint8_t* h) noexcept;
    static int bitrateKbps (const std::uint8_t* h) noexcept;
    static int samplesPerFrame (const std::uint8_t* h) noexcept;

    /** Offset of the first trustworthy frame and its length with padding; size and 0 when none. */
    static int locate (const std::uint8_t* data, int size, int& freeFormatBytes, int& frameLengthOut) noexcept;

    /** Reads the Layer III side information of the frame at data (header included, length
        bytes); false when it is rejected or runs past the frame. */
    static bool readSideInfo (const std::uint8_t* frame, int length, Mp3SideInfo& out) noexcept;

    /**
        Finds the next frame in data, reports it and decodes it. Returns the samples per channel
        written to pcm (interleaved; room for 1152 per channel), 0 when the frame gives none;
        with pcm null it only locates the frame and returns the frame's samples per channel.
        details.frameBytes always says how far to advance.
    */
    static int decode (Mp3Decoder& decoder, const std::uint8_t* data, int size, std::int16_t* pcm,
                       Mp3FrameDetails& details) noexcept;

    /** Saturates a synthesised value (full scale 32768) to 16 bits, rounding to nearest. */
    static std::int16_t toPcm (float value) noexcept;
};
} // namespace brc
