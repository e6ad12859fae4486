// The instrument manager over a generated fixture instrument: loaded on the pool threads and
// played through the real multi-sampler (pitch and level measured per key and velocity), the
// loading state released on every road, cancel and time-out delivering nothing, shutdown with a
// load in flight, presets selecting instruments, sample paths kept inside the folder, adding
// files to a group, creating, saving (checked, and under a new name) and the tag groups.

#include "support/HostileAudio.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"
#include "LibraryFixtures.h"

#include "dsp/SamplerTestSupport.h"
#include "dsp/sources/MultiSampler.h"
#include "library/FileManager.h"
#include "library/instruments/InstrumentManager.h"
#include "library/instruments/MappingLoader.h"

#include <cstdlib>
#include <limits>

namespace
{
using orvelle::librarytest::LogCapture;
using orvelle::librarytest::ScopedDataFolder;
using orvelle::librarytest::writeSine;
using namespace orvelle::samplertest;

const juce::Identifier layerId ("INSTRUMENTA");

struct Zone
{
    const char* file;
    double hz;
    float amplitude;
    int rootNote, loNote, hiNote, loVel, hiVel;
};

/** Writes Instruments/<tag>/<name>/mapping.xml with one group per zone list and sine files. */
juce::File writeInstrument (const juce::String& tag, const juce::String& name, const juce::String& uuid,
                            const std::vector<std::vector<Zone>>& groups, const juce::String& secondary = "Default")
{
    const auto folder = brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile (tag).getChildFile (name);
    folder.getChildFile ("Samples").createDirectory();

    auto tree = brc::Instrument::createInstrumentTree (name, "A test instrument", uuid, tag, secondary, nullptr);
    juce::ValueTree groupsTree ("GROUPS");

    for (const auto& zones : groups)
    {
        juce::ValueTree group ("GROUP");
        group.setProperty ("seqMode", "round_robin", nullptr);

        for (const auto& z : zones)
        {
            const auto audioFile = folder.getChildFile ("Samples").getChildFile (z.file);

            if (! audioFile.existsAsFile())
            {
                juce::AudioBuffer<float> audio (1, 44100);
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample (0, i, z.amplitude * (float) std::sin (2.0 * pi * z.hz * i / 44100.0));
                orvelle::librarytest::writeAudio (audioFile, audio, 44100.0);
            }

            juce::ValueTree s ("SAMPLE");
            s.setProperty ("path", juce::String ("Samples/") + z.file, nullptr);
            s.setProperty ("rootNote", z.rootNote, nullptr);
            s.setProperty ("loNote", z.loNote, nullptr);
            s.setProperty ("hiNote", z.hiNote, nullptr);
            s.setProperty ("loVel", z.loVel, nullptr);
            s.setProperty ("hiVel", z.hiVel, nullptr);
            group.appendChild (s, nullptr);
        }

        groupsTree.appendChild (group, nullptr);
    }

    tree.appendChild (groupsTree, nullptr);
    const auto mapping = folder.getChildFile ("mapping.xml");
    EXPECT_TRUE (brc::Instrument::writeValueTreeToFile (mapping, tree, true));
    return mapping;
}

const juce::String pianoUuid ("0123456789abcdef0123456789abcdef");

/** Low zone 220 Hz, high zone 440 Hz in two velocity layers of different level. */
const std::vector<std::vector<Zone>> pianoZones {
    { { "low.wav", 220.0, 0.5f, 57, 0, 59, 0, 127 }, { "soft.wav", 440.0, 0.2f, 69, 60, 127, 0, 63 },
      { "loud.wav", 440.0, 0.6f, 69, 60, 127, 64, 127 } },
};

struct ActionCount : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    int count (const juce::String& m) const
    {
        int n = 0;
        for (auto& line : messages)
            n += line == m ? 1 : 0;
        return n;
    }
    juce::StringArray messages;
};

class Instruments : public MultiSamplerBlockFixture
{
protected:
    void SetUp() override
    {
        MultiSamplerBlockFixture::SetUp();
        brc::FileManager::getInstance()->getInstrumentsFolder().createDirectory();
    }

    void TearDown() override { manager.reset(); }

    brc::InstrumentManager& make()
    {
        manager = std::make_unique<brc::InstrumentManager> (layerId, live, undo);
        manager->addSampler (*module);
        manager->addActionListener (&actions);
        return *manager;
    }

