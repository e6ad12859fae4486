#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace brcdsp
{
/** Jacobi elliptic functions of argument u and modulus k (0 <= k <= 1). */
struct JacobiValues
{
    double sn = 0.0, cn = 1.0, dn = 1.0;
};

/** sn, cn, dn by the descending Landen (arithmetic-geometric mean) recursion, with the closed
    forms for u = 0, k = 0 (sin, cos, 1) and k = 1 (tanh, sech, sech) and the small-modulus
    series below k = eps^(1/4). Any thread; no allocation. */
JacobiValues jacobi (double u, double k) noexcept;

/** The complete elliptic integral of the first kind, pi / (2 AGM (1, sqrt (1 - k^2))). */
double completeEllipticIntegral (double k) noexcept;

/**
    The eighth-order elliptic (Cauer) low-pass prototype the waveshaper's resamplers use:
    passband edge 1 rad/s, 0.1 dB passband ripple, 60 dB stopband attenuation, as four
    second-order sections. Each section j has a pole frequency P (relative to the passband
    edge), a Q and a numerator mix M = (zero frequency / P)^2.

    Computed once (in double) on first use; any thread after that.
*/
struct EllipticPrototype
{
    struct Section
    {
        double poleFrequency = 0.0, q = 0.0, numeratorMix = 0.0;
    };

    std::array<Section, 4> sections {};

    /** The selectivity k: the stopband begins at 1/k times the passband edge. */
    double selectivity = 0.0;

    static const EllipticPrototype& get();

    /** Designs the prototype (the computation behind get). */
    static EllipticPrototype design();
};

/**
    The prototype as four float biquads in cascade, per channel (up to two), in transposed
    direct form II. design (fc, q, fs) places the passband edge at fc Hz for the rate fs: each
    section mixes M x a low-pass and a high-pass numerator over one denominator, both matched at
    fc; section 0's numerator carries the 60 dB attenuation, which puts the DC gain at -0.1 dB;
    the last section's Q is scaled by q x sqrt 2 (so q = 1/sqrt 2 keeps the prototype).

    design allocates nothing; any thread that owns it; process on the audio thread.
*/
class EllipticLowpass
{
public:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    void design (float cutoffHz, float q, float sampleRate) noexcept;

    /** Zeroes every section's state. */
    void reset() noexcept;

    /** n samples of one channel (0 or 1) in place. */
    void process (int channel, float* samples, int n) noexcept;

    float processSample (int channel, float x) noexcept;

    const std::array<Biquad, 4>& getSections() const noexcept { return sections; }

private:
    struct State
    {
        float z1 = 0.0f, z2 = 0.0f, spare = 0.0f;
    };

    std::array<Biquad, 4> sections {};
    std::array<std::array<State, 4>, 2> states {};
};

/** Twice-rate upsampler: zeros between the samples, the elliptic low-pass, times 2.
    prepare allocates; process on the audio thread without allocation. */
class Upsampler
{
public:
    /** Ratio 2 for the host rate sampleRate and the longest block maxBlock; designs the
        filter with its edge at 0.4975 of the host rate. */
    void prepare (double sampleRate, int maxBlock);

    /** n input samples per channel (at most the prepared block) into the output buffer's
        first 2n samples; returns that buffer. With ratio 1 (before prepare) it copies. */
    juce::AudioBuffer<float>& process (const juce::AudioBuffer<float>& input, int n) noexcept;

    int getRatio() const noexcept { return ratio; }
    juce::AudioBuffer<float>& getBuffer() noexcept { return output; }
    EllipticLowpass& getFilter() noexcept { return filter; }

private:
    int ratio = 1;
    EllipticLowpass filter;
    juce::AudioBuffer<float> output;
};

/** Half-rate downsampler: the elliptic low-pass over every input sample, keeping the last of
    each pair. Audio thread; no allocation (up to 4096 input samples go through a stack block,
    longer runs one sample at a time with the same result). */
class Downsampler
{
public:
    void prepare (double sampleRate);

    /** numInputSamples samples of one channel of input into numInputSamples / ratio samples
        of output. */
    void process (const float* input, float* output, int channel, int numInputSamples) noexcept;

    int getRatio() const noexcept { return ratio; }
    EllipticLowpass& getFilter() noexcept { return filter; }

private:
    int ratio = 1;
    EllipticLowpass filter;
};
} // namespace brcdsp
