#pragma once

#include "dsp/effects/RingDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace brcdsp
{
/**
    The delay line of a limiter's gain curve (dB values), aligned with its audio look-ahead: the
    delay is (int) (seconds x rate) samples, as RingDelay counts it. applyLookAheadRamps turns
    every drop of the stored curve into a straight descent over the D samples before it, so the
    gain is already down when the peak reaches the output.

    Threads: none shared. prepare allocates; the rest runs on the audio thread without
    allocation, for blocks of at most the prepared maximum block size.
*/
class GainReductionDelay
{
public:
    void setDelayTime (float seconds) noexcept { delayTime = juce::jmax (0.0f, seconds); }

    /** Stores the processing set-up (rate, block size, channels), makes D, sizes the ring to
        D + maximum block size, clears it. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    void reset() noexcept { ring.clear(); }

    /** Writes n gain values, ramps, and reads back the n values D samples older into `curve`.
        blockIsZero tells that every value written is +0 (the ramps are then left out: with every
        stored value at or below 0 they would change nothing). */
    void process (float* curve, int numSamples, bool blockIsZero = false) noexcept;

    /** Walks back from the newest value: over the last block, a value below the running ramp
        starts a new ramp (slope -v / D back towards 0); a value above the ramp is lowered to it;
        then at most D older values are lowered while they lie above the ramp. */
    void applyLookAheadRamps() noexcept;

    int getDelaySamples() const noexcept { return delaySamples; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }

private:
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    float delayTime = 0.0f;
    int delaySamples = 0;
    int writeIndex = 0;
    int lastBlockLength = 0;
    juce::AudioBuffer<float> ring;
};

/**
    One channel of the master limiter: a peak gain computer on the undelayed input (attack
    coefficient 0.5 per sample, release 20 ms, 2 dB of hysteresis once more than 0.5 dB of
    reduction is active, a slope of -1.01 over the threshold), the gain curve delayed and ramped
    by the look-ahead, the audio delayed by the same count, then make-up.

    Make-up is -e dB for the smoothed threshold e, so a threshold below 0 dB raises the limited
    signal back to full scale and one above 0 dB lowers it by as much: the output ceiling stays
    at 0 dBFS for every threshold (a make-up of |e| would put the peaks near +2e dBFS). Where the
    level is over the threshold, the gain curve handed to the look-ahead takes the full target
    reduction at once (the gain state itself still moves halfway per sample), so an isolated
    peak is reduced fully too; the look-ahead ramps make the descent smooth.

    Threads: none shared. prepare and setLookAhead allocate; process runs on the audio thread
    without allocation for blocks of at most 1024 samples.
*/
class LimiterProcessor
{
public:
    static constexpr int maximumBlockSize = 1024;

    LimiterProcessor();

    /** The look-ahead in seconds for both delays (each prepared again with its stored set-up). */
    void setLookAhead (float seconds);

    /** Rate in Hz: delays prepared for {fs, 1024, 2}, the threshold smoother ramp of
        floor (fs x 0.0015625) blocks and the meter's of floor (fs x 0.00078125), both at 0. */
    void prepare (float sampleRate);

    /** Clears both delay rings (gain state and smoothers stay). */
    void reset() noexcept;

    /** One block: `input` is delayed in place by the look-ahead; `output` receives the limited
        signal. thresholdDb is the block's threshold target. */
    void process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples, float thresholdDb) noexcept;

    /** The threshold after this block's step (dB). */
    float getSmoothedThreshold() const noexcept { return thresholdSmoother.getCurrentValue(); }

    /** Jumps the threshold smoother to a value (current and target). */
    void setThresholdImmediately (float thresholdDb) noexcept { thresholdSmoother.setCurrentAndTargetValue (thresholdDb); }

    /** The meter: the gain change in dB (0 or negative) after the last block. Any thread: the
        audio thread publishes it once per block through an atomic, so the editor reads it
        while a block runs. */
    float getMeterValue() const noexcept { return meterReading.load (std::memory_order_relaxed); }

    float getGainState() const noexcept { return gainState; }
    int getLookAheadSamples() const noexcept { return audioDelay.getDelaySamples(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> thresholdSmoother, meterSmoother;
    std::atomic<float> meterReading { 0.0f };
    double attackCoefficient = 0.5, releaseCoefficient = 0.0;
    float gainState = 0.0f;

    // What the per-block constants were taken for (the rate, the smoothed threshold).
    bool constantsKnown = false;
    double releaseRate = 0.0;
    float constantsThreshold = 0.0f, quietBound = 0.0f, makeUp = 1.0f;
    juce::AudioBuffer<float> gainCurve { 1, maximumBlockSize };
    std::array<float, maximumBlockSize> levels {};
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    RingDelay audioDelay;
    GainReductionDelay gainDelay;

    JUCE_LEAK_DETECTOR (LimiterProcessor)
};
} // namespace brcdsp
