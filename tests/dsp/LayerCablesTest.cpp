// A layer's oscillator and filter keep where their inputs deliver and their outputs lie between
// blocks: every block must still read what the cables deliver now.

#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/AnalogOscillator.h"
#include "ModulatorTestSupport.h"
#include "params/ParameterIds.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace
{
using namespace orvelle::dsptest;

/** What an input's cables deliver: the sum of each sounding source times its gain, in cable
    order; nothing (the cleared mark) when no cable adds anything. */
std::optional<std::vector<float>> delivered (const brc::Input& input)
{
    std::vector<float> sum (64, 0.0f);
    bool added = false;

    for (auto* cable : input.cables)
    {
        if (cable->getGain() == 0.0f || cable->source->buffer.hasBeenCleared())
            continue;

        for (int i = 0; i < 64; ++i)
            sum[(size_t) i] = added ? sum[(size_t) i] + cable->source->buffer.getSample (0, i) * cable->getGain()
                                    : cable->source->buffer.getSample (0, i) * cable->getGain();

        added = true;
    }

    if (! added)
        return std::nullopt;

    return sum;
}

/** Gives the twin's input, which has no cable, what the module's input delivers: its cables'
    sum, or its own buffer (samples and mark) when it has none. */
void feedTwin (const brc::Input& input, brc::Input& twinInput)
{
    auto& into = twinInput.buffer;

    if (input.cables.isEmpty())
    {
        into.makeCopyOf (input.buffer);
        if (input.buffer.hasBeenCleared())
            into.clear();
        return;
    }

    if (const auto sum = delivered (input))
        std::copy (sum->begin(), sum->end(), into.getWritePointer (0));
    else
        into.clear();
}

/** A signal that moves from block to block, none of its samples -0. */
std::vector<float> movingSignal (float base, float depth, float rate)
{
    std::vector<float> signal;
    for (int i = 0; i < 64 * 24; ++i)
        signal.push_back (base + depth * std::sin (rate * (float) i));
    return signal;
}

struct Change
{
    int block;
    const char* what;
    std::function<void()> apply;
};

struct Rig
{
    ParamSet params;
    SignalSource source { 4 };
    SignalSource other { 4 };

    void lay (brc::Input& input, SignalSource& from, int output)
    {
        input.cables.add (new brc::AudioCable (&input, &outputOf (from, "out" + juce::String (output))));
    }

    static void setGain (brc::AudioModule& module, brc::Input& input, int index, float gain)
    {
        input.cables[index]->gain = gain;
        module.cableGainChanged (*input.cables[index]);
    }

    /** Runs the script: before each block its changes, then the sources, the twin's inputs fed
        by hand with what the module's inputs deliver, and both modules; after each block the
        module's outputs must hold the twin's to the bit and neither may carry the cleared mark.
        clearAfter names a source output cleared (the mark) right after the sources ran. */
    void run (brc::AudioModule& module, brc::AudioModule& twin, const juce::StringArray& fedInputs,
              const std::vector<Change>& script, int blocks, const std::function<brc::Output*()>& clearAfter = {})
    {
        EventBuffer events;
        juce::AudioBuffer<float> scratch (4, 64);
        size_t next = 0;
        std::string what = "before the first change";

        for (int block = 0; block < blocks; ++block)
        {
            for (; next < script.size() && script[next].block == block; ++next)
            {
                script[next].apply();
                what = script[next].what;
            }

            source.processBlock (events, scratch, 64);
            other.processBlock (events, scratch, 64);

            if (clearAfter)
                if (auto* cleared = clearAfter())
                    cleared->buffer.clear();

            for (const auto& port : fedInputs)
                feedTwin (inputOf (module, port), inputOf (twin, port));

            module.processBlock (events, scratch, 64);
            twin.processBlock (events, scratch, 64);

            for (const auto* port : { "out0", "out1" })
            {
                const auto& out = outputOf (module, port).buffer;
                const auto& expected = outputOf (twin, port).buffer;
                ASSERT_FALSE (out.hasBeenCleared()) << "block " << block << " (" << what << "), " << port;

                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (out.getSample (0, i), expected.getSample (0, i))
                        << "block " << block << " (" << what << "), " << port << " sample " << i;
            }
        }
    }
};

/** The oscillator's block-rate inputs (key follow, pitch, transposition) and its pitch
    modulation change their cables between blocks: a source swapped, a gain off 1 and back (the
    input then sums into its own buffer), a second cable and that cable at gain 0, a source that
    falls silent (the cleared mark), an input left without cables holding codes put into it, an
    input without a cable given one, a new plan made by the trigger's cable alone. An output
    cleared by the inactive step must be written again by the next block. */
TEST (LayerCables, TheOscillatorReadsWhatItsCablesDeliverNowAndWritesBothOutputs)
{
    Rig rig;
    const auto record = recordFor ("Synth-Voice3-AnalogOscillator1");
    rig.params.set (brc::buildModuleParamId (record, "on"), 1.0f);
    rig.params.set (brc::buildModuleParamId (record, "vol"), -3.0f);
    auto module = makeModule<brc::AnalogOscillator> ("Synth-Voice3-AnalogOscillator1", rig.params.context());
    auto twin = makeModule<brc::AnalogOscillator> ("Synth-Voice4-AnalogOscillator1", rig.params.context());
    for (auto* m : { module.get(), twin.get() })
        m->prepare (44100.0, 64);

    rig.source.signals[0] = movingSignal (0.2f, 0.1f, 0.002f);  // key follow
    rig.source.signals[1] = movingSignal (0.05f, 0.04f, 0.01f); // pitch modulation, per sample
    rig.source.signals[2] = movingSignal (0.1f, 0.05f, 0.003f); // transposition
    rig.source.signals[3] = movingSignal (0.5f, 0.5f, 0.02f);   // a trigger
    rig.other.signals[0] = movingSignal (-0.1f, 0.2f, 0.004f);
    rig.other.signals[1] = movingSignal (0.02f, 0.02f, 0.05f);
    rig.other.signals[2] = movingSignal (0.3f, 0.1f, 0.001f);

    auto& keyfollow = inputOf (*module, "keyfollow_in");
    auto& pitchMod = inputOf (*module, "pitch_mod_in");
    auto& pitchModIn = inputOf (*module, "pitchModIn");
    auto& detuneModIn = inputOf (*module, "detuneModIn");
    rig.lay (keyfollow, rig.source, 0);
    rig.lay (pitchMod, rig.source, 1);
    rig.lay (detuneModIn, rig.source, 2);
    rig.lay (inputOf (*module, "trigger_in"), rig.source, 3);
    bool clearPitchSource = false;

    const std::vector<Change> script {
        { 2, "the key follow from another source", [&] { keyfollow.cables.clear(); rig.lay (keyfollow, rig.other, 0); } },
        { 3, "the key follow at gain 0.5", [&] { Rig::setGain (*module, keyfollow, 0, 0.5f); } },
        { 4, "the key follow at gain 1 again", [&] { Rig::setGain (*module, keyfollow, 0, 1.0f); } },
        { 5, "a second cable on the pitch modulation", [&] { rig.lay (pitchMod, rig.other, 1); } },
        { 6, "that cable at gain 0", [&] { Rig::setGain (*module, pitchMod, 1, 0.0f); } },
        { 7, "the pitch modulation's source falls silent", [&] { clearPitchSource = true; } },
        { 8, "the pitch modulation's source sounds again", [&] { clearPitchSource = false; } },
        { 9, "the key follow's cable taken away, a code put into it",
          [&] { keyfollow.cables.clear(); fillPort (keyfollow, 0.125f); } },
        { 10, "a cable into the pitch input, which had none", [&] { rig.lay (pitchModIn, rig.other, 2); } },
        { 11, "the transposition's cable taken away, its input cleared",
          [&] { detuneModIn.cables.clear(); detuneModIn.buffer.clear(); } },
        { 12, "a code put into the transposition input", [&] { fillPort (detuneModIn, -0.25f); } },
        { 13, "the trigger's cable taken away", [&] { inputOf (*module, "trigger_in").cables.clear(); } },
        { 15, "the key follow from its first source again", [&] { rig.lay (keyfollow, rig.source, 0); } },
        { 16, "the pitch modulation's cables taken away", [&] { pitchMod.cables.clear(); } },
        { 17, "the pitch modulation from another source", [&] { rig.lay (pitchMod, rig.other, 1); } },
        // Every input now reads one cable of gain 1 or none: no sum goes through the plan.
        { 19, "the inactive step between blocks",
          [&] { juce::AudioBuffer<float> unused (4, 64); module->processInactive (64, unused); twin->processInactive (64, unused); } },
    };

    rig.run (*module, *twin, { "keyfollow_in", "pitch_mod_in", "pitchModIn", "detuneModIn" }, script, 21,
             [&]() -> brc::Output* { return clearPitchSource ? &outputOf (rig.source, "out1") : nullptr; });
}

/** The filter's two signal inputs change the port they deliver between blocks, as a layer's do
    when its engines take turns: one input's single cable swapped for another source, the other
    fed by three cables of which the sounding one moves, a gain off 1 (the sum into the input's
    own buffer) and back, every source of an input silent (the outputs then take the inputs
    first). An output cleared by the inactive step must be written again by the next block. */
TEST (LayerCables, TheFilterReadsThePortsItsInputsDeliverNowAndWritesBothOutputs)
{
    Rig rig;
    auto module = makeModule<brc::AnalogFilter> ("Synth-Voice3-AnalogFilter1", rig.params.context());
    auto twin = makeModule<brc::AnalogFilter> ("Synth-Voice4-AnalogFilter1", rig.params.context());
    for (auto* m : { module.get(), twin.get() })
        m->prepare (44100.0, 64);

    rig.source.signals[0] = movingSignal (0.1f, 0.6f, 0.05f);
    rig.source.signals[1] = movingSignal (-0.1f, 0.5f, 0.031f);
    rig.source.signals[2] = movingSignal (0.0f, 0.4f, 0.11f);
    rig.other.signals[0] = movingSignal (0.05f, 0.7f, 0.07f);
    rig.other.signals[1] = movingSignal (0.0f, 0.3f, 0.013f);
    rig.other.signals[2] = movingSignal (-0.2f, 0.5f, 0.021f);

    auto& in0 = inputOf (*module, "in0");
    auto& in1 = inputOf (*module, "in1");
    rig.lay (in0, rig.source, 0);
    // Three cables, as a layer's engines feed it; only the one whose source sounds adds.
    rig.lay (in1, rig.other, 1);
    rig.lay (in1, rig.other, 2);
    rig.lay (in1, rig.source, 1);
    int silentSources = 0b011; // bit k: the k-th cable of in1 has a silent source
    bool silentIn0 = false;

    const std::vector<Change> script {
        { 2, "the first input from another source", [&] { in0.cables.clear(); rig.lay (in0, rig.other, 0); } },
        { 3, "the second input's sounding source moves to its first cable", [&] { silentSources = 0b110; } },
        { 4, "and to its second cable", [&] { silentSources = 0b101; } },
        { 5, "two sounding sources on the second input", [&] { silentSources = 0b001; } },
        { 6, "one again", [&] { silentSources = 0b011; } },
        { 7, "the first input at gain 0.5", [&] { Rig::setGain (*module, in0, 0, 0.5f); } },
        { 8, "the first input at gain 1 again", [&] { Rig::setGain (*module, in0, 0, 1.0f); } },
        { 9, "the first input's source silent", [&] { silentIn0 = true; } },
        { 10, "every source of the second input silent too", [&] { silentSources = 0b111; } },
        { 11, "both sound again", [&] { silentIn0 = false; silentSources = 0b110; } },
        { 12, "the inactive step between blocks",
          [&] { juce::AudioBuffer<float> unused (4, 64); module->processInactive (64, unused); twin->processInactive (64, unused); } },
        { 13, "the first input from its first source again", [&] { in0.cables.clear(); rig.lay (in0, rig.source, 0); } },
    };

    // The silent sources are cleared (the mark) after the sources ran: in1's cables read
    // other's out1 and out2 and source's out1, in0's its one source.
    std::vector<brc::Output*> in1Sources { &outputOf (rig.other, "out1"), &outputOf (rig.other, "out2"), &outputOf (rig.source, "out1") };
    auto clearSilent = [&]() -> brc::Output*
    {
        for (size_t k = 0; k < in1Sources.size(); ++k)
            if ((silentSources >> k) & 1)
                in1Sources[k]->buffer.clear();

        return silentIn0 ? in0.cables[0]->source == &outputOf (rig.source, "out0") ? &outputOf (rig.source, "out0")
                                                                                   : &outputOf (rig.other, "out0")
                         : nullptr;
    };

    rig.run (*module, *twin, { "in0", "in1" }, script, 16, clearSilent);
}
} // namespace

