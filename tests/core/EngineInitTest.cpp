// The engine as a host creates it: what exists after construction, with and without a host
// restore under way, how it follows preset replacements, and that it goes away cleanly.

#include "EngineTestRig.h"

#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "core/SettingsManager.h"
#include "chords/ChordManager.h"
#include "dsp/effects/FXManager.h"
#include "ui/visual/FilterResponseManager.h"
#include "dsp/sources/MultiSampler.h"
#include "library/FileManager.h"
#include "library/SimplerManager.h"
#include "library/instruments/InstrumentManager.h"
#include "graph/NodeManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using orvelle::enginetest::EngineRig;
using orvelle::enginetest::ProbeCrossfader;
using orvelle::enginetest::ProbeEnvelope;

// The tests build engines through EngineRig and read the result back from the graph, the managers,
// the voices and the parameter values. The first group looks at a new engine and at host restores,
// the EngineReactions fixture changes parameters on an engine with an open signal path, and the
// rest replace presets or destroy engines. Work that is posted rather than done at once is waited
// for with pumpUntil, or given time with runTimersFor, before its effect is checked. Parameter
// changes and updatePresetState are checked directly after the call.
TEST (EngineInit, BuildsEveryPartOfTheInstrument)
{
    EngineRig rig;
    auto& engine = rig.engine();

    // Exact totals: adding or dropping one parameter or module fails here, even if no other check
    // names it.
    EXPECT_EQ (rig.processor.getParameters().size(), 919);
    EXPECT_EQ ((int) engine.getGraph().getAllModules().size(), 826);

    EXPECT_EQ (engine.getNumPolyVoices(), 32);
    // The mono voice follows the polyphonic voices 0 to 31 as Voice32, which is why loops over all
    // voices in these tests run up to and including 32.
    ASSERT_NE (engine.getMonoVoice(), nullptr);
    EXPECT_EQ (engine.getMonoVoice()->getGroup()->getName(), "Voice32");
    ASSERT_NE (engine.getModVoice(), nullptr);
    EXPECT_EQ (engine.getModVoice()->getGroup()->getName(), "Modulation0");

    for (int i = 0; i < engine.getNumPolyVoices(); ++i)
        EXPECT_EQ (engine.getPolyVoice (i)->getGroup()->getName(), "Voice" + juce::String (i));

    // A preset without voice settings plays all 32 voices, the oldest stolen first.
    EXPECT_EQ (engine.getNumVoices(), 32);
    EXPECT_EQ (engine.getVoiceCount(), 32);
    EXPECT_EQ (engine.getVoiceMode(), 1);
    // The preset tree is read as well as the engine, because the defaults must be written into it.
    // A missing property would read as 0, so 32 and 1 can only come from stored values.
    const auto settings = rig.presets().getPresetState().getChildWithName (brc::ids::SETTINGS);
    EXPECT_EQ ((int) settings[brc::ids::numVoice], 32);
    EXPECT_EQ ((int) settings[brc::ids::voiceMode], 1);
    EXPECT_FALSE ((bool) settings[brc::ids::glideStolen]);

    ASSERT_NE (engine.getMasterOutModule(), nullptr);
    EXPECT_EQ (engine.getMasterOutModule()->getId(), "MasterFx-MasterFx0-OutModule1");
    EXPECT_EQ (engine.getSynthHandle().synth, static_cast<brc::Synth*> (&engine));

    EXPECT_TRUE ((bool) engine.getInstanceSettings()[brc::ids::chord_mode]);
    EXPECT_EQ (engine.getInstanceSettings().getType(), brc::ids::INSTANCESETTINGS);

    // LFO 1 runs from every start of the engine.
    EXPECT_EQ (rig.param ("Modulation-Modulation0-Lfo1-On").get(), 1.0f);

    for (int band = 0; band < 3; ++band)
    {
        auto* response = engine.getEqResponseManager (band);
        ASSERT_NE (response, nullptr);
        // Bands count from 0 and module ids from 1: band 0 belongs to Eq1.
        EXPECT_EQ (response->getModuleInfo().id, "MasterFx-MasterFx0-Eq" + juce::String (band + 1));
    }

    EXPECT_EQ (engine.getFXManager().getFXList (2)->getChainId(), "MasterFx-MasterFx0");
}

