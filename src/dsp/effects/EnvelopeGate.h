#pragma once

#include "dsp/effects/LevelDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brcdsp
{
/**
    The vintage effect's gate. The side chain (the mean of the channels) is followed by a fast
    envelope (attack 0.01 ms, release 4 x attack); the gate opens as soon as the envelope exceeds
    the threshold, starts counting the hold when the envelope first falls after opening, and
    closes once the hold has passed with the envelope below the threshold. Its gain moves to 1
    or 0 through a second follower (attack, release). The four inputs glide one step per block
    over floor (0.01 x sample rate) blocks; prepare re-arms the gate closed, its inputs back at
    -35 dB, 10, 50 and 400 ms.

    Threads: prepare allocates; process runs on the audio thread without allocation for blocks
    up to the prepared size.
*/
class EnvelopeGate
{
public:
    float thresholdDb = -35.0f, attackMs = 10.0f, holdMs = 50.0f, releaseMs = 400.0f;

    void prepare (float newSampleRate, int blockSize);

    /** Gates every channel of the buffer (one or two) in place. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** 0 open, 1 open and counting the hold, 2 closed. */
    int getState() const noexcept { return gateState; }

private:
    float sampleRate = 48000.0f, msPerSample = 1000.0f / 48000.0f;
    float thresholdGain = 0.0f, holdInUse = 0.0f;
    float lastEnvelope = 0.0f, holdTimer = 0.0f;
    int gateState = 2;
    juce::AudioBuffer<float> gainBuffer, sidechain;
    LevelDetector<float> envelopeFollower, gainSmoother;
    juce::SmoothedValue<float> thresholdSmoother, attackSmoother, holdSmoother, releaseSmoother;
};
} // namespace brcdsp
