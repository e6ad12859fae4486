/*
 * Scans neighbouring samples of the first channel for sign changes and appends to the result
 * without clearing it, so a second run over the same result adds the same markers again.
 */
#include "library/samples/AudioAnalyzer.h"

#include "library/Sample.h"

namespace brc
{
void AudioAnalyzer::findZeroCrossings (const juce::AudioBuffer<float>& buffer, ZeroCrossings& result)
{
    const int n = buffer.getNumSamples();

    if (n < 3 || buffer.getNumChannels() == 0)
        return;

    const float* data = buffer.getReadPointer (0);

    for (int i = 0; i <= n - 3; ++i)
    {
        const float a = data[i], b = data[i + 1];
        // Zero counts as positive: -0.2, 0, 0.3 gives one rising marker, at index 0.
        const bool up = a < 0.0f && b >= 0.0f;
        const bool down = a >= 0.0f && b < 0.0f;

        if (up || down)
        {
            const float fraction = (float) i / (float) n;
            result.positions.push_back (fraction);
            result.markers.emplace_back ((float) i, fraction, up ? Marker::rising : Marker::falling);
        }
    }
}

void AudioAnalyzer::findZeroCrossings (Sample& sample)
{
    findZeroCrossings (sample.getAudio(), sample.zeroCrossings);
}
} // namespace brc
