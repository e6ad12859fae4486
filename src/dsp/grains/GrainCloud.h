#pragma once

#include "dsp/grains/GrainShared.h"

#include <array>
#include <cstdint>

namespace brcdsp::grains
{
/** One grain: a window over the history read at a fixed rate. */
struct GrainVoice
{
    int firstSample = 0;
    std::int64_t phase = 0;          ///< 16.16 samples since firstSample (64-bit: reversed pitched-up grains run past 2^31)
    std::int64_t phaseIncrement = 0; ///< 16.16, negative when reversed
    int preDelay = 0;
    float envelopePhase = 2.0f, envelopeIncrement = 0.0f;
    float envelopeSmoothness = 0.0f, envelopeSlope = 0.0f;
    float gainLeft = 1.0f, gainRight = 1.0f;
    bool active = false;
    int interpolation = 2; ///< 1 linear, 2 four-point Hermite
    int length = 0;        ///< samples (even)

    /** Adds n frames to the interleaved stereo output. */
    void render (const HistoryBuffer& left, const HistoryBuffer& right, float* output, int n) noexcept;
};

/** The granular mode: up to 32 overlapping grains started at random, evenly, or on triggers. */
struct GrainCloud
{
    static constexpr int maxGrains = 32;
    static constexpr int linearThreshold = 24;

    std::array<GrainVoice, maxGrains> voices {};
    float meanGrainLength = 1024.0f;
    float sinceLastStart = 0.0f;
    float activeLevel = 0.0f;
    float outputGain = 1.0f;

    /** Every grain off; the smoothed levels back to their start. */
    void reset() noexcept;

    /** Derives the granular settings, starts grains, renders n frames. The histories have
        already recorded this block. */
    void play (GrainEngineSettings& settings, const HistoryBuffer& left, const HistoryBuffer& right, EngineRandom& random,
               float* output, int n) noexcept;

    /** Sets voice up for a grain starting preDelay frames into the block. */
    void startGrain (GrainVoice& voice, const GrainEngineSettings& settings, int preDelay, int bufferSize,
                     int headAtStart, int interpolation, EngineRandom& random) noexcept;

    /** The grain length table at index 256 size (1024 to 16384 samples), interpolated. */
    static float sizeTable (float size) noexcept;

    int countActive() const noexcept;
};
} // namespace brcdsp::grains
