/*
 * Connects parameters and ports to a tone stack, four interchangeable distortion stages and a
 * dry/wet mixer. Each block is copied from the inputs into one work buffer, which the tone stack,
 * the selected stage and the mixer then modify in place before it is copied to the outputs. The
 * dry signal therefore has to be handed to the mixer before the tone stack runs. A stage that ends
 * a block in a non-finite state is restarted and its output dropped.
 */
#include "dsp/tube/TubeDistortion.h"

#include <cmath>

namespace brc
{
TubeDistortion::TubeDistortion (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    // The parameters are resolved before prepare below, because its call to reset reads blend and
    // mids.
    amount.resolve (info, context, "amount");
    drive.resolve (info, context, "drive");
    blend.resolve (info, context, "blend");
    mids.resolve (info, context, "mids");
    type.resolve (info, context, "type");
    on.resolve (info, context, "on");
    drywet.resolve (info, context, "drywet");
    setEnableParam (on.getParam());

    declareActivity (ActivityRule::base);
    initialise();

    // Everything is sized here, for the longest sub-block, so that a prepare allocates nothing.
    prepare (sampleRate, Node::maxBlockSize);
}

TubeDistortion::~TubeDistortion() = default;

void TubeDistortion::createPorts()
{
    // Makes a repeated call harmless: ports are added once.
    if (! inputs.isEmpty())
        return;

    ins[0] = addInput ("in0");
    ins[1] = addInput ("in1");
    amountModIn = addInput ("amountModIn");
    driveModIn = addInput ("driveModIn");
    blendModIn = addInput ("blendModIn");
    midsModIn = addInput ("midsModIn");
    drywetModIn = addInput ("drywetModIn");
    outs[0] = addOutput ("out0");
    outs[1] = addOutput ("out1");
}

void TubeDistortion::reset()
{
    toneStack.setValues (blend.get(), mids.get());
}

void TubeDistortion::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    // Capped at the size work was constructed with, so setSize can reuse its storage.
    const int block = juce::jlimit (1, Node::maxBlockSize, newBlockSize);
    work.setSize (2, block, false, false, true);

    toneStack.prepare (newSampleRate);
    screamer.prepare (newSampleRate, block);
    fizz.prepare (newSampleRate, block);
    dirtyTube.prepare (newSampleRate, block);
    diode.prepare (newSampleRate, block);

    mixer.prepare ({ newSampleRate, (juce::uint32) block, 2 });
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
}

float TubeDistortion::getEffectiveDrive() const noexcept
{
    // The amount scales the normalised position, not the mapped value: drive at 0.8 with amount
    // 0.5 and modulation 0.25 gives 0.8 x 0.75 = 0.6, which is then mapped to the range.
    const float amountEff = juce::jlimit (0.0f, 1.0f, amount.get() + firstSample (*amountModIn));
    return drive.fromNormalised (drive.getNormalised() * amountEff);
}

float TubeDistortion::getEffectiveMix() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, drywet.get() + firstSample (*drywetModIn));
}

void TubeDistortion::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), work.getNumSamples());
    sumInputs (n);

    const float h = getEffectiveDrive();
    const float mix = getEffectiveMix();

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* w = work.getWritePointer (ch);
        const auto& in = ins[ch]->buffer;

        if (in.hasBeenCleared())
        {
            juce::FloatVectorOperations::clear (w, n);
            continue;
        }

        const auto* x = in.getReadPointer (0);

        // A NaN let through here would stay in the tone stack's recursive state, and only the
        // stages are checked and recovered below.
        for (int i = 0; i < n; ++i)
            w[i] = std::isfinite (x[i]) ? x[i] : 0.0f;
    }

    // A view onto work, not a copy, so the mixer later finds the processed samples through the
    // same block.
    auto block = juce::dsp::AudioBlock<float> (work).getSubBlock (0, (size_t) n);
    mixer.setWetMixProportion (mix);
    mixer.pushDrySamples (block);

    const int typeIndex = type.getIndex();
    toneStack.setValues (blend.get(), mids.get());
    toneStack.process (work, n);

    // The chosen stage runs; one whose state went non-finite starts again from its prepared state.
    const auto run = [this, n] (auto& stage) noexcept
    {
        stage.process (work, n);

        if (stage.isFinite())
            return true;

        stage.recover();
        return false;
    };

    bool finite = true;

    switch (typeIndex)
    {
        case 0:
            screamer.setDrive (h);
            finite = run (screamer);
            break;

        case 1:
            // This stage takes its drive as 0..1, so h = 7 becomes 0.7; the others take h itself.
            fizz.setDriveTarget ((float) ((double) h * 0.1));
            finite = run (fizz);
            break;

        case 2:
            dirtyTube.setDrive (h);
            finite = run (dirtyTube);
            break;

        case 3:
            diode.setDrive (h);
            finite = run (diode);
            break;

        // An index outside 0..3 leaves the tone stack's output as the wet signal.
        default:
            break;
    }

    // Recovery resets the stage but not the samples it has already written, so they are cleared
    // before mixing; the dry part is still heard.
    if (! finite)
        work.clear (0, n);

    mixer.mixWetSamples (block);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::copy (outs[ch]->buffer.getWritePointer (0), work.getReadPointer (ch), n);
}

void TubeDistortion::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    // Taking a write pointer in processBlock drops the buffer's cleared flag, so the first
    // inactive step after audio does clear; once a clear has covered the whole buffer, later steps
    // skip it.
    for (auto* out : outs)
        if (! out->buffer.hasBeenCleared())
            out->buffer.clear (0, n);
}
} // namespace brc
