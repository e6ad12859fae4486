// Preview files: the load job (exit before delivery, unreadable files), the waveform summary
// beside each preset preview (segments, channel 0 only, read back by an independent JSON
// reader), the summary reader over good and damaged files, generating the summaries for every
// preset, and playing a preset's preview.

#include "support/TestSupport.h"
#include "LibraryFixtures.h"

#include "library/previews/AudioPreviewLoadJob.h"
#include "library/previews/AudioPreviewManager.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using namespace orvelle::librarytest;

/** Channel 0 is constant over stretches of `stretch` frames: stretch s holds (s + 1) / 128. */
juce::AudioBuffer<float> staircase (int frames, int stretch, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, frames);
    // AudioBuffer's constructor leaves its samples uninitialised and the loop writes channel 0
    // only, so without this any further channel would hold garbage.
    b.clear();
    // The index is divided as an integer, so with a stretch of 14700, frames 0 to 14699 hold 1/128
    // and frame 14700 starts 2/128. Level 1.0 is reached at stretch 127.
    for (int i = 0; i < frames; ++i)
        b.setSample (0, i, (float) (i / stretch + 1) / 128.0f);
    return b;
}

/** The numbers of the summary's "averageValues" as Python's json module reads them. */
std::vector<double> readWithPython (const juce::File& summary)
{
    // The program sits in double quotes for the shell, so its own literals use single quotes; the
    // path is single-quoted so that spaces in it survive. An object with any other keys trips the
    // assert before a value is printed.
    const auto command = "python3 -c \"import json,sys; d=json.load(open(sys.argv[1], encoding='utf-8')); "
                         "assert list(d.keys())==['averageValues']; print(' '.join(repr(float(x)) for x in d['averageValues']))\" '"
                         + summary.getFullPathName() + "'";
    std::vector<double> values;
    juce::ChildProcess python;

    juce::StringArray args;
    // The command is handed to a shell as one argument, so that the shell resolves the nested
    // quotes.
    args.add ("/bin/sh");
    args.add ("-c");
    args.add (command);

    // Without Python the result is empty, which the callers' check for sixty values reports.
    if (! python.start (args))
        return values;

    // Output is drained before waiting for the exit: a child that fills the pipe while nobody
    // reads would never finish.
    const auto out = python.readAllProcessOutput();
    python.waitForProcessToFinish (10000);

    // The newline that print adds leaves an empty token at the end. Unskipped, it would count as a
    // 61st value of 0.0.
    for (auto& token : juce::StringArray::fromTokens (out, " \n", ""))
        if (token.isNotEmpty())
            values.push_back (token.getDoubleValue());

    return values;
}

TEST (PreviewSummary, SegmentsCoverTheDecodedPreviewWithTheLastTakingTheRest)
{
    // 45 s at 44100 Hz: the preview keeps 20 s (882000 frames) plus 4, so 59 segments of 14700
    // and a last one of 14704 holding the four frames after the played length.
    juce::TemporaryFile folder;
    const auto file = writeAudio (folder.getFile().getChildFile ("long.wav"), staircase (44100 * 45, 14700), 44100.0);

    brc::AudioPreviewManager previews;
    // No callback is needed because the job never runs: createPreviewFromFile is called directly
    // and returns the preview.
    brc::AudioPreviewLoadJob job (previews, "id", file, 1.0f, nullptr);
    auto preview = job.createPreviewFromFile (file);
    ASSERT_NE (preview, nullptr);
    ASSERT_EQ (preview->getBuffer()->getNumSamples(), 882004);

    const auto summary = folder.getFile().getChildFile ("long.json");
    ASSERT_TRUE (brc::AudioPreviewManager::writeAverageValues (*preview->getBuffer(), summary));
    EXPECT_FALSE (summary.loadFileAsString().startsWith ("\xef\xbb\xbf"));

    const auto values = readWithPython (summary);
    ASSERT_EQ (values.size(), 60u);

    // Segment k spans frames k * 14700 to (k + 1) * 14700 - 1, exactly one stretch of the
    // staircase, so its mean is that stretch's level. A boundary off by more than a few frames
    // would mix in a neighbour.
    for (int k = 0; k < 59; ++k)
        EXPECT_NEAR (values[(size_t) k], (k + 1) / 128.0, 1e-4) << k;

    // The last segment starts at 59 * 14700 = 867300 and holds all of stretch 59 plus four frames
    // of the next, about 0.46875 in all. Dividing the same sum by 14700 would give about 0.46888
    // and fail.
    EXPECT_NEAR (values[59], (14700.0 * 60.0 / 128.0 + 4.0 * 61.0 / 128.0) / 14704.0, 1e-5);
}