TEST (EngineInit, WiresTheMixBusChannelsOfEveryVoice)
{
    EngineRig rig;
    auto& graph = rig.engine().getGraph();

    for (int v = 0; v <= 32; ++v)
    {
        const auto voice = "Synth-Voice" + juce::String (v) + "-";
        // The offsets must agree between the two ends of the bus: VCA1 and the input node of
        // insert chain 0 use 0, VCA2 and the input node of chain 1 use 2. That gives each layer
        // its own stereo pair.
        EXPECT_EQ (graph.findModule (voice + "VCA1")->getChannelOffset(), 0) << v;
        EXPECT_EQ (graph.findModule (voice + "VCA2")->getChannelOffset(), 2) << v;
    }

    EXPECT_EQ (graph.findModule ("InsertFx-InsertFx0-InNode1")->getChannelOffset(), 0);
    EXPECT_EQ (graph.findModule ("InsertFx-InsertFx1-InNode1")->getChannelOffset(), 2);

    // The layer modules of the polyphonic voices follow the two layer switches.
    auto* layerOne = rig.engine().getParam ("Synth-Engines1-On");
    auto* layerTwo = rig.engine().getParam ("Synth-Engines2-On");

    // This loop stops before 32 on purpose. The mono voice does not simply follow the layer
    // switches; the monopoly switches decide which layer it plays.
    for (int v = 0; v < 32; ++v)
    {
        const auto voice = "Synth-Voice" + juce::String (v) + "-";

        for (const auto* name : { "Sampler1", "MultiSampler1", "AnalogOscillator1", "AnalogFilter1", "VCA1" })
            EXPECT_EQ (graph.findModule (voice + name)->getEnableParam(), layerOne) << v << name;

        for (const auto* name : { "Sampler2", "MultiSampler2", "AnalogOscillator2", "AnalogFilter2", "VCA2" })
            EXPECT_EQ (graph.findModule (voice + name)->getEnableParam(), layerTwo) << v << name;
    }
}

TEST (EngineInit, HandsEverySamplePlayerToItsManager)
{
    EngineRig rig;
    auto& engine = rig.engine();

    struct Case
    {
        const char* name;
        const char* instance;
    };

    for (const auto& c : { Case { "Simpler-A", "Sampler1" }, Case { "Simpler-B", "Sampler2" } })
    {
        auto* manager = engine.getSimplerManager (c.name);
        ASSERT_NE (manager, nullptr) << c.name;
        // 32 polyphonic voices and the mono voice. The count is asserted first because the loop
        // below indexes the list without a check, and the list must be in voice order: entry v
        // belongs to voice v.
        ASSERT_EQ (manager->getSamplers().size(), 33u) << c.name;

        for (int v = 0; v <= 32; ++v)
            EXPECT_EQ (manager->getSamplers()[(size_t) v]->getId(), "Synth-Voice" + juce::String (v) + "-" + c.instance);
    }

    for (const auto& c : { Case { "Instrument-A", "MultiSampler1" }, Case { "Instrument-B", "MultiSampler2" } })
    {
        auto* manager = engine.getInstrumentManager (c.name);
        ASSERT_NE (manager, nullptr) << c.name;
        ASSERT_EQ (manager->getMultiSamplers().size(), 33u) << c.name;

        for (int v = 0; v <= 32; ++v)
            EXPECT_EQ (manager->getMultiSamplers()[(size_t) v]->getId(), "Synth-Voice" + juce::String (v) + "-" + c.instance);
    }

    // Lookup is by exact name: a wrong letter, a different case, an empty name or a name of the
    // other manager kind gives null rather than a nearby match.
    for (const auto* other : { "Simpler-C", "simpler-a", "", "Instrument-A" })
        EXPECT_EQ (engine.getSimplerManager (other), nullptr) << other;

    for (const auto* other : { "Instrument-C", "instrument-b", "Simpler-A" })
        EXPECT_EQ (engine.getInstrumentManager (other), nullptr) << other;
}

