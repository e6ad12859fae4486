// The sample object's audio loading: lengths, channels and the four extra samples, the reversed
// direction and its markers, zero-crossing markers kept on the sample, and the threaded load for
// a sampler (library samples, samples outside the library, missing files, shutdown mid-load).

#include "LibraryFixtures.h"
#include "support/TestSupport.h"

#include "library/SampleManager.h"
#include "library/SamplerInterface.h"
#include "library/samples/PersistentStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::librarytest;

std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file)
{
    // The manager may go out of scope here, since the reader owns its stream and does not refer
    // back to it. A file that no basic format recognises gives null, which callers check before
    // dereferencing.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

/** Records what the loader hands over, and on which thread. */
struct RecordingSampler : public brc::SamplerInterface
{
    // These tests look only at sampleLoaded; the other overrides give the plainest answer the
    // interface accepts.
    brc::Sample* getSample (const juce::String&) override { return nullptr; }
    juce::Array<brc::Sample*> getSamples() override { return {}; }
    void setSample (const juce::String&) override {}
    void removeAllSamples() override {}
    int getSampleStatus() override { return statusEmpty; }
    float getPlayPosition() override { return 0.0f; }
    void addListener (brc::MessageListener*, bool) override {}
    void removeListener (brc::MessageListener*) override {}
    brc::SampleDescriptor getMissingSampleDescriptor() override { return {}; }

    void sampleLoaded (brc::Sample::Ptr sample) override
    {
        // The flag latches: one hand-over on another thread leaves it false, whatever arrives
        // later.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        loaded.add (sample);
    }

    juce::ReferenceCountedArray<brc::Sample> loaded;
    bool onMessageThread = true;
};

class SampleLoading : public SampleManagerFixture
{
protected:
    void waitFor (RecordingSampler& sampler, int count = 1)
    {
        // Messages are pumped first because a load job waits until its hand-over has run on this
        // thread. Blocking in waitForLoads at once would leave the two waiting for each other.
        orvelle::test::pumpUntil ([&] { return sampler.loaded.size() >= count; });
        samples().waitForLoads (orvelle::test::waitCeilingMilliseconds);
    }

    // These files lie in a folder apart from the library's data folder, so the library knows one
    // only after a test imports it.
    juce::File outside (const juce::String& name) const { return sourceFolder.getFile().getChildFile (name); }

    ScopedDataFolder data;
    juce::TemporaryFile sourceFolder;
};

TEST_F (SampleLoading, AudioIsCutAtSixtySecondsToTwoChannelsWithFourSamplesAfterTheEnd)
{
    struct Case
    {
        const char* name;
        double rate, seconds;
        int channels;
        int expectedFrames, expectedChannels;
    };

    const Case cases[] = {
        { "long.wav", 48000.0, 90.0, 1, 2880000, 1 }, // cut at 60 s of the file's own rate
        { "ten.wav", 44100.0, 10.0, 1, 441000, 1 },
        { "six.wav", 44100.0, 0.5, 6, 22050, 2 },     // first two channels only
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The 90 s case writes 4320000 frames, of which 60 s * 48000 = 2880000 are expected back.
        const int frames = (int) (c.rate * c.seconds);
        juce::AudioBuffer<float> audio (c.channels, frames);

        // Channel k holds the constant (k + 1) / 8, so each decoded channel names its source.
        for (int ch = 0; ch < c.channels; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), (float) (ch + 1) / 8.0f, frames);

        const auto file = writeAudio (outside (c.name), audio, c.rate);
        auto reader = readerFor (file);
        ASSERT_NE (reader, nullptr);

        brc::Sample sample;
        // With an empty name the descriptor takes the file's name, extension included.
        ASSERT_TRUE (sample.loadAudioData ({}, *reader, 60.0, file));
        EXPECT_TRUE (sample.isLoaded());
        // getNumSamples gives the playable length; the buffer itself is four samples longer, so
        // code that walks the buffer must not take its size for the sample's length.
        EXPECT_EQ (sample.getNumSamples(), c.expectedFrames);
        EXPECT_EQ (sample.getAudio().getNumSamples(), c.expectedFrames + 4);
        EXPECT_EQ (sample.getAudio().getNumChannels(), c.expectedChannels);
        EXPECT_DOUBLE_EQ (sample.getSampleRate(), c.rate);
        EXPECT_EQ (sample.descriptor.name, juce::String (c.name));
        EXPECT_EQ (sample.descriptor.localPath, file.getFullPathName());
        // The draw position is in seconds: 60, 10 and 0.5 for the three cases.
        EXPECT_NEAR (sample.waveformView.endDrawPos, c.expectedFrames / c.rate, 1e-4);

        // The six-channel file must give 0.125 and 0.25, the levels of its first two channels. A
        // mix of all six would give other numbers.
        for (int ch = 0; ch < c.expectedChannels; ++ch)
            EXPECT_NEAR (sample.getAudio().getSample (ch, c.expectedFrames - 1), (ch + 1) / 8.0f, 1e-3);

        // The file goes on after 60 s, so the extra samples are the file's own; else silence.
        const float extra = sample.getAudio().getSample (0, c.expectedFrames + 3);
        EXPECT_NEAR (extra, frames > c.expectedFrames ? 0.125f : 0.0f, 1e-3);
    }
}

