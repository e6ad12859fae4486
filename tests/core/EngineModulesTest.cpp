// The engine with the modules the product ships: played notes start and release the voices'
// envelopes, a note sounds at its pitch through empty effect chains, the effect chains keep one
// module per slot position on, and the macros, the modulation sources and the dice built with
// the engine reach what they drive.

#include "EngineTestRig.h"

#include "core/Identifiers.h"
#include "dsp/effects/FXManager.h"
#include "dsp/OscillatorMeasurements.h"
#include "dsp/sources/Adsr.h"
#include "dsp/sources/KeyFollow.h"
#include "dsp/sources/Lfo.h"
#include "dsp/sources/PerformMod.h"
#include "params/MacroManager.h"
#include "params/ModManager.h"
#include "params/Randomiser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace
{
using orvelle::enginetest::EngineRig;

constexpr double sampleRate = 48000.0;

double rms (const std::vector<float>& signal, size_t begin, size_t end)
{
    double sum = 0.0;

    for (size_t i = begin; i < end; ++i)
        sum += (double) signal[i] * signal[i];

    return end > begin ? std::sqrt (sum / (double) (end - begin)) : 0.0;
}

double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

/** The amplitude at the output of a held oscillator note of layer 1 with the parameter
    defaults, worked out stage by stage from each module's definition rather than by running
    the modules: a unit sine from the oscillator; the filter, open, passes it at unity gain into its drive stage (drive
    0.5: gain 10^(((0.7 d + 0.3) 48 - 24) / 20), then y = d T(x) + (1 - d) x scaled by 1 - d/2,
    T the rational tanh), of which the fundamental is taken; the amplitude envelope at its
    sustain 0.5; the master crossfader at its centre (sin (pi/4)) with channel A at -6 dB; the
    output at 0 dB. */
double heldNoteAmplitude()
{
    const double d = 0.5;
    const double drive = std::pow (10.0, ((0.7 * d + 0.3) * 48.0 - 24.0) / 20.0);
    const auto rationalTanh = [] (double x)
    {
        const double a = std::abs (x);
        return x * ((0.82122666 * a + 0.89322984) * x * x + 2.4555075 * a + 2.4555075)
               / (std::abs (x + 0.8146427 * x * a) * (x * x + 2.4450665) + 2.4450665);
    };

    const int steps = 8192;
    double fundamental = 0.0;

    for (int i = 0; i < steps; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * i / steps;
        const double x = drive * std::sin (phase);
        const double y = (1.0 - 0.5 * d) * (d * rationalTanh (x) + (1.0 - d) * x);
        fundamental += y * std::sin (phase) * 2.0 / steps;
    }

    return fundamental * 0.5 * std::sin (juce::MathConstants<double>::pi / 4.0) * std::pow (10.0, -6.0 / 20.0);
}

/** A processor built with the shipped modules (EngineRig with empty options), played through
    the processor's block road with host MIDI. */
struct ShippedEngine
{
    ShippedEngine() : rig (false, brc::EngineOptions {}) {}

    /** The fewest settings that make layer 1 an audible oscillator (the host test explains each
        of them): the layer plays the oscillator, the layer is on, the filter is open, and the
        pitch envelope does not move the pitch. */
    void initPatch()
    {
        rig.set ("Synth-Engines1-Selected", 2.0f);
        rig.set ("Synth-Engines1-On", 1.0f);
        rig.set ("Synth-AnalogFilter1-Cutoff", 20000.0f);
        rig.set ("Synth-ADSR2-Level", 0.0f);
    }

    /** Renders numBlocks blocks; `midiAt` adds the host MIDI of block b. Returns channel 0. */
    std::vector<float> render (int numBlocks, int blockSize, const std::function<void (int, juce::MidiBuffer&)>& midiAt)
    {
        std::vector<float> left;
        left.reserve ((size_t) (numBlocks * blockSize));
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            midi.clear();
            midiAt (b, midi);
            rig.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        return left;
    }

    brc::ADSR& ampEnvelope (int voice) { return *rig.module<brc::ADSR> ("Synth-Voice" + juce::String (voice) + "-ADSR1"); }
    brc::KeyFollow& keyFollow (int voice) { return *rig.module<brc::KeyFollow> ("Synth-Voice" + juce::String (voice) + "-KeyFollow1"); }

    EngineRig rig;
};

//==============================================================================
TEST (EngineModules, ANoteStartsTheAmplitudeEnvelopesAndItsReleaseLetsThemEnd)
{
    // With the parameter defaults no sound source is on, yet a note must still reach the
    // voice's key follow and envelopes: that is what the voice allocator counts on.
    ShippedEngine e;
    auto& adsr1 = e.ampEnvelope (0);
    auto& adsr4 = *e.rig.module<brc::ADSR> ("Synth-Voice0-ADSR4");
    ASSERT_EQ (adsr1.getStage(), brc::ADSR::idle);

    e.render (1, 512, [] (int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 300); });

    auto* voice = e.rig.engine().getPolyVoice (0);
    EXPECT_EQ (e.keyFollow (0).getCurrentNote(), 64);
    EXPECT_TRUE (e.keyFollow (0).isGateOn());
    EXPECT_NE (adsr1.getStage(), brc::ADSR::idle);
    EXPECT_NE (adsr4.getStage(), brc::ADSR::idle);
    EXPECT_GT (adsr1.getEnvelopeValue(), 0.0f);
    EXPECT_TRUE (voice->isSounding());
    EXPECT_FALSE (voice->isPlayingButReleased());

    // Held well past attack and decay: the default sustain level.
    e.render (60, 512, [] (int, juce::MidiBuffer&) {});
    EXPECT_EQ (adsr1.getStage(), brc::ADSR::sustain);
    EXPECT_FLOAT_EQ (adsr1.getEnvelopeValue(), e.rig.param ("Synth-ADSR1-Sustain").get());

    e.render (1, 512, [] (int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOff (1, 64), 10); });
    EXPECT_FALSE (e.keyFollow (0).isGateOn());
    EXPECT_EQ (e.keyFollow (0).getCurrentNote(), -1);
    EXPECT_EQ (adsr1.getStage(), brc::ADSR::release);
    EXPECT_TRUE (voice->isPlayingButReleased());

    // The 0.5 s release, then the 3 s silent tail, then idle: the voice is free again.
    const int blocksFor4s = (int) (4.0 * sampleRate / 512.0) + 1;
    e.render (blocksFor4s, 512, [] (int, juce::MidiBuffer&) {});
    EXPECT_EQ (adsr1.getStage(), brc::ADSR::idle);
    EXPECT_EQ (adsr4.getStage(), brc::ADSR::idle);
    EXPECT_FALSE (voice->isSounding());
}

