#pragma once

#include "core/VoiceModuleControl.h"
#include "dsp/sources/ModuleConventions.h"
#include "dsp/sources/SamplePlayer.h"
#include "dsp/sources/TimeStretcher.h"
#include "library/Sample.h"

#include <memory>

namespace brc
{
class ADSR;

/**
    The single-sample player of a voice layer ("Sampler1" for layer 1, "Sampler2" for layer 2 of
    every voice). The layer's simple-sampler manager hands every one of them the sample the layer
    plays (setSample); a note-on in the voice's event buffer restarts it.

    Two modes, chosen every block by "warp":
    - normal: the sample is resampled through the brc::SamplePlayer at the pitch ratio of the
      played key and shaped by the region fades ("attack", "decay");
    - warp: the sample is read at its own speed and the brcdsp::TimeStretcher follows the host
      tempo (speed = tempo / the sample's "bpm" x the "warp_speed" factor) and, independently,
      the key's pitch. Every note start primes the stretcher, with the note's first half block
      of input already in its history, and then stays silent for the stretcher's output latency
      (2048 samples, 32 blocks of 64), after which the note starts.
    Both modes then scale the whole block by "vol" (dB; -60 dB, the knob's "-inf dB" bottom, or
    lower is silence).

    Pitch: with "keyfollow" on, F = 261.62 Hz * 1.0594631^(48 "keyfollow_in" + "tune" / 100 +
    "tuneModIn" + 24 "pitch_mod_in") (first sample of each input); with it off, the sample plays
    at its own pitch moved by "tune" only. The ratio is F over the sample's base frequency.

    Note starts. A note-on at sample v of the block starts the note there: samples before v
    continue the previous note (when the previous block was rendered) or stay silent; the cut-off
    note fades out over up to 512 samples from the level of the layer's amplitude envelope. v is
    the event's own position in the block, whatever other events came before it.

    Fades: fadeGain (x) rises linearly from 0 at the start point over "attack" of the region,
    then falls to 0 at the end point over (1 - "attack") (1 - "decay") of the region.

    A sample "bpm" of 0 or below counts as 120, and the warp speed is limited to maxWarpSpeed,
    so every buffer warp mode reads is sized in prepare. A block in which the module's lock is
    busy (a sample being swapped) is silent.

    The keys "useDetectedPitch", "sustain_mode", "snap_on", "loop_fwdrev", "bypass", "reverse",
    "xfade" and "cross_fade_amt" are read every block and change nothing.

    Threads: constructed on the message thread. setSample and the other lock holders on the
    message thread (blocking). prepare, reset, processing on the audio thread, which only
    try-locks, never allocates and never logs. The play head and playing flag are atomics read
    by the manager at any time.
*/
class Sampler final : public AudioModule,
                      public AmpEnvelopeLink
{
public:
    /** The stretcher's block length and interval (samples). */
    static constexpr int stretchBlockLength = 4096;
    static constexpr int stretchInterval = 1024;

    /** The highest warp speed (input samples per output sample). */
    static constexpr float maxWarpSpeed = 32.0f;

    Sampler (const ModuleInfo& record, const ModuleContext& context);
    ~Sampler() override;

    /** Inputs "keyfollow_in", "trigger_in", "vol_mod_in", "pitch_mod_in", "tuneModIn";
        outputs "out0", "out1". */
    void createPorts() override;

    /** True when "on" is exactly 1 and the enable parameter, if any, is not 0. A missing sample
        does not make the module inactive. */
    bool isActive() override;

    /** Stores rate and block size, resets, sizes the render, priming and latency buffers,
        configures and resets the stretcher. Audio thread or prepare; allocates. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Clears the player's fade; not playing, no tail. Audio thread. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** After a rendered block: (lock permitting) back to the start point; then the outputs are
        cleared and the note stops. Audio thread. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& levelBuffer) override;

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    /** The layer's amplitude envelope (an brc::ADSR, else ignored); null means level 1 for a
        cut-off note. Message thread. */
    void setAmpEnvelope (AudioModule* envelope) override;

    //==============================================================================
    /** Hands the module its sample (null: none). Under the module's lock (blocking): swaps the
        sample, listens to the new sample's state (and stops listening to the old one's), and
        moves the play position to length x "start" and the play head to "start". The replaced
        sample is released after the lock, on the calling thread. Message thread. */
    void setSample (Sample::Ptr newSample);

    /** The current sample. Message thread; takes the lock. */
    Sample::Ptr getSample();

    /** The module's lock: the audio thread only tries it. */
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** The play position as a fraction 0-1 of the sample's length. Any thread. */
    float getPlayHead() const noexcept { return playHead.load (std::memory_order_relaxed); }

    /** Whether a note is playing. Any thread. */
    bool isPlaying() const noexcept { return playingFlag.load (std::memory_order_relaxed); }

    /** The play position in frames of the sample (audio thread, or with the lock held). */
    double getPlayPosition() const noexcept { return playPosition; }

    /** The speed factor of a "warp_speed" index: 0.25, 0.5, 1, 1.5, 2, 3, 4 for 0 to 6, else 1. */
    static float warpSpeedFactor (int index) noexcept;

    /** The region fade gain at position x (frames) for start s, end e (frames) and the "attack"
        and "decay" fractions. */
    static float fadeGain (double x, float s, float e, float attackFraction, float decayFraction) noexcept;

    /** The stretcher, for tests that fix its random seed. */
    brcdsp::TimeStretcher& getStretcher() noexcept { return *stretcher; }

    /** The stretcher and its priming buffer (about half a megabyte) come on demand, while the
        module plays in warp mode; until they have come, warp mode is silent. */
    bool hasOnDemandMemory() const noexcept override { return true; }
    bool wantsWorkingMemory() override;
    bool hasWorkingMemory() const noexcept override { return stretcher != nullptr; }
    void setWorkingMemory (bool allocated) override;
    void addWorkingMemoryParams (juce::Array<AudioParam*>& params) const override;

private:
    void clearOutputs() noexcept;
    void renderNormal (const Sample& s, int v, int count, bool restart, bool wasPlayingAtNote, float ratio,
                       float previousRatio, float attackFraction, float decayFraction) noexcept;
    void renderWarp (const Sample& s, int n, int v, int count, bool warpRestart, float ratio, float speed,
                     float attackFraction, float decayFraction) noexcept;
    void applyRamp (float* left, float* right, const float* sourceLeft, const float* sourceRight, int count, float g0,
                    float g1) noexcept;
    void sizeBuffers (int newBlockSize);

    /** Samples of the render buffer: four blocks, or what warp mode reads per block. */
    static int renderLength (int newBlockSize, bool forWarp) noexcept;

    ModuleParam<FloatParam> tune, vol;
    ModuleParam<BoolParam> keyfollow, useDetectedPitch, sustainMode, snapOn, loopFwdRev, bypass, warp;
    ModuleParam<ChoiceParam> warpSpeed;
    ModuleParam<BoolParam> reverse, xfade;
    ModuleParam<FloatParam> attack, decay, crossFadeAmount;
    ModuleParam<BoolParam> on;

    Input* keyfollowIn = nullptr;
    Input* pitchModIn = nullptr;
    Input* tuneModIn = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    juce::CriticalSection lock;
    Sample::Ptr sample;
    std::atomic<ADSR*> ampEnvelope { nullptr };

    SamplePlayer player;
    void makeStretcher();

    std::unique_ptr<brcdsp::TimeStretcher> stretcher;
    juce::AudioBuffer<float> renderBuffer, primingBuffer, latencyBuffer;

    bool playing = false;
    bool tailAvailable = false;
    double playPosition = 0.0;
    float startPosition = 0.0f, endPosition = 0.0f;
    float previousFrequency = 0.0f;
    float envelopeLevel = 0.0f;
    int latencyCountdown = 0;
    bool latencyDone = false;
    bool warpWasOn = false;

    std::atomic<float> playHead { 0.0f };
    std::atomic<bool> playingFlag { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sampler)
};
} // namespace brc
