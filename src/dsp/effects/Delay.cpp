/*
 * Runs two stereo echo loops from one set of controls. Each active block works out the feedback,
 * wet amounts, gain step and delay target, copies the inputs into the output buffers and lets
 * processStream work there in place. The wasActive flag ties the block methods together:
 * processInactive clears the loops once when it finds the flag set, and processBlock clears them
 * before the first active block. linesHeld decides whether a block is echoed or copied straight
 * through, and prepare has to set the line lengths before setWorkingMemory can allocate them.
 */
#include "dsp/effects/Delay.h"

#include <cmath>

namespace brc
{
namespace
{
// Longest left delay plus the right side's lag plus 8 spare samples: at 48000 Hz, 192000 + 500 + 8
// = 192508. Only normalRightOffset is counted, so pingPongRightOffset must not grow beyond it.
int linesCapacity (double rate) noexcept
{
    return (int) std::ceil (Delay::maximumDelaySeconds * rate) + Delay::normalRightOffset + 8;
}
} // namespace

// The index fixes the role: reset and processStream give filters 0 and 1 the low control and
// filters 2 and 3 the high one, left before right, so this order cannot change alone.
Delay::Stream::Stream()
{
    cuts[0] = std::make_unique<brcdsp::ButterworthFilter> (brcdsp::butterworthHighPass);
    cuts[1] = std::make_unique<brcdsp::ButterworthFilter> (brcdsp::butterworthHighPass);
    cuts[2] = std::make_unique<brcdsp::ButterworthFilter> (brcdsp::butterworthLowPass);
    cuts[3] = std::make_unique<brcdsp::ButterworthFilter> (brcdsp::butterworthLowPass);
}

Delay::Delay (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    freq.resolve (info, context, "freq");
    feedback.resolve (info, context, "feedback");
    pingpong.resolve (info, context, "pingpong");
    delayTimeMs.resolve (info, context, "delayTimeMs");
    delayTimeRhythm.resolve (info, context, "delayTimeRhythm");
    temposync.resolve (info, context, "temposync");
    low.resolve (info, context, "low");
    high.resolve (info, context, "high");
    drywetA.resolve (info, context, "drywetA");
    drywetB.resolve (info, context, "drywetB");
    on.resolve (info, context, "on");
    outGain.resolve (info, context, "outGain");
    setEnableParam (on.getParam());
    // With an engine the lines wait for setWorkingMemory; without one, prepare allocates them
    // itself.
    setMemoryOnDemand (context.engine != nullptr);

    declareActivity (ActivityRule::base);
    initialise();
}

Delay::~Delay() = default;

void Delay::createPorts()
{
    // A second call must not add the ports again.
    if (! inputs.isEmpty())
        return;

    for (int k = 0; k < 4; ++k)
        ins[k] = addInput ("in" + juce::String (k));

    delayTimeMsModIn = addInput ("delayTimeMsModIn");
    drywetAModIn = addInput ("drywetAModIn");
    drywetBModIn = addInput ("drywetBModIn");
    outGainModIn = addInput ("outGainModIn");

    for (int k = 0; k < 4; ++k)
        outs[k] = addOutput ("out" + juce::String (k));
}

// A note value is a fraction of a four-beat bar, so "1/16" gives 4/16 = 0.25 beats. The match is
// exact, and "full bar" has no line of its own: it reaches the final return.
double Delay::beatsForText (const juce::String& text) noexcept
{
    if (text == "1/64") return 4.0 / 64.0;
    if (text == "1/32") return 4.0 / 32.0;
    if (text == "1/16") return 4.0 / 16.0;
    if (text == "1/8") return 4.0 / 8.0;
    if (text == "1/4") return 1.0;
    if (text == "1/2") return 2.0;
    return 4.0;
}

double Delay::syncedSeconds (double beats, double bpm) noexcept
{
    // The negated comparison also catches NaN, which fails every ordering test. An infinite tempo
    // is replaced too, as it would give a time of zero.
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        bpm = 120.0;

    double seconds = beats * 60.0 / bpm;

    // Four beats at 40 bpm last 6 s and become 3 s; a time of exactly 4 s is left alone.
    while (seconds > maximumDelaySeconds)
        seconds *= 0.5;

    return seconds;
}

// Synced example: "1/8" at 120 bpm is 0.5 beats, so 0.25 s, or 12000 samples at 48000 Hz.
float Delay::targetDelaySamples() const noexcept
{
    double seconds;

    if (temposync.get() == 1.0f)
    {
        const auto& choices = delayTimeRhythm.getChoices();
        const int index = delayTimeRhythm.getIndex();
        const double beats = juce::isPositiveAndBelow (index, choices.size()) ? beatsForText (choices.getReference (index)) : 4.0;
        seconds = syncedSeconds (beats, (double) tempo);
    }
    else
    {
        // The modulation is added on the normalised scale, before the mapping to seconds, so an
        // offset follows the parameter's own range and curve.
        seconds = (double) delayTimeMs.fromNormalised (delayTimeMs.getNormalised() + firstSample (*delayTimeMsModIn));
    }

    return (float) juce::jmax (1.0, seconds * sampleRate);
}

// Empties the feedback path only. The cut filters and the mixer keep their state here, which is
// why processInactive clears those separately.
void Delay::clearLoops() noexcept
{
    for (auto& s : streams)
    {
        s.loop.reset();
        s.left.reset();
        s.right.reset();
    }
}

// Jumps every smoothed control to its present value, so the next block starts without a glide from
// old settings.
void Delay::reset()
{
    for (auto& s : streams)
    {
        s.cuts[0]->setCutoffImmediately (low.get());
        s.cuts[1]->setCutoffImmediately (low.get());
        s.cuts[2]->setCutoffImmediately (high.get());
        s.cuts[3]->setCutoffImmediately (high.get());
    }

    outGainDb.setCurrentAndTargetValue (outGain.get());
    clearLoops();

    // Without the modulation input: the free time is the parameter's own.
    const float samples = temposync.get() == 1.0f ? targetDelaySamples()
                                                  : (float) juce::jmax (1.0, (double) delayTimeMs.get() * sampleRate);

    for (auto& s : streams)
        s.time.setCurrentAndTargetValue (samples);

    // The entries of outs are null until createPorts has filled them.
    for (auto* out : outs)
        if (out != nullptr)
            out->buffer.clear();
}

int Delay::getTailGapSamples() const noexcept
{
    return linesCapacity (sampleRate);
}

// Allocates at the lengths last given by prepare, or frees the lines.
void Delay::setWorkingMemory (bool allocated)
{
    for (auto& s : streams)
    {
        for (auto* line : { &s.left, &s.right })
        {
            if (allocated)
                line->prepare (1);
            else
                line->release();
        }
    }

    linesHeld = allocated;
    wasActive = false; // the loops start clear
}

// The reset at the end is needed besides the early one: it runs once the lines, filters and ramp
// lengths are set up for the new rate, and puts their values back on the controls.
void Delay::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    const int size = juce::jmax (Node::maxBlockSize, newBlockSize);
    const juce::dsp::ProcessSpec spec { newSampleRate, (juce::uint32) size, 2 };