TEST (EngineInit, EveryVoiceOfTheLayerGetsTheInstrumentTheMonoVoiceIncluded)
{
    // An instrument of one full-range sample.
    const juce::String uuid ("a1b2c3d4e5f60718293a4b5c6d7e8f90");
    const auto folder = brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("Tests/Mono");
    folder.getChildFile ("Samples").createDirectory();
    {
        // A tenth of a second of sine at about 440 Hz: 0.0627 x 44100 / (2 pi). The enclosing
        // block matters, because the writer is destroyed at its end, which completes the WAV file
        // and closes it before anything loads it.
        juce::AudioBuffer<float> audio (1, 4410);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * std::sin (0.0627f * (float) i));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("Samples/a.wav")), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    // The sample path is relative to the instrument's folder, and the uuid is the key by which the
    // instrument is loaded below. The SAMPLE element carries no key or velocity limits.
    folder.getChildFile ("mapping.xml")
        .replaceWithText ("<INSTRUMENT name=\"Mono\" uuid=\"" + uuid + "\"><GROUPS><GROUP><SAMPLE path=\"Samples/a.wav\"/></GROUP></GROUPS></INSTRUMENT>");

    // Empty options build the shipped modules in place of the rig's probes, so the cast to
    // brc::MultiSampler below can succeed.
    EngineRig rig (false, brc::EngineOptions {});
    auto* manager = rig.engine().getInstrumentManager ("Instrument-A");
    ASSERT_NE (manager, nullptr);
    // The order counts: the files must be on disk before the refresh, and the refresh must come
    // before the load, which looks the uuid up. The load goes on after the call returns, hence the
    // wait before any mapping is read.
    manager->refreshInstruments();
    manager->loadInstrumentWithUuid (uuid);
    ASSERT_TRUE (manager->waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));

    ASSERT_EQ (manager->getMultiSamplers().size(), 33u);

    for (auto* module : manager->getMultiSamplers())
    {
        auto* multi = dynamic_cast<brc::MultiSampler*> (module);
        ASSERT_NE (multi, nullptr) << module->getId();
        // The list holds the mono voice's player too, so a load that reached only the 32
        // polyphonic voices would fail on the last entry.
        EXPECT_NE (multi->getMapping(), nullptr) << module->getId();
    }

    // Deletes the parent folder "Tests", not just "Mono", so no empty folder is left in the
    // instruments folder.
    folder.getParentDirectory().deleteRecursively();
}

TEST (EngineInit, ResolvesLiveValuesByName)
{
    EngineRig rig;
    auto& engine = rig.engine();
    auto* crossfader = rig.module<ProbeCrossfader> ("MasterFx-MasterFx0-Crossfader1");
    ASSERT_NE (crossfader, nullptr);

    // A live value's name is the module id with underscores for hyphens, followed by the value's
    // own name: module MasterFx-MasterFx0-Crossfader1, value rmsOut1B. Addresses are compared, so
    // the result must be the module's own variable and not a copy of it.
    EXPECT_EQ (engine.resolveLiveValue ("MasterFx_MasterFx0_Crossfader1_rmsOut1B"), &crossfader->rmsOut1B);
    EXPECT_EQ (engine.resolveLiveValue ("MasterFx_MasterFx0_Crossfader1_rmsOut0A"), &crossfader->rmsOut0A);

    // In turn: a module without a value name, a value the module does not have, a module that does
    // not exist, and an empty name.
    for (const auto* name : { "MasterFx_MasterFx0_Crossfader1", "MasterFx_MasterFx0_Crossfader1_level",
                              "MasterFx_MasterFx0_Nothing1_rmsOut0A", "" })
        EXPECT_EQ (engine.resolveLiveValue (name), nullptr) << name;

    // The eight names were resolved at start-up, in the map's order: the insert chains' output
    // nodes know their two meters each, the crossfader its four.
    auto* outNodeA = engine.getGraph().findModule ("InsertFx-InsertFx0-OutNode1");
    auto* outNodeB = engine.getGraph().findModule ("InsertFx-InsertFx1-OutNode1");
    ASSERT_NE (outNodeA, nullptr);
    ASSERT_NE (outNodeB, nullptr);
    EXPECT_EQ (engine.resolveLiveValue ("InsertFx_InsertFx0_OutNode1_rmsOut0"), outNodeA->valuePointer ("rmsOut0"));
    // Needed beside the comparison above, which would also pass if both sides were null.
    EXPECT_NE (outNodeA->valuePointer ("rmsOut0"), nullptr);

    const auto& pointers = engine.getLiveValuePointers();
    ASSERT_EQ (pointers.size(), 8u);
    // Vectors compare position by position, so this pins the order as well as the addresses. The
    // crossfader's meters go by number first and letter second: 0A, 0B, 1A, 1B.
    const std::vector<float*> expected { outNodeA->valuePointer ("rmsOut0"), outNodeA->valuePointer ("rmsOut1"),
                                         outNodeB->valuePointer ("rmsOut0"), outNodeB->valuePointer ("rmsOut1"),
                                         &crossfader->rmsOut0A, &crossfader->rmsOut0B,
                                         &crossfader->rmsOut1A, &crossfader->rmsOut1B };
    EXPECT_EQ (pointers, expected);
}

