#pragma once

#include "core/Message.h"
#include "library/PresetManager.h"
#include "library/Sample.h"
#include "library/samples/SampleDescriptor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace brc
{
class Engine;
class SamplerInterface;

/** One primary tag of the sample library and copies of its samples, in library order. */
class TagWithSamples : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TagWithSamples>;

    explicit TagWithSamples (const juce::String& tagName) : name (tagName) {}
    ~TagWithSamples() override = default;

    juce::String name;
    juce::OwnedArray<SampleDescriptor> samples;
};

/**
    The instance's view of the sample library: a copy of every row of "Samples.db" (the
    available samples), the same samples grouped by primary tag, the import of audio files into
    "Samples/<primary tag>/" and the registration of samples delivered by packs. After every
    re-read of the database it announces "AvailableSamplesUpdated".

    Import never overwrites a file: a second file of the same name in one tag is stored as
    "name (2).ext" (the next free number), and its localPath names that copy. A file that no
    reader accepts, or a WAV file whose data is shorter than its header states, is refused with
    a log line. A copy that fails registers nothing. Deleting a sample deletes its file only
    when that file lies inside the samples folder: a sample used in place keeps the user's file.

    Threads: every operation runs on the message thread and blocks it (file copies, decoding of
    up to 60 seconds of audio per file), except loadSampleAudioThreaded, which decodes on the
    manager's pool and hands the sample over on the message thread.
*/
class SampleManager : public MessageBroadcaster,
                      public PresetManager::SampleLibrary
{
public:
    /** Builds the members and reads the library. Message thread; allocates. */
    SampleManager();
    explicit SampleManager (Engine& engine);
    ~SampleManager() override;

    /** Re-reads the database, rebuilds the tags, announces "AvailableSamplesUpdated". */
    void refreshAvailableSamples() override;

    const juce::Array<SampleDescriptor>& getAvailableSamples() const noexcept { return availableSamples; }
    const juce::ReferenceCountedArray<TagWithSamples>& getTags() const noexcept { return tags; }

    /** The first available sample of that uuid (exact), or null; valid until the next refresh. */
    SampleDescriptor* findSampleDescriptor (const juce::String& uuid);
    bool containsSample (const juce::String& uuid) const;

    /** originalPath when set, else the samples folder's path followed by localPath. */
    juce::File getSampleFile (const SampleDescriptor& descriptor) const override;

    /** Imports each file (directories skipped) under the tag, then refreshes once. */
    juce::ReferenceCountedArray<Sample> importFiles (const juce::Array<juce::File>& files, const juce::String& primaryTag);

    /** One file; null when it could not be read, copied or registered. Does not refresh. */
    Sample::Ptr importSampleFromFile (const juce::File& file, const juce::String& primaryTag);

    /** The descriptor of the last successful import (its row as written). */
    const SampleDescriptor& getLastImportedDescriptor() const noexcept { return lastImported; }

    /** Registers a sample delivered by a pack: its file is sourceFolder's child named like the
        last part of the descriptor's localPath. A known uuid whose file exists is skipped (true);
        with its file missing the file is restored. */
    bool addSampleToDatabase (SampleDescriptor descriptor, const juce::File& sourceFolder, const juce::String& primaryTag);

    /** Removes the row; deletes the file only when asked and when it lies inside the samples folder. */
    void deleteSample (SampleDescriptor descriptor, bool deleteFile);

    /** Writes a changed descriptor; refreshes when the row was there. */
    bool updateSampleDescriptor (SampleDescriptor descriptor);

    // PresetManager::SampleLibrary
    std::optional<SampleDescriptor> findSample (const juce::String& uuid) const override;
    bool addPackSample (const SampleDescriptor& descriptor, const juce::File& sourceFile, const juce::String& packTitle) override;

    /** The import's analysis: detectedPitch from the audio's first channel (16.35 Hz when none
        is found), the root note from it, a new uuid when the descriptor has none. Always true.
        Any thread that may write the sample's tree; allocates. */
    bool populateMetadata (Sample& sample);

    /** Brings the sample's descriptor up to date from the library (a sample not in it gets a new
        uuid and its pitch detected), then decodes its file on the manager's pool with its
        zero-crossing markers. When audio was read, the sampler's sampleLoaded gets the sample on
        the message thread (a sample without audio is logged as "Missing Sample" and the sampler
        keeps what it had). Message thread; returns at once. */
    void loadSampleAudioThreaded (Sample::Ptr sample, SamplerInterface* sampler);

    /** Waits up to the time-out (ms) for the queued loads to end (tests and shutdown). */
    bool waitForLoads (int timeoutMs);

    /** Whether a load is queued, decoding or waiting for its hand-over. Any thread. */
    bool isLoading() const noexcept { return pool.getNumJobs() > 0; }

    /** Loads that have posted their hand-over to the message thread and wait for it (tests). */
    int getNumHandOversWaiting() const noexcept { return handOversWaiting.load(); }

    /** Longest audio decoded from one file, in seconds. */
    static constexpr double maxSecondsPerFile = 60.0;

private:
    juce::File getSamplesFolder() const;

    void handOver (Sample::Ptr sample, SamplerInterface* sampler, int pitchDetected);

    std::shared_ptr<std::atomic<bool>> shuttingDown = std::make_shared<std::atomic<bool>> (false);
    std::atomic<int> handOversWaiting { 0 };
    juce::ThreadPool pool;
    juce::CriticalSection loadLock;
    juce::Array<SampleDescriptor> availableSamples;
    juce::ReferenceCountedArray<TagWithSamples> tags;
    SampleDescriptor lastImported;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleManager)
};
} // namespace brc
