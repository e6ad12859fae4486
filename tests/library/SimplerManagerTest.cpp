// The simple sampler manager: setSample ends with every voice's sampler holding the sample, a
// uuid outside the library gives no sample, undo brings the previous sample back, a load that
// finishes after its element was replaced is dropped, preset replacement reloads, missing files
// are reported, and the play position drawn.

#include "support/TestSupport.h"
#include "LibraryFixtures.h"

#include "dsp/SamplerTestSupport.h"
#include "dsp/sources/Sampler.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "library/samples/PersistentStore.h"

namespace
{
using orvelle::librarytest::ScopedDataFolder;
using orvelle::librarytest::writeSine;
using namespace orvelle::samplertest;

// The manager is built with this identifier and the tests look up its child of the live tree by
// it, so both sides must use the same one.
const juce::Identifier simplerId ("SIMPLERA");

// Keeps the ids in arrival order and drops the rest of each message, so a test can check that
// something was announced exactly once.
struct Messages : public brc::MessageListener
{
    void messageReceived (const brc::Message& m) override { lines.add (m.getMessageID()); }
    int count (const juce::String& id) const
    {
        int n = 0;
        for (auto& l : lines)
            n += l == id ? 1 : 0;
        return n;
    }
    juce::StringArray lines;
};

class Simpler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set while the voice list is still empty, so the modules are made from a context that
        // already has this value.
        params.set ("Synth-Sampler1-On", 1.0f);

        for (int v = 0; v < 3; ++v)
        {
            voices.push_back (makeModule<brc::Sampler> ("Synth-Voice" + juce::String (v) + "-Sampler1", params.context()));
            ASSERT_NE (voices.back(), nullptr);
        }

        samples = std::make_unique<brc::SampleManager>();

        // The loop order fixes the meaning of the indexes used below: uuids[0] is the 220 Hz sine
        // and uuids[1] the 440 Hz one.
        for (const auto& [name, hz] : { std::pair<const char*, double> { "A.wav", 220.0 }, { "B.wav", 440.0 } })
        {
            auto s = samples->importSampleFromFile (writeSine (drop.getFile().getChildFile (name), hz), "Imported");
            ASSERT_NE (s, nullptr);
            // Has to be read straight after its own import, because the next import replaces the
            // last descriptor.
            uuids.add (samples->getLastImportedDescriptor().uuid);
        }

        samples->refreshAvailableSamples();
        manager = std::make_unique<brc::SimplerManager> (simplerId, live, undo, *samples);

        for (auto& v : voices)
            manager->addSampler (*v);

        manager->addListener (&messages, false);
    }

    // The manager was given a reference to the sample manager, so it goes first. The store is a
    // singleton that would otherwise outlive the fixture, and it is deleted last so that the next
    // test does not inherit it.
    void TearDown() override
    {
        manager.reset();
        samples.reset();
        brc::PersistentStore::deleteInstance();
    }

    // Waiting for loads alone is not enough, because a finished load still has to be handed over
    // on the message thread. The rounds alternate the two, so work that is started by a served
    // message is also waited for in a later round.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
        {
            samples->waitForLoads (5000);
            orvelle::test::runTimersFor (10);
        }
    }

    /** The library uuid every sampler holds ("" for none, "mixed" when they differ). */
    juce::String heldByAll()
    {
        // The marker "unset" separates "no voice looked at yet" from "a voice holds nothing". With
        // voices holding A, A and nothing, held goes "unset", A, A, "mixed"; once mixed it stays
        // so, as no uuid equals that word.
        juce::String held = "unset";

        for (auto& v : voices)
        {
            auto s = v->getSample();
            const auto uuid = s != nullptr ? s->descriptor.uuid : juce::String();
            held = held == "unset" || held == uuid ? uuid : juce::String ("mixed");
        }

        return held;
    }

    ScopedDataFolder data;
    juce::TemporaryFile drop;
    ParamSet params;
    std::vector<std::unique_ptr<brc::Sampler>> voices;
    std::unique_ptr<brc::SampleManager> samples;
    juce::StringArray uuids;
    // Assigning another tree to this object redirects it and notifies the listeners registered on
    // this very object. A listener on a copy would stay with the old tree, so the preset tests
    // must assign to this member.
    juce::ValueTree live { "PRESET" };
    juce::UndoManager undo;
    Messages messages;
    std::unique_ptr<brc::SimplerManager> manager;
};

TEST_F (Simpler, SetSampleEndsWithEveryVoiceHoldingTheSample)
{
    EXPECT_EQ (manager->getSampleStatus(), brc::SamplerInterface::statusEmpty);
    manager->setSample (uuids[0]);
    settle();

    EXPECT_EQ (heldByAll(), uuids[0]);
    EXPECT_EQ (manager->getSampleStatus(), brc::SamplerInterface::statusReady);
    // Three voices receive the sample, yet the load is announced once, not once per voice.
    EXPECT_EQ (messages.count ("SampleLoaded"), 1);
    EXPECT_TRUE (voices[0]->getSample()->isLoaded());

    const auto element = live.getChildWithName (simplerId).getChildWithName ("SAMPLE");
    EXPECT_EQ (element.getProperty ("sampleUuid").toString(), uuids[0]);
    EXPECT_EQ ((double) element.getProperty ("end"), 1.0);

    // A resting sampler draws its start.
    EXPECT_NEAR (manager->getPlayPosition(), 0.0f, 1e-6f);
}

