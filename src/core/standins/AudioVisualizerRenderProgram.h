// The least form of an audio visualiser program (the oscilloscopes) until the visualisers are
// built: the sample FIFO that the engine feeds and its preparation are real; nothing is drawn.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <mutex>

namespace brc
{
/**
    Receives two channels of audio from the engine's render and keeps the latest of them in a
    FIFO for drawing.

    Threads: pushAudio runs on the audio thread (no lock, no allocation). The preparation (sample
    rate, resetting the FIFO) and drawing happen under the program's mutex, which the engine
    takes while it prepares and the drawing thread while it draws. readAudio is the drawing
    side's read.
*/
class AudioVisualizerRenderProgram
{
public:
    /** Samples per channel the FIFO can hold (one less than its storage). */
    static constexpr int fifoStorage = 8192;

    AudioVisualizerRenderProgram();
    virtual ~AudioVisualizerRenderProgram();

    /** Writes numSamples of both channels; when the free space is smaller, the oldest
        numSamples samples are dropped first. Audio thread. */
    void pushAudio (const float* left, const float* right, int numSamples) noexcept;

    /** The mutex of preparation and drawing. */
    std::mutex& getMutex() noexcept { return mutex; }

    /** Hold the mutex for these three. */
    void setSampleRate (double newSampleRate) noexcept { sampleRate.store (newSampleRate); }
    void resetFifo() noexcept { fifo.reset(); }
    virtual void prepare() {}

    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Samples waiting to be drawn. */
    int getNumReady() const noexcept { return fifo.getNumReady(); }

    /** Takes up to maxSamples of the oldest waiting samples; returns how many. Drawing side. */
    int readAudio (float* left, float* right, int maxSamples) noexcept;

    /** How many times pushAudio ran, and the total number of samples it received. Any thread. */
    int getNumPushes() const noexcept { return numPushes.load(); }
    juce::int64 getNumSamplesPushed() const noexcept { return numSamplesPushed.load(); }

private:
    std::mutex mutex;
    std::atomic<double> sampleRate { 44100.0 };
    juce::AbstractFifo fifo { fifoStorage };
    juce::AudioBuffer<float> storage { 2, fifoStorage };
    std::atomic<int> numPushes { 0 };
    std::atomic<juce::int64> numSamplesPushed { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualizerRenderProgram)
};
} // namespace brc
