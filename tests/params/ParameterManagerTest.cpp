// The parameter manager with a small processor and a real preset manager: the host route from the
// message thread and from other threads, re-binding on preset replacement, saved host values,
// lookups, the resend, typed texts on the real parameters, and a clean teardown.

#include "params/ParameterManager.h"

#include "core/Identifiers.h"
#include "graph/ModuleCatalogue.h"
#include "library/PresetManager.h"
#include "params/ModuleParameterTables.h"
#include "params/ParameterIds.h"
#include "params/ValueTexts.h"
#include "ParamsTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
using orvelle::paramstest::HostRecorder;
using orvelle::paramstest::RecordingListener;
using orvelle::paramstest::TestProcessor;
namespace ids = brc::ids;
namespace sources = brc::ParamChangeSource;

// Drives the manager from both ends: edits and preset loads on one side, host moves on the other,
// with recorders noting what the host and the parameter listeners hear. A host move on the message
// thread is delivered and stored within the call; one from another thread is parked until the
// timer or applyParkedHostChanges() picks it up on the message thread. Edits and host moves end up
// as plain values in the preset tree, and replacing that tree binds the parameters to the new one.
// The tests therefore compare three places: the live parameter, the stored entry and the recorded
// calls.
class ParameterManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<brc::ParameterManager> (processor, presets);
        // Added after the manager is built, so nothing sent during construction counts in the
        // exact numbers the tests expect.
        processor.addListener (&host);
    }

    void TearDown() override
    {
        // The host recorder is destroyed before the processor, so it has to leave the processor's
        // listener list first. The manager goes while the processor and presets it was built with
        // still exist.
        processor.removeListener (&host);
        manager.reset();
    }

    brc::AudioParam& param (const juce::String& id)
    {
        auto* p = manager->getParam (id);
        // The expectation prints the missing id. An ASSERT macro cannot be used here, because it
        // returns without a value and this function must return a reference.
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    /** What a plug-in wrapper does when the host moves a parameter. */
    static void hostMoves (brc::AudioParam& p, float normalised)
    {
        // setValue() alone tells no listener, so the message follows, on the calling thread. By
        // then the parameter already holds the new value, which is what listeners see when they
        // read it.
        p.setValue (normalised);
        p.sendValueChangedMessageToListeners (normalised);
    }

    juce::ValueTree storedChild (const juce::String& id)
    {
        // Looked up afresh on each call, because a preset load replaces the tree and a kept child
        // would belong to the old one. With duplicate ids the first entry is returned.
        return presets.getPresetState().getChildWithName (ids::PARAMS).getChildWithProperty (ids::id, id);
    }

    // Members are destroyed in reverse order, so the processor, which owns the parameters,
    // outlives everything that listens to them.
    TestProcessor processor;
    brc::PresetManager presets;
    std::unique_ptr<brc::ParameterManager> manager;
    HostRecorder host;
    RecordingListener listener;
};

//==============================================================================
TEST_F (ParameterManagerTest, AnEditorChangeTellsTheHostOnceAndItsEchoIsDropped)
{
    auto& pan = param ("Synth-VCA1-Pan");
    pan.addListener (&listener);

    // The edit notifies the host, and that notification also comes back to the manager. Were it
    // taken for a host move, the listener would hear a second call with the host source.
    pan.setValueAndStore (0.5f, sources::control);

    EXPECT_EQ (host.changes.size(), 1u);
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, sources::control);
}

TEST_F (ParameterManagerTest, AHostChangeOnTheMessageThreadArrivesAtOnceAndIsStoredWithoutUndo)
{
    auto& attack = param ("Synth-ADSR1-Attack");
    attack.addListener (&listener);
    // Starting from an empty history makes the later canUndo() check speak for the host move
    // alone.
    presets.getUndoManager().clearUndoHistory();

    // The host works in normalised values, while listeners and the stored entry get the plain
    // value 1.0. The tolerances below allow for the conversion there and back.
    const auto target = attack.convertTo0to1 (1.0f);
    hostMoves (attack, target);

    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, sources::host);
    EXPECT_NEAR (listener.calls[0].value, 1.0f, 1.0e-4f);
    EXPECT_NEAR ((double) storedChild ("Synth-ADSR1-Attack").getProperty (ids::value), 1.0, 1.0e-4);
    EXPECT_FALSE (presets.getUndoManager().canUndo());
    EXPECT_EQ (host.changes.size(), 1u);   // the wrapper's own notification, nothing added
}

