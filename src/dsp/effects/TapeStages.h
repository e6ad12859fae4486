#pragma once

#include "dsp/effects/TapeFilters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

/*  The tape chain's stages after the hysteresis: chew (random crinkled stretches), degrade
    (hiss and a random level loss) and wow and flutter (a modulated delay). Each works in place
    on the chain's two channels; prepare and processing run on the audio thread's road and
    allocate nothing, except TapeWowFlutter::prepare, which sizes its delay line and dry copy. */
namespace brcdsp
{
/**
    Chew: with frequency f and depth d, the tape alternates between flat stretches and crinkled
    ones whose lengths are random (shorter as f grows); while crinkled, a power curve
    sign (x) |x|^p (p from 1 + d up to 1 + 3 d) is mixed in and a low-pass darkens the sound
    (maxCut - d (maxCut - 5000) Hz, maxCut = min (0.49 fs, 22000)). f = 0 never crinkles,
    f = 1 always does.
*/
class TapeChew
{
public:
    TapeChew();

    void prepare (double sampleRate, int blockSize) noexcept;

    /** n samples of two channels in place. */
    void process (float* const* channels, int n) noexcept;

    /** Restarts the stage's generator from a seed (tests). */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    static float shape (float x, float mix, float power) noexcept;

    TapeSetting depth { "chew_depth", 0.0f, 1.0f, 0.0f };
    TapeSetting frequency { "chew_freq", 0.0f, 1.0f, 0.0f };

    bool isCrinkled() const noexcept { return crinkled; }
    float getLowpassTarget (int channel) const noexcept { return lowpasses[(size_t) channel].getCutoffTarget(); }
    float getPowerTarget() const noexcept { return powerTarget; }

private:
    int flatDuration() noexcept;
    int crinkleDuration() noexcept;
    int randomBetween (int lo, int hi) noexcept;

    float mixTarget = 0.0f, powerTarget = 0.0f;
    std::array<juce::SmoothedValue<float>, 2> mixRamps, powerRamps;
    std::array<SmoothedOnePoleLowpass, 2> lowpasses;
    juce::Random random;
    int samplesUntilChange = 1000;
    bool crinkled = false;
    int counter = 0;
    float sampleRate = 44100.0f;
};

/**
    Degrade: hiss (white noise of depth x amount / 2, ramped across a block when it changes)
    and a random level loss of (r - 0.5) 36 variance - 18 depth dB, at most +3 dB. It also keeps
    a per-channel low-pass cut-off (200 x 100^(1 - amount) Hz with a random spread) that no
    stage runs over the audio.
*/
class TapeDegrade
{
public:
    TapeDegrade();

    void prepare (double sampleRate, int blockSize) noexcept;

    /** The block's new noise gains, cut-offs and output level. */
    void update() noexcept;

    /** Adds the hiss to n samples of two channels and applies the output level. */
    void processNoise (float* const* channels, int n) noexcept;

    void setSeed (juce::int64 seed) noexcept;

    TapeSetting depth { "deg_depth", 0.0f, 1.0f, 0.0f };
    TapeSetting amount { "deg_amt", 0.0f, 1.0f, 0.0f };
    TapeSetting variance { "deg_var", 0.0f, 1.0f, 0.0f };

    float getOutputGain() const noexcept { return outputGain; }
    float getLowpassTarget (int channel) const noexcept { return lowpasses[(size_t) channel].getCutoffTarget(); }

private:
    struct Noise
    {
        float target = 0.0f, current = 0.0f;
        juce::Random random;
    };

    std::array<Noise, 2> noises;
    float outputGain = 1.0f;
    std::array<SmoothedOnePoleLowpass, 2> lowpasses;
    juce::Random random;
    float sampleRate = 44100.0f;
};

/**
    Wow and flutter: a third-order Lagrange delay whose length, in samples at any rate, is
    350 + 1000 w (1 + cos phi_w) + v (-230 cos phi_1 - 80 cos (phi_2 + 10.210176)
    - 99 cos (phi_3 - 0.31415927)), w = max (wow depth^3, 0.001) and
    v = max (sqrt (81 depth^3 / 625), 0.001) gliding multiplicatively over 50 ms; then a 30 Hz
    high-pass. With both depths at their floor the stage passes the signal through, crossfading
    over one block when it starts or stops modulating.

    The delay never exceeds 2760 samples, so the line holds 4096 samples per channel.
*/
class TapeWowFlutter
{
public:
    static constexpr int delayCapacity = 4096;

    TapeWowFlutter();

    /** Allocates (delay line, dry copy). */
    void prepare (double sampleRate, int blockSize);

    /** n samples (at most the prepared block size) of the buffer's first two channels. */
    void process (juce::AudioBuffer<float>& buffer, int n) noexcept;

    TapeSetting rate { "rate", 0.0f, 1.0f, 0.5f };
    TapeSetting depth { "depth", 0.0f, 1.0f, 0.05f };
    TapeSetting wowRate { "wow_rate", 0.0f, 1.0f, 0.3f };
    TapeSetting wowDepth { "wow_depth", 0.0f, 1.0f, 0.2f };

    bool isBypassed() const noexcept { return bypassed; }
    float getWowTarget() const noexcept { return wowRamps[0].getTarget(); }
    float getFlutterTarget() const noexcept { return flutterRamps[0].getTarget(); }

    /** The delay in samples the modulation gives for wow w, flutter v and the four phases. */
    static float delayInSamples (float w, float v, float wowPhase, float phase1, float phase2, float phase3) noexcept;

private:
    void modulate (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept;
    void wrapPhases (int channel) noexcept;

    bool bypassed = false;
    juce::AudioBuffer<float> dryCopy;
    struct Phases
    {
        float wow = 0.0f, f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
    };
    std::array<Phases, 2> phases {};
    float sampleRate = 48000.0f;
    float wowIncrement = 0.0f, increment1 = 0.0f, increment2 = 0.0f, increment3 = 0.0f;
    std::array<MultiplicativeRamp, 2> wowRamps, flutterRamps;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> delayLine { delayCapacity };
    std::array<TapeHighPass, 2> highPasses {};
};
} // namespace brcdsp