TEST (EngineInit, PackColoursAreTransparentWithoutAPack)
{
    EngineRig rig;
    // A default-constructed juce::Colour is transparent black.
    EXPECT_EQ (rig.engine().getCurrentPackColour(), juce::Colour());
    EXPECT_EQ (rig.engine().getCurrentPackSecondaryColour(), juce::Colour());
}

//==============================================================================
juce::MemoryBlock savedStateWith (int numVoices, double standaloneBpm)
{
    // A complete engine is built just to write the state, so the tests restore what the processor
    // itself saves. Voice mode 2 differs from the default of 1, which makes a restore visible. The
    // engine is gone when the caller receives the block.
    EngineRig source;
    source.setVoiceSettings (numVoices, 2);
    source.engine().getInstanceSettings().setProperty (brc::ids::standaloneBpm, standaloneBpm, nullptr);

    juce::MemoryBlock state;
    source.processor.getStateInformation (state);
    return state;
}

TEST (EngineInit, CompletesWhileAHostRestoreIsUnderWayAndTheRestoreWins)
{
    const auto state = savedStateWith (6, 97.0);
    bool restoringAtInit = false;

    // The rig calls this function while it is being built, so the restore is already under way
    // when the engine is created. The flag is recorded inside the call and checked again after
    // construction, which shows that the restore stayed pending throughout.
    EngineRig rig (false, [&] (brc::PresetManager& presets)
                   {
                       presets.loadPresetFromMemory (state.getData(), (int) state.getSize());
                       restoringAtInit = presets.isRestoringHostState(); });

    EXPECT_TRUE (restoringAtInit);
    EXPECT_TRUE (rig.presets().isRestoringHostState());
    EXPECT_EQ (rig.engine().getNumVoices(), 32); // the start-up state, until the restore runs

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isRestoringHostState(); }));
    // The voice count has a wait of its own, so the test does not depend on the engine having
    // followed by the moment the restore flag drops.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return rig.engine().getNumVoices() == 6; }));
    EXPECT_EQ (rig.engine().getVoiceMode(), 2);
    EXPECT_EQ (rig.processor.getStandaloneBpm(), 97.0);
}

// A restored state whose tempo is no number (an infinite one silenced the instrument) plays
// at 120 bpm, one beyond the clock's range at its end.
TEST (EngineInit, ARestoredTempoBeyondTheClockRangeIsPlayable)
{
    for (const auto& [stored, played] : { std::pair { std::numeric_limits<double>::infinity(), 120.0 }, std::pair { 1.0e9, 250.0 } })
    {
        const auto state = savedStateWith (6, stored);
        EngineRig rig;
        // Here the state goes in through the host's entry point to a finished engine, whereas the
        // test above restores during construction.
        rig.processor.setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isRestoringHostState(); }));
        EXPECT_EQ (rig.processor.getStandaloneBpm(), played) << stored;
    }
}

