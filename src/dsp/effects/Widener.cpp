/*
 * Splits a stereo signal into filtered bands, delays the left part of the upper bands and mixes
 * them crosswise into the dry signal. The constructor builds the band list and one state per band
 * with placeholder coefficients; prepare() stores the sample rate and clears the histories;
 * reset() computes the coefficients from that rate, so it must follow prepare(). process() then
 * fills the per-band scratch buffers in turn and reads them back in one mixing loop.
 */
#include "dsp/effects/Widener.h"

namespace brcdsp
{
namespace
{
// Indexed by band; the first entry and the seventh are never applied (band 0 is not delayed).
constexpr float delayTable[7] { 0.035f, 0.03f, 0.025f, 0.022f, 0.02f, 0.018f, 0.015f };
} // namespace

Widener::Widener()
{
    // With a ramp of 0 steps the smoother jumps to a new target at once, so all samples of a block
    // use the width given to process().
    widthSmoother.reset (0);
    widthSmoother.setCurrentAndTargetValue (0.0f);
    createBands();
}

Widener::~Widener() = default;

float Widener::bandDelaySeconds (int band) noexcept
{
    // The range check precedes the lookup: band 3 gives 0.022 s, while -1, 0 and 6 give 0.
    return band <= 0 || band >= numBands ? 0.0f : delayTable[band];
}

void Widener::createBands()
{
    bands = { { widenerHighPass, 300.0f, 2.1f, 1.0f },  { widenerBandPass, 500.0f, 1.1f, 1.0f },
              { widenerBandPass, 1000.0f, 2.1f, 1.0f }, { widenerBandPass, 4000.0f, 2.1f, 1.0f },
              { widenerBandPass, 6000.0f, 2.1f, 1.0f }, { widenerHighPass, 9600.0f, 0.707f, 1.0f } };

    // The loops here and in process() run to numBands, so the list above must keep exactly that
    // many entries.
    bandStates.resize ((size_t) numBands);

    for (int band = 0; band < numBands; ++band)
    {
        auto& state = bandStates[(size_t) band];
        // The filters need a coefficient object before prepare() resets them; reset() replaces
        // these once the rate is known.
        state.left.coefficients = new juce::dsp::IIR::Coefficients<float>();
        state.right.coefficients = new juce::dsp::IIR::Coefficients<float>();

        if (band > 0)
            state.leftDelay.setDelayTime (delayTable[band]);

        state.leftDelay.prepare (spec);
    }
}

juce::dsp::IIR::Coefficients<float>::Ptr Widener::makeBandCoefficients (int band) const
{
    // Written as a negated comparison so that a NaN rate is refused too, along with the initial
    // -1.
    if (! (spec.sampleRate > 0.0) || band < 0 || band >= (int) bands.size())
        return nullptr;

    using C = juce::dsp::IIR::Coefficients<float>;
    const auto& b = bands[(size_t) band];
    const double fs = spec.sampleRate;

    switch (b.type)
    {
        // First-order b0, b1, a0, a1, which gives y = x.
        case widenerPassThrough:        return new C (1.0f, 0.0f, 1.0f, 0.0f);
        case widenerHighPass:           return C::makeHighPass (fs, b.frequency, b.q);
        case widenerFirstOrderHighPass: return C::makeFirstOrderHighPass (fs, b.frequency);
        case widenerLowShelf:           return C::makeLowShelf (fs, b.frequency, b.q, b.gain);
        case widenerBandPass:           return C::makeBandPass (fs, b.frequency, b.q);
        case widenerAllPass:            return C::makeAllPass (fs, b.frequency, b.q);
        case widenerFirstOrderAllPass:  return C::makeFirstOrderAllPass (fs, b.frequency);
        case widenerNotch:              return C::makeNotch (fs, b.frequency, b.q);
        case widenerPeak:               return C::makePeakFilter (fs, b.frequency, b.q, b.gain);
        case widenerHighShelf:          return C::makeHighShelf (fs, b.frequency, b.q, b.gain);
        case widenerFirstOrderLowPass:  return C::makeFirstOrderLowPass (fs, b.frequency);
        case widenerLowPass:            return C::makeLowPass (fs, b.frequency, b.q);
        default:                        return nullptr;
    }
}

void Widener::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;

