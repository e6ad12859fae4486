/*
 * Holds a short piece of audio and mixes it once into an output buffer. A constructor fills the
 * buffer from a reader or a sample region, prepareForRate may replace it with a resampled one, and
 * renderNextBlock then advances through it by the atomic position. A preview that could not be
 * filled has a null buffer, which the other methods test first.
 */
#include "library/previews/AudioPreview.h"

#include "detect/audio/OutsideAudio.h"

#include <cmath>
#include <limits>

namespace brc
{
AudioPreview::AudioPreview (const juce::String& previewId, juce::AudioFormatReader& reader, double maxSeconds,
                            juce::File sourceFile, float previewGain, const std::function<bool()>& shouldExit)
    : file (std::move (sourceFile)), id (previewId), gain (previewGain)
{
    if (reader.sampleRate <= 0.0 || reader.lengthInSamples <= 0 || reader.numChannels == 0)
        return;

    const int frames = OutsideAudio::framesWithin (reader, maxSeconds);
    const int channels = (int) juce::jmin (2u, reader.numChannels);
    auto decoded = std::make_unique<juce::AudioBuffer<float>>();

    // The 4 frames past the playable length give the interpolation in prepareForRate neighbours at
    // the end. The members are set only after the read succeeded, so a failure leaves length 0 and
    // no buffer.
    if (frames <= 0 || ! OutsideAudio::allocate (*decoded, channels, frames + 4)
        || ! OutsideAudio::readInBlocks (reader, *decoded, 0, 0, frames + 4, channels > 1, shouldExit))
        return;

    OutsideAudio::cleanDecodedAudio (*decoded, decoded->getNumSamples());
    sampleRate = reader.sampleRate;
    length = frames;
    buffer = std::move (decoded);
}

AudioPreview::AudioPreview (const juce::String& previewId, const juce::AudioBuffer<float>& source, int startSample,
                            int endSample, double rate, float previewGain)
    : sampleRate (rate), id (previewId), gain (previewGain)
{
    const int n = endSample - startSample;

    // The end is exclusive, so endSample may equal the source's sample count.
    if (n <= 0 || startSample < 0 || source.getNumSamples() < endSample || source.getNumChannels() == 0)
        return;

    length = n;
    const int channels = juce::jmin (2, source.getNumChannels());
    buffer = std::make_unique<juce::AudioBuffer<float>> (channels, n);

    for (int c = 0; c < channels; ++c)
        buffer->copyFrom (c, 0, source, c, startSample, n);
}

void AudioPreview::prepareForRate (double deviceRate)
{
    // Once converted, the preview carries the device rate, so a second call at that rate ends
    // here. The position is not rescaled, which is why the conversion must come before playing
    // starts.
    if (! hasAudio() || deviceRate <= 0.0 || sampleRate <= 0.0 || std::abs (deviceRate - sampleRate) < 1.0e-6)
        return;

    const double ratio = sampleRate / deviceRate; // source samples per output sample
    // From 48000 to 96000 Hz the ratio is 0.5, so 1000 samples become 2000. The limit keeps the
    // cast to int in range, and at least one sample remains.
    const int newLength = juce::jmax (1, (int) juce::jmin (std::floor ((double) length / ratio), (double) std::numeric_limits<int>::max()));
    auto resampled = std::make_unique<juce::AudioBuffer<float>>();

    if (! OutsideAudio::allocate (*resampled, buffer->getNumChannels(), newLength))
        return;
    const int available = buffer->getNumSamples();

    for (int c = 0; c < buffer->getNumChannels(); ++c)
    {
        const float* in = buffer->getReadPointer (c);
        float* out = resampled->getWritePointer (c);

        // Cubic (Catmull-Rom) interpolation between the source samples.
        for (int i = 0; i < newLength; ++i)
        {
            const double x = i * ratio;
            const int k = (int) x;
            const float t = (float) (x - k);
            // Neighbours outside the buffer count as silence; available, unlike length, includes
            // the extra frames of a file preview.
            auto at = [&] (int j) { return j < 0 || j >= available ? 0.0f : in[j]; };
            const float y0 = at (k - 1), y1 = at (k), y2 = at (k + 1), y3 = at (k + 2);
            // At t = 0 this gives y1 and at t = 1 it gives y2, so adjoining segments meet without
            // a step.
            out[i] = y1 + 0.5f * t * (y2 - y0 + t * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3 + t * (3.0f * (y1 - y2) + y3 - y0)));
        }
    }

    buffer = std::move (resampled);
    length = newLength;
    sampleRate = deviceRate;
}

bool AudioPreview::renderNextBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    if (buffer == nullptr)
        return false;

    const int p = position.load();
    // With length 1000, position 900 and a block of 512, n is 100; the position reaches 1000 and
    // the call returns false although it added sound.
    const int n = juce::jmax (0, juce::jmin (numSamples, length - p, output.getNumSamples()));
    const int outChannels = juce::jmin (2, output.getNumChannels());

    // The source channel is capped at the last one present, so a mono preview feeds both outputs.
    for (int ch = 0; ch < outChannels; ++ch)
        output.addFrom (ch, 0, *buffer, juce::jmin (ch, buffer->getNumChannels() - 1), p, n, gain);

    position.fetch_add (n);

    if (position.load() < length)
    {
        finished = false;
        return true;
    }

    finished = true;
    return false;
}
} // namespace brc