//==============================================================================
class EngineReactions : public testing::Test
{
protected:
    // Googletest creates a new fixture object for every test, so each one starts with a fresh rig
    // and no mono mode or voice count carries over.
    void SetUp() override { rig.openSignalPath(); }

    brc::SynthVoice& poly (int i) { return *rig.engine().getPolyVoice (i); }
    brc::SynthVoice& mono() { return *rig.engine().getMonoVoice(); }

    // True when no module of the layer is enabled; null entries are skipped. It is not the
    // opposite of layerEnabled: a layer with one module on and one off gives false from both, so a
    // half-switched layer fails whichever check is used.
    static bool layerDisabled (brc::SynthVoice& voice, int layer)
    {
        for (auto* module : voice.getLayerModules (layer))
            if (module != nullptr && ! module->isDisabled())
                return false;

        return true;
    }

    // A single disabled module is enough for false; null entries are skipped here as well.
    static bool layerEnabled (brc::SynthVoice& voice, int layer)
    {
        for (auto* module : voice.getLayerModules (layer))
            if (module != nullptr && module->isDisabled())
                return false;

        return true;
    }

    EngineRig rig;
};

TEST_F (EngineReactions, MonopolyTwoPutsTheMonoVoiceOnLayerTwo)
{
    rig.set ("Synth-Engines2-Monopoly", 1.0f);

    auto& engine = rig.engine();
    EXPECT_TRUE (engine.isMonoEnabled());
    // Parameter names count layers from 1, the engine from 0, so Engines2 gives layer 1. With mono
    // mode off the value is -1.
    EXPECT_EQ (engine.getMonoLayer(), 1);
    EXPECT_EQ (mono().getMonoLayer(), 1);
    EXPECT_TRUE (mono().playsSingleLayer());
    EXPECT_TRUE (layerEnabled (mono(), 1));
    EXPECT_TRUE (layerDisabled (mono(), 0));

    // The layers are divided: the mono voice has layer two to itself, and the polyphonic voices
    // give it up and keep layer one.
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_TRUE (layerEnabled (poly (i), 0)) << i;
        EXPECT_TRUE (layerDisabled (poly (i), 1)) << i;
        EXPECT_TRUE (poly (i).playsSingleLayer());
    }

    // The mono voice adds to the 32 polyphonic ones and comes last, at index 32.
    EXPECT_EQ (engine.getNumVoices(), 33);
    EXPECT_EQ (engine.getActiveVoice (32), &mono());
}

TEST_F (EngineReactions, MonopolyOneTakesOverFromMonopolyTwo)
{
    rig.set ("Synth-Engines2-Monopoly", 1.0f);
    rig.set ("Synth-Engines1-Monopoly", 1.0f);

    // The two monopoly switches exclude each other. Turning the first on writes 0 to the second's
    // parameter, so the parameter and the engine agree, and the layers change hands between mono
    // and polyphonic voices.
    EXPECT_EQ (rig.param ("Synth-Engines2-Monopoly").get(), 0.0f);
    EXPECT_EQ (rig.engine().getMonoLayer(), 0);
    EXPECT_TRUE (layerEnabled (mono(), 0));
    EXPECT_TRUE (layerDisabled (mono(), 1));
    EXPECT_TRUE (layerDisabled (poly (5), 0));
    EXPECT_TRUE (layerEnabled (poly (5), 1));
}

TEST_F (EngineReactions, BothMonopolyOffEndsMonoMode)
{
    rig.set ("Synth-Engines1-Monopoly", 1.0f);
    rig.set ("Synth-Engines1-Monopoly", 0.0f);

    auto& engine = rig.engine();
    EXPECT_FALSE (engine.isMonoEnabled());
    EXPECT_EQ (engine.getMonoLayer(), -1);
    EXPECT_EQ (mono().getMonoLayer(), -1);
    EXPECT_FALSE (mono().playsSingleLayer());
    // Outside mono mode the mono voice has both layers disabled, while the polyphonic voices get
    // both back.
    EXPECT_TRUE (layerDisabled (mono(), 0));
    EXPECT_TRUE (layerDisabled (mono(), 1));
    EXPECT_TRUE (layerEnabled (poly (0), 0));
    EXPECT_TRUE (layerEnabled (poly (0), 1));
    EXPECT_EQ (engine.getNumVoices(), 32);
}

