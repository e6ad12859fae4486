#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/SameBits.h"
#include "dsp/effects/EffectModuleParts.h"
#include "dsp/effects/BucketBrigadeDelay.h"
#include "dsp/effects/LagrangeDelayLine.h"
#include "dsp/effects/StateVariableFilter.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace brcdsp
{
/** The coupled-form ("magic circle") sine: with e = 2 sin (pi f / fs), per sample the output
    is s2, then s1 += e s2 and s2 -= e s1 (the new s1). Its period is exactly fs / f samples.
    Audio thread; no allocation. */
class CoupledSineOscillator
{
public:
    void setState (float newS1, float newS2) noexcept { s1 = newS1; s2 = newS2; }
    void setFrequency (float hz, double sampleRate) noexcept
    {
        // An unchanged rate keeps its coefficient (the sine is the same every block).
        if (hasRate && sameBits (hz, lastHz) && sameBits (sampleRate, lastSampleRate))
            return;

        e = 2.0f * (float) std::sin (juce::MathConstants<double>::pi * (double) hz / sampleRate);
        lastHz = hz;
        lastSampleRate = sampleRate;
        hasRate = true;
    }

    float next() noexcept
    {
        const float out = s2;
        s1 += e * s2;
        s2 -= e * s1;
        return out;
    }

    /** numSamples steps of next of every oscillator at once, without their outputs. One step is
        the matrix [1 e; -e 1-e^2] on (s1, s2); its numSamples-th power, taken by squaring in
        double precision, moves the state on in a handful of operations, so an idle oscillator
        costs next to nothing per block. The state is the stepped one up to rounding (closer to
        the exact circle than float steps, which round at every sample). */
    template <size_t N>
    static void skipAll (const std::array<CoupledSineOscillator*, N>& oscillators, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;

        for (auto* oscillator : oscillators)
            oscillator->skip (numSamples);
    }

    void skip (int numSamples) noexcept
    {
        // The power depends on the coefficient and the length alone: blocks of one length at one
        // rate reuse it, and the state moves on by the very same numbers.
        if (! sameBits (e, powerStep) || numSamples != powerSamples)
        {
            makePower (numSamples);
            powerStep = e;
            powerSamples = numSamples;
        }

        const auto& r = power;
        const double a = (double) s1, b = (double) s2;
        s1 = (float) (r[0] * a + r[1] * b);
        s2 = (float) (r[2] * a + r[3] * b);
    }

    float s1 = 0.0f, s2 = 1.0f;

private:
    void makePower (int numSamples) noexcept
    {
        const double step = (double) e;
        double m[4] = { 1.0, step, -step, 1.0 - step * step }; // the step, then its squares
        double r[4] = { 1.0, 0.0, 0.0, 1.0 };                  // the power so far

        const auto multiply = [] (double (&into)[4], const double (&x)[4], const double (&y)[4]) noexcept
        {
            const double p0 = x[0] * y[0] + x[1] * y[2], p1 = x[0] * y[1] + x[1] * y[3];
            const double p2 = x[2] * y[0] + x[3] * y[2], p3 = x[2] * y[1] + x[3] * y[3];
            into[0] = p0, into[1] = p1, into[2] = p2, into[3] = p3;
        };

        for (unsigned n = (unsigned) numSamples;;)
        {
            if ((n & 1u) != 0)
                multiply (r, r, m);

            n >>= 1;

            if (n == 0)
                break;

            multiply (m, m, m);
        }

        for (int k = 0; k < 4; ++k)
            power[k] = r[k];
    }

    float e = 0.0f;
    float lastHz = 0.0f;
    bool hasRate = false;
    double lastSampleRate = 0.0;
    double power[4] = { 1.0, 0.0, 0.0, 1.0 }; // the step's powerSamples-th power
    float powerStep = 0.0f;
    int powerSamples = 0;
};

/** The triangle as the differentiated parabola p |p| - p of a phase p in [-1, 1) that advances
    by 2 f / fs per sample: +1 at p = -1, -1 at p = 0. A start phase is wrapped into [-1, 1)
    first. Audio thread; no allocation. */
class ParabolicTriangleOscillator
{
public:
    void setPhase (double p) noexcept
    {
        while (p >= 1.0)
            p -= 2.0;
        while (p < -1.0)
            p += 2.0;
        phase = p;
        previous = parabola (p);
    }

    /** The next value at rate hz (> 0; 0 holds the phase and gives 0). Computed in double
        precision: the parabola's small differences would carry float rounding noise. */
    float next (float hz, double sampleRate) noexcept
    {
        const double step = 2.0 * (double) hz / sampleRate;
        phase += step;
        if (phase >= 1.0)
            phase -= 2.0;
        const double q = parabola (phase);
        const double out = step > 0.0 ? (q - previous) / step : 0.0;
        previous = q;
        return (float) out;
    }

    /** numSamples steps of next of every oscillator at rate hz, without their outputs: each phase
        moves on by numSamples steps at once and wraps into [-1, 1) (the stepped phase up to
        rounding), and its parabola is taken once, at the end. */
    template <size_t N>
    static void skipAll (const std::array<ParabolicTriangleOscillator*, N>& oscillators, float hz, double sampleRate,
                         int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;

        const double advance = 2.0 * (double) hz / sampleRate * (double) numSamples;

        for (auto* oscillator : oscillators)
        {
            double p = oscillator->phase + advance;
            p -= 2.0 * std::floor ((p + 1.0) * 0.5);

            if (p >= 1.0)
                p -= 2.0;
            else if (p < -1.0)
                p += 2.0;

            oscillator->phase = p;
            oscillator->previous = parabola (p);
        }
    }

    double getPhase() const noexcept { return phase; }

private:
    static double parabola (double p) noexcept { return p * std::abs (p) - p; }
    double phase = -1.0, previous = 0.0;
};
} // namespace brcdsp