    void idle() { ASSERT_TRUE (manager->waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds)); }

    Rendered play (int note, int velocity, int blocks = 40)
    {
        Rendered r;
        playKey (note);
        block (r, { noteOn (note, velocity, 0) });
        for (int b = 1; b < blocks; ++b)
            block (r);
        return r;
    }

    ScopedDataFolder data;
    juce::ValueTree live { "PRESET" };
    juce::UndoManager undo;
    ActionCount actions;
    std::unique_ptr<brc::InstrumentManager> manager;
};

TEST_F (Instruments, AFixtureInstrumentPlaysTheRightSampleForEachKeyAndVelocity)
{
    writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    auto& m = make();
    ASSERT_EQ (m.getInstrumentList().size(), 1u);

    m.loadInstrumentWithUuid (pianoUuid);
    EXPECT_TRUE (m.isInstrumentLoading());
    idle();

    EXPECT_FALSE (m.isInstrumentLoading());
    EXPECT_EQ (actions.count ("InstrumentManager::instrumentLoadStart"), 1);
    EXPECT_EQ (actions.count ("InstrumentManager::instrumentLoadFinished"), 1);
    ASSERT_NE (module->getMapping(), nullptr);
    EXPECT_EQ (live.getChildWithName (layerId).getProperty ("uuid").toString(), pianoUuid);

    struct Case
    {
        int note, velocity;
        double hz;
        double amplitude;
    };

    // Each zone's root note is its own pitch, so the key's pitch is heard; the level is the
    // zone's amplitude times the velocity curve (v² · 123/16129 + 4) / 127.
    const Case cases[] = {
        { 57, 127, 220.0, 0.5 }, { 45, 127, 110.0, 0.5 },  // low zone, root and an octave down
        { 69, 100, 440.0, 0.6 }, { 81, 100, 880.0, 0.6 },  // loud layer
        { 69, 40, 440.0, 0.2 },                            // soft layer
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.note) + "/" + juce::String (c.velocity));
        const auto r = play (c.note, c.velocity);
        const double f = dominantFrequency (r.left, 44100.0, c.hz * 0.8, c.hz * 1.2, 256, 2304);
        EXPECT_NEAR (f, c.hz, c.hz * 0.01);
        const double v = c.velocity;
        const double expected = c.amplitude * (v * v * 123.0 / 16129.0 + 4.0) / 127.0 / std::sqrt (2.0);
        EXPECT_NEAR (rms (r.left, 256, 2304), expected, expected * 0.1);
    }
}

TEST_F (Instruments, AnInstrumentHoldingHostileSamplesLoadsTheRestPlaysNoNaNAndCloses)
{
    // A WAV of 3,000 channels made JUCE's reader read nothing for ever, so the loader, and then
    // the plug-in's close, waited for ever; a LIST chunk running past the end hung the reader's
    // constructor; a NaN in a float WAV made the voice NaN.
    const auto samples = brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("Keys/Hostile/Samples");
    orvelle::test::PcmShape wide;
    wide.channels = 3000;
    wide.frames = 10;
    orvelle::test::writeBytes (samples.getChildFile ("wide.wav"), orvelle::test::wavFile (wide));

    orvelle::test::PcmShape stuck;
    stuck.frames = 44100;
    stuck.after = orvelle::test::riffChunk ("LIST", std::string ("adtl") + orvelle::test::riffChunk ("note", std::string (8, 'x')), 100000);
    orvelle::test::writeBytes (samples.getChildFile ("stuck.wav"), orvelle::test::wavFile (stuck));

    orvelle::test::PcmShape nan;
    nan.floatingPoint = true;
    nan.bits = 32;
    nan.frames = 44100;
    for (int i = 0; i < nan.frames; ++i)
        nan.values.push_back (i % 1000 == 7 ? std::numeric_limits<float>::quiet_NaN() : 0.5f * (float) std::sin (2.0 * pi * 440.0 * i / 44100.0));
    orvelle::test::writeBytes (samples.getChildFile ("nan.wav"), orvelle::test::wavFile (nan));

    writeInstrument ("Keys", "Hostile", pianoUuid,
                     { { { "low.wav", 220.0, 0.5f, 57, 0, 59, 0, 127 }, { "wide.wav", 0.0, 0.0f, 60, 60, 64, 0, 127 },
                         { "stuck.wav", 0.0, 0.0f, 65, 65, 69, 0, 127 }, { "nan.wav", 0.0, 0.0f, 69, 70, 74, 0, 127 } } });
    auto& m = make();
    m.loadInstrumentWithUuid (pianoUuid);
    idle();
    ASSERT_NE (module->getMapping(), nullptr);

    EXPECT_NEAR (dominantFrequency (play (57, 127).left, 44100.0, 150.0, 300.0, 256, 2304), 220.0, 2.2);

    const auto nanKey = play (69 + 1, 127);
    for (std::size_t i = 0; i < nanKey.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (nanKey.left[i]) && std::isfinite (nanKey.right[i])) << i;
    EXPECT_GT (rms (nanKey.left, 256, 2304), 0.01);

    // The close waits for every loader and returns.
    manager.reset();
}