    // On demand, the lines are sized only while the module holds them.
    const bool holdLines = ! isMemoryOnDemand() || linesHeld;

    for (auto& s : streams)
    {
        s.loop.prepare (spec);
        s.left.setMaximumDelayInSamples (linesCapacity (newSampleRate));
        s.right.setMaximumDelayInSamples (linesCapacity (newSampleRate));

        if (holdLines)
        {
            s.left.prepare (1);
            s.right.prepare (1);
        }
        // The mix starts where the controls are, without a glide from full wet.
        const float wet = juce::jlimit (0.0f, 1.0f, (&s == &streams[0] ? drywetA : drywetB).get());
        s.mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
        s.mixer.setWetMixProportion (pingpong.get() != 0.0f ? 0.5f * wet : wet);
        // Preparing the mixer snaps its gain ramps to their targets, so the rule and the
        // proportion have to be set first.
        s.mixer.prepare (spec);
        s.time.reset ((int) std::floor (0.1 * newSampleRate));

        for (auto& f : s.cuts)
        {
            f->setSampleRate ((float) newSampleRate);
            f->resetCutoffSmoother ((int) std::floor (0.001 * newSampleRate));
            f->clearState();
        }
    }

    // This ramp moves one step per block, not per sample, so its length is half a second counted
    // in blocks: 512 samples at 48000 Hz give floor (46.875) = 46 steps.
    outGainDb.reset ((int) std::floor ((double) (0.5f / (float) juce::jmax (1, newBlockSize)) * newSampleRate));
    feedbackRamp.prepare (newSampleRate, size);
    feedbackRamp.setRampLength (0.01);
    wasActive = false;
    linesHeld = holdLines;

