// The dice's sounds: which layers and parameters are rolled, the instrument or sample picked
// within the category of the sound the layer had (or from everything for "Imported" and
// "Default"), mono playing turned off for instruments, and layers of other types left alone.

#include "EngineTestRig.h"

#include "support/TestSupport.h"

#include "library/FileManager.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "library/instruments/InstrumentManager.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <set>

namespace
{
using orvelle::enginetest::EngineRig;

juce::File writeTone (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> audio (1, 2205);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * std::sin (0.0627f * (float) i));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

void writeInstrument (const juce::String& tag, const juce::String& name, const juce::String& uuid)
{
    const auto folder = brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile (tag).getChildFile (name);
    writeTone (folder.getChildFile ("Samples/a.wav"));
    folder.getChildFile ("mapping.xml")
        .replaceWithText ("<INSTRUMENT name=\"" + name + "\" uuid=\"" + uuid + "\" primaryTag=\"" + tag
                          + "\" secondaryTag=\"Soft\"><GROUPS><GROUP><SAMPLE path=\"Samples/a.wav\"/></GROUP></GROUPS></INSTRUMENT>");
}

class EngineSounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instruments = brc::FileManager::getInstance()->getInstrumentsFolder();
        instruments.deleteRecursively();
        writeInstrument ("Keys", "Piano", uuids[0]);
        writeInstrument ("Keys", "Organ", uuids[1]);
        writeInstrument ("Pads", "Choir", uuids[2]);
        writeInstrument ("Imported", "Loop", uuids[3]);
        juce::Random::getSystemRandom().setSeed (4242);
        rig = std::make_unique<EngineRig> (false, brc::EngineOptions {});
        a = rig->engine().getInstrumentManager ("Instrument-A");
        ASSERT_NE (a, nullptr);
        a->refreshInstruments();
    }

    void TearDown() override
    {
        rig.reset();
        instruments.deleteRecursively();
    }

    /** A load is refused while the loading state of an earlier one is still raised, so every
        load and roll waits until the state is dropped again: a roll that was refused would look
        like a roll that picked the same instrument. */
    bool loadEnded()
    {
        return a->waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds) && orvelle::test::pumpUntil ([this] { return ! a->isInstrumentLoading(); }, 20000);
    }

    void load (const juce::String& uuid)
    {
        a->loadInstrumentWithUuid (uuid);
        ASSERT_TRUE (loadEnded());
    }

    juce::String roll (float amount, int selector)
    {
        rig->engine().randomizeSounds (amount, selector);
        EXPECT_TRUE (loadEnded()) << "the roll's load ends and drops the loading state";
        return a->getCurrentInstrument() != nullptr ? a->getCurrentInstrument()->getUuid().toString() : juce::String();
    }

    std::map<juce::String, float> valuesContaining (const juce::String& text)
    {
        std::map<juce::String, float> values;
        for (auto* p : rig->engine().getParameterManager().getAllParams())
            if (p->getParameterID().contains (text))
                values[p->getParameterID()] = p->get();
        return values;
    }

    const juce::String uuids[4] = { "0123456789abcdef0123456789abc001", "0123456789abcdef0123456789abc002",
                                    "0123456789abcdef0123456789abc003", "0123456789abcdef0123456789abc004" };
    juce::File instruments;
    std::unique_ptr<EngineRig> rig;
    brc::InstrumentManager* a = nullptr;
};