TEST_F (Instruments, LoadersShareOnePoolOfDecodeThreads)
{
    // Each loader made a pool of one thread per core (some 3 GB of reserved address space for
    // two loads); the loaders now share one pool of at most eight, made with the first.
    writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    auto& m = make();
    auto instrument = m.getInstrumentList()[0];
    juce::SharedResourcePointer<brc::SampleDecodePool> shared;
    EXPECT_LE (shared->pool.getNumThreads(), 8);

    const auto before = orvelle::test::countThreads();
    {
        brc::MappingLoader first (instrument, nullptr, {}, {}), second (instrument, nullptr, {}, {});
        EXPECT_EQ (orvelle::test::countThreads(), before);
    }
    EXPECT_EQ (orvelle::test::countThreads(), before);
}

TEST_F (Instruments, ACancelledLoadStopsOnlyItsOwnJobsOnTheSharedPool)
{
    // Two loads decode on the one shared pool; cancelling one while its jobs run (some asked to
    // exit inside their decode, some still queued, some ending by themselves as they are asked)
    // must end exactly its own jobs and let the other load finish every sample.
    std::vector<Zone> many;
    for (int i = 0; i < 256; ++i)
        many.push_back ({ "", 220.0, 0.3f, 60, i % 128, i % 128, 0, 127 });
    const auto samples = brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("Keys");
    juce::AudioBuffer<float> shortTone (1, 2205);
    shortTone.clear();
    auto& m = make();

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        // Fresh instruments each round, so that their samples are decoded again.
        std::vector<std::string> names;
        names.reserve (2 * many.size()); // the zones keep pointers to these names
        for (const char* who : { "Cancelled", "Kept" })
        {
            auto zones = many;
            const auto folder = juce::String (who) + juce::String (round);
            for (size_t i = 0; i < zones.size(); ++i)
            {
                names.push_back (std::string (who) + std::to_string (round) + "_" + std::to_string (i) + ".wav");
                zones[i].file = names.back().c_str();
                // Short files, so that many jobs end while the cancel goes through them.
                orvelle::librarytest::writeAudio (samples.getChildFile (folder).getChildFile ("Samples").getChildFile (zones[i].file), shortTone, 44100.0);
            }
            writeInstrument ("Keys", juce::String (who) + juce::String (round), juce::Uuid().toString(), { zones });
        }
        m.refreshInstruments();
        brc::Instrument::Ptr cancelled, kept;
        for (const auto& instrument : m.getInstrumentList())
        {
            if (instrument->getName() == "Cancelled" + juce::String (round))
                cancelled = instrument;
            if (instrument->getName() == "Kept" + juce::String (round))
                kept = instrument;
        }
        ASSERT_NE (cancelled, nullptr);
        ASSERT_NE (kept, nullptr);

        std::atomic<int> keptDelivered { 0 }, cancelledDelivered { 0 }, cancelledProgress { 0 };
        juce::ThreadPool pool (2);
        auto* first = new brc::MappingLoader (cancelled, nullptr, [&] (brc::InstrumentMapping::Ptr) { ++cancelledDelivered; },
                                              [&] (int loaded, int) { cancelledProgress = loaded; });
        auto* second = new brc::MappingLoader (kept, nullptr, [&] (brc::InstrumentMapping::Ptr) { ++keptDelivered; }, {});
        pool.addJob (first, true);
        pool.addJob (second, true);

        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return cancelledProgress.load() >= 1 + 20 * (round % 3); }));
        EXPECT_TRUE (pool.removeJob (first, true, orvelle::test::waitCeilingMilliseconds));
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return pool.getNumJobs() == 0; }));

        EXPECT_EQ (cancelledDelivered.load(), 0);
        EXPECT_EQ (keptDelivered.load(), 1);
        for (auto* sample : kept->getGroupArray()[0]->getSampleArray())
            EXPECT_TRUE (sample->isLoaded());
    }
}

