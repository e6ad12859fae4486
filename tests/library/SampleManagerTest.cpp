// The sample manager: import into "Samples/<tag>/" with rows in "Samples.db", the five file
// formats (MP3 through our decoder), refused files, same-named files in one tag, files used in place, pack samples skipped
// or restored, deletion confined to the library, and the tags rebuilt on refresh.

#include "LibraryFixtures.h"

#include "core/ApplicationSettings.h"
#include "library/SampleManager.h"
#include "library/samples/PersistentStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using namespace orvelle::librarytest;

// Runs the sample manager against real audio files in throwaway folders. Tests write tones into a
// source folder outside the library, import them through samples(), then compare the descriptors
// with what lies under "Samples" in the data folder. The manager answers from a list it holds,
// while PersistentStore is a singleton holding the rows, so a test that writes to the store
// directly calls refreshAvailableSamples() before it reads the list.
struct MessageCount : public brc::MessageListener
{
    // Other messages are ignored, so the count stands for list updates alone.
    void messageReceived (const brc::Message& m) override { if (m.is ("AvailableSamplesUpdated")) ++count; }
    int count = 0;
};

class SampleLibrary : public SampleManagerFixture
{
protected:
    // A path here is never inside library(), which lets the tests tell a user's file from the
    // library's copy.
    juce::File outside (const juce::String& name) const { return sources.getChildFile (name); }
    juce::File library() const { return data.get().getChildFile ("Samples"); }

    ScopedDataFolder data;
    // Supplies a unique path only; nothing exists there until a test writes to it.
    juce::TemporaryFile sourceFolder;
    // Initialised from sourceFolder, so it has to stay declared after it.
    juce::File sources { sourceFolder.getFile() };
};

TEST_F (SampleLibrary, EachFormatImportsIntoItsTagFolderWithARow)
{
    struct Case { const char* name; };
    const Case cases[] = { { "Kick 01.wav" }, { "Pad.aiff" }, { "Bell.flac" }, { "Keys.ogg" }, { "Lead.mp3" } };

    juce::Array<juce::File> files;
    for (auto& c : cases)
        files.add (writeSine (outside (c.name), 440.0));

    MessageCount messages;
    samples().addListener (&messages, false);
    auto imported = samples().importFiles (files, "Drums");
    // The listener lives on this test's stack, so it must be unregistered before the scope ends.
    // Removing it here also limits the count to the one import call.
    samples().removeListener (&messages);

    ASSERT_EQ (imported.size(), 5);
    // Five files in one call give a single broadcast, not one per file.
    EXPECT_EQ (messages.count, 1);
    EXPECT_EQ (samples().getAvailableSamples().size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const juce::String name (cases[i].name);
        SCOPED_TRACE (name);
        brc::SampleDescriptor found;

        // Searched by name because the list need not follow import order. If nothing matches,
        // found stays default-constructed and the path check below fails.
        for (auto& d : samples().getAvailableSamples())
            if (d.name == name)
                found = d;

        // Local paths start with a slash and are relative to the samples folder: "/Drums/Pad.aiff"
        // is Samples/Drums/Pad.aiff.
        EXPECT_EQ (found.localPath, "/Drums/" + name);
        EXPECT_EQ (found.primaryTag, "Drums");
        // A copied import leaves both the hash and the original path empty. The pack test shows a
        // hash being kept, and the in-place test shows an original path being filled in.
        EXPECT_TRUE (found.hash.isEmpty());
        EXPECT_TRUE (found.originalPath.isEmpty());
        EXPECT_EQ (found.uuid.length(), 32);
        EXPECT_TRUE (found.uuid.containsOnly ("0123456789abcdef"));
        EXPECT_NEAR (found.detectedPitch, 440.0, 5.0);
        EXPECT_EQ (samples().getSampleFile (found), library().getChildFile ("Drums").getChildFile (name));
        EXPECT_TRUE (samples().getSampleFile (found).existsAsFile());
        EXPECT_NEAR (imported[i]->getNumSamples(), 44100, 2000); // Ogg may pad its last page; MP3 is exact
        EXPECT_EQ (imported[i]->getRootNote(), 69);
    }

    ASSERT_EQ (samples().getTags().size(), 2); // "Drums" and the fresh database's "Imported"
    EXPECT_EQ (samples().getTags()[0]->name, "Drums");
    EXPECT_EQ (samples().getTags()[0]->samples.size(), 5);
}

