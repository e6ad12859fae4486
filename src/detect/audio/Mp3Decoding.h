// The sample decoding of MPEG audio frames: Layer III granules, Layers I and II, and the
// polyphase synthesis filterbank they share. Used by Mp3Frame::decode.

#pragma once

#include "detect/audio/Mp3Frame.h"

#include <cstdint>

namespace brc::mp3
{
/** The polyphase synthesis filterbank: 32 subband samples in, 32 output samples out. */
struct Synthesis
{
    /** Takes one time slot of 32 subband samples of channel ch and writes 32 PCM samples to
        out[0], out[stride], ... (full scale 32768, saturated and rounded). */
    static void run (Mp3Decoder& decoder, int ch, const float* subbands, std::int16_t* out, int stride) noexcept;

    /** The same, giving the values before conversion (full scale 1). */
    static void runFloat (Mp3Decoder& decoder, int ch, const float* subbands, float* out) noexcept;

    /** The 512 coefficients of the synthesis window, built from the table's half. */
    static const float* window() noexcept;
};

/** Reads and checks the Layer III side information of the frame (header included). */
bool readLayer3SideInfo (const std::uint8_t* frame, int length, Mp3SideInfo& summary) noexcept;

/**
    Decodes the Layer III frame at frame (header included, length bytes with padding) into pcm
    (room for 1152 samples per channel, interleaved). Keeps the bit reservoir, overlap and
    synthesis history in decoder. Returns the samples per channel, 0 when the frame gives none;
    a rejected side information clears decoder.lastHeader.
*/
int decodeLayer3 (Mp3Decoder& decoder, const std::uint8_t* frame, int length, std::int16_t* pcm) noexcept;

/** Decodes a Layer I or Layer II frame likewise; reading past the frame clears lastHeader. */
int decodeLayer12 (Mp3Decoder& decoder, const std::uint8_t* frame, int length, std::int16_t* pcm) noexcept;
} // namespace brc::mp3