TEST_F (Instruments, RangeAndGroupEditsTakeEffectLive)
{
    writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    auto& m = make();
    m.loadInstrumentWithUuid (pianoUuid);
    idle();
    auto installed = module->getMapping();
    ASSERT_NE (installed, nullptr);

    const auto level = [this] (int note, int velocity) { return rms (play (note, velocity).left, 256, 2304); };
    const double gain40 = (40.0 * 40.0 * 123.0 / 16129.0 + 4.0) / 127.0 / std::sqrt (2.0);

    // Note 65 at velocity 40 is the soft zone's; widening the low zone (listed first) to 70
    // hands it to the low zone at once, without a reload.
    EXPECT_NEAR (level (65, 40), 0.2 * gain40, 0.02 * gain40);
    m.getCurrentInstrument()->getGroupArray()[0]->getSampleArray()[0]->state.setProperty ("hiNote", 70, nullptr);
    EXPECT_NEAR (level (65, 40), 0.5 * gain40, 0.05 * gain40);
    EXPECT_EQ (module->getMapping(), installed);

    // A new group joins the round robin; while it has no zones the note falls back and sounds.
    m.addGroup();

    // The group's announcement arrives through posted messages; the rebuilt mapping follows.
    orvelle::test::pumpUntil ([&] { return module->getMapping() != nullptr && module->getMapping()->getNumGroups() == 2; });

    idle();
    ASSERT_NE (module->getMapping(), nullptr);
    EXPECT_EQ (module->getMapping()->getNumGroups(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT (level (69, 100), 0.1) << i;
}

TEST_F (Instruments, TheLoadingStateIsReleasedOnEveryRoad)
{
    writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    auto& m = make();

    // No instrument of that uuid (dashed and upper-case forms match nothing either).
    for (const auto& uuid : { juce::String ("ffffffffffffffffffffffffffffffff"), juce::String ("01234567-89ab-cdef-0123-456789abcdef"), pianoUuid.toUpperCase() })
    {
        SCOPED_TRACE (uuid);
        m.loadInstrumentWithUuid (uuid);
        idle();
        EXPECT_FALSE (m.isInstrumentLoading());
        EXPECT_EQ (module->getMapping(), nullptr);
    }

    // A second request while the first is loading is refused; the first completes.
    m.loadInstrumentWithUuid (pianoUuid);
    const auto before = actions.count ("InstrumentManager::instrumentLoadStart");
    m.loadInstrumentWithUuid (pianoUuid);
    EXPECT_EQ (actions.count ("InstrumentManager::instrumentLoadStart"), before);
    idle();
    EXPECT_FALSE (m.isInstrumentLoading());
    ASSERT_NE (module->getMapping(), nullptr);

    // Index loads: out of range does nothing; the same instrument again only finishes.
    m.loadInstrumentAtIndex (1);
    m.loadInstrumentAtIndex (-1);
    EXPECT_FALSE (m.isInstrumentLoading());
    auto installed = module->getMapping();
    m.loadInstrumentAtIndex (0);
    idle();
    EXPECT_FALSE (m.isInstrumentLoading());
    EXPECT_EQ (module->getMapping(), installed);
}

TEST_F (Instruments, ATimedOutLoadInstallsNothingAndEndsTheLoadingState)
{
    // A minute of audio is still being decoded when a wait of no time at all ends.
    writeInstrument ("Keys", "Slow", pianoUuid, { { { "long.wav", 220.0, 0.5f, 57, 0, 127, 0, 127 } } });
    juce::AudioBuffer<float> minute (2, 44100 * 60);
    minute.clear();
    orvelle::librarytest::writeAudio (brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("Keys/Slow/Samples/long.wav"),
                                      minute, 44100.0);
    auto& m = make();
    m.setLoadTimeoutMs (0);

    LogCapture log;
    m.loadInstrumentWithUuid (pianoUuid);
    idle();

    EXPECT_TRUE (log.contains ("Timed out waiting for samples to load"));
    EXPECT_FALSE (m.isInstrumentLoading());
    EXPECT_FALSE (m.isMappingLoading());
    EXPECT_EQ (module->getMapping(), nullptr);
    EXPECT_EQ (actions.count ("InstrumentManager::instrumentLoadFinished"), 1);

    // The next request is accepted and, with time enough, installs.
    m.setLoadTimeoutMs (60000);
    m.refreshInstruments();
    idle();
    EXPECT_NE (module->getMapping(), nullptr);

    // The timed-out decode may still be running and logging on the pool: the manager waits for
    // its jobs as it goes, so it goes before the log capture takes JUCE's logger back.
    manager.reset();
}

TEST_F (Instruments, GroupChangesAnnounceAnUpdateAndSamplesCopyBetweenInstruments)
{
    writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    writeInstrument ("Keys", "Empty", juce::Uuid().toString(), {});
    auto& m = make();
    m.loadInstrumentWithUuid (pianoUuid);
    idle();

    const auto updates = actions.count ("InstrumentManager update");
    m.addGroup();
    idle();
    EXPECT_GT (actions.count ("InstrumentManager update"), updates);

    // Audio files directly in "Samples" are copied; other files and subfolders are not.
    auto piano = m.getCurrentInstrument();
    auto empty = m.getInstrumentList()[0] == piano ? m.getInstrumentList()[1] : m.getInstrumentList()[0];
    piano->getFolder().getChildFile ("Samples/notes.txt").replaceWithText ("x");
    orvelle::librarytest::writeSine (piano->getFolder().getChildFile ("Samples/deep/inner.wav"), 440.0);
    m.copySamplesFromInstrument (*empty, *piano);

    const auto target = empty->getFolder().getChildFile ("Samples");
    for (const char* f : { "low.wav", "soft.wav", "loud.wav" })
        EXPECT_TRUE (target.getChildFile (f).existsAsFile()) << f;
    EXPECT_FALSE (target.getChildFile ("notes.txt").exists());
    EXPECT_FALSE (target.getChildFile ("deep").exists());
}

TEST_F (Instruments, PresetsSelectTheirInstrumentByUuid)
{
    writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    auto& m = make();

    struct Case
    {
        const char* what;
        juce::String uuid;
        bool hasChild;
        bool loads;
    };

    // A preset's uuid is parsed, so a dashed or upper-case form finds the instrument.
    const Case cases[] = {
        { "plain", pianoUuid, true, true },
        { "dashed upper case", "01234567-89AB-CDEF-0123-456789ABCDEF", true, true },
        { "empty uuid", "", true, false },
        { "no child", "", false, false },
        { "unknown (no default instrument)", "ffffffffffffffffffffffffffffffff", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree preset ("PRESET");

        if (c.hasChild)
        {
            juce::ValueTree child (layerId);
            child.setProperty ("uuid", c.uuid, nullptr);
            preset.appendChild (child, nullptr);
        }

        m.loadNewInstrument(); // another current instrument, so a load is visible
        module->setMapping (nullptr);
        live = preset; // redirects the live tree
        idle();

        EXPECT_FALSE (m.isInstrumentLoading());
        EXPECT_TRUE (live.getChildWithName (layerId).isValid());
        EXPECT_EQ (module->getMapping() != nullptr, c.loads);
    }
}

TEST_F (Instruments, SamplePathsOutsideTheFolderAreNotRead)
{
    const auto outside = writeSine (brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("outside.wav"), 440.0);
    const auto mappingFile = writeInstrument ("Keys", "Hostile", pianoUuid, { { { "in.wav", 440.0, 0.5f, 69, 0, 127, 0, 127 } } });

    auto tree = juce::ValueTree::fromXml (*juce::parseXML (mappingFile));
    auto group = tree.getChildWithName ("GROUPS").getChild (0);
    for (const auto& path : { juce::String ("../../outside.wav"), outside.getFullPathName() })
    {
        juce::ValueTree s ("SAMPLE");
        s.setProperty ("path", path, nullptr);
        group.appendChild (s, nullptr);
    }
    ASSERT_TRUE (brc::Instrument::writeValueTreeToFile (mappingFile, tree, true));

    LogCapture log;
    auto& m = make();
    m.loadInstrumentWithUuid (pianoUuid);
    idle();

    auto mapping = module->getMapping();
    ASSERT_NE (mapping, nullptr);
    EXPECT_EQ (mapping->getNumSamplesInGroup (0), 1);
    EXPECT_TRUE (log.contains ("Refused a sample path outside the instrument folder: ../../outside.wav"));

    for (auto* s : m.getCurrentInstrument()->getGroupArray()[0]->getSampleArray())
        EXPECT_NE (s->file, outside);
}

/** A loader whose sample jobs never report (they only end when asked to). */
struct SilentLoader : public brc::MappingLoader
{
    using brc::MappingLoader::MappingLoader;

    juce::ThreadPoolJob* makeSampleJob (const Entry&, brc::SampleLoadJob::Completion) override
    {
        struct Stuck : public juce::ThreadPoolJob
        {
            Stuck() : juce::ThreadPoolJob ("Stuck") {}
            JobStatus runJob() override
            {
                while (! shouldExit())
                    juce::Thread::sleep (5);
                return jobHasFinished;
            }
        };
        return new Stuck();
    }
};

TEST_F (Instruments, CancelAndTimeOutDeliverNothing)
{
    const auto mapping = writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    auto& m = make();
    auto instrument = m.getInstrumentList()[0];

    struct Case
    {
        const char* what;
        bool cancel;
    };

    for (const auto& c : { Case { "time-out", false }, Case { "cancel", true } })
    {
        SCOPED_TRACE (c.what);
        std::atomic<int> delivered { 0 }, abandoned { 0 };
        juce::ThreadPool pool (1);
        auto* loader = new SilentLoader (instrument, nullptr, [&] (brc::InstrumentMapping::Ptr) { ++delivered; }, {},
                                         [&] (const juce::String&) { ++abandoned; });
        loader->setTimeoutMs (c.cancel ? 600000 : 200);
        pool.addJob (loader, true);

        // Cancelled once the pool runs it (its sample jobs are then waiting); the time-out ends
        // the job by itself. Either way the job ends, well before the ceiling.
        if (c.cancel)
        {
            ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return pool.isJobRunning (loader); }));
            EXPECT_TRUE (pool.removeAllJobs (true, orvelle::test::waitCeilingMilliseconds));
        }
        else
        {
            EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return pool.getNumJobs() == 0; }));
        }

        EXPECT_EQ (delivered.load(), 0);
        EXPECT_EQ (abandoned.load(), 1);
    }

    // Through the manager: a load cancelled by a newer one installs only the newer mapping, and
    // destroying the manager with a load in flight returns promptly.
    m.loadInstrumentWithUuid (pianoUuid);
    m.loadInstrumentMapping (m.getCurrentInstrument());
    idle();
    EXPECT_FALSE (m.isInstrumentLoading());
    EXPECT_NE (module->getMapping(), nullptr);

    m.refreshInstruments(); // new records: the load starts again
    const auto start = juce::Time::getMillisecondCounter();
    manager.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) orvelle::test::waitCeilingMilliseconds)
        << "the destruction waits for the load to end, not for its time-out";
    orvelle::test::flushMessages(); // the calls it left pending do nothing
}