TEST_F (EngineSounds, AnInstrumentLayerGetsAnotherInstrumentOfItsTagAndPlaysPolyphonic)
{
    rig->set ("Synth-Engines1-Selected", 0.0f); // "Instruments"
    rig->set ("Synth-Engines1-On", 1.0f);
    rig->set ("Synth-Engines2-On", 0.0f);
    rig->set ("Synth-Engines1-Monopoly", 1.0f);
    ASSERT_TRUE (rig->engine().isEngineInInstrumentMode (0));
    load (uuids[0]);
    EXPECT_EQ (rig->engine().getEngineSoundInfo (0).category, "Keys");

    const auto layerB = valuesContaining ("Synth-AnalogOscillator2");
    const auto eqB = valuesContaining ("Synth-Eq2");
    const auto layerA = valuesContaining ("Synth-AnalogOscillator1");

    // The picks are random (the process's shared generator, which other threads draw from too, so
    // the sequence is not fixed): rolled until what the claim needs has come, within a ceiling
    // that a working pick misses with a chance below 1e-20.
    std::set<juce::String> picked;
    for (int i = 0; i < 80 && picked.size() < 2; ++i)
    {
        picked.insert (roll (0.3f, -1));
        EXPECT_EQ (rig->engine().getEngineSoundInfo (0).category, "Keys");
    }
    EXPECT_EQ (picked, (std::set<juce::String> { uuids[0], uuids[1] })) << "within the tag, both of its instruments";
    EXPECT_EQ (rig->param ("Synth-Engines1-Monopoly").get(), 0.0f);

    // Layer B is switched off: nothing of it is rolled. Layer A's parameters are.
    EXPECT_EQ (valuesContaining ("Synth-AnalogOscillator2"), layerB);
    EXPECT_EQ (valuesContaining ("Synth-Eq2"), eqB);
    EXPECT_NE (valuesContaining ("Synth-AnalogOscillator1"), layerA);

    // "Imported" is no category: any instrument of the list.
    load (uuids[3]);
    picked.clear();
    for (int i = 0; i < 200 && (picked.size() < 3 || picked.count (uuids[2]) == 0); ++i)
    {
        load (uuids[3]);
        picked.insert (roll (0.3f, 0));
    }
    EXPECT_GE (picked.size(), 3u);
    EXPECT_TRUE (picked.count (uuids[2]) == 1) << "an instrument of another tag is reachable";
}

TEST_F (EngineSounds, AmountZeroRollsNothingButStillPicksAndOtherTypesKeepTheirSound)
{
    rig->set ("Synth-Engines1-Selected", 0.0f);
    rig->set ("Synth-Engines1-On", 1.0f);
    load (uuids[2]);
    const auto before = valuesContaining ("Synth-AnalogOscillator1");
    EXPECT_EQ (roll (0.0f, 0), uuids[2]) << "the only instrument tagged Pads";
    EXPECT_EQ (valuesContaining ("Synth-AnalogOscillator1"), before);

    // A synth layer: parameters rolled, its instrument manager untouched, mono left as set.
    rig->set ("Synth-Engines1-Selected", 2.0f); // "Synth"
    rig->set ("Synth-Engines1-Monopoly", 1.0f);
    EXPECT_FALSE (rig->engine().isEngineInInstrumentMode (0));
    load (uuids[0]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (roll (0.3f, 0), uuids[0]);
    EXPECT_EQ (rig->param ("Synth-Engines1-Monopoly").get(), 1.0f);
    EXPECT_EQ (rig->engine().getEngineSoundInfo (5).type, "");
}

TEST_F (EngineSounds, ASamplerLayerGetsASampleOfItsSamplesTag)
{
    auto& library = rig->engine().getSampleManager();
    const auto source = instruments.getSiblingFile ("sample-sources");
    library.importFiles ({ writeTone (source.getChildFile ("kick1.wav")), writeTone (source.getChildFile ("kick2.wav")) }, "Drums");
    library.importFiles ({ writeTone (source.getChildFile ("bass1.wav")), writeTone (source.getChildFile ("bass2.wav")) }, "Bass");
    ASSERT_EQ (library.getAvailableSamples().size(), 4);

    rig->set ("Synth-Engines2-Selected", 1.0f); // "Sampler"
    rig->set ("Synth-Engines2-On", 1.0f);
    auto* simpler = rig->engine().getSimplerManager ("Simpler-B");
    ASSERT_NE (simpler, nullptr);

    juce::String kick;
    for (const auto& d : library.getAvailableSamples())
        if (d.primaryTag == "Drums")
            kick = d.uuid;
    simpler->setSample (kick);
    ASSERT_EQ (rig->engine().getEngineSoundInfo (1).category, "Drums");

    // Random picks, rolled until both samples of the tag have come (a working pick misses one of
    // two for 80 rolls with a chance below 1e-23); every pick stays within the tag.
    std::set<juce::String> names;
    for (int i = 0; i < 80 && names.size() < 2; ++i)
    {
        rig->engine().randomizeSounds (0.3f, 1);
        const auto samples = simpler->getSamples();
        ASSERT_EQ (samples.size(), 1);
        EXPECT_EQ (samples[0]->descriptor.primaryTag, "Drums");
        names.insert (samples[0]->descriptor.uuid);
    }
    EXPECT_EQ (names.size(), 2u);
    source.deleteRecursively();
}
} // namespace
