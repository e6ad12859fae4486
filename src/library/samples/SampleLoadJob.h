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

    /** fileToRead, when given, becomes the sample's file once the job holds the sample (an
        instrument load sets it so, rather than writing it while another load's job may be
        reading it); with it, a sample that meanwhile holds audio is not decoded again. */
    SampleLoadJob (Sample::Ptr sample, SamplerInterface* sampler, bool detectPitch, bool findZeroCrossings,
                   juce::String ownerId, Completion completion, juce::File fileToRead = {});
    ~SampleLoadJob() override;

    /** Pool thread; allocates and reads the file. Waits (asking its exit flag) while another
        job decodes the same sample. Always jobHasFinished. */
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
    const juce::File fileToRead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleLoadJob)
};
} // namespace brc
