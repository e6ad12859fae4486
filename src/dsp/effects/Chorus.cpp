/*
 * A stereo chorus that saturates the input, sends it through a delay swept by LFOs, filters it,
 * feeds part of it back and mixes it with the dry signal. processBlock fills the LFO buffers
 * first, then follows a change of mode, and then runs processClean for mode 0 or processJuno for
 * modes 1 to 3, both working in place on the output buffers. While the module is inactive, the
 * LFOs and the mode are still followed, so that processing resumes from the right place. prepare
 * has to run first, since it sizes the LFO buffers that limit the block length.
 */
#include "dsp/effects/Chorus.h"

namespace brc
{
namespace
{
float saturate (float u) noexcept
{
    const double d = u;
    return (float) (d * (d * d + 27.0) / (9.0 * d * d + 27.0));
}

// With an LFO between -1 and 1, the full depth sweeps the delay from 1.5 to 5 ms.
constexpr float baseDelaySeconds = 0.00325f;
constexpr float junoDepthSeconds = 0.00175f;
} // namespace

Chorus::Chorus (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    amount.resolve (info, context, "amount");
    rate.resolve (info, context, "rate");
    depth.resolve (info, context, "depth");
    fb.resolve (info, context, "fb");
    junoOn.resolve (info, context, "juno_on");
    mode.resolve (info, context, "mode");
    drywet.resolve (info, context, "drywet");
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());

    declareActivity (ActivityRule::base);
    initialise();
}

Chorus::~Chorus() = default;

void Chorus::createPorts()
{
    // A repeated call must not add the ports a second time.
    if (! inputs.isEmpty())
        return;

    addStereoAmountPorts (*this);
}

void Chorus::applyModeSettings (int m) noexcept
{
    // Mode 3 sets just the C range because the D rate is 0 outside mode 0. Modes 1 and 2 have
    // fixed rates and leave the ranges as they are.
    if (m == 0)
    {
        cMin = 0.005f;
        cMax = 5.0f;
        dMin = 0.5f;
        dMax = 25.0f;
    }
    else if (m == 3)
    {
        cMin = 0.05f;
        cMax = 15.0f;
    }
}

void Chorus::clearDelays() noexcept
{
    // The LFO phases are left alone, so clearing the delays does not restart the sweep.
    for (auto& s : sides)
    {
        s.unitLowPass.reset();
        s.line.reset();
        s.bbd.reset();
    }
}

void Chorus::reset()
{
    clearDelays();
    applyModeSettings (mode.getIndex());
}

void Chorus::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    // Sizes the LFO buffers below; processBlock and processInactive cut their block length to that
    // size.
    const int size = juce::jmax (Node::maxBlockSize, newBlockSize);
    const juce::dsp::ProcessSpec one { newSampleRate, (juce::uint32) size, 1 };
    const juce::dsp::ProcessSpec two { newSampleRate, (juce::uint32) size, 2 };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& s = sides[ch];
        // The clean sweep reaches 1.95 x 0.8 ms; the line holds 2 ms.
        s.line.setMaximumDelayInSamples ((int) std::ceil (0.002 * newSampleRate) + 16);
        s.line.prepare (1);
        s.unitLowPass.prepare (one);
        // Held below half the sample rate: at 22050 Hz the corner becomes about 9922 Hz instead of
        // 10000.
        s.unitLowPass.setCutoffFrequency (juce::jmin (10000.0f, 0.45f * (float) newSampleRate));
        s.bbd.prepare (newSampleRate);

        // The left sines start at -60 degrees and the right ones at -90. Both sides run at the
        // same rates, so this offset of 30 degrees lasts and makes the two delays differ.
        if (ch == 0)
        {
            const float a = -juce::MathConstants<float>::pi / 3.0f;
            s.sineC.setState (std::sin (a), std::cos (a));
            s.sineD.setState (std::sin (a), std::cos (a));
            s.triangle.setPhase (juce::MathConstants<double>::pi - 2.0);
        }
        else
        {
            s.sineC.setState (-1.0f, 0.0f);
            s.sineD.setState (-1.0f, 0.0f);
            s.triangle.setPhase (-1.0);
        }

        s.lfoC.assign ((size_t) size, 0.0f);
        s.lfoD.assign ((size_t) size, 0.0f);
        s.lfoTri.assign ((size_t) size, 0.0f);

        s.depth1.reset ((int) std::floor (0.05 * newSampleRate));
        s.depth2.reset ((int) std::floor (0.05 * newSampleRate));
        s.fbGain.reset ((int) std::floor (0.01 * newSampleRate));
        s.feedbackState = 0.0f;
    }

    outputLowPass.prepare (two);
    outputLowPass.setCutoffFrequency (juce::jmin (12000.0f, 0.45f * (float) newSampleRate));
    feedbackHighPass.prepare (two);
    feedbackHighPass.setCutoffFrequency (60.0f);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, drywet.get())); // no glide from full wet
    mixer.prepare (two);

    reset();
}