TEST_F (ParameterManagerTest, AHostChangeFromAnotherThreadArrivesLaterOnTheMessageThread)
{
    auto& gain = param ("MasterFx-MasterFx0-Crossfader1-ChAGain");
    gain.addListener (&listener);
    const auto target = gain.convertTo0to1 (-20.0f);

    std::thread audio ([&] { hostMoves (gain, target); });
    // Joining first means the recorder is read without a race. The message loop has not run since,
    // so the change must still be parked.
    audio.join();

    EXPECT_TRUE (listener.calls.empty());
    EXPECT_NEAR (gain.get(), -20.0f, 0.01f);   // the audio side has the value at once

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! listener.calls.empty(); }));
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, sources::host);
    EXPECT_TRUE (listener.calls[0].onMessageThread);
    EXPECT_NEAR (listener.calls[0].value, -20.0f, 0.01f);
    EXPECT_NEAR ((double) storedChild ("MasterFx-MasterFx0-Crossfader1-ChAGain").getProperty (ids::value), -20.0, 0.01);
}

TEST_F (ParameterManagerTest, ManyChangesFromAnotherThreadLeaveTheLatestValue)
{
    auto& level = param ("MasterFx-MasterFx0-OutModule1-Level");
    level.addListener (&listener);

    std::thread automation ([&]
    {
        // The last of the 101 moves is 100 / 100 = 1.0, the top of the range, which is 3.0 as a
        // plain value.
        for (int i = 0; i <= 100; ++i)
            hostMoves (level, (float) i / 100.0f);
    });
    automation.join();

    // Flushes directly instead of waiting for the timer. The number of calls is left open, since
    // parked moves may merge; what counts is that the last call carries the final value.
    manager->applyParkedHostChanges();
    ASSERT_FALSE (listener.calls.empty());
    EXPECT_FLOAT_EQ (listener.calls.back().value, 3.0f);
    EXPECT_FLOAT_EQ (level.get(), 3.0f);
}

TEST_F (ParameterManagerTest, AMessageThreadChangeAfterAParkedOneIsNotUndoneByTheTimer)
{
    // A worker thread parks a value, then the message thread sets a newer one (from the editor
    // or from the host on its message thread); the parked, older value must not win later.
    struct Case { const char* what; bool fromEditor; };
    const Case cases[] { { "editor", true }, { "host on the message thread", false } };

    for (const auto& c : cases)
    {
        auto& level = param ("MasterFx-MasterFx0-OutModule1-Level");

        // Parks the older value, 0.2, and the join guarantees it is parked before the newer 0.7 is
        // set.
        std::thread worker ([&] { hostMoves (level, 0.2f); });
        worker.join();

        // The editor route takes a plain value and the host route a normalised one, hence the
        // conversion in the first branch. Both lead to the same 0.7.
        if (c.fromEditor)
            level.setValueAndStore (level.convertFrom0to1 (0.7f), sources::control);
        else
            hostMoves (level, 0.7f);

        // Tries both ways a parked value can be delivered, the explicit flush and the timer,
        // before checking that 0.7 still stands in the parameter and in the tree.
        manager->applyParkedHostChanges();
        orvelle::test::runTimersFor (30);

        EXPECT_NEAR (level.getValue(), 0.7f, 1.0e-3f) << c.what;   // the range has steps
        EXPECT_NEAR ((double) storedChild ("MasterFx-MasterFx0-OutModule1-Level").getProperty (ids::value),
                     (double) level.convertFrom0to1 (0.7f), 1.0e-3) << c.what;
    }
}