TEST_F (SampleLoading, AReaderWithoutAudioLeavesTheSampleUnloaded)
{
    const auto file = outside ("empty.wav");
    // The file has a valid header and zero frames, so a reader can be opened and the failure has
    // to come from loadAudioData.
    writeAudio (file, juce::AudioBuffer<float> (1, 0), 44100.0);
    auto reader = readerFor (file);
    ASSERT_NE (reader, nullptr);

    LogCapture log;
    brc::Sample sample;
    EXPECT_FALSE (sample.loadAudioData ("Named", *reader, 60.0, file));
    EXPECT_FALSE (sample.isLoaded());
    // The name is set even though the load failed.
    EXPECT_EQ (sample.descriptor.name, "Named");
    EXPECT_TRUE (log.contains ("Sample::loadAudioData failed: " + file.getFullPathName()));
}

TEST_F (SampleLoading, AReversedSampleKeepsItsMarkersAndPlaysBackwards)
{
    const int frames = 1000;
    juce::AudioBuffer<float> ramp (1, frames);
    for (int i = 0; i < frames; ++i)
        ramp.setSample (0, i, (float) i / (float) frames);
    const auto file = writeAudio (outside ("ramp.wav"), ramp, 44100.0);

    // The markers are stored together with "reversed", so they already refer to the backwards
    // audio. Loading must turn the samples round and leave 0.1 and 0.5 alone; mirroring them too
    // would give 0.5 and 0.9.
    juce::ValueTree tree ("SAMPLE");
    tree.setProperty ("reversed", true, nullptr);
    tree.setProperty ("start", 0.1f, nullptr);
    tree.setProperty ("end", 0.5f, nullptr);
    brc::Sample sample (tree);

    auto reader = readerFor (file);
    ASSERT_TRUE (sample.loadAudioData ({}, *reader, 60.0, file));

    EXPECT_TRUE (sample.isAudioReversed());
    EXPECT_NEAR (sample.getStart(), 0.1f, 1e-6);
    EXPECT_NEAR (sample.getEnd(), 0.5f, 1e-6);
    // The ramp's last frame is 999 / 1000, so it comes first once reversed. Only the 1000 real
    // frames are turned: with all 1004, the four silent ones would land here.
    EXPECT_NEAR (sample.getAudio().getSample (0, 0), 0.999f, 1e-3);        // the file's last frame first
    EXPECT_NEAR (sample.getAudio().getSample (0, frames - 1), 0.0f, 1e-3);
    EXPECT_EQ (sample.getAudio().getSample (0, frames), 0.0f);              // the extra samples stay after the end

    // The sample shares this tree's data, so the change reaches it without a call. Switching after
    // the load does mirror the markers, so that they stay on the same audio: start becomes 1 - 0.5
    // and end 1 - 0.1.
    tree.setProperty ("reversed", false, nullptr);
    EXPECT_FALSE (sample.isAudioReversed());
    EXPECT_NEAR (sample.getAudio().getSample (0, 10), 0.010f, 1e-3);
    EXPECT_NEAR (sample.getStart(), 0.5f, 1e-6);
    EXPECT_NEAR (sample.getEnd(), 0.9f, 1e-6);

    // "reversed" absent behaves as false.
    brc::Sample plain;
    auto again = readerFor (file);
    ASSERT_TRUE (plain.loadAudioData ({}, *again, 60.0, file));
    EXPECT_FALSE (plain.isAudioReversed());
    EXPECT_NEAR (plain.getAudio().getSample (0, 10), 0.010f, 1e-3);
}