size_t Chorus::getMemoryInBytes() const noexcept
{
    size_t bytes = 0;

    // The three LFO buffers of a side are given the same size, so one capacity is counted three
    // times.
    for (const auto& s : sides)
        bytes += s.line.getMemoryInBytes() + s.bbd.getMemoryInBytes() + 3 * s.lfoC.capacity() * sizeof (float);

    return bytes;
}

void Chorus::generateLfos (int n, float x) noexcept
{
    runLfos (n, x, true);
}

void Chorus::runLfos (int n, float x, bool keepValues) noexcept
{
    const int m = mode.getIndex();
    float c = 0.0f, d = 0.0f;

    // Here x is the rate already scaled by the amount, so the amount slows the LFOs of modes 0 and
    // 3, while modes 1 and 2 keep their fixed rates. A mode outside 0 to 3 leaves both rates at 0.
    if (m == 0 || m == 3)
        c = cMin * powerC.of (cMax / cMin, x);
    else if (m == 1)
        c = 0.6f;
    else if (m == 2)
        c = 8.0f;

    if (m == 0)
        d = dMin * powerD.of (dMax / dMin, x);

    rateC = c;
    rateD = d;
    n = juce::jmin (n, (int) sides[0].lfoC.size());

    for (auto& s : sides)
    {
        s.sineC.setFrequency (c, sampleRate);
        s.sineD.setFrequency (d, sampleRate);
    }

    // An inactive chorus only moves its LFOs on, so that they stand where they would.
    if (! keepValues)
    {
        brcdsp::CoupledSineOscillator::skipAll<4> ({ &sides[0].sineC, &sides[0].sineD, &sides[1].sineC, &sides[1].sineD }, n);
        brcdsp::ParabolicTriangleOscillator::skipAll<2> ({ &sides[0].triangle, &sides[1].triangle }, c, sampleRate, n);
        return;
    }

    for (auto& s : sides)
    {
        for (int i = 0; i < n; ++i)
        {
            s.lfoC[(size_t) i] = s.sineC.next();
            s.lfoD[(size_t) i] = s.sineD.next();
            s.lfoTri[(size_t) i] = s.triangle.next (c, sampleRate);
        }
    }
}

void Chorus::followModeChange() noexcept
{
    const int m = mode.getIndex();

    // Mode 0 runs through line and the others through bbd, so samples left from an earlier use
    // would sound again after a switch. lastMode also selects the path in processBlock, which is
    // why this runs before the audio is processed.
    if (m != lastMode)
    {
        clearDelays();
        applyModeSettings (m);
        lastMode = m;
    }
}

void Chorus::processClean (float* const* x, int n, float depthEff) noexcept
{
    const float fs = (float) sampleRate;
    const float capacity = (float) sides[0].line.getMaximumDelayInSamples();

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& s = sides[(size_t) ch];
        s.fbGain.setTargetValue (std::sqrt (fb.get()) * 0.5f);
        // The two sweeps are 0.6 and 0.2 ms at full depth, 28.8 and 9.6 samples at 48 kHz. With
        // sines between -1 and 1, the factors below run from 0.05 to 1.95, so the delay moves
        // between about 1.9 and 74.9 samples and stays above 0 unless the depth is 0.
        s.depth1.setTargetValue (fs * 0.0006f * depthEff);
        s.depth2.setTargetValue (fs * 0.0002f * depthEff);
        float* data = x[ch];

        for (int i = 0; i < n; ++i)
        {
            const float sat = saturate (0.75f * data[i] - s.feedbackState);
            const float h = s.depth1.getNextValue();
            const float g = s.depth2.getNextValue();
            const float d = juce::jlimit (0.0f, capacity,
                                          (0.95f * s.lfoC[(size_t) i] + 1.0f) * h + (0.95f * s.lfoD[(size_t) i] + 1.0f) * g);
            s.line.pushSample (0, sat);
            const float v = s.unitLowPass.processLowPass (0, s.line.popSample (0, d));
            const float y = outputLowPass.processLowPass (ch, v);
            data[i] = y;
            // Taken after the output low-pass and subtracted from the next input sample. The
            // high-pass keeps a constant offset from circulating in the loop.
            s.feedbackState = feedbackHighPass.processHighPass (ch, y * s.fbGain.getNextValue());
        }
    }
}

