#include "detect/AudioChordExtractor.h"

namespace brc
{
AudioChordExtractor::AudioChordExtractor (const juce::File& file)
    : ChordExtractorThread (file, "An unknown error occurred during audio chord extraction.")
{
}

AudioChordExtractor::~AudioChordExtractor()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void AudioChordExtractor::run()
{
    juce::Logger::writeToLog ("=== AudioChordExtractor::run START ===");
    juce::Logger::writeToLog ("File to extract: " + sourceFile.getFullPathName());

    if (threadShouldExit())
    {
        juce::Logger::writeToLog ("Thread exit requested during init");
        triggerAsyncUpdate();
        return;
    }

    errorText = notAvailableText();
    juce::Logger::writeToLog ("ERROR: " + errorText);
    triggerAsyncUpdate();
}

void AudioChordExtractor::handleAsyncUpdate()
{
    if (cancellationCallback != nullptr)
    {
        // The callback releases this worker: nothing of it is touched afterwards.
        auto callback = std::move (cancellationCallback);
        cancellationCallback = nullptr;
        callback();
        return;
    }
    deliverResult();
}
} // namespace brc