TEST (SampleRootNote, FollowsTheDetectedPitchAsTheSamplersCountNotes)
{
    struct Case
    {
        double hz;
        int note;
    };

    // 69 is 440 Hz, as the sample player computes a root note's frequency.
    const Case cases[] = { { 440.0, 69 }, { 220.0, 57 }, { 261.63, 60 }, { 16.35, 12 }, { 0.0, 0 }, { -1.0, 0 }, { 20000.0, 127 } };

    // The note is 69 + 12 * log2 (hz / 440), rounded. 220 Hz is one octave down, so 57; 20000 Hz
    // comes to about 135 and is held at 127. Zero and negative pitches have no logarithm and give
    // 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        EXPECT_EQ (brc::Sample::rootNoteForPitch (c.hz), c.note);
    }

    // The note is written only when it differs, and without an undo step.
    juce::UndoManager undo;
    // The sample is given the undo manager, so a root note written through it would show up as an
    // undoable step.
    brc::Sample sample (juce::ValueTree ("SAMPLE"), &undo);
    sample.descriptor.detectedPitch = 220.0;
    sample.setRootNoteFromDetectedPitch();
    EXPECT_EQ (sample.getRootNote(), 57);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (SampleLoading, ImportKeepsZeroCrossingMarkersAndTheRootNoteOnTheSample)
{
    const auto file = writeSine (outside ("A.wav"), 440.0);
    auto sample = samples().importSampleFromFile (file, "Imported");
    ASSERT_NE (sample, nullptr);

    EXPECT_EQ (sample->getRootNote(), 69);
    // The sample's descriptor, the manager's last imported row and the "sampleUuid" property must
    // carry one uuid, since a saved preset finds its sample again by that property.
    EXPECT_EQ (sample->descriptor.uuid, samples().getLastImportedDescriptor().uuid);
    EXPECT_EQ (sample->state.getProperty ("sampleUuid").toString(), sample->descriptor.uuid);
    EXPECT_TRUE (sample->file.existsAsFile());

    // 440 Hz over one second crosses zero about 880 times, alternating, in ascending order.
    const auto& z = sample->zeroCrossings;
    // Each marker needs its own position, so the two lists must be equally long.
    ASSERT_EQ (z.markers.size(), z.positions.size());
    EXPECT_NEAR ((double) z.markers.size(), 880.0, 3.0);
    EXPECT_TRUE (std::is_sorted (z.positions.begin(), z.positions.end()));

    for (size_t i = 1; i < z.markers.size(); ++i)
        ASSERT_NE (z.markers[i].kind, z.markers[i - 1].kind) << i;
}

TEST_F (SampleLoading, ALibrarySampleIsLoadedOnThePoolAndHandedOverOnTheMessageThread)
{
    const auto file = writeSine (outside ("Bell.flac"), 220.0, 48000.0);
    ASSERT_NE (samples().importSampleFromFile (file, "Keys"), nullptr);
    samples().refreshAvailableSamples();
    const auto row = samples().getLastImportedDescriptor();

    // A preset's element: the library uuid and a root note of 0 (unset).
    juce::ValueTree tree ("SAMPLE");
    // The element has neither a path nor a file, so the manager must find both the audio and the
    // descriptor through the uuid.
    tree.setProperty ("sampleUuid", row.uuid, nullptr);
    tree.setProperty ("rootNote", 0, nullptr);
    brc::Sample::Ptr sample (new brc::Sample (tree));

    RecordingSampler sampler;
    samples().loadSampleAudioThreaded (sample, &sampler);
    waitFor (sampler);

    ASSERT_EQ (sampler.loaded.size(), 1);
    EXPECT_TRUE (sampler.onMessageThread);
    EXPECT_EQ (sampler.loaded[0], sample.get());
    EXPECT_TRUE (sample->isLoaded());
    // One second at the file's own 48000 Hz: the load does not resample.
    EXPECT_EQ (sample->getNumSamples(), 48000);
    EXPECT_EQ (sample->descriptor.uuid, row.uuid);
    EXPECT_EQ (sample->descriptor.primaryTag, "Keys");
    EXPECT_EQ (sample->file, samples().getSampleFile (row));
    // The unset root note was filled in from the detected pitch: 220 Hz is 57.
    EXPECT_EQ (sample->getRootNote(), 57);
    EXPECT_FALSE (sample->zeroCrossings.markers.empty());
}

