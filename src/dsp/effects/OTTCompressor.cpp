/*
 * Turns two stereo input streams into band-compressed, dry/wet mixed outputs, one block at a time.
 * prepare sizes the buffers and sets rates, so it has to run before processBlock has samples to
 * work on. Each block first settles its control values and crossover coefficients, then saves the
 * dry signal, splits, compresses and sums the bands in the same work buffers, and finally applies
 * the output gain and the mix. Crossover changes come in from a parameter callback and reach the
 * filters only through the pending set, which is picked up at a block start; the filters
 * themselves read the audio thread's own copy.
 */
#include "dsp/effects/OTTCompressor.h"

#include <cmath>

namespace brc
{
namespace
{
// One band's constants. Stream A takes attackA and stream B attackB, which differ in the third
// band only (0.047 against 0.022); the release is shared. The threshold here is just the value
// prepare starts with, since processBlock sets it again from the parameters.
struct BandSettings
{
    float lowerOffset, threshold;
    float attackA, attackB, release;
};

// The fixed settings of the three bands (upper offsets 0 dB, initial ratios 4.17).
constexpr BandSettings bandSettings[3] { { -7.0f, -33.8f, 0.013f, 0.013f, 0.132f },
                                         { -11.6f, -30.2f, 0.022f, 0.022f, 0.282f },
                                         { -5.3f, -35.5f, 0.047f, 0.022f, 0.282f } };

// Peak magnitude in dB, floored at -100: 0.5 gives about -6.02, while 0.000001 would be -120 and
// is raised to -100. Silence and an empty block return the floor directly, so the logarithm never
// sees 0.
float peakDb (const float* data, int n) noexcept
{
    float p = 0.0f;

    for (int i = 0; i < n; ++i)
        p = juce::jmax (p, std::abs (data[i]));

    return p > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (p)) : -100.0f;
}

// Entry n of these tables belongs to band n counted from 0, low to high, so the number in a key is
// one above the index: threshold[2] is "threshold3".
const char* const thresholdKeys[3] { "threshold1", "threshold2", "threshold3" };
const char* const ratioUpKeys[3] { "ratio1Up", "ratio2Up", "ratio3Up" };
const char* const ratioDownKeys[3] { "ratio1Down", "ratio2Down", "ratio3Down" };
const char* const kneeKeys[3] { "knee1", "knee2", "knee3" };
const char* const makeUpKeys[3] { "makeUpGain1", "makeUpGain2", "makeUpGain3" };
} // namespace

OTTCompressor::OTTCompressor (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    for (auto* meters : { &bandGainA, &bandLevelA, &bandGainB, &bandLevelB })
        for (auto& m : *meters)
            m.store (0.0f);

    on.resolve (info, context, "on");
    xoverLow.resolve (info, context, "xoverLow");
    xoverHigh.resolve (info, context, "xoverHigh");
    attack.resolve (info, context, "attack");
    release.resolve (info, context, "release");

    for (size_t n = 0; n < 3; ++n)
    {
        threshold[n].resolve (info, context, thresholdKeys[n]);
        ratioUp[n].resolve (info, context, ratioUpKeys[n]);
        ratioDown[n].resolve (info, context, ratioDownKeys[n]);
        knee[n].resolve (info, context, kneeKeys[n]);
        makeUp[n].resolve (info, context, makeUpKeys[n]);
    }

    drywetA.resolve (info, context, "drywetA");
    drywetB.resolve (info, context, "drywetB");
    outGain.resolve (info, context, "outGain");
    setEnableParam (on.getParam());

    // Just these two parameters feed the filter design, so they alone need a callback;
    // processBlock reads the other values it uses afresh in each block.
    for (auto* p : { xoverLow.getParam(), xoverHigh.getParam() })
        if (p != nullptr)
            p->addListener (this);

    outGainSmoother.reset (0);
    declareActivity (ActivityRule::base);
    initialise();
}

OTTCompressor::~OTTCompressor()
{
    // The members that audioParamChanged writes to still exist here; they are destroyed once this
    // body has ended.
    stopListeningToAllParams();
}