TEST (EngineModules, AVoiceTakenOverInTheSubBlockOfItsReleasePlaysTheNewNote)
{
    ShippedEngine e;
    e.rig.setVoiceSettings (1, 1);

    // One voice: the second note takes it over in the sub-block where the first one ends.
    e.render (1, 64, [] (int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0); });
    e.render (1, 64, [] (int, juce::MidiBuffer& midi)
              {
                  midi.addEvent (juce::MidiMessage::noteOff (1, 60), 5);
                  midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 10);
              });

    EXPECT_EQ (e.keyFollow (0).getCurrentNote(), 67);
    EXPECT_TRUE (e.keyFollow (0).isGateOn());

    // No end left over from the released note cuts it later.
    e.render (4, 64, [] (int, juce::MidiBuffer&) {});
    EXPECT_TRUE (e.keyFollow (0).isGateOn());
    EXPECT_NE (e.ampEnvelope (0).getStage(), brc::ADSR::release);
}

TEST (EngineModules, TheMonoVoicePlaysANewNoteWhoseOldKeyIsReleasedRightAfter)
{
    // Legato playing from a sequencer: the next key goes down, then the previous one comes up
    // in the same sub-block. The mono voice hears that release too, for a key it no longer plays.
    ShippedEngine e;
    e.rig.set ("Synth-Engines1-On", 1.0f);
    e.rig.set ("Synth-Engines1-Monopoly", 1.0f);
    ASSERT_TRUE (e.rig.engine().isMonoEnabled());

    e.render (1, 64, [] (int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0); });
    e.render (1, 64, [] (int, juce::MidiBuffer& midi)
              {
                  midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 10);
                  midi.addEvent (juce::MidiMessage::noteOff (1, 60), 20);
              });

    auto& mono = e.keyFollow (32);
    EXPECT_EQ (mono.getCurrentNote(), 64);
    EXPECT_TRUE (mono.isGateOn());
    EXPECT_NE (e.ampEnvelope (32).getStage(), brc::ADSR::idle);
    EXPECT_EQ (e.rig.engine().getMonoVoice()->getCurrentNoteNumber(), 64);
}

