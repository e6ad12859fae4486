#include "library/samples/SampleLoadJob.h"

#include "detect/audio/Mp3AudioFormat.h"
#include "core/FileAccess.h"
#include "library/samples/AudioAnalyzer.h"
#include "library/samples/PitchDetector.h"

namespace brc
{
SampleLoadJob::SampleLoadJob (Sample::Ptr sampleToLoad, SamplerInterface* samplerToTell, bool shouldDetectPitch,
                              bool shouldFindZeroCrossings, juce::String owner, Completion done)
    : juce::ThreadPoolJob ("Sample Loader"),
      sample (std::move (sampleToLoad)),
      sampler (samplerToTell),
      detectPitch (shouldDetectPitch),
      findZeroCrossings (shouldFindZeroCrossings),
      ownerId (std::move (owner)),
      completion (std::move (done))
{
    registerBasicAudioFormats (formats);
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

    // Only a regular file is opened, without waiting: a pipe in an instrument folder never holds
    // a pool thread.
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (auto stream = FileAccess::openForReading (sample->file, FileAccess::maxAudioFileBytes))
        reader.reset (formats.createReaderFor (std::move (stream)));

    if (reader != nullptr)
    {
        juce::Logger::writeToLog ("About to loadAudioData with ownerID: " + ownerId);
        sample->loadAudioData (sample->descriptor.name, *reader, maxSeconds, sample->file);

        if (findZeroCrossings)
            AudioAnalyzer::findZeroCrossings (*sample);
    }

    if (detectPitch && sample->isLoaded())
        sample->descriptor.detectedPitch = detectPitchOf (*sample);

    if (! shouldExit() && completion)
        completion (sample, sampler, detectPitch ? 1 : 0);

    return jobHasFinished;
}
} // namespace brc
