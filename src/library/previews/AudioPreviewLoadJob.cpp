/*
 * Turns a file into a preview on a pool thread and hands the result to a completion. runJob asks
 * for an exit before decoding and again before delivering, and the same question is passed down
 * into the decoding, so a removed job ends early.
 */
#include "library/previews/AudioPreviewLoadJob.h"

#include "detect/audio/OutsideAudio.h"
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
}

AudioPreviewLoadJob::~AudioPreviewLoadJob() = default;

AudioPreview::Ptr AudioPreviewLoadJob::createPreviewFromFile (const juce::File& fileToRead)
{
    // Preview files come with packs: only a regular file is opened, without waiting, and only
    // once its header passed the screen.
    auto opened = OutsideAudio::open (fileToRead, AudioPreviewManager::maxPreviewSeconds);

    // The result can be non-null and still hold no audio, when reading fails or is stopped, so
    // receivers must test hasAudio as well as null.
    if (opened.reader != nullptr)
        return new AudioPreview (id, *opened.reader, AudioPreviewManager::maxPreviewSeconds, fileToRead, gain,
                                 [this] { return shouldExit(); });

    juce::Logger::writeToLog ("AudioPreviewLoadJob::createPreviewFromFile FAILED: sampleFileFullPath=" + fileToRead.getFullPathName()
                              + " (" + opened.problem + ")");
    return nullptr;
}

juce::ThreadPoolJob::JobStatus AudioPreviewLoadJob::runJob()
{
    juce::ignoreUnused (manager);

    if (shouldExit())
        return jobHasFinished;

    auto preview = createPreviewFromFile (file);

    // The exit request may have come during decoding; the completion is then never called, and
    // nobody may count on hearing from every job.
    if (! shouldExit() && completion)
        completion (preview, id);

    return jobHasFinished;
}
} // namespace brc
