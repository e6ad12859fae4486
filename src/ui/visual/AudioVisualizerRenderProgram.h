#pragma once

#include "ui/visual/RenderProgram.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace brc
{
/**
    A shader program fed with audio: the audio thread writes blocks into a lock-free FIFO with
    one writer and one reader (the GL thread's draw). When a block does not fit, that block is
    dropped: the writer never moves the read position, so it cannot race the reader.

    Only float samples are used, so the program is not a template.

    Threads: pushAudio on the audio thread (no lock, no allocation); readAudio on the drawing
    side (GL thread, or a test); the engine's prepare sets the sample rate, resets the FIFO and
    calls prepare() with the program lock held (so never during a draw).
*/
class AudioVisualizerRenderProgram : public OpenGLUtil::RenderProgram
{
public:
    AudioVisualizerRenderProgram (int fifoSize, int numChannels, double sampleRate, bool registerAudioUniform);
    ~AudioVisualizerRenderProgram() override;

    /** Writes numSamples of both channels; a block larger than the free space is dropped
        whole, and a program with another channel count than two writes nothing. Audio thread. */
    void pushAudio (const float* channel0, const float* channel1, int numSamples) noexcept;

    /** Takes up to maxSamples of the oldest waiting samples of both channels; returns how many.
        Reader side. */
    int readAudio (float* channel0, float* channel1, int maxSamples) noexcept;

    /** Hold the program lock for these three (the engine's prepare). */
    void setSampleRate (double newSampleRate) noexcept { sampleRate.store (newSampleRate); }
    void resetFifo() noexcept { fifo.reset(); }
    virtual void prepare() {}

    double getSampleRate() const noexcept { return sampleRate.load(); }
    int getFifoSize() const noexcept { return fifoSize; }
    int getNumChannels() const noexcept { return numChannels; }

    /** Samples waiting to be read. Any thread. */
    int getNumReady() const noexcept { return fifo.getNumReady(); }

    /** pushAudio calls with valid arguments, the samples written and the samples dropped
        because the FIFO was full. Any thread. */
    int getNumPushes() const noexcept { return numPushes.load (std::memory_order_relaxed); }
    juce::int64 getNumSamplesPushed() const noexcept { return numSamplesPushed.load (std::memory_order_relaxed); }
    juce::int64 getNumSamplesDropped() const noexcept { return numSamplesDropped.load (std::memory_order_relaxed); }

    /** pushAudio calls whose drawn channel (0) was not silent (a sample beyond 1e-5), counted
        whether or not the block fitted: while it grows, the picture has something new to show.
        Any thread. */
    juce::uint32 getNumSoundingPushes() const noexcept { return numSoundingPushes.load (std::memory_order_relaxed); }

    /** The level below which a block counts as silent. */
    static constexpr float silenceLevel = 1.0e-5f;

protected:
    OpenGLUtil::UniformHandle audioVisualData { "audioVisualData" };

private:
    const int fifoSize;
    const int numChannels;
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> channelBuffers;
    std::atomic<double> sampleRate;
    std::atomic<int> numPushes { 0 };
    std::atomic<juce::uint32> numSoundingPushes { 0 };
    std::atomic<juce::int64> numSamplesPushed { 0 }, numSamplesDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualizerRenderProgram)
};
} // namespace brc
