#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace brc
{
class Sample;

/** A place where a sample's first channel changes sign. */
class Marker
{
public:
    Marker (float sampleIndex, float fraction, int markerKind) : samplePosition (sampleIndex), position (fraction), kind (markerKind) {}
    virtual ~Marker() = default;

    float samplePosition = 0.0f; ///< the sample index of the crossing
    float position = 0.0f;       ///< that index divided by the buffer's sample count
    int kind = 0;                ///< rising (negative to zero or positive) or falling

    static constexpr int rising = 1;
    static constexpr int falling = 0;
};

/** The zero-crossing markers of a buffer, in ascending order, and their positions apart. */
struct ZeroCrossings
{
    std::vector<Marker> markers;
    std::vector<float> positions;
};

/** Sample analysis. Any thread; allocates one marker per crossing. */
class AudioAnalyzer
{
public:
    /** Appends the crossings of channel 0: with N = the buffer's sample count (nothing when
        N < 3), for i = 0 .. N - 3 a rising marker at i when sample i < 0 <= sample i + 1, a
        falling one when sample i >= 0 > sample i + 1; position = i / N. */
    static void findZeroCrossings (const juce::AudioBuffer<float>& buffer, ZeroCrossings& result);

    /** The same over the sample's audio (decoded length plus the four extra samples), appended
        to its markers. Call while the sample is not yet handed to any sampler. */
    static void findZeroCrossings (Sample& sample);
};
} // namespace brc