TEST (EngineModules, ReleasingTheNewestKeyOfAMonoLineReturnsToTheKeyStillHeld)
{
    // Layer 1 plays mono and is the only layer that sounds. Keys above the palette's range:
    // C6 is held, E6 played over it and released, then C6 is released too.
    ShippedEngine e;
    e.initPatch();
    e.rig.set ("Synth-Engines1-Monopoly", 1.0f);
    ASSERT_TRUE (e.rig.engine().isMonoEnabled());

    constexpr int held = 84, over = 88, blockSize = 512;
    const auto at = [] (double seconds) { return (int) (seconds * sampleRate); };
    const std::vector<std::tuple<int, int, bool>> events { { at (0.0), held, true }, { at (0.5), over, true },
                                                           { at (2.0), over, false }, { at (3.5), held, false } };
    const int numBlocks = at (6.0) / blockSize;

    const auto out = e.render (numBlocks, blockSize, [&] (int b, juce::MidiBuffer& midi)
                               {
                                   for (const auto& [sample, note, on] : events)
                                       if (sample >= b * blockSize && sample < (b + 1) * blockSize)
                                           midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                                             : juce::MidiMessage::noteOff (1, note),
                                                          sample - b * blockSize);
                               });

    const auto pitchAndLevel = [&out] (double fromSeconds)
    {
        const auto from = (size_t) (fromSeconds * sampleRate);
        const std::vector<float> window (out.begin() + (long) from, out.begin() + (long) from + 32768);
        const auto spectrum = orvelle::osctest::powerSpectrum (window, sampleRate);
        return std::pair { orvelle::osctest::peakFrequency (spectrum), rms (out, from, from + 32768) };
    };

    const auto [overPitch, overLevel] = pitchAndLevel (1.2);
    EXPECT_NEAR (overPitch, noteFrequency (over), noteFrequency (over) * 0.01);

    // After E6 comes up the line is back on the C6 still held, as loud as E6 was.
    const auto [returnPitch, returnLevel] = pitchAndLevel (2.7);
    EXPECT_NEAR (returnPitch, noteFrequency (held), noteFrequency (held) * 0.01);
    EXPECT_NEAR (returnLevel, overLevel, overLevel * 0.1);

    // Releasing the last key ends the line: two seconds later nothing is left.
    EXPECT_LT (rms (out, (size_t) at (5.5), out.size()), 1.0e-5);
}

TEST (EngineModules, PlayedNotesRestartTheLfosAndOnlyTheKeyRampKeyStartsTheKeyRamp)
{
    // Both LFOs: a 0.5 Hz sine at full level without delay or fade-in; LFO 1 restarts with every
    // note ("Retrig LFOs"), LFO 2 only with the first note of a phrase. The key ramp rises by
    // 12 semitones' worth when its key (A#, the modulation voice's) is pressed.
    ShippedEngine e;
    const juce::String lfo[] = { "Modulation-Modulation0-Lfo1-", "Modulation-Modulation0-Lfo2-" };

    for (int k = 0; k < 2; ++k)
    {
        e.rig.set (lfo[k] + "Speed", 0.5f);
        e.rig.set (lfo[k] + "Shape", 0.0f);
        e.rig.set (lfo[k] + "Delay", 0.00001f);
        e.rig.set (lfo[k] + "FadeIn", 0.00001f);
        e.rig.set (lfo[k] + "Level", 1.0f);
        e.rig.set (lfo[k] + "Retrigg", k == 0 ? 1.0f : 0.0f);
    }

    e.rig.set ("Modulation-Modulation0-PerformMod1-Amount", 12.0f);
    e.rig.set ("Modulation-Modulation0-PerformMod1-Time", 0.001f);

    const auto lastOut = [&e] (const char* moduleId)
    { return e.rig.engine().getGraph().findModule (moduleId)->getOutput ("out")->buffer.getSample (0, 63); };
    const auto lfo1 = [&] { return lastOut ("Modulation-Modulation0-Lfo1"); };
    const auto lfo2 = [&] { return lastOut ("Modulation-Modulation0-Lfo2"); };
    const auto ramp = [&] { return lastOut ("Modulation-Modulation0-PerformMod1"); };
    const auto press = [&e] (int note, bool on)
    {
        e.render (1, 64, [=] (int, juce::MidiBuffer& midi)
                  { midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), 0); });
    };
    const auto wait = [&e] (double seconds) { e.render ((int) (seconds * sampleRate) / 64, 64, [] (int, juce::MidiBuffer&) {}); };

    // A quarter cycle after the first note both LFOs stand at their crest.
    press (36, true);
    wait (0.5);
    EXPECT_GT (lfo1(), 0.99f);
    EXPECT_GT (lfo2(), 0.99f);

    // A second note over it: LFO 1 starts again from 0 (64 samples into the cycle), LFO 2 runs on.
    press (38, true);
    EXPECT_LT (std::abs (lfo1()), 0.01f);
    EXPECT_GT (lfo2(), 0.99f);

    // Both released; the next note begins a new phrase and restarts LFO 2 as well.
    press (36, false);
    press (38, false);
    wait (0.5);
    EXPECT_GT (lfo1(), 0.99f);
    press (40, true);
    EXPECT_LT (std::abs (lfo1()), 0.01f);
    EXPECT_LT (std::abs (lfo2()), 0.01f);

    // None of the played notes moved the key ramp; its own key does (about 0.5: 12 x 0.042).
    EXPECT_EQ (ramp(), 0.0f);
    e.rig.engine().noteOn (1, 70, 0.8f, 0, 24);
    wait (0.01);
    EXPECT_NEAR (ramp(), 12.0f * 0.042f, 1.0e-3f);
}