TEST (PreviewSummary, OnlyTheFirstChannelCountsAndShortAudioGivesSixtyValues)
{
    struct Case
    {
        const char* what;
        int frames;
        bool leftSilent;
    };

    const Case cases[] = { { "left silent, right loud", 6000, true }, { "ten samples", 10, false }, { "no samples", 0, false } };
    juce::TemporaryFile folder;
    // TemporaryFile only picks a name, so the directory has to be made before a summary can be
    // written into it.
    folder.getFile().createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioBuffer<float> audio (2, c.frames);
        audio.clear();

        for (int i = 0; i < c.frames; ++i)
        {
            // The left level is negative but 0.25 is expected back, since magnitudes are averaged
            // and not signed samples. The loud right channel would lift the first case above 0 if
            // it were mixed in.
            audio.setSample (0, i, c.leftSilent ? 0.0f : -0.25f);
            audio.setSample (1, i, 0.9f);
        }

        const auto summary = folder.getFile().getChildFile ("s.json");
        ASSERT_TRUE (brc::AudioPreviewManager::writeAverageValues (audio, summary));
        // No MP3 is ever written: the reader takes the preview's path and looks for the .json of
        // the same name beside it.
        brc::PresetPreview reader (summary.withFileExtension (".mp3"), "p");
        reader.loadAverageValues();
        ASSERT_EQ (reader.averageValues.size(), 60);

        // Segments without samples must read as 0.0 and not as the NaN of 0 / 0, which would fail
        // the comparison. With no samples at all this holds for the last segment too.
        for (int k = 0; k < 60; ++k)
        {
            // Ten samples: step 0, so only the last segment holds samples.
            const double expected = c.leftSilent || c.frames == 0 || (c.frames < 60 && k < 59) ? 0.0 : 0.25;
            ASSERT_NEAR (reader.averageValues[k], expected, 1e-6) << k;
        }
    }
}

TEST (PreviewSummary, TheReaderTakesEveryValueAndIgnoresDamagedFiles)
{
    // A hundred values, 0 to 0.99, show that the reader takes the length from the file and does
    // not stop at the sixty the writer produces.
    juce::String hundred = "{\"averageValues\": [";
    for (int i = 0; i < 100; ++i)
        hundred << (i > 0 ? "," : "") << juce::String (i / 100.0);
    hundred << "]}";

    struct Case
    {
        const char* what;
        juce::String text;
        int expected;
    };

    // Two of the texts are valid JSON of the wrong shape. The 200000 open brackets would cost a
    // parser that recurses once per level its stack, so that case must end with no values and no
    // crash.
    const Case cases[] = {
        { "a hundred values", hundred, 100 },
        { "not JSON", "averageValues = 1", 0 },
        { "not an array", "{\"averageValues\": 5}", 0 },
        { "an array at the top", "[1, 2, 3]", 0 },
        { "empty file", "", 0 },
        { "deep nesting", juce::String::repeatedString ("[", 200000), 0 },
    };

    juce::TemporaryFile folder;
    folder.getFile().createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case overwrites the same file but gets a new reader, so values from an earlier case
        // cannot satisfy a later one.
        const auto summary = folder.getFile().getChildFile ("p.json");
        summary.replaceWithText (c.text);
        brc::PresetPreview reader (folder.getFile().getChildFile ("p.mp3"), "p");
        reader.loadAverageValues();
        EXPECT_EQ (reader.averageValues.size(), c.expected);
    }

    brc::PresetPreview missing (folder.getFile().getChildFile ("absent.mp3"), "p");
    missing.loadAverageValues();
    EXPECT_TRUE (missing.averageValues.isEmpty());
}

