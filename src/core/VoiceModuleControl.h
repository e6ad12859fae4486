#pragma once

namespace brc
{
class AudioModule;

/*  What a voice drives in the modules of its group.

    A voice does not make sound itself; it hands its note to the modules of its group, which
    render it. The few modules a voice talks to carry one of the interfaces below as a second
    base beside brc::AudioModule, and the voice finds them by a cross-cast when it collects its
    modules:

    - the key follow of a synth voice: brc::VoiceKeyFollow (note starts, legato notes, releases,
      the pitch wheel);
    - the two amplitude envelopes of a synth voice (ADSR1 and ADSR4): brc::VoiceEnvelope (the
      stage that tells whether the voice still sounds, and the fast-release switch);
    - the trigger of the modulation voice: brc::VoiceTrigger;
    - the sample players of each layer: brc::AmpEnvelopeLink (they learn which envelope shapes
      their layer's amplitude);
    - the amplifiers of a synth voice: brc::LayerScopeTap (what the layer's oscilloscope shows).

    A module that carries none of them is not driven: its voice then counts as sounding only
    while its note is valid. The note operations run on the audio thread between sub-blocks, or
    on the message thread while the synth's voice lock is held, so they never overlap the
    module's processing; they must not allocate, lock or log. Positions are sample positions
    inside the next sub-block (0..63); velocities are normalised 0-1.
*/

/** The key follow as its voice sees it. */
class VoiceKeyFollow
{
public:
    virtual ~VoiceKeyFollow() = default;

    /** A note afresh: the held notes become this note alone, made current at its own pitch
        without glide; the gate starts at samplePosition. An end still pending from the note
        the voice played before is dropped (a voice taken over in the sub-block of its release
        plays the new note through). */
    virtual void startNote (int note, float velocity, int samplePosition) noexcept = 0;

    /** A note joining held ones (the mono voice): it is added and the pitch glides to it; the
        gate restarts at samplePosition. */
    virtual void startLegatoNote (int note, int samplePosition) noexcept = 0;

    /** Releases a held note: with notes left, the highest becomes current and the pitch glides
        to it without a new gate; with none left the gate ends at samplePosition. A start not yet
        rendered is kept either way, so a note shorter than a sub-block still sounds. A note that
        is not held changes nothing: a voice stops only the note it plays. */
    virtual void releaseNote (int note, int samplePosition) noexcept = 0;

    /** The pitch wheel, -1..+1. */
    virtual void setPitchWheel (float wheel) noexcept = 0;

    /** The note being played, -1 when none. */
    virtual int getCurrentNote() const noexcept = 0;

    /** Whether the note is among the held notes, and how many are held. */
    virtual bool isNoteHeld (int note) const noexcept = 0;
    virtual int getNumHeldNotes() const noexcept = 0;
};

/**
    An amplitude envelope as its voice sees it. Stages: 0 idle, 1 attack, 2 decay, 3 sustain,
    4 release, 5 the silent tail after the release. A voice sounds while either of its two
    amplitude envelopes is not idle and counts as released while one is in stage 4 or 5.
*/
class VoiceEnvelope
{
public:
    virtual ~VoiceEnvelope() = default;

    enum VoiceStage
    {
        idleStage = 0,
        attackStage = 1,
        decayStage = 2,
        sustainStage = 3,
        releaseStage = 4,
        tailStage = 5
    };

    /** The current stage. Any thread (an atomic read). */
    virtual int getStage() const noexcept = 0;

    /** Makes the release use the short 20 ms pair until the next note start or reset. */
    virtual void setFastRelease (bool shouldReleaseFast) noexcept = 0;
};

/** The modulation voice's trigger: its gate starts with the first note of a phrase and ends
    with the release of the last held note. */
class VoiceTrigger
{
public:
    virtual ~VoiceTrigger() = default;

    /** Adds the note; when it is the only held note, the gate starts at samplePosition (later
        positions are limited to 63). */
    virtual void noteOn (int note, float velocity, int samplePosition) noexcept = 0;

    /** Removes the note; when none is left, the gate ends at samplePosition. */
    virtual void noteOff (int note, int samplePosition) noexcept = 0;
};

/** A modulator of the modulation level that restarts with the notes the instrument plays (the
    LFOs: "Retrig LFOs" restarts them with every note, and without it the first note of a
    phrase restarts their delay and fade-in). The trigger's gate follows the key ramp key only,
    so the played notes reach these modulators through the modulation voice instead. Audio
    thread, between sub-blocks; positions are inside the coming sub-block (0..63). */
class PlayedNoteRestart
{
public:
    virtual ~PlayedNoteRestart() = default;

    /** A note started a voice at samplePosition; startsPhrase when no other key was held. */
    virtual void playedNoteStarted (int samplePosition, bool startsPhrase) noexcept = 0;
};

/** A sample player that reads its layer's amplitude envelope (to fade a cut-off note from the
    envelope's level). The voice hands the envelope over once, when it collects its modules;
    null is handed over too. Message thread. */
class AmpEnvelopeLink
{
public:
    virtual ~AmpEnvelopeLink() = default;
    virtual void setAmpEnvelope (AudioModule* envelope) = 0;
};

/** A layer's amplifier as its voice's oscilloscope tap reads it: the product of its last
    rendered block (signal times envelope), or silence once it was cleared. Audio thread, after
    the voice's sub-block and before the next one. */
class LayerScopeTap
{
public:
    virtual ~LayerScopeTap() = default;
    virtual const float* getScopeSamples() noexcept = 0;
};
} // namespace brc
