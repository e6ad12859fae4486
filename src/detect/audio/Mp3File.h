// Whole MP3 files: the mapping of the file, tags, the Xing/Info tag and the result buffer.

#pragma once

#include "detect/audio/Mp3Frame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace brc
{
/** A read-only mapping of a whole file (POSIX mmap). Released by its destructor. */
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile (const MappedFile&) = delete;
    MappedFile& operator= (const MappedFile&) = delete;

    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    void release() noexcept;
};

/** The decoded audio: 16-bit samples, channels interleaved, in one block from malloc/realloc
    that the owner releases with free (done by the destructor). */
struct DecodedMp3
{
    DecodedMp3() = default;
    ~DecodedMp3() { release(); }
    DecodedMp3 (const DecodedMp3&) = delete;
    DecodedMp3& operator= (const DecodedMp3&) = delete;

    std::int16_t* samples = nullptr;
    std::size_t sampleCount = 0;   ///< all channels together
    int channels = 0;              ///< 1 or 2; 0 when no frame was found
    int sampleRate = 0;            ///< Hz

    void release() noexcept;
};

/**
    Decoding of a whole MP3 file held in memory. Result codes: 0 success (also for data without
    audio), -1 bad arguments, -2 out of memory, -3 the file could not be opened or mapped,
    -5 a later frame changed the sampling rate, layer or channel count.

    The input is treated as hostile: every read stays inside the given bytes and every write
    inside the output block, whatever the headers and tags say.

    Thread: the audio run's worker thread (any). Allocates the output block; no exceptions.
*/
struct Mp3File
{
    static constexpr int decoderDelay = 529;
    static constexpr std::size_t frameRoomBytes = 4608; ///< 1152 samples x 2 channels x 2 bytes

    /** Opens the file (existing files only, read access) and maps all of it; 0 or -3. */
    static int mapFileReadOnly (const std::string& path, MappedFile& out);

    /** Length of a leading ID3v2 tag (footer included), 0 when there is none. */
    static std::size_t id3v2TagLength (const std::uint8_t* data, std::size_t size) noexcept;

    /** Moves data past a leading ID3v2 tag and shortens size by trailing ID3v1, "TAG+" and APE tags. */
    static void stripTags (const std::uint8_t*& data, std::size_t& size) noexcept;

    /** 1 when a Layer III frame carries a usable "Xing"/"Info" tag (frame count, encoder delay
        and padding, each with the decoder's 529-sample delay applied), -1 for a tag without a
        frame count, 0 otherwise. */
    static int readVbrInfoTag (const std::uint8_t* frame, int frameLength, std::uint32_t& frames, int& delay, int& padding) noexcept;

    /** Where the audio of a file lies: the first frame, the tag's sample counts and where
        decoding starts. */
    struct Layout
    {
        bool found = false;            ///< a first frame exists
        int channels = 0, sampleRate = 0, layer = 0;
        std::size_t firstFrame = 0;    ///< offset of the first frame in the stripped data
        int firstFrameLength = 0;      ///< with padding
        std::size_t start = 0;         ///< where decoding starts (after a tag frame)
        int tag = 0;                   ///< readVbrInfoTag's result for the first frame
        std::size_t skip = 0;          ///< values to drop at the start (delay x channels)
        std::size_t total = 0;         ///< values the file holds after delay and padding (0: unknown)
        std::size_t estimate = 0;      ///< values expected, for the first allocation
    };

    /** The layout of data whose tags are already stripped. */
    static Layout analyse (const std::uint8_t* data, std::size_t size) noexcept;

    /** Decodes all frames of the data into out (cleared first). */
    static int decodeMemory (Mp3Decoder& decoder, const std::uint8_t* data, std::size_t size, DecodedMp3& out);

    /** Takes the values of one frame (channels interleaved, count values) as they are decoded;
        returns 0 to go on, or a result code that ends the decoding with it. */
    using FrameSink = std::function<int (const std::int16_t* values, std::size_t count)>;

    /** Decodes all frames of the data as decodeMemory does, handing each frame's values to sink
        as it is decoded, rather than gathering them: the encoder delay is dropped first, and
        nothing past the Xing/Info tag's count is handed on. channels and sampleRate come from
        the first frame (0 when there is none). Result codes as decodeMemory's, or the sink's. */
    static int decodeFrames (Mp3Decoder& decoder, const std::uint8_t* data, std::size_t size, int& channels, int& sampleRate,
                             const FrameSink& sink);
};
} // namespace brc