TEST_F (EngineReactions, AnEngineSelectorSwitchesExactlyOneEngineOfItsLayerOn)
{
    // The order is the meaning of the selector's value: 0 is MultiSampler, 2 is AnalogOscillator.
    // Reordering the array would break the test.
    const char* engines[] { "MultiSampler", "Sampler", "AnalogOscillator", "Atmosphere" };

    for (int layer = 1; layer <= 2; ++layer)
    {
        for (int k = 0; k < 4; ++k)
        {
            rig.set ("Synth-Engines" + juce::String (layer) + "-Selected", (float) k);

            // All four switches are read after every selection, so a previously chosen engine that
            // stayed on is caught too.
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ (rig.param ("Synth-" + juce::String (engines[j]) + juce::String (layer) + "-On").get(), j == k ? 1.0f : 0.0f)
                    << "layer " << layer << " selection " << k << " engine " << engines[j];
        }
    }
}

TEST_F (EngineReactions, ChoosingInstrumentsFromTheEditorEndsMonoForThatLayerOnly)
{
    struct Case
    {
        int source;
        float monopolyAfter;
    };

    // The same selection is made from three sources. A change from the control ends mono mode;
    // from the host or the randomiser it leaves the monopoly switch at 1.
    for (const auto& c : { Case { brc::ParamChangeSource::control, 0.0f }, Case { brc::ParamChangeSource::host, 1.0f },
                           Case { brc::ParamChangeSource::randomiser, 1.0f } })
    {
        // Starting at 2 makes the later selection of 0, the instruments, a real change in every
        // round.
        rig.set ("Synth-Engines1-Selected", 2.0f);
        rig.set ("Synth-Engines1-Monopoly", 1.0f);
        ASSERT_TRUE (rig.engine().isMonoEnabled());

        rig.set ("Synth-Engines1-Selected", 0.0f, c.source);
        EXPECT_EQ (rig.param ("Synth-Engines1-Monopoly").get(), c.monopolyAfter) << "source " << c.source;
        EXPECT_EQ (rig.engine().isMonoEnabled(), c.monopolyAfter == 1.0f) << "source " << c.source;
        // The engine switch follows the selector whatever the source; the source matters just for
        // the monopoly switch.
        EXPECT_EQ (rig.param ("Synth-MultiSampler1-On").get(), 1.0f);

        // In the host and randomiser rounds mono is still on here, so it is ended before the next
        // round.
        rig.set ("Synth-Engines1-Monopoly", 0.0f);
    }
}

TEST_F (EngineReactions, TheVoiceCountDecidesTheActiveVoices)
{
    rig.setVoiceSettings (8, 1);
    EXPECT_EQ (rig.engine().getNumVoices(), 8);

    rig.set ("Synth-Engines1-Monopoly", 1.0f);
    // The stored count covers polyphonic voices alone: 8 plus the mono voice makes 9. The mono
    // voice moves to the index after the last active one, 8 here and not 32.
    EXPECT_EQ (rig.engine().getNumVoices(), 9);
    EXPECT_EQ (rig.engine().getActiveVoice (8), &mono());

    // A stored count of 0 or one out of range must not silence the instrument.
    rig.setVoiceSettings (0, 1);
    // 0 and 50 both fall back to all 32 polyphonic voices, and the mono voice, still on, makes 33.
    EXPECT_EQ (rig.engine().getNumVoices(), 33);
    rig.setVoiceSettings (50, 1);
    EXPECT_EQ (rig.engine().getNumVoices(), 33);
}

