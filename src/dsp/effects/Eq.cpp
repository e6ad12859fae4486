/*
 * Filters four ports through three biquad bands in series and blends each result with its dry
 * input. processBlock sets the smoothers' targets, redesigns the bands if a setting differs from
 * the cached design inputs, filters in place in the output buffers, then applies the output gain
 * and the two mixes. The ports share coefficients but have their own states. Smoothers advance
 * once per block, and ramps inside the block bridge the steps of gain and mix.
 */
#include "dsp/effects/Eq.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace brc
{
namespace
{
const char* const freqKeys[3] { "freq_1", "freq_2", "freq_3" };
const char* const qKeys[3] { "q_1", "q_2", "q_3" };
const char* const gainKeys[3] { "gain_1", "gain_2", "gain_3" };
const char* const typeKeys[3] { "type_1", "type_2", "type_3" };
const char* const onKeys[3] { "on_1", "on_2", "on_3" };

// JUCE puts a0 between the numerator and the other denominator terms, at index 3 here; dividing by
// it lets the filter loop leave it out.
Eq::Coefficients normalise (const std::array<float, 6>& c) noexcept
{
    const float a0 = c[3];
    return { c[0] / a0, c[1] / a0, c[2] / a0, c[4] / a0, c[5] / a0, 2 };
}

// The first-order layout is b0, b1, a0, a1. Zero b2 and a2 let the second-order loop run it
// unchanged.
Eq::Coefficients normalise (const std::array<float, 4>& c) noexcept
{
    const float a0 = c[2];
    return { c[0] / a0, c[1] / a0, 0.0f, c[3] / a0, 0.0f, 1 };
}

float gainFromDb (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}
} // namespace

Eq::Eq (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    for (size_t n = 0; n < 3; ++n)
    {
        freq[n].resolve (info, context, freqKeys[n]);
        q[n].resolve (info, context, qKeys[n]);
        gain[n].resolve (info, context, gainKeys[n]);
        type[n].resolve (info, context, typeKeys[n]);
        bandOn[n].resolve (info, context, onKeys[n]);
    }

    on.resolve (info, context, "on");
    drywetA.resolve (info, context, "drywetA");
    drywetB.resolve (info, context, "drywetB");
    outGain.resolve (info, context, "outGain");
    setEnableParam (on.getParam());

    declareActivity (ActivityRule::base);
    initialise();
}

Eq::~Eq() = default;

void Eq::createPorts()
{
    if (! inputs.isEmpty())
        return;

    for (int k = 0; k < 4; ++k)
        ins[k] = addInput ("in" + juce::String (k));

    drywetAModIn = addInput ("drywetAModIn");
    drywetBModIn = addInput ("drywetBModIn");
    outGainModIn = addInput ("outGainModIn");

    for (int k = 0; k < 4; ++k)
        outs[k] = addOutput ("out" + juce::String (k));
}

Eq::Coefficients Eq::makeBandCoefficients (int band, int choice, double fs, float f, float quality, float gainDb) noexcept
{
    using A = juce::dsp::IIR::ArrayCoefficients<float>;
    // JUCE's designs expect at most half the sample rate; at 48 kHz a 30 kHz setting becomes 24
    // kHz.
    f = juce::jmin (f, static_cast<float> (0.5 * fs));
    const float g = gainFromDb (gainDb);
    const auto allPass = [&] { return normalise (A::makeAllPass (fs, f, quality)); };

    switch (band)
    {
        case 1:
            switch (choice)
            {
                case 0: return normalise (A::makeFirstOrderHighPass (fs, f));
                case 1: return normalise (A::makeHighPass (fs, f, quality));
                // Without a Q argument JUCE uses 1 / sqrt 2, so the Q parameter has no effect on
                // this choice.
                case 2: return normalise (A::makeHighPass (fs, f));
                case 3: return normalise (A::makeLowShelf (fs, f, quality, g));
                default: return allPass();
            }

        case 2:
            switch (choice)
            {
                case 0: return normalise (A::makeLowShelf (fs, f, quality, g));
                // The peak formula divides by the square root of the gain, and gainFromDb returns
                // 0 at -100 dB and below.
                case 1: return normalise (A::makePeakFilter (fs, f, quality, juce::jmax (g, 1.0e-15f)));
                case 2: return normalise (A::makeHighShelf (fs, f, quality, g));
                default: return allPass();
            }

        case 3:
            switch (choice)
            {
                case 0: return normalise (A::makeFirstOrderLowPass (fs, f));
                case 1: return normalise (A::makeLowPass (fs, f, quality));
                case 2: return normalise (A::makeLowPass (fs, f));
                case 3: return normalise (A::makeHighShelf (fs, f, quality, g));
                default: return allPass();
            }

        default:
            return {};
    }
}

void Eq::designAll (float g1, float g2, float g3) noexcept
{
    const float gains[3] { g1, g2, g3 };

    for (size_t n = 0; n < 3; ++n)
    {
        const int choice = static_cast<int> (type[n].get());
        const auto next = makeBandCoefficients ((int) n + 1, choice, sampleRate, freq[n].get(), q[n].get(), gains[n]);

        // A change of order starts the band from silence.
        if (next.order != bands[n].order)
            for (auto& port : states)
                port[n] = {};

        // Stored after the order check, which needs the previous design. The cache keeps the
        // inputs as given, before the limit to half the rate, so processBlock can compare them for
        // exact equality.
        bands[n] = next;
        cache.freq[n] = freq[n].get();
        cache.q[n] = q[n].get();
        cache.type[n] = choice;
        cache.gain[n] = gains[n];
    }

    cache.sampleRate = sampleRate;
    ++designCount;
}

void Eq::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    for (auto& s : gainSmoothers)
        s.reset ((int) std::floor (newSampleRate * (double) 0.00078125f));

    // One step per block, so the glide lasts about half a second at usual block sizes: 512 samples
    // at 48 kHz give 46 steps, 0.49 s.
    const int mixSteps = (int) std::floor ((double) (0.5f / (float) juce::jmax (1, newBlockSize)) * newSampleRate);

    for (auto* s : { &mixA, &mixB, &outSmoother })
        s->reset (mixSteps);

    reset();
}