TEST_F (Instruments, FilesAddedToAGroupAreCopiedWithoutReplacingAndPlay)
{
    writeInstrument ("Keys", "Piano", pianoUuid, { { { "low.wav", 220.0, 0.5f, 57, 0, 127, 0, 127 } }, {} });
    auto& m = make();
    m.loadInstrumentWithUuid (pianoUuid);
    idle();

    juce::TemporaryFile drop;
    const auto kick = writeSine (drop.getFile().getChildFile ("kick.wav"), 110.0);
    auto group = m.getCurrentInstrument()->getGroupArray()[1];

    // A missing file and a named pipe (refused, never waited on) fail; they are returned with
    // their reasons, and the files around them are added all the same.
    const auto gone = drop.getFile().getChildFile ("gone.wav");
    const auto pipe = drop.getFile().getChildFile ("pipe.wav");
    ASSERT_TRUE (orvelle::test::makeNamedPipe (pipe));

    LogCapture log;
    const auto failed = m.addSamplesToGroup (group.get(), { kick, gone, pipe, kick });
    idle();

    const auto samples = m.getCurrentInstrument()->getFolder().getChildFile ("Samples");
    EXPECT_TRUE (samples.getChildFile ("kick.wav").existsAsFile());
    EXPECT_TRUE (samples.getChildFile ("kick (2).wav").existsAsFile());
    EXPECT_FALSE (samples.getChildFile ("pipe.wav").exists());
    EXPECT_TRUE (log.contains ("File does not exist: " + gone.getFullPathName()));
    ASSERT_EQ (failed.size(), 2u);
    EXPECT_EQ (failed[0].file, gone);
    EXPECT_EQ (failed[0].reason, "the file does not exist");
    EXPECT_EQ (failed[1].file, pipe);
    EXPECT_TRUE (failed[1].reason.isNotEmpty());
    EXPECT_TRUE (log.contains ("Failed to copy file to Samples directory: " + pipe.getFullPathName()));
    const auto lines = brc::InstrumentManager::describeFailures (failed);
    EXPECT_EQ (lines[0], "gone.wav: the file does not exist");
    EXPECT_TRUE (lines[1].startsWith ("pipe.wav: ")) << lines[1];
    ASSERT_EQ (group->getSampleArray().size(), 2);
    EXPECT_EQ (group->getSampleArray()[1]->state.getProperty ("path").toString(), "Samples/kick (2).wav");
    ASSERT_NE (module->getMapping(), nullptr);
    EXPECT_EQ (module->getMapping()->getNumSamplesInGroup (1), 2);

    // Undo removes the elements and keeps the copies.
    undo.undo();
    EXPECT_EQ (group->getSampleArray().size(), 0);
    EXPECT_TRUE (samples.getChildFile ("kick (2).wav").existsAsFile());

    // Without a group nothing is added and every file is named.
    const auto none = m.addSamplesToGroup (nullptr, { kick, gone });
    ASSERT_EQ (none.size(), 2u);
    EXPECT_EQ (none[1].file, gone);
    EXPECT_EQ (none[1].reason, "no group to add it to");
}

