#pragma once

#include "library/previews/AudioPreview.h"

#include <functional>

namespace brc
{
class AudioPreviewManager;

/**
    Decodes one preview file on the preview manager's pool: at most 20 seconds of the file's
    first two channels at its own rate. The completion gets the preview (null when no reader
    accepts the file, with a log line) and the id on the pool thread, unless the job was asked to
    exit before it could deliver. Jobs share nothing, so they decode in parallel.
*/
class AudioPreviewLoadJob : public juce::ThreadPoolJob
{
public:
    using Completion = std::function<void (AudioPreview::Ptr, juce::String)>;

    AudioPreviewLoadJob (AudioPreviewManager& manager, const juce::String& id, const juce::File& file, float gain, Completion completion);
    ~AudioPreviewLoadJob() override;

    /** Pool thread; reads the file and allocates. Always jobHasFinished. */
    JobStatus runJob() override;

    /** The decoded preview, or null (logged). Any thread. */
    AudioPreview::Ptr createPreviewFromFile (const juce::File& fileToRead);

private:
    AudioPreviewManager& manager;
    const juce::String id;
    const juce::File file;
    Completion completion;
    const float gain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPreviewLoadJob)
};
} // namespace brc