TEST_F (SampleLibrary, ImportFindsThePitchOfTonesRenderedBySox)
{
    // The shell returns non-zero when the tool is not found, and the test is then skipped rather
    // than failed.
    if (std::system ("command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed";

    // Tones rendered by an independent tool, at other rates, depths and channel counts than our
    // own writer uses; the root note counts 440 Hz as 69, and no pitch found means 16.35 Hz.
    struct Case
    {
        const char* name;
        const char* rate;
        const char* bits;
        const char* channels;
        const char* wave;
        // hz is what sox renders and expected is what detection must report. They differ only in
        // the last row, where a 20 Hz tone counts as no pitch.
        double hz, expected, tolerance;
        int rootNote;
    };
    // Root notes follow 69 + 12 * log2(hz / 440): 261.63 Hz is 9 semitones below 440, giving 60,
    // and the 16.35 Hz fallback is 57 below, giving 12. The fallback's tolerance of 0.0 demands
    // that exact value.
    const Case cases[] = {
        { "C4.wav", "48000", "24", "1", "sine", 261.63, 261.63, 1.5, 60 },
        { "A2 Saw.wav", "44100", "16", "1", "sawtooth", 110.0, 110.0, 1.0, 45 },
        { "E5 Stereo.wav", "96000", "16", "2", "sine", 659.26, 659.26, 5.0, 76 },
        { "C1.wav", "44100", "16", "1", "sine", 32.703, 32.703, 0.3, 24 },
        { "Too Low.wav", "44100", "16", "1", "sine", 20.0, 16.35, 0.0, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = outside (c.name);
        // sox does not create missing folders. The call also succeeds when the folder is already
        // there, as on later passes.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        juce::ChildProcess sox;
        // "-n" means no input file; synth then makes one second of the wave, at half amplitude.
        ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-n", "-r", c.rate, "-b", c.bits, "-c", c.channels, file.getFullPathName(),
                                                    "synth", "1", c.wave, juce::String (c.hz), "vol", "0.5" }));
        // The exit code means something only once the process has ended.
        ASSERT_TRUE (sox.waitForProcessToFinish (60000));
        ASSERT_EQ (sox.getExitCode(), 0u) << sox.readAllProcessOutput();

        const auto sample = samples().importSampleFromFile (file, "Tones");
        ASSERT_NE (sample, nullptr);
        EXPECT_NEAR (sample->descriptor.detectedPitch, c.expected, c.tolerance);
        EXPECT_EQ (sample->getRootNote(), c.rootNote);
    }

    // Removes the folder with its contents; a plain deleteFile() would fail on a directory that is
    // not empty.
    sources.deleteRecursively();
}

TEST_F (SampleLibrary, RefusedFilesLeaveNoRowAndNoCopy)
{
    const auto good = writeSine (outside ("Good.wav"), 220.0);
    const auto truncated = writeSine (outside ("Cut.wav"), 220.0);
    {
        juce::MemoryBlock bytes;
        truncated.loadFileAsData (bytes);
        // Keeping the first half leaves the header whole, so it announces more audio than the file
        // holds.
        truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }
    const auto text = outside ("Notes.wav");
    text.replaceWithText ("not audio at all");
    // A directory with an audio extension, so the name alone must not get it imported.
    const auto folder = outside ("Folder.wav");
    folder.createDirectory();

    LogCapture logs;
    // The good file comes last, which proves that three refusals before it do not stop the batch.
    auto imported = samples().importFiles ({ truncated, text, folder, good }, "Imported");

    // Refused files are left out of the result rather than returned as null entries.
    ASSERT_EQ (imported.size(), 1);
    ASSERT_EQ (samples().getAvailableSamples().size(), 1);
    EXPECT_EQ (samples().getAvailableSamples()[0].name, "Good.wav");
    EXPECT_TRUE (logs.contains ("SampleManager: Skipping directory: " + folder.getFullPathName()));
    EXPECT_TRUE (logs.contains ("SampleManager: Populated metadata for sample: Good.wav"));
    EXPECT_TRUE (logs.contains ("SampleManager: Analyzed zero-crossing markers for sample: Good.wav"));
    EXPECT_TRUE (logs.contains ("SampleManager: Failed to import file: " + truncated.getFullPathName()));
    EXPECT_TRUE (logs.contains ("truncated"));
    EXPECT_TRUE (logs.contains ("SampleManager: Failed to import file: " + text.getFullPathName()));
    EXPECT_FALSE (library().getChildFile ("Imported/Cut.wav").exists());
    EXPECT_FALSE (library().getChildFile ("Imported/Notes.wav").exists());

    // A tag that is not a plain folder name never leaves the samples folder.
    EXPECT_EQ (samples().importSampleFromFile (good, "../Escaped"), nullptr);
    // "../Escaped" taken from the samples folder would land exactly here, beside it.
    EXPECT_FALSE (data.get().getChildFile ("Escaped").exists());
}