TEST_F (ParameterManagerTest, AParkedHostChangeNeverReachesADeletedManager)
{
    auto& mix = param ("InsertFx-InsertFx0-Chorus1-Drywet");
    mix.addListener (&listener);

    std::thread audio ([&] { hostMoves (mix, 0.9f); });
    audio.join();

    // The change is still parked here, as no messages have run since the thread ended. The
    // listener stays alive, so a late delivery would be recorded.
    manager.reset();
    orvelle::test::runTimersFor (60);

    // Under AddressSanitizer a late delivery into the freed manager would be reported here.
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (ParameterManagerTest, HostIndexesOutsideTheListAreIgnored)
{
    const auto& params = processor.getParameters();
    std::vector<float> before;

    for (auto* p : params)
        before.push_back (p->getValue());

    // Just past the end, far past it and negative. Unchecked, the far ones read and write
    // gigabytes away from the lists (a crash); the near ones are reported under
    // AddressSanitizer.
    const int numParams = params.size();
    const int indexes[] { numParams, numParams + 1, 5000, 1 << 28, std::numeric_limits<int>::max(), -1,
                          std::numeric_limits<int>::min() };

    // Calls the listener callback directly, since no real parameter could report such an index.
    for (int index : indexes)
        manager->parameterValueChanged (index, 0.75f);

    // The same indexes again from another thread, where a change takes the parking route instead
    // of the immediate one. The flush afterwards would apply anything parked by mistake before the
    // values are compared.
    std::thread other ([&]
                       {
                           for (int index : indexes)
                               manager->parameterValueChanged (index, 0.75f);
                       });
    other.join();
    manager->applyParkedHostChanges();

    for (int i = 0; i < numParams; ++i)
        ASSERT_EQ (params[i]->getValue(), before[(size_t) i]) << i;

    EXPECT_TRUE (host.changes.empty());
}

//==============================================================================
juce::ValueTree makePreset (std::initializer_list<std::pair<const char*, double>> values)
{
    juce::ValueTree preset (ids::PRESET);
    juce::ValueTree params (ids::PARAMS);

    // Entries are appended in the order given and duplicates are kept, which lets a test build a
    // preset that names one id twice. The null undo manager keeps the building out of any undo
    // history.
    for (const auto& [id, value] : values)
    {
        juce::ValueTree child (ids::PARAM);
        child.setProperty (ids::id, juce::String (id), nullptr);
        child.setProperty (ids::value, value, nullptr);
        params.appendChild (child, nullptr);
    }

    preset.appendChild (params, nullptr);
    return preset;
}

TEST_F (ParameterManagerTest, APresetLoadRebindsEveryParameterAndAsksTheHostToRefresh)
{
    auto& pan = param ("Synth-VCA1-Pan");
    auto& cutoff = param ("Synth-AnalogFilter1-Cutoff");
    auto& mode = param ("InsertFx-InsertFx1-Chorus2-Mode");
    pan.addListener (&listener);

    // Moves the cutoff off its default so that its return is visible, then forgets the host
    // notification this edit caused, leaving the list to show what the load itself sends.
    cutoff.setValueAndStore (1000.0f, sources::control);
    host.changes.clear();

    // The preset lacks the cutoff and names the pan twice; the first one counts.
    presets.updatePresetState (makePreset ({ { "Synth-VCA1-Pan", -0.5 }, { "Synth-VCA1-Pan", 0.9 },
                                             { "InsertFx-InsertFx1-Chorus2-Mode", 3.0 } }));

    EXPECT_FLOAT_EQ (pan.get(), -0.5f);
    EXPECT_FLOAT_EQ (mode.get(), 3.0f);
    // The pan is bound once, to -0.5; the second entry with 0.9 causes no further call. The host
    // gets a single kind of signal, a display refresh, rather than a change per parameter.
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, sources::presetBinding);
    EXPECT_TRUE (host.changes.empty());
    EXPECT_GE (host.displayUpdates, 1);

    // The missing parameter returns to its default (6 Hz: the table's 0.5 lies below the range)
    // and gets an entry holding it.
    EXPECT_FLOAT_EQ (cutoff.get(), 6.0f);
    const auto params = presets.getPresetState().getChildWithName (ids::PARAMS);
    // The preset brings 3 entries for 2 different ids, and the other 917 parameters each get a new
    // one: 3 + 917 = 920.
    EXPECT_EQ (params.getNumChildren(), 919 + 1);
    EXPECT_DOUBLE_EQ ((double) params.getChildWithProperty (ids::id, "Synth-AnalogFilter1-Cutoff").getProperty (ids::value), 6.0);

    // Writes now go into the new tree.
    pan.setValueAndStore (0.25f, sources::control);
    // Child 0 is the first pan entry, the one the parameter was bound to. The added entries come
    // after those of the preset, so its index has not moved.
    EXPECT_DOUBLE_EQ ((double) params.getChild (0).getProperty (ids::value), 0.25);
}