//==============================================================================
struct ToneCase
{
    int note;
    int blockSize;
};

void PrintTo (const ToneCase& c, std::ostream* os) { *os << "note " << c.note << ", blocks of " << c.blockSize; }

class EngineTone : public testing::TestWithParam<ToneCase>
{
};

TEST_P (EngineTone, ANoteSoundsAtItsPitchThroughTheEmptyEffectChains)
{
    // Plain variables, not a structured binding: C++17 lets no lambda capture one.
    const int note = GetParam().note;
    const int blockSize = GetParam().blockSize;
    ShippedEngine e;
    e.initPatch();

    // The note starts at sample 1000 and is released after 1.5 s.
    const int onSample = 1000;
    const int offSample = onSample + (int) (1.5 * sampleRate);
    const int numBlocks = (int) (4.5 * sampleRate) / blockSize;

    const auto out = e.render (numBlocks, blockSize, [&] (int b, juce::MidiBuffer& midi)
                               {
                                   const int start = b * blockSize;

                                   if (onSample >= start && onSample < start + blockSize)
                                       midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), onSample - start);

                                   if (offSample >= start && offSample < start + blockSize)
                                       midi.addEvent (juce::MidiMessage::noteOff (1, note), offSample - start);
                               });

    EXPECT_EQ (rms (out, 0, (size_t) onSample), 0.0) << "silence before the note";

    // Half a second into the note: the attack and decay are over.
    const auto heldFrom = (size_t) (onSample + (int) (0.6 * sampleRate));
    const std::vector<float> held (out.begin() + (long) heldFrom, out.begin() + (long) heldFrom + 32768);
    const auto spectrum = orvelle::osctest::powerSpectrum (held, sampleRate);
    const auto measured = orvelle::osctest::peakFrequency (spectrum);

    EXPECT_NEAR (measured, noteFrequency (note), noteFrequency (note) * 0.01);

    const auto amplitude = orvelle::osctest::amplitudeAt (spectrum, noteFrequency (note));
    EXPECT_NEAR (amplitude, heldNoteAmplitude(), heldNoteAmplitude() * 0.01);

    // Two seconds after the release (0.5 s long) nothing is left.
    const auto lateFrom = (size_t) (offSample + (int) (2.0 * sampleRate));
    EXPECT_LT (rms (out, lateFrom, out.size()), 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (Notes, EngineTone,
                          testing::Values (ToneCase { 69, 512 }, ToneCase { 57, 200 }, ToneCase { 81, 64 }),
                          [] (const testing::TestParamInfo<ToneCase>& p)
                          { return "Note" + std::to_string (p.param.note) + "Blocks" + std::to_string (p.param.blockSize); });

TEST (EngineModules, APositionWithNeitherAnEffectNorItsBypassOnCutsTheSound)
{
    // The control of the tone test: what lets the sound through empty chains is the bypass the
    // effect chains switch on.
    ShippedEngine e;
    e.initPatch();
    e.rig.set ("MasterFx-MasterFx0-Bypass2-On", 0.0f);

    const auto out = e.render (100, 512, [] (int b, juce::MidiBuffer& midi)
                               {
                                   if (b == 0)
                                       midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
                               });

    EXPECT_EQ (rms (out, 0, out.size()), 0.0);
}

// A group reads a module's activity from the rule the module declared, without asking it. Every
// module of the shipped engine that declares a rule must answer isActive as that rule reads,
// with its enable parameter off and on and its switch off and on.
TEST (EngineModules, EveryModuleThatDeclaresAnActivityRuleAnswersAsTheRuleReads)
{
    using Rule = brc::AudioModule::ActivityRule;
    ShippedEngine e;

    const auto ruleReads = [] (brc::AudioModule& module)
    {
        const auto* enable = module.getEnableParam();
        const bool enabled = enable == nullptr || brc::AudioModule::readParamValue (*enable) != 0.0f;

        switch (module.getDeclaredActivity())
        {
            case Rule::always: return true;
            case Rule::base: return enabled;
            case Rule::switched: return enabled && brc::AudioModule::readParamValue (*module.getActivitySwitch()) == 1.0f;
            case Rule::asked: break;
        }

        return module.isActive();
    };

    for (auto* level : e.rig.engine().getGraph().getLevels())
        for (auto* group : level->getGroups())
            for (auto* module : group->getModules())
            {
                if (module->getDeclaredActivity() == Rule::asked)
                    continue;

                auto* enable = module->getEnableParam();
                auto* onSwitch = module->getActivitySwitch();
                const float enableBefore = enable != nullptr ? enable->getValue() : 0.0f;
                const float switchBefore = onSwitch != nullptr ? onSwitch->getValue() : 0.0f;

                for (const float enableValue : { 0.0f, 1.0f })
                    for (const float switchValue : { 0.0f, 1.0f })
                    {
                        if (enable != nullptr)
                            enable->setValue (enableValue);

                        if (onSwitch != nullptr)
                            onSwitch->setValue (switchValue);

                        EXPECT_EQ (module->isActive(), ruleReads (*module))
                            << module->getId() << ", enable " << enableValue << ", switch " << switchValue;
                    }

                if (enable != nullptr)
                    enable->setValue (enableBefore);

                if (onSwitch != nullptr)
                    onSwitch->setValue (switchBefore);
            }
}

// A group skips the inactive step of a module that declares it only clears its outputs over the
// sub-block, while the step before cleared as many samples or more. Every module of the shipped
// engine that declares so must clear exactly the sub-block's samples of every output, leave the
// rest as they were, and change nothing when the step is repeated.
TEST (EngineModules, EveryModuleThatDeclaresASubBlockClearClearsTheSubBlockAlone)
{
    ShippedEngine e;
    std::set<juce::String> types;

    for (auto* level : e.rig.engine().getGraph().getLevels())
        for (auto* group : level->getGroups())
            for (auto* module : group->getModules())
            {
                if (! module->inactiveStepClearsSubBlock())
                    continue;

                types.insert (module->getInfo().type);
                juce::AudioBuffer<float> work (4, 64);

                for (const int n : { 64, 37, 1, 0 })
                {
                    const auto fill = [&]
                    {
                        for (auto* out : module->getOutputs())
                            for (int i = 0; i < 64; ++i)
                                out->buffer.setSample (0, i, 0.5f + (float) i);
                    };

                    fill();
                    module->processInactive (n, work);

                    for (int repeat = 0; repeat < 2; ++repeat)
                    {
                        for (auto* out : module->getOutputs())
                            for (int i = 0; i < 64; ++i)
                                ASSERT_EQ (out->buffer.getSample (0, i), i < n ? 0.0f : 0.5f + (float) i)
                                    << out->id << ", sub-block " << n << ", repeat " << repeat << ", sample " << i;

                        module->processInactive (n, work);
                    }
                }
            }

    // The insert and master slots' effects whose inactive step is a clear alone.
    for (const char* type : { "Crusher", "Waveshaper", "TapeDrive", "TubeDistortion", "Lazer", "Eq", "OTTCompressor" })
        EXPECT_EQ (types.count (type), 1u) << type;
}

//==============================================================================
// The effect chains' slot switches: at every position exactly one module is on, the slot's
// effect when the slot is on, else the position's bypass.
const char* const chainIds[] { "InsertFx-InsertFx0", "InsertFx-InsertFx1", "MasterFx-MasterFx0" };

struct FxSlot
{
    juce::String fxName;
    bool storedOn;
    bool isEffectChild = true; // false: a child of another type
};

struct SlotSwitchCase
{
    const char* label;
    std::vector<std::pair<int, std::vector<FxSlot>>> chains; // chain index, its "FX" children
    std::vector<std::pair<juce::String, float>> staleStoredValues;
    std::set<juce::String> expectedOn;        // type switches at 1 (all others 0)
    std::set<juce::String> expectedBypassOff; // bypasses at 0 (all others 1)
};

void PrintTo (const SlotSwitchCase& c, std::ostream* os) { *os << c.label; }

juce::ValueTree presetWithEffects (const SlotSwitchCase& c)
{
    const juce::Identifier* chainTypes[] { &brc::ids::FXS_SAMPLER_ENGINE_1, &brc::ids::FXS_SAMPLER_ENGINE_2, &brc::ids::FXS_MASTER };

    juce::ValueTree preset (brc::ids::PRESET);
    preset.setProperty (brc::ids::name, "Effects", nullptr);
    juce::ValueTree params (brc::ids::PARAMS);
    preset.appendChild (params, nullptr);

    const auto store = [&params] (const juce::String& id, float value)
    {
        juce::ValueTree param (brc::ids::PARAM);
        param.setProperty (brc::ids::id, id, nullptr);
        param.setProperty (brc::ids::value, value, nullptr);
        params.appendChild (param, nullptr);
    };

    if (! c.chains.empty())
    {
        juce::ValueTree fxs (brc::ids::FXS);
        preset.appendChild (fxs, nullptr);

        for (const auto& [chain, slots] : c.chains)
        {
            juce::ValueTree chainTree (*chainTypes[chain]);
            fxs.appendChild (chainTree, nullptr);
            int position = 0;

            for (const auto& slot : slots)
            {
                if (! slot.isEffectChild)
                {
                    chainTree.appendChild (juce::ValueTree ("NOTANEFFECT"), nullptr);
                    continue;
                }

                juce::ValueTree fx (brc::ids::FX);
                fx.setProperty (brc::ids::fx_name, slot.fxName, nullptr);
                chainTree.appendChild (fx, nullptr);
                ++position;
                store (juce::String (chainIds[chain]) + "-" + slot.fxName + juce::String (position) + "-On", slot.storedOn ? 1.0f : 0.0f);
            }
        }
    }

    for (const auto& [id, value] : c.staleStoredValues)
        store (id, value);

    return preset;
}

/** Every type switch and bypass of the three chains that is not as the case expects. */
juce::StringArray wrongSwitches (EngineRig& rig, const SlotSwitchCase& c)
{
    juce::StringArray wrong;

    for (int chain = 0; chain < brc::FXManager::numChains; ++chain)
    {
        auto* list = rig.engine().getFXManager().getFXList (chain);

        for (int position = 1; position <= brc::FXList::maxSlots; ++position)
        {
            for (const auto& type : list->getAllowedTypes())
            {
                const auto id = list->getTypeSwitchId (type, position);
                const float expected = c.expectedOn.count (id) > 0 ? 1.0f : 0.0f;

                if (rig.param (id).get() != expected)
                    wrong.add (id + " = " + juce::String (rig.param (id).get()));
            }

            const auto bypass = list->getBypassId (position);
            const float expected = c.expectedBypassOff.count (bypass) > 0 ? 0.0f : 1.0f;

            if (rig.param (bypass).get() != expected)
                wrong.add (bypass + " = " + juce::String (rig.param (bypass).get()));
        }
    }

    return wrong;
}

class EngineSlotSwitches : public testing::TestWithParam<SlotSwitchCase>
{
};

TEST_P (EngineSlotSwitches, APresetsEffectsDecideWhichModuleOfEachPositionIsOn)
{
    const auto& c = GetParam();
    EngineRig rig;

    rig.presets().updatePresetState (presetWithEffects (c));

    EXPECT_EQ (wrongSwitches (rig, c).joinIntoString (", "), "");
}

const SlotSwitchCase slotSwitchCases[] {
    // Switches a preset stored without any effects tree are not believed.
    { "NoEffectsTree", {}, { { "InsertFx-InsertFx0-Chorus1-On", 1.0f }, { "MasterFx-MasterFx0-Bypass2-On", 0.0f } }, {}, {} },
    { "MasterReverbThenDelay", { { 2, { { "Reverb", true }, { "Delay", true } } } }, {},
      { "MasterFx-MasterFx0-Reverb1-On", "MasterFx-MasterFx0-Delay2-On" },
      { "MasterFx-MasterFx0-Bypass1-On", "MasterFx-MasterFx0-Bypass2-On" } },
    { "SecondSlotSwitchedOff", { { 2, { { "Reverb", true }, { "Delay", false } } } }, {},
      { "MasterFx-MasterFx0-Reverb1-On" },
      { "MasterFx-MasterFx0-Bypass1-On" } },
    // An insert effect named in the master chain takes position 1 but binds to no module.
    { "ForeignTypeTakesAPositionAndStaysBypassed", { { 2, { { "Chorus", true }, { "Reverb", true } } } }, {},
      { "MasterFx-MasterFx0-Reverb2-On" },
      { "MasterFx-MasterFx0-Bypass2-On" } },
    { "ChildrenOfOtherTypesTakeNoPosition", { { 1, { { "", false, false }, { "Crusher", true } } } }, {},
      { "InsertFx-InsertFx1-Crusher1-On" },
      { "InsertFx-InsertFx1-Bypass1-On" } },
    // A slot switched on in the preset but stored with another slot's module on as well.
    { "OneModulePerPosition", { { 0, { { "Lazer", true } } } }, { { "InsertFx-InsertFx0-Noise1-On", 1.0f } },
      { "InsertFx-InsertFx0-Lazer1-On" },
      { "InsertFx-InsertFx0-Bypass1-On" } },
};

INSTANTIATE_TEST_SUITE_P (Presets, EngineSlotSwitches, testing::ValuesIn (slotSwitchCases),
                          [] (const testing::TestParamInfo<SlotSwitchCase>& p) { return std::string (p.param.label); });

TEST (EngineSlotSwitchesAtStart, AFreshEngineBypassesEveryPositionAndLeavesNothingToUndo)
{
    EngineRig rig;
    EXPECT_EQ (wrongSwitches (rig, {}).joinIntoString (", "), "");

    // The switches are stored with the state, so a saved and restored instance keeps them,
    // and they are no step the user can undo.
    const auto stored = rig.param ("MasterFx-MasterFx0-Bypass3-On").getParamChild();
    EXPECT_EQ ((float) stored[brc::ids::value], 1.0f);
    EXPECT_FALSE (rig.presets().getUndoManager().canUndo());
}

//==============================================================================
TEST (EngineMacros, AMappingMadeThroughTheEngineDrivesItsTarget)
{
    // The filter's cutoff on macro A: the macro opens and closes the sound of a held note.
    ShippedEngine e;
    e.initPatch();
    auto& macros = e.rig.engine().getMacroManager();
    auto& cutoff = e.rig.param ("Synth-AnalogFilter1-Cutoff");
    auto& macroA = e.rig.param ("macroA");

    ASSERT_NE (macros.addMapping ("Synth-AnalogFilter1-Cutoff", "macroA"), nullptr);
    EXPECT_TRUE (macros.hasMapping ("Synth-AnalogFilter1-Cutoff", "macroA"));

    const auto levelWithMacroAt = [&] (float position, int source)
    {
        macroA.setValueAndStore (position, source);
        const auto out = e.render (60, 512, [] (int b, juce::MidiBuffer& midi)
                                   {
                                       if (b == 0)
                                           midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
                                   });
        e.render (1, 512, [] (int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::allNotesOff (1), 0); });
        e.rig.engine().resetEveryVoice();
        return rms (out, out.size() - 8192, out.size());
    };

    const auto open = levelWithMacroAt (1.0f, brc::ParamChangeSource::control);
    EXPECT_FLOAT_EQ (cutoff.getValue(), 1.0f);

    const auto closed = levelWithMacroAt (0.0f, brc::ParamChangeSource::control);
    EXPECT_FLOAT_EQ (cutoff.getValue(), 0.0f);
    EXPECT_GT (open, 0.01);
    EXPECT_LT (closed, open * 1.0e-3) << "open " << open << ", closed " << closed;

    // The host automating the macro moves the macro alone.
    levelWithMacroAt (1.0f, brc::ParamChangeSource::host);
    EXPECT_FLOAT_EQ (cutoff.getValue(), 0.0f);

    // The mappings follow a new preset: one without mappings drives nothing.
    e.rig.presets().updatePresetState (juce::ValueTree (brc::ids::PRESET));
    EXPECT_FALSE (macros.hasMapping ("Synth-AnalogFilter1-Cutoff", "macroA"));
    macroA.setValueAndStore (0.5f, brc::ParamChangeSource::control);
    EXPECT_EQ (cutoff.getValue(), cutoff.getDefaultValue());
}

