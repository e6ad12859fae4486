// The MP3 decoder's fuzz target: the same body serves the bounded mutation test and libFuzzer.

#include "Mp3FuzzTarget.h"

#include "detect/audio/Mp3File.h"

#include <cstring>
#include <memory>
#include <vector>

namespace orvelle::test::detect
{
// Runs one input through the decoder three ways: as a whole file in memory, frame by frame, and
// through tag stripping followed by analysis. One heap-allocated decoder serves the first two and
// is zeroed before each, so the frame pass starts without state left by the file pass. The return
// value counts only the samples of the file pass.
std::size_t fuzzMp3Input (const std::uint8_t* data, std::size_t size)
{
    auto decoder = std::make_unique<brc::Mp3Decoder>();
    std::memset (decoder.get(), 0, sizeof (brc::Mp3Decoder));

    brc::DecodedMp3 decoded;
    brc::Mp3File::decodeMemory (*decoder, data, size, decoded);
    const std::size_t values = decoded.samples != nullptr ? decoded.sampleCount : 0;
    if (values > 0)
    {
        // The volatile store keeps this read in an optimised build, so a sample count larger than
        // the buffer really touches memory past its end.
        volatile std::int16_t sink = decoded.samples[values - 1];
        (void) sink;
    }

    // The frame level on its own, frame after frame, with a PCM buffer of the promised size.
    std::memset (decoder.get(), 0, sizeof (brc::Mp3Decoder));
    // 1152 samples for each of two channels, the largest MPEG audio frame.
    std::vector<std::int16_t> pcm (2304);
    std::size_t position = 0;
    for (int guard = 0; position < size && guard < 100000; ++guard)
    {
        brc::Mp3FrameDetails details;
        // The frame decoder takes its length as an int, so a longer rest is clamped before the
        // cast.
        const auto remaining = static_cast<int> (std::min<std::size_t> (size - position, 0x7fffffff));
        brc::Mp3Frame::decode (*decoder, data + position, remaining, pcm.data(), details);
        if (details.frameBytes <= 0)
            break;
        if (details.layer == 3 && details.frameBytes - details.frameOffset > 0)
        {
            std::uint32_t frames = 0;
            int delay = 0, padding = 0;
            brc::Mp3File::readVbrInfoTag (data + position + details.frameOffset, details.frameBytes - details.frameOffset,
                                          frames, delay, padding);
        }
        position += static_cast<std::size_t> (details.frameBytes);
    }

    const std::uint8_t* stripped = data;
    std::size_t strippedSize = size;
    brc::Mp3File::stripTags (stripped, strippedSize);
    brc::Mp3File::analyse (stripped, strippedSize);
    return values;
}
} // namespace orvelle::test::detect

#if defined(ORVELLE_LIBFUZZER_MAIN)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    orvelle::test::detect::fuzzMp3Input (data, size);
    return 0;
}
#endif
