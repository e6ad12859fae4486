#pragma once

#include <juce_dsp/juce_dsp.h>

namespace brcdsp
{
/**
    A whole-sample delay line on a ring buffer (the limiter's look-ahead, the widener's band
    delays). Named apart from the delay effect module brc::Delay.

    The delay in samples is (int) (seconds x sample rate): the float time times the double rate,
    truncated (0.005 s gives 220 samples at 44100 Hz, 239 at 48000 Hz). process writes the block
    into the ring before it reads, so output sample i is input sample i - delay and a delay of 0
    returns the block unchanged; samples are copied, never interpolated. A time <= 0 bypasses the
    line: blocks pass untouched.

    Copyable (the ring's contents included), so owners may keep lines in vectors.

    Threads: none shared. prepare and setDelayTime size the ring (they allocate when the length
    or channel count changes); process and reset run on the audio thread without allocation,
    for blocks of at most the prepared maximum block size.
*/
class RingDelay : public juce::dsp::ProcessorBase
{
public:
    RingDelay();
    RingDelay (const RingDelay&) = default;
    RingDelay& operator= (const RingDelay&) = default;
    ~RingDelay() override = default;

    /** Seconds > 0 set the time and clear the bypass; anything else sets 0 and bypasses. Then
        prepares again with the stored set-up (which clears the ring). */
    void setDelayTime (float seconds);

    /** Stores the processing set-up, makes the delay in samples, sizes the ring to channels x (delay +
        maximum block size), clears it and restarts at its beginning. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Delays the block in place (its first min (block channels, prepared channels) channels). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears the ring; the write position and the delay stay. */
    void reset() override;

    int getDelaySamples() const noexcept { return delaySamples; }
    float getDelaySeconds() const noexcept { return delaySeconds; }
    bool isBypassed() const noexcept { return bypassed; }
    int getRingLength() const noexcept { return ring.getNumSamples(); }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }

private:
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    float delaySeconds = 0.0f;
    int delaySamples = 0;
    bool bypassed = false;
    int writeIndex = 0;
    juce::AudioBuffer<float> ring;

    JUCE_LEAK_DETECTOR (RingDelay)
};
} // namespace brcdsp