TEST_F (SampleLibrary, SameNamedFilesInOneTagKeepTheirOwnCopies)
{
    const auto first = writeSine (outside ("a/Hit.wav"), 300.0);
    const auto second = writeSine (outside ("b/Hit.wav"), 600.0, 44100.0, 0.5);

    ASSERT_EQ (samples().importFiles ({ first }, "Perc").size(), 1);
    // A second call, so this import meets a Hit.wav already in the tag folder and has to take the
    // name "Hit (2).wav".
    ASSERT_EQ (samples().importFiles ({ second }, "Perc").size(), 1);

    const auto& all = samples().getAvailableSamples();
    ASSERT_EQ (all.size(), 2);
    EXPECT_NE (all[0].localPath, all[1].localPath);
    juce::StringArray paths { all[0].localPath, all[1].localPath };
    // Sorting makes the check independent of list order. A space sorts before a dot, so "Hit
    // (2).wav" comes first.
    paths.sort (false);
    EXPECT_EQ (paths, juce::StringArray ({ "/Perc/Hit (2).wav", "/Perc/Hit.wav" }));
    EXPECT_EQ (library().getChildFile ("Perc/Hit.wav").getSize(), first.getSize());
    EXPECT_EQ (library().getChildFile ("Perc/Hit (2).wav").getSize(), second.getSize());
}

TEST_F (SampleLibrary, DeletingNeverRemovesAFileOutsideTheLibrary)
{
    auto* settings = brc::ApplicationSettings::getInstance();
    // With this value set, the import uses the file where it lies and records its full path
    // instead of copying it.
    settings->setValue ("1", "0");
    const auto inPlace = writeSine (outside ("Mine.wav"), 330.0);
    ASSERT_EQ (samples().importFiles ({ inPlace }, "Imported").size(), 1);
    // Settings are shared through a singleton; with the value removed, the Copy.wav import below
    // makes a library copy again.
    settings->removeValue ("1");

    // Taken by value, so the descriptor outlives the row and list entry that deleteSample()
    // removes.
    auto used = samples().getAvailableSamples()[0];
    EXPECT_EQ (used.originalPath, inPlace.getFullPathName());
    EXPECT_EQ (samples().getSampleFile (used), inPlace);
    EXPECT_FALSE (library().getChildFile ("Imported/Mine.wav").exists());

    // The same flag deletes the library copy at the end of this test; here the row goes but the
    // user's file stays.
    samples().deleteSample (used, true);
    EXPECT_TRUE (inPlace.existsAsFile());
    EXPECT_TRUE (samples().getAvailableSamples().isEmpty());

    // A row whose local path climbs out of the samples folder keeps the file it names.
    const auto victim = data.get().getChildFile ("Victim.wav");
    victim.replaceWithText ("keep me");
    brc::SampleDescriptor hostile;
    hostile.uuid = juce::Uuid().toString();
    hostile.name = "Victim.wav";
    // Resolved from the samples folder this names Victim.wav in the data folder. The descriptor is
    // never stored, so only the path handling is under test.
    hostile.localPath = "/../Victim.wav";
    samples().deleteSample (hostile, true);
    EXPECT_TRUE (victim.existsAsFile());

    // A library copy does go with its row.
    ASSERT_EQ (samples().importFiles ({ writeSine (outside ("Copy.wav"), 330.0) }, "Imported").size(), 1);
    // The path is worked out before the delete, while the descriptor is still in the list.
    const auto copy = samples().getSampleFile (samples().getAvailableSamples()[0]);
    ASSERT_TRUE (copy.existsAsFile());
    samples().deleteSample (samples().getAvailableSamples()[0], true);
    EXPECT_FALSE (copy.exists());
}