TEST_F (Instruments, SavesAreCheckedAndSaveAsCopiesTheSamples)
{
    writeInstrument ("Keys", "Piano", pianoUuid, pianoZones);
    auto& m = make();
    m.loadInstrumentWithUuid (pianoUuid);
    idle();

    // Save under a new name: the samples come along, the copy has its own uuid and plays.
    ASSERT_TRUE (m.saveCurrentInstrumentWithName ("Piano Copy"));
    idle();
    const auto copyFolder = brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("Keys/Piano Copy");
    for (const char* f : { "mapping.xml", "Samples/low.wav", "Samples/soft.wav", "Samples/loud.wav" })
        EXPECT_TRUE (copyFolder.getChildFile (f).existsAsFile()) << f;
    EXPECT_EQ (m.getInstrumentList().size(), 2u);
    EXPECT_NE (m.getCurrentInstrument()->getUuid().toString(), pianoUuid);
    EXPECT_EQ (m.getCurrentInstrument()->getName(), "Piano Copy");
    ASSERT_NE (module->getMapping(), nullptr);
    EXPECT_EQ (module->getMapping()->getNumSamplesInGroup (0), 3);

    // A name that is not a folder name is refused.
    EXPECT_FALSE (m.saveCurrentInstrumentWithName ("../Escape"));
    EXPECT_FALSE (brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("Escape").exists());

    // A failed save reports false and leaves the old file whole.
    const auto mapping = m.getCurrentInstrument()->getMappingFile();
    const auto before = mapping.loadFileAsString();
    m.getCurrentInstrument()->setDescription ("Changed");

    ORVELLE_REQUIRE_DEPENDENCY (std::system (("chattr +i '" + copyFolder.getFullPathName() + "' 2>/dev/null").toRawUTF8()) == 0,
                                "an immutable folder (chattr +i)",
                                "run the tests as root on a file system that keeps the immutable flag (ext4), with e2fsprogs",
                                "ORVELLE_SKIP_IMMUTABLE_FOLDERS");

    const bool saved = m.saveCurrentInstrument();
    std::system (("chattr -i '" + copyFolder.getFullPathName() + "'").toRawUTF8());
    EXPECT_FALSE (saved);
    EXPECT_EQ (mapping.loadFileAsString(), before);

    EXPECT_TRUE (m.saveCurrentInstrument());
    EXPECT_TRUE (mapping.loadFileAsString().contains ("Changed"));
}