TEST_F (SampleLoading, ASampleOutsideTheLibraryGetsANewUuidAndItsPitchDetected)
{
    juce::ValueTree tree ("SAMPLE");
    // No library row has this uuid, so the lookup fails and the sample is treated as one from
    // outside.
    tree.setProperty ("sampleUuid", "0123456789abcdef0123456789abcdef", nullptr);
    tree.setProperty ("path", "Samples/low.wav", nullptr);
    brc::Sample::Ptr sample (new brc::Sample (tree));
    sample->file = writeSine (outside ("low.wav"), 110.0);

    LogCapture log;
    RecordingSampler sampler;
    samples().loadSampleAudioThreaded (sample, &sampler);
    waitFor (sampler);

    ASSERT_EQ (sampler.loaded.size(), 1);
    EXPECT_TRUE (log.contains ("updateSampleDescriptor: Sample that isn't already imported found"));
    EXPECT_NE (sample->descriptor.uuid, "0123456789abcdef0123456789abcdef");
    // The new uuid goes into the descriptor only; the tree keeps the one it came with.
    EXPECT_EQ (tree.getProperty ("sampleUuid").toString(), "0123456789abcdef0123456789abcdef");
    // A semitone at 110 Hz is about 6.5 Hz wide, so an error of 2 Hz still rounds to note 45, two
    // octaves below 69.
    EXPECT_NEAR (sample->descriptor.detectedPitch, 110.0, 2.0);
    EXPECT_EQ (sample->getRootNote(), 45);
}

TEST_F (SampleLoading, AMissingFileOrNoPathNeverReachesTheSampler)
{
    struct Case
    {
        const char* what;
        bool withFile;
        const char* expectedLine;
    };

    const Case cases[] = {
        { "missing file", true, "Missing Sample" },
        { "no path at all", false, "Validation result: All paths are invalid." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        brc::Sample::Ptr sample (new brc::Sample());

        // The path is set but no file is ever written there. The other case leaves the sample with
        // no path of any kind, which ends in a different log line.
        if (c.withFile)
            sample->file = outside ("gone.wav");

        LogCapture log;
        RecordingSampler sampler;
        samples().loadSampleAudioThreaded (sample, &sampler);
        // Blocking without pumping works here because a load that fails has no hand-over to wait
        // for. The flush afterwards would deliver a stray one, so the empty list below means
        // something.
        ASSERT_TRUE (samples().waitForLoads (orvelle::test::waitCeilingMilliseconds));
        orvelle::test::flushMessages();

        EXPECT_TRUE (sampler.loaded.isEmpty());
        EXPECT_TRUE (log.contains (c.expectedLine));
        EXPECT_FALSE (sample->isLoaded());
    }
}

TEST_F (SampleLoading, DestroyingTheManagerWithALoadWaitingForTheMessageThreadDoesNotHang)
{
    const auto file = writeSine (outside ("wait.wav"), 440.0);
    brc::Sample::Ptr sample (new brc::Sample());
    sample->file = file;

    RecordingSampler sampler;
    samples().loadSampleAudioThreaded (sample, &sampler);

    // The message loop is not served, so the job decodes and then waits for its hand-over.
    orvelle::test::pollWithoutMessages ([&] { return samples().getNumHandOversWaiting() != 0; });
    ASSERT_EQ (samples().getNumHandOversWaiting(), 1);
    // Decoding is complete before the hand-over, so the sample counts as loaded although the
    // sampler has not received it.
    ASSERT_TRUE (sample->isLoaded());

    // Without giving up, the job would wait for ever and the destruction for the pool's ten
    // seconds.
    const auto before = juce::Time::getMillisecondCounter();
    manager.reset();
    // The counter is unsigned, so the difference stays right even if it wraps between the two
    // readings.
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 10000u);

    orvelle::test::flushMessages(); // the abandoned hand-over runs and delivers nothing
    EXPECT_TRUE (sampler.loaded.isEmpty());
}
} // namespace
