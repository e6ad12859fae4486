#include "library/previews/AudioPreviewLoadJob.h"

#include "detect/audio/Mp3AudioFormat.h"
#include "core/FileAccess.h"
#include "library/previews/AudioPreviewManager.h"

namespace brc
{
AudioPreviewLoadJob::AudioPreviewLoadJob (AudioPreviewManager& owner, const juce::String& previewId, const juce::File& fileToRead,
                                          float previewGain, Completion done)
    : juce::ThreadPoolJob ("Sample Loader"),
      manager (owner),
      id (previewId),
      file (fileToRead),
      completion (std::move (done)),
      gain (previewGain)
{
    registerBasicAudioFormats (formats);
}

AudioPreviewLoadJob::~AudioPreviewLoadJob() = default;

AudioPreview::Ptr AudioPreviewLoadJob::createPreviewFromFile (const juce::File& fileToRead)
{
    // Preview files come with packs: only a regular file is opened, without waiting.
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (auto stream = FileAccess::openForReading (fileToRead, FileAccess::maxAudioFileBytes))
        reader.reset (formats.createReaderFor (std::move (stream)));

    if (reader != nullptr)
        return new AudioPreview (id, *reader, AudioPreviewManager::maxPreviewSeconds, fileToRead, gain);

    juce::Logger::writeToLog ("AudioPreviewLoadJob::createPreviewFromFile FAILED: sampleFileFullPath=" + fileToRead.getFullPathName());
    return nullptr;
}

juce::ThreadPoolJob::JobStatus AudioPreviewLoadJob::runJob()
{
    juce::ignoreUnused (manager);

    if (shouldExit())
        return jobHasFinished;

    auto preview = createPreviewFromFile (file);

    if (! shouldExit() && completion)
        completion (preview, id);

    return jobHasFinished;
}
} // namespace brc