TEST_F (EngineReactions, SwitchingTheMonoLayerOffReleasesTheMonoNote)
{
    rig.set ("Synth-Engines2-Monopoly", 1.0f);
    rig.engine().noteOn (1, 60, 0.8f, 0, 14);
    rig.renderSubBlock();
    // Without a playing note the checks after the switch would pass for no reason.
    ASSERT_TRUE (mono().getNote().isValid());

    rig.set ("Synth-Engines2-On", 0.0f);
    EXPECT_FALSE (mono().getNote().isValid());
    // The held key has to be forgotten as well as the note, since a mono line goes back to a key
    // that is still held.
    EXPECT_FALSE (mono().hasKeyHeld());

    // Switching off the other layer leaves the mono note alone.
    rig.set ("Synth-Engines2-On", 1.0f);
    rig.engine().noteOn (1, 62, 0.8f, 0, 14);
    rig.set ("Synth-Engines1-On", 0.0f);
    EXPECT_TRUE (mono().getNote().isValid());
}

TEST_F (EngineReactions, TheCrossfaderGainsAreFollowed)
{
    // The two values differ, so swapped channels would fail.
    rig.set ("MasterFx-MasterFx0-Crossfader1-ChAGain", -12.0f);
    rig.set ("MasterFx-MasterFx0-Crossfader1-ChBGain", 1.5f);
    EXPECT_FLOAT_EQ (rig.engine().getCrossfaderGainA(), -12.0f);
    EXPECT_FLOAT_EQ (rig.engine().getCrossfaderGainB(), 1.5f);
}

//==============================================================================
juce::ValueTree presetWith (std::function<void (juce::ValueTree&)> fill)
{
    // The bare preset has a name but no SETTINGS or PARAMS child. Whatever fill does not add is
    // absent, which is how the tests reach the engine's defaults.
    juce::ValueTree preset (brc::ids::PRESET);
    preset.setProperty (brc::ids::name, "Test", nullptr);
    fill (preset);
    return preset;
}

void setStoredParam (juce::ValueTree& preset, const juce::String& id, float value)
{
    // Creates the PARAMS child on first use and then appends. It does not look for an entry with
    // the same id, so storing an id twice leaves two entries.
    auto params = preset.getOrCreateChildWithName (brc::ids::PARAMS, nullptr);
    juce::ValueTree param (brc::ids::PARAM);
    param.setProperty (brc::ids::id, id, nullptr);
    param.setProperty (brc::ids::value, value, nullptr);
    params.appendChild (param, nullptr);
}

TEST (EnginePresetReplacement, ResetsEveryModuleAndReleasesEveryVoice)
{
    EngineRig rig;
    rig.openSignalPath();
    auto& engine = rig.engine();

    for (int note = 60; note < 64; ++note)
        engine.noteOn (1, note, 0.9f, 0, 14);

    engine.noteOn (1, 58, 0.9f, 0, 24); // starts the modulation voice's gate
    rig.renderSubBlock();
    ASSERT_EQ (rig.describeVoices(), "0:60 1:61 2:62 3:63");

    auto* inNode = rig.module<orvelle::enginetest::CountingInNode> ("InsertFx-InsertFx0-InNode1");
    // Compared with a count taken beforehand, because the module may have been reset before this
    // point. The replacement must add exactly one.
    const int resetsBefore = inNode->resets.load();

    rig.presets().updatePresetState (presetWith ([] (juce::ValueTree&) {}));

    EXPECT_EQ (inNode->resets.load(), resetsBefore + 1);
    EXPECT_EQ (rig.describeVoices(), "");

    // Checked apart from the notes: a released voice may still be sounding its tail, and a
    // replacement must end that too.
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE (engine.getPolyVoice (i)->isSounding()) << i;

    EXPECT_FALSE (engine.getModVoice()->getNote().isValid());
}

TEST (EnginePresetReplacement, FollowsTheNewVoiceSettingsAndDefaultsMissingOnes)
{
    EngineRig rig;
    auto& engine = rig.engine();

    rig.presets().updatePresetState (presetWith ([] (juce::ValueTree& preset)
                                                 {
                                                     juce::ValueTree settings (brc::ids::SETTINGS);
                                                     settings.setProperty (brc::ids::numVoice, 4, nullptr);
                                                     settings.setProperty (brc::ids::voiceMode, 2, nullptr);
                                                     preset.appendChild (settings, nullptr); }));
    EXPECT_EQ (engine.getNumVoices(), 4);
    EXPECT_EQ (engine.getVoiceMode(), 2);

    // A preset without SETTINGS must not inherit the 4 voices and mode 2 of the one before it. The
    // defaults apply and are written into the new tree.
    rig.presets().updatePresetState (presetWith ([] (juce::ValueTree&) {}));
    EXPECT_EQ (engine.getNumVoices(), 32);
    EXPECT_EQ (engine.getVoiceMode(), 1);
    const auto settings = rig.presets().getPresetState().getChildWithName (brc::ids::SETTINGS);
    EXPECT_EQ ((int) settings[brc::ids::numVoice], 32);
    EXPECT_FALSE ((bool) settings[brc::ids::glideStolen]);
}

