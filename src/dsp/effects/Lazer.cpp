/*
 * Runs the input through three frequency-shifter lines and mixes it back twice: first with "mix"
 * against a copy of the input, then with "drywet" in the JUCE mixer. Parameters and modulation are
 * read once per block, while the feedback and blend gains come as one smoothed value per sample.
 * prepare must run first, as it sizes the buffers that bound each block and marks the lines for a
 * restart. Both copies of the input must be taken before the mono sum, which overwrites the left
 * channel in place.
 */
#include "dsp/effects/Lazer.h"

#include <cmath>

namespace brc
{
Lazer::Lazer (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    amount.resolve (info, context, "amount");
    shift.resolve (info, context, "shift");
    feedback.resolve (info, context, "feedback");
    mix.resolve (info, context, "mix");
    spread.resolve (info, context, "spread");
    drywet.resolve (info, context, "drywet");
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());

    declareActivity (ActivityRule::base);
    initialise();
}

Lazer::~Lazer() = default;

void Lazer::createPorts()
{
    if (! inputs.isEmpty())
        return;

    addStereoAmountPorts (*this);
}

void Lazer::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    const int size = juce::jmax (Node::maxBlockSize, newBlockSize);
    work.setSize (2, size, false, true, true);
    wet.setSize (2, size, false, true, true);
    dryCopy.setSize (2, size, false, true, true);

    for (auto* s : { &feedbackGain, &dryGain, &wetGain })
    {
        s->prepare (newSampleRate, size);
        s->setRampLength (0.05);
    }

    for (auto& line : lines)
        line.reset();

    highPass.setNumChannels (2);
    highPass.reset();
    highPass.setHighPass (20.0, newSampleRate);
    // Any value but 4 makes the next processBlock reset the lines.
    state = 1;

    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, drywet.get())); // no glide from full wet
    // The mixer snaps its gains to the proportion set before this call; set afterwards, it would
    // ramp there.
    mixer.prepare ({ newSampleRate, (juce::uint32) size, 2 });
}

size_t Lazer::getMemoryInBytes() const noexcept
{
    // Three stereo float buffers: 512 samples give 3 x 2 x 512 x 4 = 12288 bytes. The mixer,
    // smoothers and filter states are not counted.
    return 3 * 2 * (size_t) work.getNumSamples() * sizeof (float);
}

void Lazer::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), work.getNumSamples());
    sumInputs (n);

    const Input* in[2] { in0, in1 };

    for (int ch = 0; ch < 2; ++ch)
    {
        if (in[ch]->buffer.hasBeenCleared())
            work.clear (ch, 0, n);
        else
            work.copyFrom (ch, 0, in[ch]->buffer, 0, 0, n);
    }

    float* x[2] { work.getWritePointer (0), work.getWritePointer (1) };
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, drywet.get() + firstSample (*drywetModIn)));
    mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (x, 2, (size_t) n));

    const float r = juce::jlimit (0.0f, 1.0f, amount.get() + firstSample (*amountModIn));
    // "amount" scales the normalised position, not the value, so at r = 0 all three parameters sit
    // at the bottom of their ranges.
    const float fbScaled = feedback.fromNormalised (feedback.getNormalised() * r);
    const float spreadScaled = spread.fromNormalised (spread.getNormalised() * r);
    const float shiftScaled = shift.fromNormalised (shift.getNormalised() * r);
    feedbackTarget = 0.7f * fbScaled;
    // A scaled spread of 0.5 gives s = 1 and ratio = 2, so a shift of 100 Hz puts the lines at 50,
    // 100 and 200 Hz. Spread 0 gives a ratio of about 1.41, spread 1 gives 4.
    const float s = std::pow (2.0f, 2.0f * spreadScaled - 1.0f);
    const float ratio = std::pow (2.0f, s);

    // The first block after prepare starts every line from rest.
    if (state != 4)
    {
        state = 4;

        for (auto& line : lines)
            line.reset();
    }

    // Keeps the stereo input for the inner blend, because mono shares its memory with x[0].
    for (int ch = 0; ch < 2; ++ch)
        dryCopy.copyFrom (ch, 0, work, ch, 0, n);

    feedbackGain.process (feedbackTarget, n);
    const float* fb = feedbackGain.getSmoothedBuffer();

    float* mono = x[0];

    for (int i = 0; i < n; ++i)
        mono[i] = (x[0][i] + x[1][i]) * 0.5f;

    wet.clear (0, n);
    float* wl = wet.getWritePointer (0);
    float* wr = wet.getWritePointer (1);

    for (int a = 0; a < 3; ++a)
    {
        // Exponents -1, 0 and 1 give shift / ratio, shift and shift x ratio. setFrequency changes
        // only the oscillator's step, so its phase runs on across blocks.
        lineHz[(size_t) a] = shiftScaled * std::pow (ratio, (float) (a - 1));
        lines[(size_t) a].setFrequency (lineHz[(size_t) a], sampleRate);
    }

    for (int i = 0; i < n; ++i)
    {
        // Processed once per sample and shared by both sides; a second call would advance the
        // line's oscillator and filters twice.
        const float middle = lines[1].process (mono[i], fb[i]);
        wl[i] = 0.5f * middle + lines[0].process (mono[i], fb[i]);
        wr[i] = 0.5f * middle + lines[2].process (mono[i], fb[i]);
    }

    highPass.processBlock (wl, wl, n, 0);
    highPass.processBlock (wr, wr, n, 1);

    const float blend = juce::jlimit (0.0f, 1.0f, mix.get());
    dryGain.process (1.0f - blend, n);
    wetGain.process (blend, n);
    const float* dg = dryGain.getSmoothedBuffer();
    const float* wg = wetGain.getSmoothedBuffer();

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* w = wet.getReadPointer (ch);
        const float* d = dryCopy.getReadPointer (ch);
        float* y = x[ch];

        for (int i = 0; i < n; ++i)
            y[i] = w[i] * wg[i] + d[i] * dg[i];
    }

    // The dry side is the input pushed at the start of the block, so the pushed and mixed lengths
    // must both be n.
    mixer.mixWetSamples (juce::dsp::AudioBlock<float> (x, 2, (size_t) n));
    out0->buffer.copyFrom (0, 0, work, 0, 0, n);
    out1->buffer.copyFrom (0, 0, work, 1, 0, n);
}

void Lazer::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    // state stays 4, so the next active block continues from the lines' stored phase and feedback
    // instead of from rest.
    const int n = clampBlockLength (numSamples);
    out0->buffer.clear (0, n);
    out1->buffer.clear (0, n);
}
} // namespace brc
