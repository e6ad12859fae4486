#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace brcdsp
{
/**
    A one-pole level follower with separate attack and release (the vintage effect's gate).

    A time of T milliseconds gives the coefficient c = 1 - exp (-1000 / (sampleRate T)), and 0
    when T < 0.001 ms (such a stage then holds its level). Each step moves the level towards the
    input, y = y + (input - y) c, with the attack coefficient when the level rose on the
    previous step and the release coefficient otherwise, and records whether it rose. The
    per-sample step takes its input as given; the block step takes the mean of the absolute
    values of all channels at each sample.

    Threads: none shared; everything runs on the audio thread without allocation.
*/
template <typename SampleType>
class LevelDetector
{
public:
    /** Sample rate in Hz; the times set before are re-applied. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        setParameters (attackMs, releaseMs);
    }

    /** Attack and release times in milliseconds. */
    void setParameters (SampleType attackTimeMs, SampleType releaseTimeMs) noexcept
    {
        attackMs = attackTimeMs;
        releaseMs = releaseTimeMs;
        attackCoefficient = coefficientFor (attackMs, sampleRate);
        releaseCoefficient = coefficientFor (releaseMs, sampleRate);
    }

    /** The level back to 0, not rising. */
    void reset() noexcept
    {
        level = 0;
        rising = false;
    }

    SampleType processSample (SampleType input) noexcept
    {
        const SampleType c = rising ? attackCoefficient : releaseCoefficient;
        const SampleType next = level + (input - level) * c;
        rising = next > level;
        level = next;
        return level;
    }

    /** For each sample, the mean of |x| over the channels, through processSample, into output. */
    void process (const SampleType* const* channels, int numChannels, SampleType* output, int numSamples) noexcept
    {
        const SampleType scale = numChannels > 0 ? SampleType (1) / static_cast<SampleType> (numChannels) : SampleType (0);

        for (int i = 0; i < numSamples; ++i)
        {
            SampleType sum = 0;

            for (int ch = 0; ch < numChannels; ++ch)
                sum += std::abs (channels[ch][i]);

            output[i] = processSample (sum * scale);
        }
    }

    static SampleType coefficientFor (SampleType timeMs, double rate) noexcept
    {
        if (timeMs < SampleType (0.001))
            return 0;

        return static_cast<SampleType> (1.0 - std::exp (-1000.0 / (rate * (double) timeMs)));
    }

    SampleType getLevel() const noexcept { return level; }
    SampleType getAttackCoefficient() const noexcept { return attackCoefficient; }
    SampleType getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    double sampleRate = 48000.0;
    SampleType attackMs = 1, releaseMs = 100;
    SampleType attackCoefficient = 0, releaseCoefficient = 0;
    SampleType level = 0;
    bool rising = false;
};
} // namespace brcdsp