TEST (PreviewLoadJob, DeliversOnceUnlessAskedToExitAndLogsUnreadableFiles)
{
    juce::TemporaryFile folder;
    const auto good = writeSine (folder.getFile().getChildFile ("good.wav"), 440.0);
    const auto bad = folder.getFile().getChildFile ("bad.wav");
    bad.replaceWithText ("not audio");

    struct Case
    {
        const char* what;
        juce::File file;
        bool exitFirst;
        int calls;
        bool gotPreview;
    };

    // An unreadable file still calls back, with a null preview, so the requester learns of the
    // failure. Only a job asked to exit stays silent.
    const Case cases[] = {
        { "readable", good, false, 1, true },
        { "unreadable", bad, false, 1, false },
        { "asked to exit", good, true, 0, false },
    };

    brc::AudioPreviewManager previews;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int calls = 0;
        bool gotPreview = false;
        juce::String idSeen;
        LogCapture log;
        // The job is run directly on the test's thread and calls back before runJob returns, so
        // the counters can be checked straight after it. The captured locals are declared before
        // the job and outlive it.
        brc::AudioPreviewLoadJob job (previews, "the id", c.file, 0.5f,
                                      [&] (brc::AudioPreview::Ptr p, juce::String id)
                                      {
                                          ++calls;
                                          gotPreview = p != nullptr;
                                          idSeen = id;
                                          if (p != nullptr)
                                          {
                                              EXPECT_FLOAT_EQ (p->gain, 0.5f);
                                          }
                                      });

        // The request is set before the run starts, yet the job still reports jobHasFinished; only
        // the callback is left out.
        if (c.exitFirst)
            job.signalJobShouldExit();

        EXPECT_EQ (job.runJob(), juce::ThreadPoolJob::jobHasFinished);
        EXPECT_EQ (calls, c.calls);
        EXPECT_EQ (gotPreview, c.gotPreview);

        if (c.calls > 0)
        {
            EXPECT_EQ (idSeen, "the id");
        }

        // The line names the bad file in every case, so this also checks that the readable file
        // logs no such failure.
        EXPECT_EQ (log.contains ("AudioPreviewLoadJob::createPreviewFromFile FAILED: sampleFileFullPath=" + bad.getFullPathName()),
                   c.file == bad);
    }
}

class PresetPreviews : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pack and both presets are on disk before the manager is made, so it lists them
        // without a refreshPacks call.
        pack = writePack (data.presets(), "Previewed", "Previewed");
        writePreset (pack, presetTree ("With"));
        writePreset (pack, presetTree ("Without"));
        presets = std::make_unique<brc::PresetManager>();
    }

    brc::Preset::Ptr find (const juce::String& name)
    {
        for (auto& p : presets->getAllPresets())
            if (p->getName() == name)
                return p;
        return nullptr;
    }

    // Declared first, so the data folder is set up before the manager is created and goes away
    // only after it is destroyed.
    ScopedDataFolder data;
    juce::File pack;
    std::unique_ptr<brc::PresetManager> presets;
};

