#include "library/samples/SampleLoadJob.h"

#include "detect/audio/OutsideAudio.h"
#include "library/samples/AudioAnalyzer.h"
#include "library/samples/PitchDetector.h"

namespace brc
{
SampleLoadJob::SampleLoadJob (Sample::Ptr sampleToLoad, SamplerInterface* samplerToTell, bool shouldDetectPitch,
                              bool shouldFindZeroCrossings, juce::String owner, Completion done, juce::File file)
    : juce::ThreadPoolJob ("Sample Loader"),
      sample (std::move (sampleToLoad)),
      sampler (samplerToTell),
      detectPitch (shouldDetectPitch),
      findZeroCrossings (shouldFindZeroCrossings),
      ownerId (std::move (owner)),
      completion (std::move (done)),
      fileToRead (std::move (file))
{
}

SampleLoadJob::~SampleLoadJob() = default;

double SampleLoadJob::detectPitchOf (const Sample& s)
{
    const auto window = PitchDetector::windowFor (s.getNumSamples());
    double pitch = -1.0;

    if (window > 0 && s.getAudio().getNumChannels() > 0)
    {
        PitchDetector detector ((int) s.getSampleRate(), window);
        pitch = detector.detectPitch (s.getAudio().getReadPointer (0));
    }

    return pitch > 0.0 ? pitch : 16.35;
}

juce::ThreadPoolJob::JobStatus SampleLoadJob::runJob()
{
    if (shouldExit() || sample == nullptr)
        return jobHasFinished;

    // One decode of a sample at a time: a replaced load's job, asked to exit, ends within a block.
    while (! sample->claimForDecoding())
    {
        if (shouldExit())
            return jobHasFinished;
        juce::Thread::sleep (1);
    }

    struct Release
    {
        Sample& held;
        ~Release() { held.releaseDecoding(); }
    } release { *sample };

    if (fileToRead != juce::File())
    {
        sample->file = fileToRead;

        if (sample->isLoaded())
        {
            if (! shouldExit() && completion)
                completion (sample, sampler, 0);
            return jobHasFinished;
        }
    }

    // Only a regular file is opened, without waiting (a pipe in an instrument folder never holds
    // a pool thread), and only once its header passed the screen; the decode asks the exit flag
    // between blocks, so a load that is cancelled ends within one block.
    auto opened = OutsideAudio::open (sample->file, maxSeconds);

    if (opened.reader != nullptr)
    {
        juce::Logger::writeToLog ("About to loadAudioData with ownerID: " + ownerId);
        sample->loadAudioData (sample->descriptor.name, *opened.reader, maxSeconds, sample->file, [this] { return shouldExit(); });

        if (findZeroCrossings)
            AudioAnalyzer::findZeroCrossings (*sample);
    }
    else if (sample->file != juce::File())
    {
        juce::Logger::writeToLog ("SampleLoadJob: " + sample->file.getFullPathName() + " is not read: " + opened.problem);
    }

    if (detectPitch && sample->isLoaded())
        sample->descriptor.detectedPitch = detectPitchOf (*sample);

    if (! shouldExit() && completion)
        completion (sample, sampler, detectPitch ? 1 : 0);

    return jobHasFinished;
}
} // namespace brc