void OTTCompressor::createPorts()
{
    // A repeated call leaves the existing ports alone instead of adding them twice.
    if (! inputs.isEmpty())
        return;

    for (int k = 0; k < 4; ++k)
        ins[k] = addInput ("in" + juce::String (k));

    threshold3ModIn = addInput ("threshold3ModIn");
    drywetAModIn = addInput ("drywetAModIn");
    drywetBModIn = addInput ("drywetBModIn");
    outGainModIn = addInput ("outGainModIn");

    for (int k = 0; k < 4; ++k)
        outs[k] = addOutput ("out" + juce::String (k));
}

OTTCompressor::Section OTTCompressor::designSection (bool highPass, double frequency, double fs) noexcept
{
    // Above fs / 2 the tangent turns negative and the section unstable: at 0.6 fs, k would be
    // about -3.08 and a2 about 2.42, where a stable section needs a2 below 1.
    const double f = juce::jmin (frequency, fs / 2.0);
    // Bilinear transform with the frequency prewarped, so the digital corner lands on f. Example
    // for f = fs / 4: k = 1 and d = 3.414, so the low-pass gets b0 = b2 = 0.293 and b1 = 0.586,
    // the high-pass the same with b1 = -0.586, and both share a1 = 0 and a2 = 0.172.
    const double k = std::tan (juce::MathConstants<double>::pi * f / fs);
    const double root2 = std::sqrt (2.0);
    const double d = 1.0 + root2 * k + k * k;
    Section s;

    if (highPass)
    {
        s.b0 = s.b2 = (float) (1.0 / d);
        s.b1 = (float) (-2.0 / d);
    }
    else
    {
        s.b0 = s.b2 = (float) (k * k / d);
        s.b1 = (float) (2.0 * k * k / d);
    }

    s.a1 = (float) (2.0 * (k * k - 1.0) / d);
    s.a2 = (float) ((1.0 - root2 * k + k * k) / d);
    return s;
}

void OTTCompressor::updateCrossover() noexcept
{
    const double fs = crossoverRate.load();
    const double frequencies[2] { xoverLow.get(), xoverHigh.get() };
    // Two writers at once would spoil the parity: both adding their first step takes the count
    // from 0 to 2, which is even although both are still writing.
    const juce::SpinLock::ScopedLockType lock (writerLock);

    pendingSequence.fetch_add (1, std::memory_order_acq_rel); // odd: being written

    for (int point = 0; point < 2; ++point)
    {
        for (int high = 0; high < 2; ++high)
        {
            const auto s = designSection (high != 0, frequencies[point], fs);
            // Five floats per section in the order b0, b1, b2, a1, a2, which takePendingCrossover
            // relies on. The high-pass of point 1 starts at (1 * 2 + 1) * 5 = 15 and becomes
            // active[3].
            const size_t base = (size_t) (point * 2 + high) * 5;
            pending[base + 0].store (s.b0, std::memory_order_release);
            pending[base + 1].store (s.b1, std::memory_order_release);
            pending[base + 2].store (s.b2, std::memory_order_release);
            pending[base + 3].store (s.a1, std::memory_order_release);
            pending[base + 4].store (s.a2, std::memory_order_release);
        }
    }

    pendingSequence.fetch_add (1, std::memory_order_acq_rel); // even: complete
    // Raised after the count is even again, so a reader that sees the flag finds this write
    // complete unless another one has begun.
    crossoverChanged.store (true, std::memory_order_release);
}

bool OTTCompressor::takePendingCrossover() noexcept
{
    // The flag is cleared before the copy, not after it: a write that finishes during the copy
    // raises it again and is picked up by a later call.
    if (! crossoverChanged.exchange (false, std::memory_order_acq_rel))
        return false;

    const unsigned before = pendingSequence.load (std::memory_order_acquire);
    // Filled locally first, so a copy that turns out to be torn never reaches the active filters.
    std::array<Section, 4> copy;

    for (size_t k = 0; k < 4; ++k)
    {
        copy[k].b0 = pending[k * 5 + 0].load (std::memory_order_acquire);
        copy[k].b1 = pending[k * 5 + 1].load (std::memory_order_acquire);
        copy[k].b2 = pending[k * 5 + 2].load (std::memory_order_acquire);
        copy[k].a1 = pending[k * 5 + 3].load (std::memory_order_acquire);
        copy[k].a2 = pending[k * 5 + 4].load (std::memory_order_acquire);
    }

    // The coefficients are stored with release and read with acquire (rather than relaxed with a
    // fence, which ThreadSanitizer cannot follow): a coefficient of a later write makes the
    // sequence read below see that write's odd step.
    if ((before & 1u) != 0 || pendingSequence.load (std::memory_order_acquire) != before)
    {
        crossoverChanged.store (true, std::memory_order_release); // a writer was busy: next block
        return false;
    }

    active = copy;
    return true;
}