void Chorus::processJuno (float* const* x, int n, int m) noexcept
{
    const float fs = (float) sampleRate;
    const float base = baseDelaySeconds * fs;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& s = sides[(size_t) ch];
        s.bbd.setFilterFrequency (10000.0f);
        // Modes 1 and 2 ramp the feedback down to 0 instead of cutting it off.
        s.fbGain.setTargetValue (m == 3 ? std::sqrt (fb.get()) * 0.4f : 0.0f);
        const float junoDepth = junoDepthSeconds * fs;
        // Mode 1 uses the whole 1.75 ms, mode 2 a fifth of it (0.35 ms), and mode 3 follows the
        // depth parameter.
        s.depth1.setTargetValue (m == 1 ? junoDepth : m == 2 ? 0.2f * junoDepth : depth.get() * junoDepth);
        float* data = x[ch];
        const float sign = ch == 0 ? 1.0f : -1.0f;

        for (int i = 0; i < n; ++i)
        {
            const float in = m == 1 ? std::tanh (0.8f * data[i]) : std::tanh (0.75f * data[i] - s.feedbackState);
            const float dpt = s.depth1.getNextValue();
            // Mode 2 moves both channels together on the left sine. The other modes use the left
            // triangle with opposite signs: at 48 kHz with a depth of 84 samples, a value of 0.5
            // gives delays of 198 samples left and 114 right.
            const float lfo = m == 2 ? sides[0].lfoC[(size_t) i] : sign * sides[0].lfoTri[(size_t) i];
            s.bbd.setDelay (base + dpt * lfo);
            const float v = s.bbd.process (in);
            const float y = outputLowPass.processLowPass (ch, v);
            data[i] = y;
            s.feedbackState = feedbackHighPass.processHighPass (ch, y * s.fbGain.getNextValue());
        }
    }
}

void Chorus::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), (int) sides[0].lfoC.size());
    sumInputs (n);

    // One value serves the whole block. It scales the rate in modes 0 and 3, and the depth in mode
    // 0.
    const float a = juce::jlimit (0.0f, 1.0f, amount.get() + firstSample (*amountModIn));
    const float wet = juce::jlimit (0.0f, 1.0f, drywet.get() + firstSample (*drywetModIn));
    generateLfos (n, rate.get() * a);
    followModeChange();

    float* x[2] { out0->buffer.getWritePointer (0), out1->buffer.getWritePointer (0) };
    const Input* in[2] { in0, in1 };

    for (int ch = 0; ch < 2; ++ch)
    {
        if (in[ch]->buffer.hasBeenCleared())
            juce::FloatVectorOperations::clear (x[ch], n);
        else
            juce::FloatVectorOperations::copy (x[ch], in[ch]->buffer.getReadPointer (0), n);
    }

    mixer.setWetMixProportion (wet);
    // The dry signal has to be handed over here, because the processing below overwrites x.
    mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (x, 2, (size_t) n));

    // Any other mode leaves the copied input in x, so the wet signal equals the dry one.
    if (lastMode == 0)
        processClean (x, n, depth.get() * a);
    else if (lastMode >= 1 && lastMode <= 3)
        processJuno (x, n, lastMode);

    mixer.mixWetSamples (juce::dsp::AudioBlock<float> (x, 2, (size_t) n));
}

void Chorus::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = juce::jmin (clampBlockLength (numSamples), (int) sides[0].lfoC.size());
    const float a = juce::jlimit (0.0f, 1.0f, amount.get() + firstSample (*amountModIn));
    runLfos (n, rate.get() * a, false);
    // Following the mode here means that a switch made while inactive has already cleared the
    // delays when processing resumes.
    followModeChange();
    out0->buffer.clear (0, n);
    out1->buffer.clear (0, n);
}
} // namespace brc
