#pragma once

#include "dsp/grains/GrainShared.h"

#include <cstdint>

/*  The grains engine's stretch and looping players. Both read the engine's two histories (same
    size and write head) with the four-point read and write n <= 32 interleaved stereo float
    frames. Audio thread only; nothing allocates.
*/
namespace brcdsp::grains
{
/** Compares sign patterns of the history packed into 32-bit words, a slice of candidates per
    call, so a whole search is spread over several module blocks. */
struct SignCorrelator
{
    std::uint32_t* sourceBits = nullptr;
    int sourceCapacity = 0;     ///< words
    std::uint32_t* candidateBits = nullptr;
    int candidateCapacity = 0;  ///< words
    int size = 0;               ///< bits of the source pattern, a multiple of 32
    int sourcePosition = 0;
    int stride = 0;             ///< 16.16 samples per bit
    int candidate = 0;
    int bestScore = 0;
    int bestMatch = 0;
    bool done = true;

    /** Packs the signs of left + right (linear reads) at start + k stride for (k stride >> 16)
        below length, most significant bit first, the last word padded with zero bits; at most
        `capacity` words. Answers the bits stored (a multiple of 32). */
    static int loadSignBits (const HistoryBuffer& left, const HistoryBuffer& right, int start, int length, int stride,
                             std::uint32_t* into, int capacity) noexcept;

    /** (size >> 2) + 16 candidates, unless the search is done; ties keep the earlier candidate. */
    void searchStep() noexcept;

    /** Finished, nothing to search (the state after a layout). */
    void finish() noexcept;
};

/** A waveform-similarity overlap-add stretch: two half-overlapping windows, each new one placed
    where the correlator found the best match for what would have followed. */
struct StretchPlayer
{
    struct Window
    {
        int firstSample = 0;
        std::int64_t phase = 0;     ///< 16.16 samples since firstSample
        int phaseIncrement = 65536; ///< 16.16
        float envelopeIncrement = 0.0f;
        bool done = true, halfWay = false, successorStarted = false;
    };

    Window windows[2];
    int windowSize = 2048;
    float ratio = 1.0f;
    float smoothedPitch = 0.0f;
    float playPosition = 0.0f;
    int callsSinceTrigger = 0;
    float rampSpeed = 0.5f;
    float ramp = 0.0f;
    int sourcePosition = 0;
    int searchTarget = 0;
    bool loadPending = false;

    /** The state after a memory layout. */
    void reset() noexcept;

    void play (const GrainEngineSettings& settings, const HistoryBuffer& left, const HistoryBuffer& right,
               SignCorrelator& correlator, float* output, int n) noexcept;

    /** The engine's background step in stretch mode, once per module block. */
    void prepareCorrelation (const HistoryBuffer& left, const HistoryBuffer& right, SignCorrelator& correlator) noexcept;

private:
    void startWindow (int w, const GrainEngineSettings& settings, const SignCorrelator& correlator, int bufferSize,
                      int writePosition) noexcept;
};

/** A delay line while not frozen; a crossfaded loop while frozen, whose length locks to the
    interval between triggers. */
struct LoopPlayer
{
    float phase = 0.0f;
    float duration = 0.0f;
    float loopStart = 0.0f;
    float tailOffset = 0.0f;
    float cutPoint = 0.0f;
    float crossfadeLength = 1.0f;
    float delay = 0.0f;
    int elapsed = 0;
    int syncLength = 0;
    bool locked = false;

    void reset() noexcept;

    void play (const GrainEngineSettings& settings, const HistoryBuffer& left, const HistoryBuffer& right,
               float* output, int n) noexcept;
};
} // namespace brcdsp::grains