TEST_F (PresetPreviews, SummariesAreWrittenForPresetsWithPreviewsAndReadByTheNextScan)
{
    // A preview belongs to a preset by file name: "With" gets one here and "Without" never does.
    const auto previewFile = pack.getChildFile ("Previews").getChildFile ("With.wav");
    const auto summary = previewFile.withFileExtension (".json");
    brc::AudioPreviewManager previews;

    // Two runs over different audio: the file holds one object with the second run's values.
    for (const float level : { 0.5f, 0.25f })
    {
        SCOPED_TRACE (level);
        juce::AudioBuffer<float> audio (1, 6000);
        juce::FloatVectorOperations::fill (audio.getWritePointer (0), level, 6000);
        writeAudio (previewFile, audio, 44100.0);
        // The audio was written after the last scan, so the presets must be rescanned before the
        // preview is found.
        presets->refreshPacks();

        // The result counts the presets with a preview, here one of two. The file is written by a
        // job, so it can be read only after waitForJobs.
        EXPECT_EQ (previews.generatePreviewImages (presets->getAllPresets()), 1);
        ASSERT_TRUE (previews.waitForJobs (10000));
        orvelle::test::flushMessages(); // what the finished job posted

        const auto values = readWithPython (summary);
        ASSERT_EQ (values.size(), 60u);
        EXPECT_NEAR (values[10], level, 1e-3);
        EXPECT_FALSE (previews.isPreviewPlaying()); // nothing is played
    }

    EXPECT_FALSE (pack.getChildFile ("Previews").getChildFile ("Without.json").exists());

    // Summaries are read during the scan and the last one was written after it. The 0.25 below
    // must come from the second run, as the first wrote 0.5.
    presets->refreshPacks();
    ASSERT_NE (find ("With"), nullptr);
    ASSERT_NE (find ("With")->preview, nullptr);
    EXPECT_EQ (find ("With")->preview->averageValues.size(), 60);
    EXPECT_NEAR (find ("With")->preview->averageValues[0], 0.25, 1e-3);
    // A preset without a preview file still has a preview object, only without values.
    EXPECT_TRUE (find ("Without")->preview->averageValues.isEmpty());
}

TEST_F (PresetPreviews, APresetPreviewPlaysUnderThePresetsUuid)
{
    brc::AudioPreviewManager previews;
    EXPECT_FALSE (previews.playPresetPreview (find ("With"), 1.0f)); // no "Previews" folder yet
    EXPECT_FALSE (previews.playPresetPreview (nullptr, 1.0f));

    // No refreshPacks follows, so the play call itself has to find the new file.
    writeSine (pack.getChildFile ("Previews").getChildFile ("With.ogg"), 440.0);
    auto with = find ("With");
    ASSERT_TRUE (previews.playPresetPreview (with, 1.0f));

    // A true result means only that loading has begun; playback starts later, while messages are
    // pumped.
    orvelle::test::pumpUntil ([&] { return previews.isPreviewPlaying(); });

    ASSERT_TRUE (previews.isPreviewPlaying());
    EXPECT_TRUE (previews.isPreviewOf (with->getUuidString()));
    EXPECT_FALSE (previews.playPresetPreview (find ("Without"), 1.0f));
}

// The shipped form: an MP3 preview (made by Debian's lame) plays, and its summary is written
// from its decoded samples.
TEST_F (PresetPreviews, AnMp3PreviewPlaysAndGetsItsSummary)
{
    const auto previewFile = writeSine (pack.getChildFile ("Previews").getChildFile ("With.mp3"), 440.0, 44100.0, 1.0, 2);
    presets->refreshPacks();

    brc::AudioPreviewManager previews;
    auto with = find ("With");
    ASSERT_TRUE (previews.playPresetPreview (with, 1.0f));
    orvelle::test::pumpUntil ([&] { return previews.isPreviewPlaying(); });
    ASSERT_TRUE (previews.isPreviewPlaying());
    EXPECT_TRUE (previews.isPreviewOf (with->getUuidString()));

    EXPECT_EQ (previews.generatePreviewImages (presets->getAllPresets()), 1);
    ASSERT_TRUE (previews.waitForJobs (30000));
    orvelle::test::flushMessages(); // what the finished job posted
    const auto values = readWithPython (previewFile.withFileExtension (".json"));
    ASSERT_EQ (values.size(), 60u);
    // The mean of |sin| is 2 / pi, so amplitude 0.5 gives 1 / pi, about 0.318. A segment of a 60th
    // of a second holds about 7.33 cycles, and the part cycle shifts its mean slightly, hence the
    // tolerance. Segment 30 lies far from the padding an MP3 encoder adds at the ends.
    EXPECT_NEAR (values[30], 1.0 / juce::MathConstants<double>::pi, 0.01); // the mean of |0.5 sin|
}
} // namespace