void OTTCompressor::audioParamChanged (const juce::String&, int, float, int)
{
    // The arguments are not needed: both points are designed again from the current parameter
    // values, whichever of the two moved.
    updateCrossover();
}

// Called from prepare but not from reset, so a reset lets the filters ring on from their old
// state.
void OTTCompressor::clearFilterStates() noexcept
{
    for (auto& stream : states)
        for (auto& channel : stream)
            channel.fill ({});
}

void OTTCompressor::reset()
{
    outGainSmoother.setCurrentAndTargetValue (outGain.get());
    updateCrossover();
    takePendingCrossover();
}

void OTTCompressor::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    // Has to come before reset, whose updateCrossover designs the filters for this rate.
    crossoverRate.store (newSampleRate);
    reset();

    const int size = juce::jmax (Node::maxBlockSize, newBlockSize);

    for (size_t s = 0; s < 2; ++s)
    {
        work[s].setSize (2, size, false, true, true);

        for (auto& b : bandBuffers[s])
            b.setSize (2, size, false, true, true);

        for (size_t b = 0; b < 3; ++b)
        {
            auto& c = compressors[s][b];
            c.prepare (newSampleRate);
            c.setOffsets (bandSettings[b].lowerOffset, 0.0f);
            c.updateKnee();
            c.setThreshold (bandSettings[b].threshold);
            c.setRatios (4.17f);
        }

        mixers[s].prepare ({ newSampleRate, (juce::uint32) size, 2 });
        mixers[s].setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
    }

    gains.assign ((size_t) size, 1.0f);
    clearFilterStates();

    // The smoother advances once per block, so its length is counted in blocks that together last
    // about half a second: at 48000 Hz and 512 samples, 0.5 / 512 * 48000 = 46.9, floored to 46
    // steps.
    outGainSmoother.reset ((int) std::floor ((double) (0.5f / (float) juce::jmax (1, newBlockSize)) * newSampleRate));
    outGainSmoother.setCurrentAndTargetValue (outGain.get());
}

