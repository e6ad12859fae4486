#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

namespace brc
{
/**
    A short piece of decoded audio played once on top of the instrument's output: a file's first
    seconds, or a region of a loaded sample. One or two channels at the audio's own sample rate;
    the preview manager resamples it to the device rate before it sounds (see prepareForRate).

    Threads: made on any thread (file previews on the pool); renderNextBlock on the audio thread
    only, never allocating; the position is atomic.
*/
class AudioPreview : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioPreview>;

    /** A file preview: at most maxSeconds of the reader's audio at its own rate (Hz), read a
        block at a time and cleaned like a sample's (NaN and infinite samples become 0, the rest
        stay within +-OutsideAudio::loudestSample). No audio when the memory cannot be had, a read
        fails or shouldExit (asked between blocks; may be empty) says so. */
    AudioPreview (const juce::String& id, juce::AudioFormatReader& reader, double maxSeconds, juce::File file, float gain,
                  const std::function<bool()>& shouldExit = {});

    /** A region preview: samples [startSample, endSample) of the source at sampleRate (Hz). No
        audio when the region is empty or lies beyond the source. */
    AudioPreview (const juce::String& id, const juce::AudioBuffer<float>& source, int startSample, int endSample,
                  double sampleRate, float gain);

    ~AudioPreview() override = default;

    /** Rewrites the audio at deviceRate (Hz) when it differs from the preview's rate, so the
        preview keeps its pitch and duration (left as it is when the memory cannot be had).
        Message thread, before the preview sounds; allocates. */
    void prepareForRate (double deviceRate);

    /** Adds the next samples into channels 0 and 1 of the output (a mono preview on both);
        false when there is no audio or the preview has now played to its end. Audio thread. */
    bool renderNextBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept;

    bool hasAudio() const noexcept { return buffer != nullptr && length > 0; }
    const juce::AudioBuffer<float>* getBuffer() const noexcept { return buffer.get(); }

    juce::String name { "None" };
    juce::File file;
    double sampleRate = 44100.0; ///< the rate of the buffer, Hz
    int length = 0;              ///< samples to play
    std::atomic<int> position { 0 };
    juce::String id;
    std::atomic<bool> finished { false };
    float gain = 1.0f;

private:
    std::unique_ptr<juce::AudioBuffer<float>> buffer;
};
} // namespace brc