    reset();
}

// Counts the delay lines of both streams; the filters, the mixer and the ramps are left out.
size_t Delay::getMemoryInBytes() const noexcept
{
    size_t bytes = 0;

    for (const auto& s : streams)
        bytes += (size_t) (s.left.getMemoryInBytes() + s.right.getMemoryInBytes());

    return bytes;
}

// Works in place on x, which holds the input on entry and the mixed output on return. feedbackRamp
// must already have been run for this block, since both streams read its buffer.
void Delay::processStream (Stream& s, float* const* x, int n, float wet, bool pingPong, float loopCutoff,
                           float gainStart, float gainEnd) noexcept
{
    // Ping-pong halves the proportion. Under sin3dB, full wet then means 0.5, where dry and wet
    // both have a gain of about 0.71, so the dry signal never fades out.
    s.mixer.setWetMixProportion (pingPong ? 0.5f * wet : wet);
    // The dry signal has to be stored now, because the loop below overwrites x with the echoes.
    s.mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (x, 2, (size_t) n));
    s.loop.setCutoffFrequency (loopCutoff);

    const float offset = (float) (pingPong ? pingPongRightOffset : normalRightOffset);
    // Without a running ramp the delays are set once for the block; otherwise they move with each
    // sample.
    const bool ramping = s.time.isSmoothing();

    if (! ramping)
    {
        const float d = s.time.getCurrentValue();
        s.left.setDelay (d);
        s.right.setDelay (d + offset);
    }

    const float* fb = feedbackRamp.getSmoothedBuffer();
    float* xl = x[0];
    float* xr = x[1];

    for (int i = 0; i < n; ++i)
    {
        if (ramping)
        {
            const float d = s.time.getNextValue();
            s.left.setDelay (d);
            s.right.setDelay (d + offset);
        }

        // The low-pass sits between reading and writing, so the first echo is already filtered and
        // each repeat is filtered again.
        const float yl = s.loop.processLowPass (0, s.left.popSample (0));
        const float yr = s.loop.processLowPass (1, s.right.popSample (0));

        if (pingPong)
        {
            // Only the left line takes input, and each line feeds the other. With fb 0.5 and the
            // filter ignored, a 1 on the left input enters as 0.5, sounds left after D samples,
            // then right at 0.25 after another D + 50, and re-enters the left line at 0.125.
            s.left.pushSample (0, (xl[i] + xr[i]) * 0.5f + fb[i] * yr);
            s.right.pushSample (0, fb[i] * yl);
            xl[i] = yl;
            xr[i] = yr;
        }
        else
        {
            s.left.pushSample (0, yl * fb[i] + xl[i]);
            s.right.pushSample (0, yr * fb[i] + xr[i]);
            xl[i] = yl;
            // Only the output is inverted; the right loop above was fed the uninverted yr.
            xr[i] = -yr;
        }
    }

    s.cuts[0]->process (xl, xl, n, low.get(), false);
    s.cuts[1]->process (xr, xr, n, low.get(), false);
    s.cuts[2]->process (xl, xl, n, high.get(), false);
    s.cuts[3]->process (xr, xr, n, high.get(), false);

    const float g0 = decibelsToGain (gainStart, levelSilenceDb);
    const float g1 = decibelsToGain (gainEnd, levelSilenceDb);
    // The gain moves linearly within the block and stops one step short of g1, where the next
    // block carries on. From 0.5 to 1 over 4 samples it takes 0.5, 0.625, 0.75 and 0.875.
    const float step = n > 0 ? (g1 - g0) / (float) n : 0.0f;

    for (int ch = 0; ch < 2; ++ch)
    {
        float g = g0;

        for (int i = 0; i < n; ++i, g += step)
            x[ch][i] *= g;
    }

    s.mixer.mixWetSamples (juce::dsp::AudioBlock<float> (x, 2, (size_t) n));
}