    for (auto& state : bandStates)
    {
        state.left.reset();
        state.right.reset();
        state.leftDelay.prepare (spec);
    }
}

void Widener::reset()
{
    for (int band = 0; band < numBands; ++band)
    {
        auto& state = bandStates[(size_t) band];

        // A null result keeps the previous coefficients. Left and right share one coefficient
        // object, but each filter has its own history.
        if (auto coefficients = makeBandCoefficients (band))
        {
            state.left.coefficients = coefficients;
            state.right.coefficients = coefficients;
        }

        // Must come after the swap, because the filter sizes its history for the coefficients it
        // holds at that moment.
        state.left.reset();
        state.right.reset();
        state.leftDelay.reset();
        state.leftDelayed.clear();
    }

    widthSmoother.setCurrentAndTargetValue (0.0f);
}

void Widener::process (const juce::AudioBuffer<float>& inLeft, const juce::AudioBuffer<float>& inRight,
                       juce::AudioBuffer<float>& outLeft, juce::AudioBuffer<float>& outRight, float width, int numSamples)
{
    // The scratch buffers hold maxBlockSize samples: a request for 100 handles 64 and leaves the
    // rest of the outputs untouched, and a negative count becomes 0.
    numSamples = juce::jlimit (0, maxBlockSize, numSamples);

    if (numSamples == 0)
        return;

    const auto* xl = inLeft.getReadPointer (0);
    const auto* xr = inRight.getReadPointer (0);

    // Band 0: both channels high-passed at 300 Hz; every other band filters that signal.
    auto& base = bandStates[0];
    auto* l0 = base.leftBuffer.getWritePointer (0);
    auto* r0 = base.rightBuffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        l0[i] = base.left.processSample (xl[i]);
        r0[i] = base.right.processSample (xr[i]);
    }

    for (int band = 1; band < numBands; ++band)
    {
        auto& state = bandStates[(size_t) band];
        auto* l = state.leftBuffer.getWritePointer (0);
        auto* r = state.rightBuffer.getWritePointer (0);
        auto* ld = state.leftDelayed.getWritePointer (0);

        for (int i = 0; i < numSamples; ++i)
        {
            l[i] = state.left.processSample (l0[i]);
            r[i] = state.right.processSample (r0[i]);
        }

        // The delay works in place, so it gets a copy and the undelayed band stays in l.
        juce::FloatVectorOperations::copy (ld, l, numSamples);
        float* channels[] { ld };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
        state.leftDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    widthSmoother.setTargetValue (width);

    const auto ld = [this] (int band, int i) { return bandStates[(size_t) band].leftDelayed.getSample (0, i); };
    const auto r = [this] (int band, int i) { return bandStates[(size_t) band].rightBuffer.getSample (0, i); };
    auto* yl = outLeft.getWritePointer (0);
    auto* yr = outRight.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = widthSmoother.getNextValue();
        // Each band sends its delayed left to one sum and its undelayed right to the other, and
        // neighbouring bands swap sides.
        const float t = ld (2, i) + r (1, i) + r (3, i) + ld (4, i) + r (5, i);
        const float u = r (2, i) + ld (1, i) + ld (3, i) + r (4, i) + ld (5, i);
        // At w = 1, dry is 0.95 and level 0.75, so left = 0.3 t + 0.06 u + 0.7125 xl. At w = 0 the
        // band terms vanish, yet the filters and delays have still run, so their histories are
        // current when the width rises.
        const double dry = 0.95 + static_cast<double> (0.05f * (1.0f - w));
        const float level = 0.75f + 0.25f * (1.0f - w);
        const double wd = w;
        const float left = static_cast<float> ((t + 0.2 * wd * u) * 0.4 * wd + xl[i] * dry);
        const float right = static_cast<float> ((u + 0.2 * wd * t) * 0.4 * wd + xr[i] * dry);
        // Both results are computed before either store, so the outputs may share memory with the
        // inputs.
        yl[i] = left * level;
        yr[i] = right * level;
    }
}
} // namespace brcdsp
