#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace brcdsp
{
/**
    The dynamics of one band of the multiband compressor: upward compression below a lower
    threshold, downward compression above an upper one, 0 dB between them, in one soft-kneed gain
    computer. The detector is 0.2 x peak dB + 0.8 x a 5 ms RMS in dB; the gain follows its target
    with one-pole times that depend on the region the level is in (with 0.5 dB of hysteresis
    between regions): above the upper threshold the set attack and release, between them 0.8 of
    their coefficients, below the lower threshold (where the band is raised) 0.3 of the times.
    Targets are held to -24 .. +24 dB.

    The owner sets the values once per block and calls process, which writes one linear gain per
    sample. Thresholds and gains in dB, times in seconds.

    Threads: none shared; everything on the audio thread without allocation.
*/
class BandCompressor
{
public:
    /** Stores the rate (Hz), remakes every coefficient, clears the mean square and the region
        (back to "between"); the gain carries over. */
    void prepare (double newSampleRate) noexcept;

    void setAttack (float seconds) noexcept;
    void setRelease (float seconds) noexcept;

    /** A ratio <= 0, >= 999 or below 1 gives ratio 1 (slope 0); otherwise min (r, 100). */
    void setUpwardRatio (float ratio) noexcept;
    void setDownwardRatio (float ratio) noexcept;
    void setRatios (float ratio) noexcept;

    void setThreshold (float decibels) noexcept { threshold = decibels; }
    void setMakeUp (float decibels) noexcept { makeUp = decibels; }

    /** Where the lower and upper thresholds lie relative to the threshold (dB). */
    void setOffsets (float lower, float upper) noexcept;

    /** kneeWidth = clamp (0.6 x max (0, upper - lower), 3, 12); halfKnee = kneeWidth / 2. */
    void updateKnee() noexcept;

    /** The detector and gain computer over numSamples samples of one channel. */
    void process (const float* input, float* gainOut, int numSamples) noexcept;

    /** The highest detector level (dB) of the last process call; minus infinity before any
        sample or after a block of 0 samples. */
    float getBlockMaxLevel() const noexcept { return blockMaxLevel; }

    float getGainDb() const noexcept { return gainDb; }
    int getRegion() const noexcept { return region; }
    float getKneeWidth() const noexcept { return kneeWidth; }
    float getUpwardSlope() const noexcept { return upwardSlope; }
    float getDownwardSlope() const noexcept { return downwardSlope; }
    float getUpwardRatio() const noexcept { return upwardRatio; }
    float getDownwardRatio() const noexcept { return downwardRatio; }

    /** The target gain (dB) for a detector level, before smoothing (clamped to +-24 dB). */
    float targetGainFor (float levelDb) const noexcept;

    /** The next region from `current` for a detector level (dB), with the 0.5 dB hysteresis. */
    int nextRegion (int current, float levelDb) const noexcept;

private:
    static double coefficientFor (double seconds, double rate) noexcept;
    void updateCoefficients() noexcept;

    double sampleRate = 44100.0;
    float kneeWidth = 10.0f, halfKnee = 5.0f;
    float threshold = -10.0f;
    float lowerOffset = -10.0f, upperOffset = 10.0f;
    float attackTime = 0.01f, releaseTime = 0.15f;
    float fastAttackTime = 0.003f, fastReleaseTime = 0.045f;
    float upwardRatio = 4.0f, upwardSlope = 0.75f, downwardRatio = 4.0f, downwardSlope = -0.75f;
    float makeUp = 0.0f;
    float blockMaxLevel = -std::numeric_limits<float>::infinity();
    float gainDb = 0.0f;
    int region = 1;
    double attackCoef = 0.0, releaseCoef = 0.0, fastAttackCoef = 0.0, fastReleaseCoef = 0.0;
    float rmsTime = 0.005f;
    double rmsCoef = 0.0;
    float meanSquare = 0.0f;
};
} // namespace brcdsp