void Eq::reset()
{
    for (size_t n = 0; n < 3; ++n)
        gainSmoothers[n].setCurrentAndTargetValue (gain[n].get());

    mixA.setCurrentAndTargetValue (drywetA.get());
    mixB.setCurrentAndTargetValue (drywetB.get());
    outSmoother.setCurrentAndTargetValue (outGain.get());

    for (auto& port : states)
        port.fill ({});

    // These are the gains the smoothers were just set to, so the next block finds the cache
    // matching and designs nothing unless a setting has moved.
    designAll (gain[0].get(), gain[1].get(), gain[2].get());
}

float Eq::readOutGainTarget() const noexcept
{
    // The modulation is added on the normalised scale and then mapped to dB, unlike the mixes,
    // where it adds to the value itself.
    return outGain.fromNormalised (outGain.getNormalised() + firstSample (*outGainModIn));
}

void Eq::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    mixA.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetA.get() + firstSample (*drywetAModIn)));
    mixB.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetB.get() + firstSample (*drywetBModIn)));
    outSmoother.setTargetValue (readOutGainTarget());

    float g[3];

    for (size_t b = 0; b < 3; ++b)
    {
        // Reading before stepping starts a glide from the old value: from 0 to 6 dB over 37 steps,
        // the first block uses 0, the second 0.162.
        gainSmoothers[b].setTargetValue (gain[b].get());
        g[b] = gainSmoothers[b].getCurrentValue();
        gainSmoothers[b].getNextValue();
    }

    bool changed = cache.sampleRate != sampleRate;

    // Stops at the first difference, since designAll redoes the three bands together.
    for (size_t b = 0; b < 3 && ! changed; ++b)
        changed = cache.freq[b] != freq[b].get() || cache.q[b] != q[b].get() || cache.type[b] != static_cast<int> (type[b].get())
               || cache.gain[b] != g[b];

    if (changed)
        designAll (g[0], g[1], g[2]);

    const bool active[3] { bandOn[0].get() != 0.0f, bandOn[1].get() != 0.0f, bandOn[2].get() != 0.0f };

    for (int k = 0; k < 4; ++k)
    {
        const auto* x = ins[k]->buffer.getReadPointer (0);
        auto* y = outs[k]->buffer.getWritePointer (0);
        std::copy (x, x + n, y);

        for (size_t b = 0; b < 3; ++b)
        {
            // A switched-off band is skipped with its state kept, and it still gets new designs.
            if (! active[b])
                continue;

            const auto& c = bands[b];
            auto& s = states[(size_t) k][b];

            for (int i = 0; i < n; ++i)
            {
                const float in = y[i];
                const float out = c.b0 * in + s.s1;
                s.s1 = c.b1 * in - c.a1 * out + s.s2;
                s.s2 = c.b2 * in - c.a2 * out;
                y[i] = out;
            }
        }
    }

    // The gain runs ahead of the mix, so it acts on the wet signal alone. The ramp ends at c1,
    // where the next block's starts, which avoids a jump.
    const float c0 = outSmoother.getCurrentValue();
    const float c1 = outSmoother.getNextValue();

    for (auto* out : outs)
        out->buffer.applyGainRamp (0, 0, n, decibelsToGain (c0, levelSilenceDb), decibelsToGain (c1, levelSilenceDb));

    for (int pair = 0; pair < 2; ++pair)
    {
        auto& mix = pair == 0 ? mixA : mixB;
        const float m0 = mix.getCurrentValue();
        const float m1 = mix.getNextValue();
        const float wetStep = n > 0 ? (m1 - m0) / (float) n : 0.0f;

        for (int side = 0; side < 2; ++side)
        {
            const int k = 2 * pair + side;
            const auto* dry = ins[k]->buffer.getReadPointer (0);
            auto* wet = outs[k]->buffer.getWritePointer (0);
            // Each side restarts at m0, so both follow the same curve. The last sample gets m1
            // minus one step, and the next block begins at m1.
            float w = m0;

            for (int i = 0; i < n; ++i)
            {
                wet[i] = (1.0f - w) * dry[i] + w * wet[i];
                w += wetStep;
            }
        }
    }
}

void Eq::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    // The smoothers hold still too, so the next active block glides on from where they stopped.
    const int n = clampBlockLength (numSamples);

    for (auto* out : outs)
        out->buffer.clear (0, n);
}
} // namespace brc