TEST_F (Instruments, CreatingAnInstrumentGivesEachFileItsOwnGroup)
{
    auto& m = make();
    m.loadNewInstrument();
    juce::TemporaryFile drop;
    juce::StringArray files;
    for (const char* name : { "a.wav", "b.wav", "c.wav" })
        files.add (writeSine (drop.getFile().getChildFile (name), 220.0).getFullPathName());

    m.createNewInstrument ("Fresh", "Pads", "Soft", files);
    idle();

    ASSERT_EQ (m.getInstrumentList().size(), 1u);
    auto current = m.getCurrentInstrument();
    EXPECT_EQ (current->getName(), "Fresh");
    EXPECT_EQ (current->getFolder(), brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("Pads/Fresh"));
    ASSERT_EQ (current->getGroupArray().size(), 3);
    for (auto* g : current->getGroupArray())
        EXPECT_EQ (g->getSampleArray().size(), 1);
    ASSERT_NE (module->getMapping(), nullptr);
    EXPECT_EQ (module->getMapping()->getNumGroups(), 3);
}

TEST_F (Instruments, ANewInstrumentLoadsNothingAndLeavesThePresetAndThePlayedMapping)
{
    auto& m = make(); // an empty library: no default instrument, no mapping yet
    LogCapture log;
    m.loadNewInstrument();
    idle();

    ASSERT_NE (m.getCurrentInstrument(), nullptr);
    EXPECT_EQ (m.getCurrentInstrument()->getName(), "New Instrument");
    EXPECT_EQ (module->getMapping(), nullptr); // nothing was installed in place of what plays
    EXPECT_FALSE (live.getChildWithName (layerId).hasProperty ("uuid"));
    EXPECT_FALSE (m.isInstrumentLoading());
    EXPECT_EQ (actions.count ("InstrumentManager::instrumentLoadFinished"), 1);
    EXPECT_TRUE (log.contains ("loadNewInstrument::updateInstrumentState - About to load: New Instrument "));
    EXPECT_TRUE (log.contains ("already loaded, skipping reload"));
}

