#pragma once

#include <cstdint>

/*  The stages the grains engine runs on its output after the player, each on its slice of the
    engine's fixed workspace, in place on n <= 32 interleaved stereo float frames. Every line is
    a ring addressed relative to its write position, which moves down by one each frame, so a
    sample written at line[b] is read back at line[b + d] d frames later. Audio thread only;
    nothing allocates.
*/
namespace brcdsp::grains
{
/** Topology-preserving trapezoidal state-variable filter (one channel). */
struct GrainSvf
{
    float g = 0.0f, r = 0.0f, h = 0.0f, s1 = 0.0f, s2 = 0.0f;

    /** f in cycles per sample (below 0.5), r the damping (1 / Q); a fast tangent of pi f. */
    void setCutoff (float f, float damping) noexcept;

    void clearState() noexcept { s1 = s2 = 0.0f; }

    void processLowPass (float* data, int n, int stride) noexcept;
    void processHighPass (float* data, int n, int stride) noexcept;

private:
    template <bool highPass>
    void process (float* data, int n, int stride) noexcept;
};

/** Four all-passes per channel (k = 0.625) on a 2048-float line, blended in by `amount`. */
struct GrainDiffuser
{
    static constexpr int lineLength = 2048;

    float* line = nullptr;
    int writePosition = 0;
    float amount = 0.0f;

    void attach (float* memory) noexcept { line = memory; }
    void clear() noexcept;
    void process (float* frames, int n) noexcept;
};

/** Two crossfaded moving taps on a 4096-sample 16-bit ring (left, and right 2048 further on). */
struct GrainPitchShifter
{
    static constexpr int lineLength = 4096;

    std::int16_t* line = nullptr;
    int writePosition = 0;
    float phase = 0.0f;
    float ratio = 1.0f;
    float size = 2047.0f;

    void attach (std::int16_t* memory) noexcept { line = memory; }
    void clear() noexcept;
    void process (float* frames, int n) noexcept;
};

/** A sine of slowly stepped rate: y1 carries about -0.5 .. 0.5. */
struct SlowSineOscillator
{
    float y1 = 0.0f, y0 = 0.0f, coefficient = 0.0f, initialAmplitude = 0.0f;

    /** Rate in cycles per sample, for a step every 32 samples. */
    void setRate (float cyclesPerSample) noexcept;
    void step() noexcept
    {
        const float t = y0;
        y0 = coefficient * y0 - y1;
        y1 = t;
    }
    float value() const noexcept { return y1; }
};

/** A small figure-eight tank on a 16384-sample 16-bit ring holding value x 4096 (so the tank
    saturates at +-8), with two slowly modulated reads. */
struct GrainReverb
{
    static constexpr int lineLength = 16384;

    std::int16_t* line = nullptr;
    int writePosition = 0;
    SlowSineOscillator lfo1, lfo2;
    float amount = 0.0f, inputGain = 0.2f, decay = 0.5f, diffusion = 0.7f, damping = 0.7f;
    float lp1 = 0.0f, lp2 = 0.0f;

    void attach (std::int16_t* memory) noexcept { line = memory; }
    void clear() noexcept;

    /** Oscillator 1 at 0.5 / 32000 and oscillator 2 at 0.3 / 32000 cycles per sample. */
    void setModulatorRates() noexcept;
    void process (float* frames, int n) noexcept;

private:
    float at (int k) const noexcept { return (float) line[(writePosition + k) & (lineLength - 1)] * (1.0f / 4096.0f); }
    void store (int k, float value) noexcept;
    float interpolated (float position) const noexcept;
};
} // namespace brcdsp::grains
