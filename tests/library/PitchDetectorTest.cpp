// Pitch detection of samples against closed forms: sines of known frequency, too low a pitch,
// silence, and the autocorrelation checked against a direct sum.

#include "library/samples/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The phase is worked out from the index in double precision on each step, not summed up, so no
// rounding drift builds over a long signal. At 440 Hz and 44100 samples a second one period is
// about 100.2 samples.
std::vector<float> sine (double hz, double rate, int n, float amplitude = 0.5f)
{
    std::vector<float> x ((size_t) n);

    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);

    return x;
}

struct PitchCase
{
    double hz;
    double rate;
    int length;
    float expected; // -1: none
    // Goes unused where expected is negative, since that answer is compared exactly.
    float tolerance;
};

TEST (PitchDetector, FindsThePitchOfSinesAndNoneBelowTwentyFiveHertz)
{
    const PitchCase cases[] {
        { 440.0, 44100.0, 44100, 440.0f, 2.0f },
        { 440.0, 48000.0, 20000, 440.0f, 2.0f },   // shorter than the FFT: a power-of-two window, padded
        { 110.0, 44100.0, 44100, 110.0f, 0.5f },
        { 1000.0, 96000.0, 40000, 1000.0f, 5.0f },
        { 20.0, 44100.0, 44100, -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto x = sine (c.hz, c.rate, c.length);
        // detectPitch takes a bare pointer and cannot know how many samples follow it, so the
        // window is derived from the length of x and must not exceed it.
        brc::PitchDetector detector ((int) c.rate, brc::PitchDetector::windowFor (c.length));
        const auto pitch = detector.detectPitch (x.data());

        // -1 is a marker for "no pitch", not a measurement, so it has to match exactly; a real
        // pitch gets the tolerance of its row.
        if (c.expected < 0.0f)
            EXPECT_EQ (pitch, -1.0f) << c.hz;
        else
            EXPECT_NEAR (pitch, c.expected, c.tolerance) << c.hz << " Hz at " << c.rate;
    }

    // No input and no pitch are told apart: a null pointer gives 0, while a full window of silence
    // gives -1.
    brc::PitchDetector detector (44100, 1024);
    EXPECT_EQ (detector.detectPitch (nullptr), 0.0f);

    // As long as the detector's window of 1024, so the whole window is read from valid samples.
    const std::vector<float> silence (1024, 0.0f);
    EXPECT_EQ (detector.detectPitch (silence.data()), -1.0f);
    EXPECT_EQ (brc::PitchDetector::windowFor (0), 0u);
    // The length is rounded down to a power of two: 1000 becomes 512, and 1024 is already one and
    // stays.
    EXPECT_EQ (brc::PitchDetector::windowFor (1000), 512u);
    EXPECT_EQ (brc::PitchDetector::windowFor (1024), 1024u);
}

TEST (PitchDetector, TheCorrelationIsTheCircularSumOfProducts)
{
    // A short random window, padded to the FFT size: check a few lags against the direct sum.
    juce::Random random (5);
    // Must match the 256 given to the detector below, and the upper limit of the direct sum.
    std::vector<float> x (256);

    for (auto& v : x)
        v = random.nextFloat() - 0.5f;

    brc::PitchDetector detector (44100, 256);
    // Called for its side effect: it fills the correlation read on the next line, and the pitch
    // itself is ignored.
    detector.detectPitch (x.data());
    const auto& r = detector.getCorrelation();

    for (int lag : { 0, 1, 17, 100, 255 })
    {
        double sum = 0.0;

        // Stopping at n + lag < 256 equals the circular sum only because zeros follow the window:
        // products that wrap around meet padding. Lag 255 leaves one product, x[0] * x[255];
        // without padding, lag 17 would gain 17 wrapped products.
        for (int n = 0; n + lag < 256; ++n)
            sum += (double) x[(size_t) n] * x[(size_t) (n + lag)];

        // The margin is part absolute, part relative: a sum near zero may be off by 0.001, a sum
        // of 20 by 0.021.
        EXPECT_NEAR (r[(size_t) lag], sum, 1.0e-3 * (1.0 + std::abs (sum))) << lag;
    }
}
} // namespace

// Zero-crossing markers: where the first channel changes sign, the last two samples excluded.
#include "library/samples/AudioAnalyzer.h"

namespace
{
struct CrossingCase
{
    const char* label;
    std::vector<float> samples;
    // The index is the sample just before the change; kind 1 is a rise, 0 a fall.
    std::vector<std::pair<int, int>> expected; // (index, kind)
};

TEST (ZeroCrossings, MarkersFallWhereTheSignChanges)
{
    // Zero counts as positive. In the third case 1 to 0 gives nothing, 0 to -1 a fall at index 1,
    // and -1 to 1 a rise at index 3.
    const CrossingCase cases[] = {
        { "starts at zero and rises: no marker at 0", { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f }, {} },
        { "negative to zero is rising", { -1.0f, 0.0f, 0.0f, 0.0f }, { { 0, 1 } } },
        { "zero to negative is falling", { 1.0f, 0.0f, -1.0f, -1.0f, 1.0f, 1.0f }, { { 1, 0 }, { 3, 1 } } },
        { "the last pair is not examined", { 1.0f, 1.0f, 1.0f, -1.0f }, {} },
        { "too short", { -1.0f, 1.0f }, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::AudioBuffer<float> b (1, (int) c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i)
            b.setSample (0, (int) i, c.samples[i]);

        brc::ZeroCrossings z;
        brc::AudioAnalyzer::findZeroCrossings (b, z);
        ASSERT_EQ (z.markers.size(), c.expected.size());

        for (size_t k = 0; k < c.expected.size(); ++k)
        {
            EXPECT_EQ (z.markers[k].samplePosition, (float) c.expected[k].first);
            EXPECT_EQ (z.markers[k].kind, c.expected[k].second);
            // Positions are fractions of the whole buffer: index 1 of 6 samples is 1/6.
            EXPECT_FLOAT_EQ (z.positions[k], (float) c.expected[k].first / (float) c.samples.size());
        }
    }
}

TEST (ZeroCrossings, ASineCrossesTwicePerPeriod)
{
    // 100 Hz at 8000 Hz, phase-shifted so that no sample is exactly zero: 80 samples a period.
    juce::AudioBuffer<float> b (1, 804);
    for (int i = 0; i < 804; ++i)
        b.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * (i + 0.5) / 80.0));

    brc::ZeroCrossings z;
    brc::AudioAnalyzer::findZeroCrossings (b, z);
    // Signs change after samples 39, 79 and so on up to 799, which makes 20. The buffer runs past
    // 800 so that the pair at 799 is still examined.
    ASSERT_EQ (z.markers.size(), 20u);

    for (size_t k = 0; k < z.markers.size(); ++k)
    {
        EXPECT_EQ (z.markers[k].samplePosition, 39.0f + 40.0f * (float) k);
        EXPECT_EQ (z.markers[k].kind, k % 2 == 0 ? 0 : 1);
    }
}
} // namespace