TEST_F (SampleLibrary, PackSamplesAreAddedSkippedOrRestored)
{
    const auto packFolder = outside ("pack/samples");
    const auto source = writeSine (packFolder.getChildFile ("Vox.wav"), 500.0);

    brc::SampleDescriptor d;
    d.uuid = "0123456789abcdef0123456789abcdef";
    d.name = "Vox.wav";
    // The incoming folder is not kept: the stored path is rebuilt from the tag as "/My
    // Pack/Vox.wav".
    d.localPath = "/Somewhere/Vox.wav";
    d.hash = "h";
    d.source = "pack";

    // Calls go through the interface that the preset manager declares. The qualified name is
    // needed because this fixture is also called SampleLibrary.
    brc::PresetManager::SampleLibrary& lib = samples();
    ASSERT_TRUE (lib.addPackSample (d, source, "My Pack"));
    lib.refreshAvailableSamples();

    auto found = lib.findSample (d.uuid);
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->localPath, "/My Pack/Vox.wav");
    EXPECT_EQ (found->primaryTag, "My Pack");
    EXPECT_EQ (found->hash, "h");
    const auto file = lib.getSampleFile (*found);
    EXPECT_EQ (file, library().getChildFile ("My Pack/Vox.wav"));

    LogCapture logs;
    // Adding the same uuid again counts as success although nothing is written.
    EXPECT_TRUE (lib.addPackSample (d, source, "My Pack"));
    EXPECT_TRUE (logs.contains ("Sample already exists in database and on disk, skipping: Vox.wav"));

    // Only the file goes; the row stays, so the next call has to copy the file back rather than
    // add a row.
    file.deleteFile();
    EXPECT_TRUE (lib.addPackSample (d, source, "My Pack"));
    EXPECT_TRUE (logs.contains ("Successfully restored sample file: Vox.wav"));
    EXPECT_EQ (file.getSize(), source.getSize());

    lib.refreshAvailableSamples();
    // Three calls with one uuid still leave one row.
    EXPECT_EQ (samples().getAvailableSamples().size(), 1);

    // A missing source registers nothing.
    d.uuid = "fedcba9876543210fedcba9876543210";
    EXPECT_FALSE (samples().addSampleToDatabase (d, outside ("nowhere"), "My Pack"));
    EXPECT_FALSE (brc::PersistentStore::getInstance()->containsSampleWithUuid (d.uuid));
}

TEST_F (SampleLibrary, TagsAreRebuiltFromTheTagTable)
{
    auto* store = brc::PersistentStore::getInstance();
    ASSERT_TRUE (store->addTag ("Empty"));

    // Tags differing only in letter case must remain two tags with one sample each.
    for (auto tag : { "drums", "Drums" })
    {
        brc::SampleDescriptor d;
        d.uuid = juce::Uuid().toString();
        d.name = juce::String (tag) + ".wav";
        d.primaryTag = tag;
        // No audio is written at this path; a row alone is enough for the sample to be listed and
        // counted.
        d.localPath = "/" + d.primaryTag + "/" + d.name;
        ASSERT_TRUE (store->addSample (d));
    }

    samples().refreshAvailableSamples();
    std::map<juce::String, int> counts;
    for (auto* tag : samples().getTags())
        counts[tag->name] = tag->samples.size();

    // Adding a sample also registers its tag, while "Empty" and the default "Imported" appear with
    // no samples.
    EXPECT_EQ (counts, (std::map<juce::String, int> { { "Drums", 1 }, { "Empty", 0 }, { "Imported", 0 }, { "drums", 1 } }));

    auto updated = samples().getAvailableSamples()[0];
    updated.isFavorite = true;
    EXPECT_TRUE (samples().updateSampleDescriptor (updated));
    EXPECT_TRUE (samples().findSampleDescriptor (updated.uuid)->isFavorite);

    // No row has this uuid, and an update must report that instead of inserting one.
    updated.uuid = "00000000000000000000000000000000";
    EXPECT_FALSE (samples().updateSampleDescriptor (updated));
}
} // namespace