TEST (EngineModulationSources, AreTheModulatorsOfTheModulationLevel)
{
    EngineRig rig;
    std::set<juce::String> names, modules;

    for (const auto& [port, source] : rig.engine().getModManager().getSources())
    {
        names.insert (source.name);
        modules.insert (source.moduleId);
        EXPECT_NE (rig.engine().getGraph().findModule (source.moduleId), nullptr) << port;
    }

    EXPECT_EQ (names, (std::set<juce::String> { "LFO 1", "LFO 2", "Key Ramp" }));
    EXPECT_EQ (modules, (std::set<juce::String> { "Modulation-Modulation0-Lfo1", "Modulation-Modulation0-Lfo2",
                                                  "Modulation-Modulation0-PerformMod1" }));
}

//==============================================================================
/** The values stored in the preset for every parameter whose id contains one of the texts
    (the stored value is what undo restores exactly). */
std::map<juce::String, double> storedValues (EngineRig& rig, const juce::StringArray& texts)
{
    std::map<juce::String, double> values;

    for (auto* param : rig.engine().getParameterManager().getAllParams())
        for (const auto& text : texts)
            if (param->getParameterID().contains (text))
                values[param->getParameterID()] = (double) param->getParamChild()[brc::ids::value];

    return values;
}

TEST (EngineDice, TheEnvelopesOfTheLayersThatPlayRollInOneUndoStep)
{
    EngineRig rig;
    rig.set ("Synth-Engines1-On", 1.0f);
    rig.presets().getUndoManager().beginNewTransaction();
    rig.engine().getRandomiser().setSeed (7);

    const auto layerOne = storedValues (rig, { "Synth-ADSR1", "Synth-ADSR2", "Synth-ADSR3" });
    const auto layerTwo = storedValues (rig, { "Synth-ADSR4", "Synth-ADSR5", "Synth-ADSR6" });

    rig.engine().randomizeEnvelopes (0.5f, -1);

    EXPECT_NE (storedValues (rig, { "Synth-ADSR1", "Synth-ADSR2", "Synth-ADSR3" }), layerOne);
    EXPECT_EQ (storedValues (rig, { "Synth-ADSR4", "Synth-ADSR5", "Synth-ADSR6" }), layerTwo) << "layer 2 is off";

    ASSERT_TRUE (rig.presets().getUndoManager().undo());
    EXPECT_EQ (storedValues (rig, { "Synth-ADSR1", "Synth-ADSR2", "Synth-ADSR3" }), layerOne);
    EXPECT_TRUE (rig.param ("Synth-Engines1-On").get() == 1.0f) << "the edit before the roll is a step of its own";
}

TEST (EngineDice, RollingTheEffectChainsKeepsEveryPositionsSwitchesInStepWithItsChain)
{
    EngineRig rig;
    rig.engine().getRandomiser().setSeed (11);
    rig.engine().randomizeEffects (0.3f);
    orvelle::test::runTimersFor (20);

    // The switches that the chains the dice made call for: each slot that is on switches its
    // module on and its position's bypass off.
    SlotSwitchCase expected { "AfterTheRoll", {}, {}, {}, {} };
    int slots = 0;

    for (int chain = 0; chain < brc::FXManager::numChains; ++chain)
    {
        auto* list = rig.engine().getFXManager().getFXList (chain);

        for (const auto& slot : list->getFXs())
        {
            ++slots;

            if (slot->isOn() && slot->getSlotIndex() < brc::FXList::maxSlots)
            {
                expected.expectedOn.insert (slot->getModuleId() + "-On");
                expected.expectedBypassOff.insert (list->getBypassId (slot->getSlotIndex() + 1));
            }
        }
    }

    EXPECT_GT (slots, 0) << "the roll adds effects to the chains";
    EXPECT_EQ (wrongSwitches (rig, expected).joinIntoString (", "), "");
}
} // namespace