TEST_F (ParameterManagerTest, APresetWithoutParametersGetsAFullSetOfDefaultEntries)
{
    auto& speed = param ("Modulation-Modulation0-Lfo2-Speed");
    speed.setValueAndStore (3.0f, sources::control);

    // This preset has no PARAMS child at all, so the manager must create the list as well as its
    // entries. Afterwards neither that work nor the edit above can be undone.
    presets.updatePresetState (juce::ValueTree (ids::PRESET));

    const auto params = presets.getPresetState().getChildWithName (ids::PARAMS);
    ASSERT_TRUE (params.isValid());
    EXPECT_EQ (params.getNumChildren(), 919);
    EXPECT_FLOAT_EQ (speed.get(), 0.5f);
    EXPECT_FALSE (presets.getUndoManager().canUndo());
}

TEST_F (ParameterManagerTest, AValueTheHostSetSurvivesSavingAndReloading)
{
    auto& width = param ("MasterFx-MasterFx0-Limiter1-Width");
    hostMoves (width, 0.7f);

    // The trip through XML gives a separate tree, so the edit to 0.1 below cannot reach the saved
    // value.
    auto saved = juce::ValueTree::fromXml (*presets.getPresetState().createXml());

    width.setValueAndStore (0.1f, sources::control);
    presets.updatePresetState (saved);

    EXPECT_NEAR (width.get(), 0.7f, 1.0e-6f);
}

TEST_F (ParameterManagerTest, AMacroDrivenValueIsNotSaved)
{
    auto& rate = param ("InsertFx-InsertFx0-Chorus1-Rate");
    rate.setValueAndStore (0.2f, sources::control);
    // Changes the live value to 0.9 but leaves the stored 0.2 alone, so the copy taken next holds
    // 0.2 and reloading it brings that back.
    rate.setValueWithSource (0.9f, sources::macro);

    auto saved = presets.getPresetState().createCopy();
    presets.updatePresetState (saved);

    EXPECT_NEAR (rate.get(), 0.2f, 1.0e-6f);
}

TEST_F (ParameterManagerTest, UndoAfterAStoredEditReachesTheParameterAsSource5)
{
    auto& drive = param ("InsertFx-InsertFx0-TubeDistortion1-Drive");
    drive.addListener (&listener);

    // Opens a transaction of its own, so that undo() takes back just this edit. The undo changes
    // the tree, and the parameter follows it back to 8.0, its value before the edit.
    presets.getUndoManager().beginNewTransaction ("Drive");
    drive.setValueAndStore (2.0f, sources::control);
    ASSERT_TRUE (presets.getUndoManager().undo());

    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[1].source, sources::storedValueChange);
    EXPECT_FLOAT_EQ (drive.get(), 8.0f);
}

//==============================================================================
TEST_F (ParameterManagerTest, LookupsFindByExactIdOrReportWhatIsMissing)
{
    // Ids match by case and carry no voice, so a lower-case spelling and one naming Voice3 both
    // give null, whereas getParamRef() throws for an unknown id.
    EXPECT_NE (dynamic_cast<brc::BoolParam*> (manager->getParam ("Synth-Engines1-On")), nullptr);
    EXPECT_EQ (manager->getParam ("synth-engines1-on"), nullptr);
    EXPECT_EQ (manager->getParam ("Synth-Voice3-Engines1-On"), nullptr);
    EXPECT_EQ (&manager->getParamRef ("macroA"), manager->getParam ("macroA"));

    try
    {
        manager->getParamRef ("No-Such-Param");
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "ParameterManager::getParamRef - Parameter ID not found: No-Such-Param");
    }
}

