#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <vector>

namespace brcdsp
{
/** The two laws of a SmoothedBufferValue. */
enum class SmoothingLaw
{
    linear,        ///< equal steps
    multiplicative ///< equal ratios (positive values only; others jump)
};

/**
    A block-rate control turned into a per-sample ramp: each process call takes the block's
    target and fills one value per sample, moving towards it over the ramp length.

    A new target starts a ramp of floor (ramp seconds x sample rate) steps from the current
    value; the first sample of the block is already one step along, and after the last step the
    value equals the target exactly. A target equal to the current one (or a ramp of 0 steps)
    gives a flat block. A mapping function, when set, is applied to every target before it is
    smoothed, so the buffer and the current value hold mapped values.

    prepare keeps the current and target values: a control that starts at 0 glides to its first
    target after the first prepare. reset (value) jumps.

    Threads: none shared. prepare and setMappingFunction allocate; process, reset and the
    readers run on the audio thread without allocation for blocks up to the prepared size.
*/
template <typename SampleType, SmoothingLaw law = SmoothingLaw::linear>
class SmoothedBufferValue
{
public:
    /** Sample rate (Hz) and the longest block (samples); sizes the buffer. */
    void prepare (double newSampleRate, int maximumBlockSize)
    {
        sampleRate = newSampleRate;
        buffer.assign ((size_t) juce::jmax (1, maximumBlockSize), currentValue);
        updateRampSteps();
    }

    /** Ramp length in seconds (>= 0); a ramp under way keeps its own length. */
    void setRampLength (double seconds)
    {
        rampSeconds = juce::jmax (0.0, seconds);
        updateRampSteps();
    }

    int getRampLengthInSteps() const noexcept { return rampSteps; }

    /** A function applied to every target before smoothing (empty: none). */
    void setMappingFunction (std::function<SampleType (SampleType)> mapping) { map = std::move (mapping); }

    /** Current and target jump to the (mapped) value; no ramp pending. */
    void reset (SampleType value) noexcept
    {
        currentValue = targetValue = mapped (value);
        stepsLeft = 0;
    }

    /** Current jumps to the target. */
    void reset() noexcept
    {
        currentValue = targetValue;
        stepsLeft = 0;
    }

    /** Fills numSamples values (at most the prepared block size) towards the (mapped) target. */
    void process (SampleType target, int numSamples) noexcept
    {
        setTarget (mapped (target));
        numSamples = juce::jmin (numSamples, (int) buffer.size());

        for (int i = 0; i < numSamples; ++i)
            buffer[(size_t) i] = nextValue();
    }

    /** The values of the last process call. */
    const SampleType* getSmoothedBuffer() const noexcept { return buffer.data(); }

    SampleType getCurrentValue() const noexcept { return currentValue; }
    SampleType getTargetValue() const noexcept { return targetValue; }
    bool isSmoothing() const noexcept { return stepsLeft > 0; }

private:
    SampleType mapped (SampleType value) const { return map ? map (value) : value; }

    void updateRampSteps() noexcept { rampSteps = (int) std::floor (rampSeconds * sampleRate); }

    void setTarget (SampleType target) noexcept
    {
        if (target == targetValue)
            return;

        targetValue = target;

        if (rampSteps <= 0 || target == currentValue)
        {
            currentValue = target;
            stepsLeft = 0;
            return;
        }

        if constexpr (law == SmoothingLaw::multiplicative)
        {
            if (! (currentValue > SampleType (0)) || ! (target > SampleType (0)))
            {
                currentValue = target;
                stepsLeft = 0;
                return;
            }

            step = static_cast<SampleType> (std::exp ((std::log ((double) target) - std::log ((double) currentValue)) / rampSteps));
        }
        else
        {
            step = (target - currentValue) / static_cast<SampleType> (rampSteps);
        }

        stepsLeft = rampSteps;
    }

    SampleType nextValue() noexcept
    {
        if (stepsLeft <= 0)
            return currentValue;

        if (--stepsLeft == 0)
            currentValue = targetValue;
        else if constexpr (law == SmoothingLaw::multiplicative)
            currentValue *= step;
        else
            currentValue += step;

        return currentValue;
    }

    double sampleRate = 48000.0;
    double rampSeconds = 0.05;
    int rampSteps = 0;
    int stepsLeft = 0;
    SampleType currentValue = 0, targetValue = 0, step = 0;
    std::function<SampleType (SampleType)> map;
    std::vector<SampleType> buffer = std::vector<SampleType> (1, SampleType (0));
};
} // namespace brcdsp
