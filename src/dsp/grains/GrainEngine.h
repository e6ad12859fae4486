#pragma once

#include "dsp/grains/GrainCloud.h"
#include "dsp/grains/GrainPlayers.h"
#include "dsp/grains/GrainPostStages.h"
#include "dsp/grains/GrainShared.h"
#include "dsp/grains/SpectralEngine.h"

#include <array>
#include <cstdint>

namespace brcdsp
{
/**
    The sound engine of the grains effect, one per stereo pair. It keeps 32696 samples of its
    input per channel in 16-bit histories and plays them back in one of four modes (0 granular,
    1 stretch, 2 looping, 3 spectral), with a feedback path, a diffuser, a pitch shifter
    (looping), a low-pass and high-pass pair (stretch and looping) and a small reverb. It works on
    chunks of at most 32 interleaved stereo 16-bit frames; all frequencies are fractions of the
    running rate, tuned for 32000 Hz.

    Memory is two caller-owned blocks, never reallocated: the large block (118784 bytes) holds
    channel 0's history and the workspace (diffuser 8192 bytes, reverb 32768 bytes, then 8192
    bytes the pitch shifter and the correlator share, since only one of looping and stretch runs
    at a time); the small block (65408 bytes) holds channel 1's history. In spectral mode the two
    history areas go to the spectral engine instead.

    Mode changes: granular, stretch and looping share the recordings (a change among them only
    clears the filters and the pitch shifter); any change into or out of spectral, and a reset,
    lay the memory out anew and wipe everything.

    The random generator is the owner's (each grains module has its own); the engine keeps no
    state outside itself. Threads: init on the owner's thread before any processing; everything
    else on the audio thread. Nothing allocates.
*/
class GrainEngine
{
public:
    static constexpr int largeBlockBytes = 118784;
    static constexpr int smallBlockBytes = 65408;
    static constexpr int historyBytes = 65408;
    static constexpr int historySize = historyBytes / 2 - grains::HistoryBuffer::guard; // 32696
    static constexpr int diffuserBytes = 8192;
    static constexpr int reverbBytes = 32768;
    static constexpr int sharedBytes = 8192;
    static constexpr int correlatorSourceBytes = 520;
    static constexpr int maxChunk = 32;

    enum Mode { granular = 0, stretch = 1, looping = 2, spectral = 3 };

    /** Byte offsets of the layout inside the large block. */
    struct Layout
    {
        int history0 = 0, diffuser = 0, reverb = 0, shared = 0, end = 0;
    };
    static Layout getLayout() noexcept;

    GrainEngine();

    /** Hands the engine its blocks (zero-filled by the caller) and the generator; clears the
        filters; a layout is due. Blocks smaller than the plan leave the engine silent. */
    void init (void* largeBlock, int largeSize, void* smallBlock, int smallSize, grains::EngineRandom& random) noexcept;

    /** The settings to fill before each block. */
    grains::GrainEngineSettings& settings() noexcept { return engineSettings; }
    const grains::GrainEngineSettings& settings() const noexcept { return engineSettings; }

    void setMode (int newMode) noexcept { mode = newMode < 0 ? 0 : (newMode > 3 ? 3 : newMode); }
    int getMode() const noexcept { return mode; }

    /** The next prepare wipes every recording and effect state. */
    void requestReset() noexcept { resetPending = true; }

    /** Once per module block before process: applies mode changes and resets, then the mode's
        background work (a correlator slice in stretch mode; in spectral mode at most
        maxSpectralFrames due frames). Answers the spectral frames run. */
    int prepare (int maxSpectralFrames = 2) noexcept;

    /** n <= 32 interleaved stereo frames of 16-bit audio in and out. Silence while a layout is
        still due. */
    void process (const std::int16_t* input, std::int16_t* output, int n) noexcept;

    /** Frames due in the spectral engine and not yet run. */
    int spectralFramesPending() const noexcept { return mode == spectral && layoutMode == spectral ? spectralEngine.framesPending() : 0; }

    // Access for tests.
    const grains::HistoryBuffer& history (int channel) const noexcept { return histories[(size_t) channel]; }
    const grains::GrainCloud& cloud() const noexcept { return grainCloud; }
    const grains::StretchPlayer& stretchPlayer() const noexcept { return stretcher; }
    const grains::LoopPlayer& loopPlayer() const noexcept { return looper; }
    const grains::SignCorrelator& correlator() const noexcept { return signCorrelator; }
    const grains::SpectralEngine& spectralEngineState() const noexcept { return spectralEngine; }
    float getFreezeLevel() const noexcept { return freezeLevel; }
    bool isLayoutDue() const noexcept { return resetPending || mode != previousMode; }

private:
    void clearFilters() noexcept;
    void layOut() noexcept;
    void playAndRecord (int n) noexcept;

    grains::GrainEngineSettings engineSettings;
    int mode = granular;
    int previousMode = 4;
    int layoutMode = 4;
    bool resetPending = true;
    bool memoryOk = false;

    std::uint8_t* large = nullptr;
    std::uint8_t* small = nullptr;
    grains::EngineRandom* random = nullptr;

    float dryWetCurrent = 0.0f;
    float freezeLevel = 0.0f;

    std::array<float, 2 * maxChunk> inputArea {}, feedbackArea {}, outputArea {};
    std::array<grains::HistoryBuffer, 2> histories {};
    std::array<std::array<std::int16_t, grains::HistoryBuffer::tailLength>, 2> tails {};

    grains::GrainCloud grainCloud;
    grains::StretchPlayer stretcher;
    grains::SignCorrelator signCorrelator;
    grains::LoopPlayer looper;
    grains::SpectralEngine spectralEngine;
    grains::GrainDiffuser diffuser;
    grains::GrainPitchShifter pitchShifter;
    grains::GrainReverb reverb;
    grains::GrainSvf feedbackHighPass[2], postLowPass[2], postHighPass[2];
};
} // namespace brcdsp
