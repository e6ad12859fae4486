#pragma once

#include "core/VoiceModuleControl.h"
#include "dsp/sources/ModuleConventions.h"
#include "dsp/sources/SamplePlayer.h"
#include "library/InstrumentMapping.h"

namespace brc
{
class ADSR;

/**
    The instrument player of a voice layer ("MultiSampler1" for layer 1, "MultiSampler2" for
    layer 2 of every voice). The instrument manager of the layer installs one mapping in all of
    its multi-samplers (setMapping); at every note-on in the voice's event buffer the module asks
    the mapping for the next round-robin group and the sample of the note and velocity in it, and
    renders that sample through its brc::SamplePlayer at the pitch of the played key.

    Pitch: F = 261.62 Hz * 1.0594631^s with s = 48 * "keyfollow_in" + "pitch" + "tune" / 100 +
    24 * "pitchModIn" + 24 * "pitch_mod_in" + "tuneModIn" (first sample of each input); the
    player's ratio is F over the sample's base frequency. A note that cuts off a sounding note
    fades that note out over up to 512 samples from the level its layer's amplitude envelope had
    at the end of the previous block.

    The note plays from the first sample of the block in which its note-on arrives (at most 64
    samples early). Velocity v gives the gain (v^2 * 123 / 16129 + 4) / 127; each new note takes
    the other stereo side of the mapping's shared pan flag, so that successive notes alternate
    across all voices; "panSpread" 0 keeps them centred and 1 puts them hard left and right
    (equal-power law, +3 dB in the centre). "vol" (dB) scales both outputs; -100 dB or lower
    silences them.

    Inputs "trigger_in", "vol_mod_in", "velocity_in" and "midinote_in" are cable targets only.

    Failures (a busy mapping lock, no mapping, no sample for a note, an entry without sample)
    leave the block silent and are reported through the rate-limited audio log.

    Threads: constructed on the message thread. setMapping on a non-audio thread, under the
    mapping lock (blocking). prepare, reset, processing on the audio thread, which only ever
    tries the mapping lock and never allocates or writes the log itself.
*/
class MultiSampler final : public AudioModule,
                           public AmpEnvelopeLink
{
public:
    MultiSampler (const ModuleInfo& record, const ModuleContext& context);
    ~MultiSampler() override;

    /** Inputs "keyfollow_in", "trigger_in", "vol_mod_in", "velocity_in", "pitch_mod_in",
        "midinote_in", "tuneModIn", "pitchModIn"; outputs "out0", "out1". */
    void createPorts() override;

    /** True when "on" is exactly 1 (normalised) and the enable parameter, if any, is not 0. */
    bool isActive() override;

    /** Stores rate and block size, resets and sizes the render buffer to 2 x (4 x block size). Audio thread or prepare; allocates. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Clears the fade and render buffers and both outputs, stops playing, and, when the mapping
        lock is free at once, forgets the current and previous sample entries. Audio thread. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** After play: position 0, not playing, and (lock permitting) no current entry; then the
        render buffer and both outputs are cleared. Audio thread. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& levelBuffer) override;

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    /** Installs the mapping (null removes it), stops the playing note and clears the outputs,
        under the mapping lock. Installing the installed mapping again also stops the note.
        A non-audio thread; blocks on the lock; writes the log. The replaced mapping is released
        on the calling thread. */
    void setMapping (InstrumentMapping::Ptr newMapping);

    /** The installed mapping (message thread; takes the lock). */
    InstrumentMapping::Ptr getMapping();

    /** The layer's amplitude envelope (an brc::ADSR, else ignored); null means level 0 for a
        cut-off note. Message thread. */
    void setAmpEnvelope (AudioModule* envelope) override;

    /** The lock that guards the mapping (tests and the instrument manager). */
    juce::CriticalSection& getMappingLock() noexcept { return mappingLock; }

    bool isPlaying() const noexcept { return playing; }
    double getPlayPosition() const noexcept { return playPosition; }
    bool getPanSide() const noexcept { return panSide.load(); }

private:
    void clearOutputs() noexcept;

    ModuleParam<FloatParam> vol, tune;
    ModuleParam<IntParam> pitch;
    ModuleParam<FloatParam> panSpread;
    ModuleParam<BoolParam> on;

    Input* keyfollowIn = nullptr;
    Input* pitchModIn = nullptr;
    Input* tuneModIn = nullptr;
    Input* pitchModInCamel = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    juce::CriticalSection mappingLock;
    InstrumentMapping::Ptr mapping;
    InstrumentMapping::SampleData* currentEntry = nullptr;
    InstrumentMapping::SampleData* previousEntry = nullptr;

    SamplePlayer player;
    juce::AudioBuffer<float> renderBuffer;
    double playPosition = 0.0;
    bool playing = false;
    bool wasPlaying = false;
    std::atomic<bool> panSide { false };
    float velocity = 127.0f;
    float previousFrequency = 1.0f;
    float envelopeLevel = 0.0f;
    std::atomic<ADSR*> ampEnvelope { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSampler)
};
} // namespace brc