TEST_F (ParameterManagerTest, EveryIdAModuleBuildsFromItsRecordExists)
{
    // Walks the whole catalogue, voice copies included; those share their ids with voice 0 and so
    // find the same parameters.
    for (int index = 0; index < brc::numCatalogueModules; ++index)
    {
        const auto info = brc::getModuleInfo (index);

        const auto* table = brc::ParamTables::findTable (info.type);

        if (table == nullptr)
            continue;

        for (const auto& row : *table)
        {
            ASSERT_NE (manager->getParam (brc::buildModuleParamId (info, row.key)), nullptr) << info.id << " " << row.key;
        }
    }
}

TEST_F (ParameterManagerTest, ValuesContainingAModuleIdAreThatModulesSetInOrder)
{
    // An edited value shows that the list reports current values and not defaults. Each pair holds
    // the plain value first and the id second, in table order, so Rate is entry 1 and Mode entry
    // 5.
    param ("InsertFx-InsertFx0-Chorus1-Rate").setValueAndStore (0.3f, sources::control);

    const auto values = manager->getValuesContaining ("InsertFx-InsertFx0-Chorus1");
    const char* keys[] = { "Amount", "Rate", "Depth", "Fb", "Juno_on", "Mode", "Drywet", "On" };

    ASSERT_EQ (values.size(), 8u);

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (values[i].second, juce::String ("InsertFx-InsertFx0-Chorus1-") + keys[i]);

    EXPECT_FLOAT_EQ (values[1].first, 0.3f);
    EXPECT_FLOAT_EQ (values[5].first, 1.0f);   // " Juno I"
}

TEST_F (ParameterManagerTest, TheResendReachesListenersButNotTheHost)
{
    auto& a = param ("Synth-ADSR2-Sustain");
    auto& b = param ("macroB");
    a.addListener (&listener);
    b.addListener (&listener);

    manager->resendAllValues();

    // The recorder listens to two parameters, so it hears two calls, in the order of the parameter
    // list, where the macros come last.
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[0].id, "Synth-ADSR2-Sustain");
    EXPECT_EQ (listener.calls[0].source, sources::editorResend);
    EXPECT_EQ (listener.calls[1].id, "macroB");
    EXPECT_TRUE (host.changes.empty());
}

//==============================================================================
struct TypedCase
{
    const char* id;
    const char* text;
    float expected;   // plain value
};

void PrintTo (const TypedCase& c, std::ostream* os) { *os << c.id << " \"" << c.text << "\""; }

// Percent parameters divide by 100, so "-50" becomes -0.5, and "-250" gives -2.5, which is held at
// the pan's lower end of -1. Units scale too: "250ms" is 0.25 and "2k" is 2000. Choice names must
// match with their leading blank, because splitting the table text keeps it: " Juno I" finds entry
// 1, while "Juno I" matches nothing and gives 0.
const TypedCase typedCases[] = {
    { "Synth-VCA1-Pan", "-50", -0.5f },
    { "Synth-VCA1-Pan", "30 %", 0.3f },
    { "Synth-VCA2-Pan", "-250", -1.0f },
    { "MasterFx-MasterFx0-Shimmer1-Feedback", "150", 1.5f },
    { "MasterFx-MasterFx0-Eq2-Q_1", "500", 5.0f },
    { "MasterFx-MasterFx0-Eq2-Q_2", "50", 1.0f },
    { "MasterFx-MasterFx0-Eq3-Gain_3", "10", 10.0f },
    { "Synth-AnalogOscillator1-Vol", "5", 5.0f },
    { "Synth-AnalogOscillator2-Mix", "-80", -80.0f },
    { "MasterFx-MasterFx0-Crossfader1-Level", "51", 0.75f },
    { "Synth-ADSR1-Attack", "250ms", 0.25f },
    { "MasterFx-MasterFx0-Delay1-Freq", "2k", 2000.0f },
    { "InsertFx-InsertFx0-Chorus1-Mode", "Juno I", 0.0f },
    { "InsertFx-InsertFx0-Chorus1-Mode", " Juno I", 1.0f },
    { "InsertFx-InsertFx1-TubeDistortion3-Type", "Dirty Tube", 0.0f },
    { "InsertFx-InsertFx1-TubeDistortion3-Type", " Dirty Tube", 2.0f },
    { "InsertFx-InsertFx0-Vintage2-Type", "Gated Reverb", 3.0f },
    { "Synth-Sampler1-Warp", "yes", 1.0f },
    { "Synth-KeyFollow1-A2TuneInHz", "432 Hz", 432.0f },
    { "Synth-KeyFollow1-A2TuneInHz", "400", 430.0f },
};