TEST (EnginePresetReplacement, LfoOneTakesTheRetriggerOfLfoTwo)
{
    EngineRig rig;

    for (const float lfo2 : { 0.0f, 1.0f })
    {
        rig.presets().updatePresetState (presetWith ([lfo2] (juce::ValueTree& preset)
                                                     {
                                                         // LFO 1 is stored with the opposite value, so it can
                                                         // match LFO 2 only by taking over its setting.
                                                         // Running with both 0 and 1 rules out a match with a
                                                         // fixed default.
                                                         setStoredParam (preset, "Modulation-Modulation0-Lfo1-Retrigg", 1.0f - lfo2);
                                                         setStoredParam (preset, "Modulation-Modulation0-Lfo2-Retrigg", lfo2); }));

        EXPECT_EQ (rig.param ("Modulation-Modulation0-Lfo2-Retrigg").get(), lfo2);
        EXPECT_EQ (rig.param ("Modulation-Modulation0-Lfo1-Retrigg").get(), lfo2);
    }
}

//==============================================================================
TEST (EngineTeardown, IsCleanAfterUseAndWithWorkStillPosted)
{
    for (int round = 0; round < 3; ++round)
    {
        const auto state = savedStateWith (5, 90.0);
        EngineRig rig;
        rig.openSignalPath();
        rig.set ("Synth-Engines2-Monopoly", 1.0f);
        rig.engine().noteOn (1, 64, 1.0f, 3, 14);
        rig.processBlock (200);

        // A restore and a queued preset are still waiting when the processor goes.
        rig.processor.setStateInformation (state.getData(), (int) state.getSize());
        // Nothing here waits for the restore or the queued preset. The rig is destroyed at the end
        // of the round, with a mono note played and a setting just changed.
        rig.presets().queuePresetLoad (presetWith ([] (juce::ValueTree&) {}));
        rig.engine().getPropertyStorage().setValue (brc::PropertyStorage::outputTransformerMidi, round % 2 == 0);
    }

    // Runs what the three destroyed rigs may have left posted. A callback still pointing at one of
    // them would use freed memory now, inside the test.
    orvelle::test::runTimersFor (50);

    EngineRig last;
    last.engine().getPropertyStorage().setValue (brc::PropertyStorage::outputTransformerMidi, false);
    orvelle::test::runTimersFor (20);
    EXPECT_FALSE (last.processor.isOutputtingTransformerMidi());
}

TEST (EngineTeardown, TheSettingsStoreOutlivesTheChordManagerThatListensToIt)
{
    // The chord manager forwards setting changes to the processor; after the engine is gone a
    // setting change of another instance must reach nothing that was freed.
    auto other = std::make_unique<EngineRig>();
    {
        EngineRig doomed;
        doomed.engine().getPropertyStorage().setValue (brc::PropertyStorage::outputTransformerMidi, true);
    }

    // Besides reaching nothing that was freed, the change must still arrive at the living
    // processor. Testing true and then false shows that its flag follows the setting and does not
    // merely happen to match.
    other->engine().getPropertyStorage().setValue (brc::PropertyStorage::outputTransformerMidi, true);
    orvelle::test::runTimersFor (30);
    EXPECT_TRUE (other->processor.isOutputtingTransformerMidi());

    other->engine().getPropertyStorage().setValue (brc::PropertyStorage::outputTransformerMidi, false);
    orvelle::test::runTimersFor (30);
    EXPECT_FALSE (other->processor.isOutputtingTransformerMidi());
}
} // namespace
