#pragma once

#include "dsp/grains/GrainShared.h"
#include "dsp/grains/RealFft.h"

#include <array>
#include <cstdint>

namespace brcdsp::grains
{
/**
    The grains engine's spectral mode: per channel, frames of 4096 samples every 1024 (75 %
    overlap) analysed by the real FFT, a store of two magnitude frames that follows the input at
    the capture rate (or holds while frozen), and a resynthesis that reads the store at
    "position", warps and pitch-shifts the spectrum, quantises or shapes the magnitudes, advances
    each bin's phase by its measured step times the pitch ratio, may scatter the phases, and
    overlap-adds the inverse transform into a 16-bit ring. The path from input to output is 5120
    samples long.

    Memory: the engine's two 65408-byte history areas (area i serves channel i): a 4096-float
    transform buffer, the channel's two rings, then three slots of 2032 floats (two magnitude
    frames; the last holds the phases and phase steps).

    Frame work is done by processFrames, called once per module block with a frame budget, so a
    block never runs more frames than its caller allows; a due frame may wait up to a hop (1024
    samples) without changing the output, since the rings keep a hop of slack.

    Audio thread only; nothing allocates.
*/
class SpectralEngine
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hop = 1024;
    static constexpr int ringLength = fftSize + hop;
    static constexpr int bins = fftSize / 2 - 16; // 2032
    static constexpr int areaBytes = 65408;
    static constexpr int ringBytes = 24576;
    static constexpr int slotBytes = bins * (int) sizeof (float);

    SpectralEngine();

    /** Lays the engine out in the two areas (each at least areaBytes) and zeroes it. */
    void init (void* area0, void* area1, EngineRandom& random) noexcept;

    /** Per channel and frame: the input into the analysis ring, the synthesis ring (/ 16384) out. */
    void exchangeSamples (const float* input, float* output, int n) noexcept;

    /** Runs at most maxFrames due frames (channel 0 first); answers how many ran. */
    int processFrames (const GrainEngineSettings& settings, int maxFrames) noexcept;

    /** Frames due and not yet run, over both channels. */
    int framesPending() const noexcept;

    int getFrameCount() const noexcept { return frameCount; }

    /** The window (symmetric, power-complementary, 0 at 0, 1 at the centre). */
    static const float* window() noexcept;

    /** Access for tests: the stored magnitude frame f of channel c, and the phase steps. */
    const float* storedFrame (int channel, int frame) const noexcept { return channels[(size_t) channel].frames[frame]; }

    /** One frame's spectral processing, on its own (for tests): spectrum is the packed forward
        transform (overwritten), result receives the packed resynthesis spectrum. */
    void processSpectrum (int channel, const GrainEngineSettings& settings, float* spectrum, float* result) noexcept;

private:
    struct Channel
    {
        std::int16_t* analysis = nullptr;
        std::int16_t* synthesis = nullptr;
        int ioPosition = 0;
        int framePosition = 2 * hop;
        int samplesSinceHop = 0;
        int framesDue = 0;
        int framesDone = 0;
        float* frames[2] {};
        std::uint16_t* phase = nullptr;
        std::uint16_t* phaseStep = nullptr;
    };

    void runFrame (int channel, const GrainEngineSettings& settings) noexcept;
    void storeFrame (Channel& channel, const float* magnitudes, float position, float captureRate) noexcept;

    std::array<Channel, 2> channels;
    float* transform[2] {};
    int frameCount = 0;
    EngineRandom* random = nullptr;
    std::uint8_t bitReversal[256] {};
    RealFft::Complex rotationSteps[RealFft::numRotationSteps] {};
    std::array<float, bins> scratch {};
};
} // namespace brcdsp::grains