// Uses WithParamInterface because the fixture already derives from testing::Test; TestWithParam
// would bring in a second copy of that base.
class TypedTextTest : public ParameterManagerTest, public testing::WithParamInterface<TypedCase> {};

TEST_P (TypedTextTest, ATypedTextBecomesAValueInTheParametersOwnRange)
{
    auto& p = param (GetParam().id);
    // getValueForText() answers in normalised form, so the result is converted back before it is
    // compared with the plain value in the table.
    EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (GetParam().text)), GetParam().expected, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (RealParameters, TypedTextTest, testing::ValuesIn (typedCases));

TEST_F (ParameterManagerTest, TopsOfWideRangesReadAsTheirWholePercent)
{
    auto& feedback = param ("MasterFx-MasterFx0-Shimmer2-Feedback");
    auto& q = param ("MasterFx-MasterFx0-Eq1-Q_3");

    // Normalised 1.0 is the top of the range, a plain 2.0 for the feedback, shown as 200 %. The
    // length argument of 0 does not shorten the text.
    EXPECT_EQ (feedback.getText (1.0f, 0), "200 %");
    EXPECT_EQ (q.getText (1.0f, 0), "800 %");
}

TEST_F (ParameterManagerTest, TheStackMixReadsMinusInfinityOnlyAtItsSilentBottom)
{
    // The stack level sounds down to -99.99 dB and is silent at -100, its bottom; the levels
    // whose knob stops at -60 dB are silent, and read "-inf dB", there.
    const auto infinity = brc::ValueTexts::minusInfinityDecibelText();
    auto& mix = param ("Synth-AnalogOscillator1-Mix");
    auto& vol = param ("Synth-AnalogOscillator1-Vol");

    // Each text is asked for by plain value, converted first because getText() takes a normalised
    // one. The same -60 reads as a number on the mix but as minus infinity on the volume, whose
    // range ends there.
    EXPECT_EQ (mix.getText (mix.convertTo0to1 (-100.0f), 0), infinity);
    EXPECT_EQ (mix.getText (mix.convertTo0to1 (-80.0f), 0), juce::String ("-80 dB"));
    EXPECT_EQ (mix.getText (mix.convertTo0to1 (-60.0f), 0), juce::String ("-60 dB"));
    EXPECT_EQ (mix.getText (mix.convertTo0to1 (-3.0f), 0), juce::String ("-3.0 dB"));
    EXPECT_EQ (vol.getText (vol.convertTo0to1 (-60.0f), 0), infinity);
}

//==============================================================================
TEST_F (ParameterManagerTest, ModuleListenersMayOutliveOrPrecedeTheManager)
{
    // An engine-side listener destroyed after the manager but before the processor, and one
    // destroyed before the manager: both leave every parameter clean.
    auto early = std::make_unique<RecordingListener>();
    auto late = std::make_unique<RecordingListener>();

    for (auto* p : manager->getAllParams())
    {
        p->addListener (early.get());
        p->addListener (late.get());
    }

    // The order is the test: one listener goes while the manager lives, the other after it has
    // gone. Each has to take itself off all the parameters it was added to.
    early.reset();
    manager.reset();
    late.reset();

    // The processor still owns the parameters without the manager. Setting each one calls whatever
    // listeners remain, so a pointer left behind by either recorder or the manager would be used
    // here.
    for (auto* p : processor.getParameters())
        dynamic_cast<brc::AudioParam*> (p)->setValueWithSource (0.5f, sources::control);

    SUCCEED();
}
} // namespace
