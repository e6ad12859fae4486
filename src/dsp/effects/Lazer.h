#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/EffectModuleParts.h"
#include "dsp/effects/FirstOrderFilter.h"
#include "dsp/effects/SmoothedBufferValue.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace brcdsp
{
/** Two chains of four second-order all-pass sections in z^2 (each y = c (x + y[n-2]) - x[n-2])
    whose outputs differ in phase by close to 90 degrees over most of the audio band; chain A
    is followed by a one-sample delay. Audio thread; no allocation. */
class QuadratureAllpassPair
{
public:
    static constexpr float chainA[4] { 0.4794009f, 0.8762185f, 0.9765975f, 0.9974992f };
    static constexpr float chainB[4] { 0.1617585f, 0.7330289f, 0.9453496f, 0.9905992f };

    void reset() noexcept { *this = QuadratureAllpassPair(); }

    /** One sample in; a (chain A, delayed by one sample) and b (chain B) out. */
    void process (float x, float& a, float& b) noexcept
    {
        a = delayedA;
        delayedA = runChain (sectionsA, chainA, x);
        b = runChain (sectionsB, chainB, x);
    }

private:
    struct Section
    {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    static float runChain (std::array<Section, 4>& sections, const float (&c)[4], float x) noexcept
    {
        for (size_t k = 0; k < 4; ++k)
        {
            auto& s = sections[k];
            const float y = c[k] * (x + s.y2) - s.x2;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            x = y;
        }

        return x;
    }

    std::array<Section, 4> sectionsA {}, sectionsB {};
    float delayedA = 0.0f;
};

/** A single-sideband frequency shifter with feedback: the input plus the previous output times
    the feedback gain goes through the quadrature pair, whose outputs are multiplied by a
    quadrature oscillator and summed, which moves every component up by the set frequency.
    Audio thread; no allocation. */
class FrequencyShifterLine
{
public:
    /** Zero states, the oscillator at its start (x 0, y -1). */
    void reset() noexcept
    {
        pair.reset();
        ox = 0.0f;
        oy = -1.0f;
        e = 0.0f;
    }

    /** Shift (Hz) at the sample rate (Hz), for the next samples. */
    void setFrequency (float hz, double sampleRate) noexcept
    {
        k = 2.0f * (float) std::sin (-juce::MathConstants<double>::pi * (double) hz / sampleRate);
    }

    /** One sample: input x, feedback gain fb; returns the line's output. */
    float process (float x, float fb) noexcept
    {
        const float cosine = ox, sine = -oy;
        oy += k * ox;
        ox -= k * oy;
        float a, b;
        pair.process (e * fb + x, a, b);
        e = cosine * a + sine * b;
        return e;
    }

private:
    QuadratureAllpassPair pair;
    float ox = 0.0f, oy = -1.0f, k = 0.0f, e = 0.0f;
};
} // namespace brcdsp

namespace brc
{
/**
    The insert "Lazer": the stereo input summed to mono feeds three feedback frequency-shifter
    lines at shift / r, shift and shift x r Hz (r = 2^(2^(2 spread - 1)), shift, feedback and
    spread scaled by "amount"); line 0 goes left, line 2 right, line 1 to both at half level;
    a 20 Hz high-pass; then the lines are blended with the input, and a sin3dB dry/wet mix
    follows.

    "mix" sets that inner blend: lines x mix + input x (1 - mix), so its default 0.5 gives the
    fixed half-and-half blend. The blend fades in from silence over 0.05 s after the first
    prepare.

    Threads: constructed on the message thread; prepare allocates; processing on the audio
    thread without allocation for sub-blocks up to the prepared size.
*/
class Lazer final : public AudioModule, private StereoAmountPorts
{
public:
    Lazer (const ModuleInfo& record, const ModuleContext& context);
    ~Lazer() override;

    void createPorts() override;
    void prepare (double newSampleRate, int newBlockSize) override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** The inactive step clears the outputs over the sub-block and nothing else. */
    bool inactiveStepClearsSubBlock() const noexcept override { return true; }

    /** The shift of line 0..2 in the last block (Hz), and the feedback target. */
    float getLineFrequency (int line) const noexcept { return lineHz[(size_t) line]; }
    float getFeedbackTarget() const noexcept { return feedbackTarget; }

    size_t getMemoryInBytes() const noexcept;

private:
    ModuleParam<FloatParam> amount, shift, feedback, mix, spread, drywet;
    ModuleParam<BoolParam> on;

    juce::dsp::DryWetMixer<float> mixer;
    juce::AudioBuffer<float> work, wet, dryCopy;
    std::array<brcdsp::FrequencyShifterLine, 3> lines;
    brcdsp::FirstOrderFilter highPass;
    brcdsp::SmoothedBufferValue<float> feedbackGain, dryGain, wetGain;
    std::array<float, 3> lineHz {};
    float feedbackTarget = 0.0f;
    int state = 0;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lazer)
};
} // namespace brc