namespace
{
/** The filter's modulation inputs (cutoff, key follow, drive, mix) change their cables between
    blocks while its second signal input, of three cables, goes through the summing plan every
    step: a one-cable input's source swapped, its gain off 1 (the sum into the input's own
    buffer) and back, a second cable (one of the two sources falling silent and sounding again,
    so that the input moves between its source and its sum with no new plan) and that cable at
    gain 0, back to one cable, its source
    silent, its cable taken away and a value put into the input, a cable into an input that had
    none, the inactive step. Each block must read what the cables deliver now. */
TEST (LayerCables, TheFilterReadsWhatItsModulationCablesDeliverNowUnderARunningSum)
{
    Rig rig;
    const auto record = recordFor ("Synth-Voice3-AnalogFilter1");
    const auto twinRecord = recordFor ("Synth-Voice4-AnalogFilter1");
    for (const auto& r : { record, twinRecord })
    {
        rig.params.set (brc::buildModuleParamId (r, "keyfollow"), 1.0f);
        rig.params.set (brc::buildModuleParamId (r, "cutoff"), 800.0f);
        rig.params.set (brc::buildModuleParamId (r, "res"), 0.4f);
    }

    auto module = makeModule<brc::AnalogFilter> ("Synth-Voice3-AnalogFilter1", rig.params.context());
    auto twin = makeModule<brc::AnalogFilter> ("Synth-Voice4-AnalogFilter1", rig.params.context());
    for (auto* m : { module.get(), twin.get() })
        m->prepare (44100.0, 64);

    rig.source.signals[0] = movingSignal (0.1f, 0.6f, 0.05f);
    rig.source.signals[1] = movingSignal (-0.1f, 0.5f, 0.031f);
    rig.source.signals[2] = movingSignal (0.05f, 0.04f, 0.004f); // cutoff modulation
    rig.source.signals[3] = movingSignal (0.2f, 0.1f, 0.003f);   // drive modulation
    rig.other.signals[0] = movingSignal (0.1f, 0.05f, 0.002f);   // key follow
    rig.other.signals[1] = movingSignal (0.0f, 0.3f, 0.013f);
    rig.other.signals[2] = movingSignal (-0.2f, 0.5f, 0.021f);
    rig.other.signals[3] = movingSignal (-0.05f, 0.03f, 0.006f); // another cutoff modulation

    auto& in1 = inputOf (*module, "in1");
    auto& cutoffMod = inputOf (*module, "cutoffModIn");
    auto& keyfollowMod = inputOf (*module, "keyfollow_mod_in");
    auto& drywetMod = inputOf (*module, "drywetModIn");
    rig.lay (inputOf (*module, "in0"), rig.source, 0);
    // Three cables of which one sounds: the sum goes through the plan every step.
    rig.lay (in1, rig.other, 1);
    rig.lay (in1, rig.other, 2);
    rig.lay (in1, rig.source, 1);
    rig.lay (cutoffMod, rig.source, 2);
    rig.lay (keyfollowMod, rig.other, 0);
    rig.lay (inputOf (*module, "driveModIn"), rig.source, 3);
    bool cutoffSourceSilent = false;
    bool otherCutoffSourceSilent = false;

    const std::vector<Change> script {
        { 2, "the cutoff modulation from another source", [&] { cutoffMod.cables.clear(); rig.lay (cutoffMod, rig.other, 3); } },
        { 3, "the cutoff modulation at gain 0.5", [&] { Rig::setGain (*module, cutoffMod, 0, 0.5f); } },
        { 4, "at gain 1 again", [&] { Rig::setGain (*module, cutoffMod, 0, 1.0f); } },
        { 5, "a second cable on the cutoff modulation", [&] { rig.lay (cutoffMod, rig.source, 2); } },
        // Two cables of gain 1: with one source silent the input reads the other in place, with
        // both sounding it sums them, and no plan is made between.
        { 6, "the first of the two sources silent", [&] { otherCutoffSourceSilent = true; } },
        { 7, "both sound again", [&] { otherCutoffSourceSilent = false; } },
        { 8, "the second cable at gain 0", [&] { Rig::setGain (*module, cutoffMod, 1, 0.0f); } },
        { 9, "one cable again, from the first source", [&] { cutoffMod.cables.clear(); rig.lay (cutoffMod, rig.source, 2); } },
        { 10, "the cutoff modulation's source falls silent", [&] { cutoffSourceSilent = true; } },
        { 11, "it sounds again", [&] { cutoffSourceSilent = false; } },
        { 12, "the cutoff modulation's cable taken away, a value put into it",
          [&] { cutoffMod.cables.clear(); fillPort (cutoffMod, 0.125f); } },
        { 13, "a cable into the mix modulation, which had none", [&] { rig.lay (drywetMod, rig.other, 3); } },
        { 14, "the key follow's modulation from another source", [&] { keyfollowMod.cables.clear(); rig.lay (keyfollowMod, rig.source, 2); } },
        { 15, "the inactive step between blocks",
          [&] { juce::AudioBuffer<float> unused (4, 64); module->processInactive (64, unused); twin->processInactive (64, unused); } },
        { 16, "the cutoff modulation given a cable again", [&] { rig.lay (cutoffMod, rig.other, 3); } },
    };

    auto clearSilent = [&]() -> brc::Output*
    {
        outputOf (rig.other, "out1").buffer.clear();
        outputOf (rig.other, "out2").buffer.clear();

        if (otherCutoffSourceSilent)
            outputOf (rig.other, "out3").buffer.clear();

        return cutoffSourceSilent ? &outputOf (rig.source, "out2") : nullptr;
    };

    rig.run (*module, *twin, { "in0", "in1", "cutoffModIn", "keyfollow_mod_in", "driveModIn", "drywetModIn" }, script, 19, clearSilent);
}
} // namespace
