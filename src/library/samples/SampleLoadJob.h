#pragma once

#include "library/Sample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace brc
{
class SamplerInterface;

/**
    Decodes one sample's file (Sample::file) on a pool thread: at most 60 seconds, then, when
    asked, its zero-crossing markers and its pitch (into the descriptor's detectedPitch; the root
    note is left to the completion, which runs where the tree may be written). The completion
    gets (sample, sampler, whether the pitch was detected) on the pool thread, unless the job was
    asked to exit. Jobs share nothing, so they decode in parallel.
*/
class SampleLoadJob : public juce::ThreadPoolJob
{
public:
    using Completion = std::function<void (Sample::Ptr, SamplerInterface*, int)>;

    SampleLoadJob (Sample::Ptr sample, SamplerInterface* sampler, bool detectPitch, bool findZeroCrossings,
                   juce::String ownerId, Completion completion);
    ~SampleLoadJob() override;

    /** Pool thread; allocates and reads the file. Always jobHasFinished. */
    JobStatus runJob() override;

    /** Detected pitch of channel 0 of the sample's audio (Hz), 16.35 when none is found. */
    static double detectPitchOf (const Sample& sample);

    static constexpr double maxSeconds = 60.0;

private:
    Sample::Ptr sample;
    SamplerInterface* sampler;
    const bool detectPitch, findZeroCrossings;
    const juce::String ownerId;
    Completion completion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleLoadJob)
};
} // namespace brc