TEST_F (Simpler, ARestingSamplerDrawsItsStartAndOneWithoutASampleDrawsZero)
{
    manager->setSample (uuids[0]);
    // Written with no undo manager and before the load is handed over, so the start is already in
    // the element when the samplers get their sample.
    live.getChildWithName (simplerId).getChildWithName ("SAMPLE").setProperty ("start", 0.5, nullptr);
    settle();
    ASSERT_EQ (heldByAll(), uuids[0]);
    EXPECT_NEAR (manager->getPlayPosition(), 0.5f, 1e-6f);

    manager->removeAllSamples();
    settle();
    EXPECT_EQ (heldByAll(), "");
    EXPECT_EQ (manager->getPlayPosition(), 0.0f);
}

TEST_F (Simpler, AUuidOutsideTheLibraryGivesNoSample)
{
    // It has the form of a real uuid, 32 hexadecimal digits, but matches neither import, so the
    // lookup is what fails here and not the format.
    manager->setSample ("ffffffffffffffffffffffffffffffff");
    settle();

    // The element is still created; only the list of samples built from it stays empty.
    EXPECT_TRUE (live.getChildWithName (simplerId).getChildWithName ("SAMPLE").isValid());
    EXPECT_TRUE (manager->getSamples().isEmpty());
    EXPECT_EQ (manager->getSampleStatus(), brc::SamplerInterface::statusEmpty);
    EXPECT_EQ (heldByAll(), "");
}

TEST_F (Simpler, UndoOfSetSampleBringsThePreviousSampleBack)
{
    // Only this one transaction is begun in the test, yet the two samples are undone one at a
    // time. The separation therefore has to come from the calls to the manager, since an
    // UndoManager joins actions until a new transaction begins.
    undo.beginNewTransaction();
    manager->setSample (uuids[0]);
    settle();
    manager->setSample (uuids[1]);
    settle();
    ASSERT_EQ (heldByAll(), uuids[1]);

    ASSERT_TRUE (undo.undo());
    settle();
    EXPECT_EQ (heldByAll(), uuids[0]);
    EXPECT_EQ (manager->getSamples().size(), 1);

    ASSERT_TRUE (undo.undo());
    settle();
    EXPECT_EQ (heldByAll(), "");
    EXPECT_EQ (manager->getSampleStatus(), brc::SamplerInterface::statusEmpty);
}

TEST_F (Simpler, ALoadFinishingAfterItsElementWasReplacedIsDropped)
{
    // No message is served between the two calls, so the first load's hand-over comes after
    // its element is gone.
    manager->setSample (uuids[0]);
    manager->setSample (uuids[1]);
    settle();

    EXPECT_EQ (heldByAll(), uuids[1]);
    // A count of one shows that the dropped load sends no message of its own, besides leaving the
    // samplers alone.
    EXPECT_EQ (messages.count ("SampleLoaded"), 1);
}

TEST_F (Simpler, AReplacedPresetReloadsItsSample)
{
    juce::ValueTree preset ("PRESET");
    juce::ValueTree element (simplerId);
    juce::ValueTree sample ("SAMPLE");
    sample.setProperty ("sampleUuid", uuids[1], nullptr);
    element.appendChild (sample, nullptr);
    preset.appendChild (element, nullptr);

    // This redirects the live tree rather than editing it, so the manager has to pick up a whole
    // new element instead of following a property change.
    live = preset;
    settle();
    EXPECT_EQ (messages.count ("SamplesRebuilt"), 1);
    EXPECT_EQ (heldByAll(), uuids[1]);

    // A preset without the element gets an empty one; the samplers hold nothing.
    live = juce::ValueTree ("PRESET");
    settle();
    EXPECT_TRUE (live.getChildWithName (simplerId).isValid());
    EXPECT_EQ (manager->getSampleStatus(), brc::SamplerInterface::statusEmpty);
    EXPECT_EQ (heldByAll(), "");
}

TEST_F (Simpler, AMissingFileIsReported)
{
    manager->setSample (uuids[0]);
    settle();
    const auto file = manager->getSamples()[0]->file;
    ASSERT_TRUE (file.deleteFile());

    // Nothing is served between the deletion and this question, so the answer cannot wait for a
    // refresh or a message.
    EXPECT_EQ (manager->getSampleStatus(), brc::SamplerInterface::statusMissing);
    EXPECT_EQ (manager->getMissingSampleDescriptor().uuid, uuids[0]);
}
TEST_F (Simpler, ALibraryRefreshSetsAnUnsetRootNoteFromThePitch)
{
    manager->setSample (uuids[0]); // 220 Hz
    settle();
    // The pointer is used again after each refresh below, so a refresh must keep this sample
    // object alive instead of rebuilding the list.
    auto* sample = manager->getSamples()[0];

    struct Case
    {
        int before, after;
    };

    // 0 means unset: it follows the detected pitch (MIDI numbering, 220 Hz is 57); a set note stays.
    for (const auto& c : { Case { 0, 57 }, Case { 64, 64 } })
    {
        // Writing the state directly puts the sample back to the wanted start, so the second case
        // does not depend on the 57 left by the first.
        sample->state.setProperty ("rootNote", c.before, nullptr);
        samples->refreshAvailableSamples();
        EXPECT_EQ (sample->getRootNote(), c.after) << c.before;
    }

    EXPECT_EQ (sample->file, samples->getSampleFile (*samples->findSampleDescriptor (uuids[0])));
}
} // namespace