void OTTCompressor::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    // Also bounded by the work buffer, which has no samples until prepare has run; n is then 0.
    const int n = juce::jmin (clampBlockLength (numSamples), work[0].getNumSamples());
    sumInputs (n);
    takePendingCrossover();

    // Modulation is added to the plain mix value and the sum clamped to 0..1, so 0.8 with 0.5 of
    // modulation is fully wet. Output gain and third threshold are instead modulated on their
    // normalised position and then converted back. Each modulation input counts with its first
    // sample for the whole block.
    const float wet[2] { juce::jlimit (0.0f, 1.0f, drywetA.get() + firstSample (*drywetAModIn)),
                         juce::jlimit (0.0f, 1.0f, drywetB.get() + firstSample (*drywetBModIn)) };
    outGainSmoother.setTargetValue (outGain.fromNormalised (outGain.getNormalised() + firstSample (*outGainModIn)));
    const float threshold3 = threshold[2].fromNormalised (threshold[2].getNormalised() + firstSample (*threshold3ModIn));

    for (size_t s = 0; s < 2; ++s)
    {
        for (size_t b = 0; b < 3; ++b)
        {
            auto& c = compressors[s][b];
            c.setAttack (s == 0 ? bandSettings[b].attackA : bandSettings[b].attackB);
            c.setRelease (bandSettings[b].release);
            c.setThreshold (b == 2 ? threshold3 : threshold[b].get());
            c.setMakeUp (makeUp[b].get());
            c.setUpwardRatio (ratioUp[b].get());
            c.setDownwardRatio (ratioDown[b].get());
        }

        work[s].copyFrom (0, 0, ins[s * 2]->buffer, 0, 0, n);
        work[s].copyFrom (1, 0, ins[s * 2 + 1]->buffer, 0, 0, n);

        mixers[s].setWetMixProportion (wet[s]);
        juce::dsp::AudioBlock<float> dry (work[s].getArrayOfWritePointers(), 2, (size_t) n);
        // The dry signal has to be stored now, because work[s] is cleared further down and reused
        // for the sum of the bands.
        mixers[s].pushDrySamples (dry);
    }

    inputLevelA.store (peakDb (work[0].getReadPointer (0), n));

    const auto& lp0 = active[0];
    const auto& hp0 = active[1];
    const auto& lp1 = active[2];
    const auto& hp1 = active[3];

    for (size_t s = 0; s < 2; ++s)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& st = states[s][(size_t) ch];
            const auto* x = work[s].getReadPointer (ch);
            auto* low = bandBuffers[s][0].getWritePointer (ch);
            auto* mid = bandBuffers[s][1].getWritePointer (ch);
            auto* high = bandBuffers[s][2].getWritePointer (ch);

            for (int i = 0; i < n; ++i)
            {
                // The inner call runs first and feeds the second pass, and each pass owns a state,
                // as two passes sharing one would mix their histories. Low and high are filtered
                // straight from the input; mid goes through the high-pass of point 0 and then the
                // low-pass of point 1.
                low[i] = runSection (lp0, st[1], runSection (lp0, st[0], x[i]));
                high[i] = runSection (hp1, st[3], runSection (hp1, st[2], x[i]));
                const float m = runSection (hp0, st[5], runSection (hp0, st[4], x[i]));
                mid[i] = runSection (lp1, st[7], runSection (lp1, st[6], m));
            }
        }

        // Possible only now that all bands are split: x pointed into this same buffer.
        work[s].clear (0, n);

        for (size_t b = 0; b < 3; ++b)
        {
            auto& band = bandBuffers[s][b];
            auto& c = compressors[s][b];
            // One gain per sample, applied to both channels below, which keeps their balance. The
            // gains buffer is shared by every band and stream, so it must be used up before the
            // next band overwrites it.
            c.process (band.getReadPointer (0), gains.data(), n);

            float lowest = n > 0 ? gains[0] : 1.0f;

            for (int i = 1; i < n; ++i)
                lowest = juce::jmin (lowest, gains[(size_t) i]);

            // The make-up is subtracted again so that the meter shows the compressor's own change:
            // a lowest gain of 0.5 with 6 dB of make-up reads about -12 dB. The floor applies
            // before the subtraction, so the stored value can lie below -100.
            const float lowestDb = lowest > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (lowest)) : -100.0f;
            (s == 0 ? bandGainA : bandGainB)[b].store (lowestDb - makeUp[b].get());
            (s == 0 ? bandLevelA : bandLevelB)[b].store (c.getBlockMaxLevel());

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* in = band.getReadPointer (ch);
                auto* sum = work[s].getWritePointer (ch);

                for (int i = 0; i < n; ++i)
                    sum[i] += in[i] * gains[(size_t) i];
            }
        }
    }

    // Read before the step, so the block ramps from the gain where the last one ended to the new
    // one, without a jump at the border.
    const float previous = outGainSmoother.getCurrentValue();
    const float next = outGainSmoother.getNextValue();

    for (size_t s = 0; s < 2; ++s)
    {
        // Scaled before the mix, so the output gain acts on the wet part and leaves the dry part
        // as it came in.
        work[s].applyGainRamp (0, n, decibelsToGain (previous, levelSilenceDb), decibelsToGain (next, levelSilenceDb));
        juce::dsp::AudioBlock<float> wetBlock (work[s].getArrayOfWritePointers(), 2, (size_t) n);
        mixers[s].mixWetSamples (wetBlock);
    }

    // k / 2 picks the stream and k % 2 the channel: output 3 is the right channel of stream B.
    for (int k = 0; k < 4; ++k)
        outs[k]->buffer.copyFrom (0, 0, work[(size_t) (k / 2)], k % 2, 0, n);

    outputLevelA.store (peakDb (work[0].getReadPointer (0), n));
}

// Filter states, compressors and the gain smoother are not advanced here, so processing resumes
// from where it stopped.
void OTTCompressor::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    for (auto* out : outs)
        out->buffer.clear (0, n);
}
} // namespace brc