void Delay::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    if (! linesHeld)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (ins[k]->buffer.hasBeenCleared())
                outs[k]->buffer.clear();
            else
                outs[k]->buffer.copyFrom (0, 0, ins[k]->buffer, 0, 0, n);
        }

        // Setting the flag here lets a following processInactive clear the filters and the mixer.
        // setWorkingMemory drops it again, so newly allocated lines start empty.
        wasActive = true;
        return;
    }

    if (! wasActive)
        clearLoops();

    // Keeps the loop gain below 1 at full feedback: a control value of 1 gives 0.67 to the power
    // 0.9, about 0.70, and 0.5 gives about 0.37.
    const float fb = std::pow (feedback.get() * 0.67f, 0.9f);
    feedbackRamp.process (fb, n);

    const float wet[2] { juce::jlimit (0.0f, 1.0f, drywetA.get() + firstSample (*drywetAModIn)),
                         juce::jlimit (0.0f, 1.0f, drywetB.get() + firstSample (*drywetBModIn)) };

    outGainDb.setTargetValue (outGain.fromNormalised (outGain.getNormalised() + firstSample (*outGainModIn)));
    const float gainStart = outGainDb.getCurrentValue();
    // Advances the gain by the single step this block is allowed; processStream spreads it over
    // the samples.
    outGainDb.getNextValue();
    const float gainEnd = outGainDb.getCurrentValue();

    const float samples = targetDelaySamples();
    // Holds the loop filter below half the sample rate: at 44100 Hz the limit is 19845 Hz.
    const float loopCutoff = juce::jmin (freq.get(), 0.45f * (float) sampleRate);
    const bool pingPong = pingpong.get() != 0.0f;

    for (size_t st = 0; st < 2; ++st)
    {
        auto& s = streams[st];
        s.time.setTargetValue (samples);

        // The outputs are the work buffers: the inputs are read, never written.
        float* x[2] { outs[2 * st]->buffer.getWritePointer (0), outs[2 * st + 1]->buffer.getWritePointer (0) };

        for (int side = 0; side < 2; ++side)
        {
            const auto& in = ins[2 * st + (size_t) side]->buffer;

            if (in.hasBeenCleared())
                juce::FloatVectorOperations::clear (x[side], n);
            else
                juce::FloatVectorOperations::copy (x[side], in.getReadPointer (0), n);
        }

        processStream (s, x, n, wet[st], pingPong, loopCutoff, gainStart, gainEnd);
    }

    wasActive = true;
}

// The states are cleared once, on the first inactive block after an active one; later calls only
// silence the outputs.
void Delay::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    if (wasActive)
    {
        clearLoops();

        for (auto& s : streams)
        {
            for (auto& f : s.cuts)
                f->clearState();

            s.mixer.reset();
        }

        wasActive = false;
    }

    for (auto* out : outs)
        out->buffer.clear (0, n);
}
} // namespace brc
