#pragma once

#include "core/VoiceModuleControl.h"
#include "dsp/sources/ModuleConventions.h"

#include <array>

namespace brc
{
/** Turns the note a voice plays into the voice's control signals ("KeyFollow1" of every voice
    and of both insert chains).

    Outputs, per sample: "trigger" the gate code (3 at the note start, 2 held, 1 at the note
    end, 0 without a note), "follow" the pitch in units of 48 semitones with middle C at 0
    (global tuning, glide and pitch bend included), "velocity" a gain of 10^((v*20 - 20)/20)
    (1 at full velocity, 0.1 at velocity 0), "midinote" the note number (-1 without a note).
    "out0"/"out1" are never written. At the start and end samples it also adds a note-on and a
    note-off event (channel 1) at that sample position to the voice's event buffer, for the
    sound engines rendered after it in the same voice.

    The voice drives it through the note operations below (brc::VoiceKeyFollow) between
    sub-blocks; the module then renders the pending start and end at their sample positions. Glide happens only for notes
    the voice starts in legato mode: the pitch moves linearly from the last followed pitch in
    "glide_ms" seconds (the parameter holds seconds despite its name) or in a synced division
    of a bar. The pitch wheel reaches "bend" semitones through a 10 ms linear smoother.
    "a2TuneInHz" and "retrig_on" are read by nothing.

    Threads: constructed on the message thread; everything else on the audio thread, without
    locks, logging or allocation. The current note and the gate are atomics the voice reads.
*/
class KeyFollow final : public AudioModule,
                        public VoiceKeyFollow
{
public:
    KeyFollow (const ModuleInfo& record, const ModuleContext& context);

    /** Outputs "out0", "out1", "trigger", "follow", "velocity", "midinote". */
    void createPorts() override;

    /** Stores rate and block size, resets, then gives the bend smoother its 10 ms step count.
        Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** The bend returns to 0 at once. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** Nothing: the key follow renders whenever the graph asks, it has no enable parameter. */
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    /** Forgets the note: no held notes, no current note, gate off, nothing pending. */
    void voiceReset() override;

    //==============================================================================
    // The voice's note operations. Audio thread, between sub-blocks; positions are samples
    // within the next sub-block (0 to 63).

    /** A note in the voice's normal mode: the held set becomes just this note, which is made
        current at its own pitch without glide; velocity 0 to 1; the gate starts at
        samplePosition. An end still pending from the voice's previous note is dropped, so that
        a voice taken over in the sub-block of its release plays the new note through. */
    void startNote (int note, float velocity, int samplePosition) noexcept override;

    /** A note in legato mode (a held note is already present): the note joins the held set and
        the pitch glides from the last followed pitch to it; the gate restarts at
        samplePosition. While an earlier start is still pending the glide instead runs from the
        lowest to the highest held note, which becomes current. Velocity is left as it was. */
    void startLegatoNote (int note, int samplePosition) noexcept override;

    /** Releases a held note. While other notes remain held, the highest of them becomes current
        and the pitch glides to it without a new gate (a start still pending is kept); when none
        remain the gate ends at samplePosition, after a start still pending in the same
        sub-block, so that a note shorter than a sub-block still sounds. A note that is not held
        changes nothing: a voice stops only the note it plays. */
    void releaseNote (int note, int samplePosition) noexcept override;

    /** The pitch wheel, -1 to 1. */
    void setPitchWheel (float wheel) noexcept override { pitchWheel = wheel; }

    /** The pitch-wheel value of a 14-bit wheel position (0 to 16383): wheel * 2^-14 * 2 - 1. */
    static float pitchWheelFromMidi (int wheelValue) noexcept;

    /** The pitch of a MIDI note in follow units: (note - 60) / 48. */
    static float notePitch (int note) noexcept;

    //==============================================================================
    /** The note being played, -1 when none. Any thread. */
    int getCurrentNote() const noexcept override { return currentNote.load (std::memory_order_relaxed); }

    /** Whether the note is among the held notes, and how many are held. Audio thread (the
        voice, between sub-blocks). */
    bool isNoteHeld (int note) const noexcept override { return heldNotes.contains (note); }
    int getNumHeldNotes() const noexcept override { return heldNotes.size(); }

    /** True between the rendered note start and the rendered note end. Any thread. */
    bool isGateOn() const noexcept { return gate.load (std::memory_order_relaxed); }

    const HeldNoteSet& getHeldNotes() const noexcept { return heldNotes; }

private:
    // What every block reads of the module lies on the three lines behind the bases (the object
    // is aligned to lines, the bases end on a line's boundary): the tuning's handles, the
    // outputs, the note's state, the fills, the bend and its range; what only the blocks with
    // note events or a glide read, and the held notes, come after.
    alignas (64) ModuleParam<IntParam> globalTune;
    ModuleParam<FloatParam> globalFineTune;

    Output* triggerOut = nullptr;
    Output* followOut = nullptr;
    Output* velocityOut = nullptr;
    Output* midiNoteOut = nullptr;

    std::atomic<int> currentNote { -1 };
    std::atomic<bool> gate { false };
    bool pendingStart = false, pendingEnd = false;
    float glideBase = 0.0f, glideDistance = 0.0f, glideProgress = 0.0f;
    float pitchWheel = 0.0f;

    float velocityGain = 0.0f;
    float lastFollow = 0.0f;

    // What the steady branch last filled each output with (trigger, follow, note, velocity),
    // and whether the port still holds it.
    std::array<float, 4> filledValues {};
    std::array<bool, 4> portHoldsFill {};
    brcdsp::LinearSmoother bend;
    ModuleParam<IntParam> bendRange;

    ModuleParam<IntParam> a2TuneInHz;
    ModuleParam<ChoiceParam> glideBpm;
    ModuleParam<BoolParam> glideBpmSync;
    ModuleParam<FloatParam> glideMs;
    ModuleParam<BoolParam> retrigOn;

    HeldNoteSet heldNotes;
    int startPosition = -1, endPosition = -1;
    float velocity = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyFollow)
};
} // namespace brc