namespace brc
{
/**
    The insert chorus ("InsertFx-InsertFx0-Chorus1"..): one stereo stream in one of four modes,
    "Clean" (a modulated delay with two sine LFOs per side, a soft saturator and feedback) and
    " Juno I", " Juno II", " Juno III" (a bucket-brigade line per side with a fixed or
    knob-set triangle or sine sweep). Both end in a 12 kHz low-pass; the feedback passes a 60 Hz
    high-pass and is subtracted at the input. sin3dB dry/wet mix.

    Sweeps: Clean 0.05 .. 1.95 x (h + g) with h = 0.6 ms and g = 0.2 ms times the depth; Juno I
    3.25 +- 1.75 ms at 0.6 Hz (triangle, sides opposite); Juno II 3.25 +- 0.35 ms at 8 Hz (sine,
    sides together); Juno III 3.25 +- 1.75 x depth ms at 0.05 .. 15 Hz with feedback.

    "juno_on" stays a host parameter (presets store it) but does nothing: the mode alone picks
    the bucket-brigade sound.

    Threads: constructed on the message thread; prepare allocates; processing on the audio
    thread without allocation, locks or logging.
*/
class Chorus final : public AudioModule, private StereoAmountPorts
{
public:
    Chorus (const ModuleInfo& record, const ModuleContext& context);
    ~Chorus() override;

    void createPorts() override;
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Clears the delay lines and applies the current mode's rate bounds. */
    void reset() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Keeps the LFOs running and follows a mode change; clears the outputs. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** Bytes held by the lines and buffers after prepare (benchmarks). */
    size_t getMemoryInBytes() const noexcept;

    /** The rates (Hz) of the last generated LFO block: c (first sine, triangle) and d. */
    float getRateC() const noexcept { return rateC; }
    float getRateD() const noexcept { return rateD; }

private:
    struct Side
    {
        brcdsp::LagrangeDelayLine<float> line;
        brcdsp::StateVariableFilter unitLowPass;
        brcdsp::BucketBrigadeDelay<1024> bbd;
        brcdsp::CoupledSineOscillator sineC, sineD;
        brcdsp::ParabolicTriangleOscillator triangle;
        std::vector<float> lfoC, lfoD, lfoTri;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> depth1, depth2, fbGain;
        float feedbackState = 0.0f;
    };

    void generateLfos (int n, float x) noexcept;
    void runLfos (int n, float x, bool keepValues) noexcept;
    void applyModeSettings (int mode) noexcept;
    void clearDelays() noexcept;
    void followModeChange() noexcept;
    void processClean (float* const* x, int n, float depthEff) noexcept;
    void processJuno (float* const* x, int n, int mode) noexcept;

    ModuleParam<FloatParam> amount, rate, depth, fb, drywet;
    ModuleParam<BoolParam> junoOn, on;
    ModuleParam<ChoiceParam> mode;

    juce::dsp::DryWetMixer<float> mixer;
    std::array<Side, 2> sides;
    brcdsp::StateVariableFilter outputLowPass, feedbackHighPass;

    float cMin = 0.005f, cMax = 5.0f, dMin = 0.5f, dMax = 40.0f;
    float rateC = 0.0f, rateD = 0.0f;

    // The rates' powers of the last block and what they were taken of: a knob at rest costs
    // no power per block.
    struct RatePower
    {
        float base = 0.0f, exponent = 0.0f, value = 0.0f;
        bool known = false;

        float of (float newBase, float newExponent) noexcept
        {
            if (! known || ! brcdsp::sameBits (newBase, base) || ! brcdsp::sameBits (newExponent, exponent))
            {
                base = newBase;
                exponent = newExponent;
                known = true;
                value = std::pow (newBase, newExponent);
            }

            return value;
        }
    };

    RatePower powerC, powerD;
    int lastMode = 0;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chorus)
};
} // namespace brc