TEST_F (Instruments, TagGroupsAreSortedIgnoringCase)
{
    writeInstrument ("Synth", "Keys", juce::Uuid().toString(), {}, "Soft");
    writeInstrument ("Synth", "bass", juce::Uuid().toString(), {}, "Deep");
    writeInstrument ("synth", "Lead", juce::Uuid().toString(), {}, "Soft");
    auto& m = make();

    // Each distinct text is its own tag ("Synth" and "synth" side by side).
    const auto tags = m.getPrimaryTags();
    ASSERT_EQ (tags.size(), 2);
    EXPECT_TRUE (tags.contains ("Synth", false) && tags.contains ("synth", false));
    const auto primary = m.getInstruments (true);
    ASSERT_EQ (primary.size(), 2u);
    const auto& synth = primary[0]->name == "Synth" ? primary[0] : primary[1];
    ASSERT_EQ (synth->entries.size(), 2);
    EXPECT_EQ (synth->entries[0]->displayText, "bass Deep");
    EXPECT_EQ (synth->entries[1]->displayText, "Keys Soft");

    EXPECT_EQ (m.getSecondaryTags(), juce::StringArray ({ "Deep", "Soft" }));
    const auto secondary = m.getInstruments (false);
    ASSERT_EQ (secondary.size(), 2u);
    EXPECT_EQ (secondary[1]->entries[0]->displayText, "Keys");
    EXPECT_EQ (secondary[1]->entries[1]->displayText, "Lead");
    EXPECT_EQ (m.getPreviewFile (*secondary[1]->entries[0]).getFileName(), "preview.aif");

    // No instruments: empty lists.
    brc::FileManager::getInstance()->getInstrumentsFolder().deleteRecursively();
    m.refreshInstruments();
    EXPECT_TRUE (m.getPrimaryTags().isEmpty());
    EXPECT_TRUE (m.getInstruments (true).empty());
}
} // namespace
