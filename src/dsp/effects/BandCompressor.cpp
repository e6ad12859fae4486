/*
 * Turns one band's samples into a linear gain per sample: process measures a level in dB,
 * nextRegion classes it, targetGainFor sets the gain to aim for, and a one-pole filter moves
 * gainDb towards it. The setters derive slopes and coefficients ahead of time, so the sample loop
 * just reads them. prepare has to come before process, because the coefficients start at 0 and a
 * mean square with coefficient 0 does not move.
 */
#include "dsp/effects/BandCompressor.h"

#include <cmath>

namespace brcdsp
{
double BandCompressor::coefficientFor (double seconds, double rate) noexcept
{
    // The share of the remaining distance covered per sample, so that about 63 % of a jump is done
    // after the given time. 0.01 s at 44100 Hz gives 1 - exp (-1 / 441), about 0.00227; 0 s gives
    // 1, an immediate jump.
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}

void BandCompressor::updateCoefficients() noexcept
{
    attackCoef = coefficientFor (attackTime, sampleRate);
    releaseCoef = coefficientFor (releaseTime, sampleRate);
    fastAttackCoef = coefficientFor (fastAttackTime, sampleRate);
    fastReleaseCoef = coefficientFor (fastReleaseTime, sampleRate);
    rmsCoef = coefficientFor (rmsTime, sampleRate);
}

void BandCompressor::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateCoefficients();
    meanSquare = 0.0f;
    region = 1;
}

void BandCompressor::setAttack (float seconds) noexcept
{
    attackTime = seconds;
    fastAttackTime = 0.3f * seconds;
    attackCoef = coefficientFor (attackTime, sampleRate);
    fastAttackCoef = coefficientFor (fastAttackTime, sampleRate);
}

void BandCompressor::setRelease (float seconds) noexcept
{
    releaseTime = seconds;
    fastReleaseTime = 0.3f * seconds;
    releaseCoef = coefficientFor (releaseTime, sampleRate);
    fastReleaseCoef = coefficientFor (fastReleaseTime, sampleRate);
}

namespace
{
float usableRatio (float r) noexcept
{
    return r <= 0.0f || r >= 999.0f || r < 1.0f ? 1.0f : juce::jmin (r, 100.0f);
}
} // namespace

void BandCompressor::setUpwardRatio (float ratio) noexcept
{
    upwardRatio = usableRatio (ratio);
    // Gain in dB per dB below the lower threshold: ratio 4 gives 0.75, so 10 dB below asks for
    // +7.5 dB.
    upwardSlope = 1.0f - 1.0f / upwardRatio;
}

void BandCompressor::setDownwardRatio (float ratio) noexcept
{
    downwardRatio = usableRatio (ratio);
    downwardSlope = 1.0f / downwardRatio - 1.0f;
}

void BandCompressor::setRatios (float ratio) noexcept
{
    setUpwardRatio (ratio);
    setDownwardRatio (ratio);
}

void BandCompressor::setOffsets (float lower, float upper) noexcept
{
    // The knee keeps its old width until updateKnee runs, so that call belongs after this one.
    lowerOffset = lower;
    upperOffset = upper;
}

void BandCompressor::updateKnee() noexcept
{
    kneeWidth = juce::jlimit (3.0f, 12.0f, 0.6f * juce::jmax (0.0f, upperOffset - lowerOffset));
    halfKnee = kneeWidth / 2.0f;
}

float BandCompressor::targetGainFor (float level) const noexcept
{
    // Each threshold stays at least 1 dB away from the centre, so upper lies at least 2 dB above
    // lower even when both offsets are 0.
    const float upper = threshold + juce::jmax (1.0f, upperOffset);
    const float lower = threshold + juce::jmin (-1.0f, lowerOffset);
    const float d = level - lower, v = level - upper, w = halfKnee;
    const auto smoothstep = [] (float a) { return a * a * (3.0f - 2.0f * a); };
    float target;

    // With lower at -20, upper at 0, slopes of 0.75 and -0.75 and a half knee of 6, a level of -40
    // gives +15 dB, -10 gives 0 and +8 gives -6 dB. Inside a knee the smoothstep weight fades the
    // slope out towards the flat part.
    if (d <= -w)
        target = -upwardSlope * d;
    else if (d < w)
        target = -(1.0f - smoothstep (juce::jlimit (0.0f, 1.0f, (d + w) / (2.0f * w)))) * upwardSlope * d;
    else if (v <= -w)
        target = 0.0f;
    else if (v < w)
        target = smoothstep (juce::jlimit (0.0f, 1.0f, (v + w) / (2.0f * w))) * downwardSlope * v;
    else
        target = downwardSlope * v;

    return juce::jlimit (-24.0f, 24.0f, target);
}

int BandCompressor::nextRegion (int current, float level) const noexcept
{
    const float upper = threshold + juce::jmax (1.0f, upperOffset);
    const float lower = threshold + juce::jmin (-1.0f, lowerOffset);

    // With upper at 0, region 1 turns to 2 above +0.5 and region 2 is left below -0.5, so a level
    // wavering around 0 does not keep switching the times. A loud onset can go from 0 straight to
    // 2.
    switch (current)
    {
        case 0:
            if (level > lower + 0.5f)
                return level > upper - 0.5f ? 2 : 1;
            return 0;

        case 1:
            if (level < lower - 0.5f)
                return 0;
            return level > upper + 0.5f ? 2 : 1;

        default:
            if (level < upper - 0.5f)
                return level >= lower + 0.5f ? 1 : 0;
            return 2;
    }
}

void BandCompressor::process (const float* input, float* gainOut, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    blockMaxLevel = -std::numeric_limits<float>::infinity();

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        meanSquare = static_cast<float> ((double) meanSquare + (double) (x * x - meanSquare) * rmsCoef);

        // The tiny offset keeps log10 away from zero: silence comes out at -200 dB here and is
        // held to -100.
        const float r = std::sqrt (meanSquare + 1.0e-20f);
        const float rmsDb = r > 0.0f ? juce::jmax (20.0f * std::log10 (r), -100.0f) : -100.0f;
        const float p = std::abs (x) + 1.0e-20f;
        const float peakDb = p > 0.0f ? juce::jmax (20.0f * std::log10 (p), -100.0f) : -100.0f;
        const float level = 0.2f * peakDb + 0.8f * rmsDb;
        blockMaxLevel = juce::jmax (blockMaxLevel, level);

        region = nextRegion (region, level);

        const float target = targetGainFor (level);
        const float delta = target - gainDb;
        double c;

        // Attack is the direction in which the compression acts: a falling gain in regions 2 and
        // 1, a rising one in region 0.
        if (region == 2)
            c = delta < 0.0f ? attackCoef : releaseCoef;
        else if (region == 1)
            c = delta < 0.0f ? 0.8 * attackCoef : 0.8 * releaseCoef;
        else
            c = delta > 0.0f ? fastAttackCoef : fastReleaseCoef;

        gainDb = static_cast<float> ((double) gainDb + (double) delta * c);

        const float total = gainDb + makeUp;
        gainOut[i] = total > -100.0f ? std::pow (10.0f, total / 20.0f) : 0.0f;
    }
}
} // namespace brcdsp
