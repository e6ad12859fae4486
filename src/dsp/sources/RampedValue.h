#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace brcdsp
{
/**
    A parameter stream smoothed per sample over a block: each block it reads its source value
    once (an atomic float, or a value the caller passes), maps it through an installable mapping
    function and ramps linearly towards the mapped value, writing one value per sample into its
    buffer. isSmoothing tells whether the last block ramped, so that callers can take a cheaper
    path (coefficients once per block) while the value is steady.

    The ramp lasts floor(sampleRate * rampSeconds) samples (0.05 s unless set otherwise); a new
    target restarts it from the current value.

    Threads: construction, setters and prepare belong to the owner's set-up (prepare allocates);
    process, reset and the getters run on the audio thread and never allocate, lock or log.
*/
class RampedValue
{
public:
    /** A mapping from the source value to the smoothed quantity; must not allocate or block. */
    using Mapping = float (*) (float);

    /** Identity mapping, no source, 48000 Hz, ramp 0.05 s, a buffer of 64 samples, value 0. */
    RampedValue();

    /** The atomic float read once per process call (not owned; may be null). */
    void setSource (const std::atomic<float>* newSource) noexcept { source = newSource; }

    /** The mapping applied to every source value; null means identity. */
    void setMapping (Mapping newMapping) noexcept
    {
        mapping = newMapping;
        haveMappedValue = false;
    }

    /** Ramp length in seconds; takes effect at the next prepare. */
    void setRampLength (double seconds) noexcept { rampSeconds = seconds; }

    /** Sizes the buffer for maxBlockSize samples, sets the ramp to floor(sampleRate *
        rampSeconds) samples and snaps current and target to the mapped source value (no ramp).
        Allocates. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Snaps current and target to the mapped source value. */
    void reset() noexcept;

    /** Reads the source once, maps it and fills numSamples ramped values (at most the prepared
        block size). Without a source the target stays where it is. Inline up to the test that
        finds nothing to do (a steady stream whose source did not move): most blocks pay no call. */
    void process (int numSamples) noexcept
    {
        if (source != nullptr && restsFor (numSamples) && source->load (std::memory_order_relaxed) == lastSourceValue)
            return;

        processFromSource (numSamples);
    }

    /** As process, with an explicit source value instead of the atomic. */
    void process (float sourceValue, int numSamples) noexcept;

    /** Whether a next block of numSamples with the source at getLastSourceValue would change
        nothing: the ramp has ended and the buffer holds the target for numSamples samples. */
    bool restsFor (int numSamples) const noexcept
    {
        return ! smoothing && haveMappedValue && filledCount >= numSamples && lastMappedValue == filledValue
               && lastMappedValue == smoother.getTargetValue();
    }

    /** The source value the last block read (meaningful once a block has mapped one). */
    float getLastSourceValue() const noexcept { return lastSourceValue; }

    /** The values of the last block, one per sample. */
    const float* getSmoothedBuffer() const noexcept { return buffer.data(); }

    /** True when the last block ramped (its values were not all the target). */
    bool isSmoothing() const noexcept { return smoothing; }

    /** The value of the last sample produced (or the snapped value). */
    float getCurrentValue() const noexcept { return smoother.getCurrentValue(); }

    /** The mapped value the ramp is heading for. */
    float getTargetValue() const noexcept { return smoother.getTargetValue(); }

    /** Ramp length in samples since the last prepare. */
    int getRampLengthInSamples() const noexcept { return rampSamples; }

private:
    float map (float value) const noexcept { return mapping != nullptr ? mapping (value) : value; }
    float mapSource (float value) noexcept;
    void processFromSource (int numSamples) noexcept;
    void fill (float mappedTarget, int numSamples) noexcept;

    const std::atomic<float>* source = nullptr;
    Mapping mapping = nullptr;
    double rampSeconds = 0.05;
    int rampSamples = 0;
    bool smoothing = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    std::vector<float> buffer;

    // A steady stream neither maps its unchanged source again nor rewrites a buffer that
    // already holds its value: the leading filledCount samples of the buffer hold filledValue.
    float lastSourceValue = 0.0f, lastMappedValue = 0.0f;
    bool haveMappedValue = false;
    float filledValue = 0.0f;
    int filledCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RampedValue)
};
} // namespace brcdsp
