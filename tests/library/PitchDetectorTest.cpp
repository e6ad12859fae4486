// Pitch detection of samples against closed forms: sines of known frequency, too low a pitch,
// silence, and the autocorrelation checked against a direct sum.

#include "library/samples/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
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
        brc::PitchDetector detector ((int) c.rate, brc::PitchDetector::windowFor (c.length));
        const auto pitch = detector.detectPitch (x.data());

        if (c.expected < 0.0f)
            EXPECT_EQ (pitch, -1.0f) << c.hz;
        else
            EXPECT_NEAR (pitch, c.expected, c.tolerance) << c.hz << " Hz at " << c.rate;
    }

    brc::PitchDetector detector (44100, 1024);
    EXPECT_EQ (detector.detectPitch (nullptr), 0.0f);

    const std::vector<float> silence (1024, 0.0f);
    EXPECT_EQ (detector.detectPitch (silence.data()), -1.0f);
    EXPECT_EQ (brc::PitchDetector::windowFor (0), 0u);
    EXPECT_EQ (brc::PitchDetector::windowFor (1000), 512u);
    EXPECT_EQ (brc::PitchDetector::windowFor (1024), 1024u);
}

TEST (PitchDetector, TheCorrelationIsTheCircularSumOfProducts)
{
    // A short random window, padded to the FFT size: check a few lags against the direct sum.
    juce::Random random (5);
    std::vector<float> x (256);

    for (auto& v : x)
        v = random.nextFloat() - 0.5f;

    brc::PitchDetector detector (44100, 256);
    detector.detectPitch (x.data());
    const auto& r = detector.getCorrelation();

    for (int lag : { 0, 1, 17, 100, 255 })
    {
        double sum = 0.0;

        for (int n = 0; n + lag < 256; ++n)
            sum += (double) x[(size_t) n] * x[(size_t) (n + lag)];

        EXPECT_NEAR (r[(size_t) lag], sum, 1.0e-3 * (1.0 + std::abs (sum))) << lag;
    }
}
} // namespace
