#pragma once

#include "core/VoiceModuleControl.h"
#include "dsp/sources/ModuleConventions.h"

namespace brc
{
/** The gate source of the modulation level ("Modulation-Modulation0-Trigger1"): one gate for
    the instrument as a whole, starting when the first note of a phrase is pressed and ending
    when the last held note is released; notes pressed while others are held do not retrigger.

    Outputs, per sample: "trigger" the gate code (3 start, 2 held, 1 end, 0 none) and
    "velocity" the velocity of the note that started the phrase (0 at the end and without a
    gate). The default wiring feeds both LFOs and the performance modulator with it. "mode" is
    read by nothing.

    Threads: constructed on the message thread; everything else on the audio thread, without
    locks, logging or allocation.
*/
class Trigger final : public AudioModule,
                      public VoiceTrigger
{
public:
    Trigger (const ModuleInfo& record, const ModuleContext& context);

    /** Outputs "trigger", "velocity". */
    void createPorts() override;

    /** Stores rate and block size, then reset (nothing of its own). Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** Nothing: the trigger has no enable parameter. */
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    /** No held notes, gate off, nothing pending, velocity 0. */
    void voiceReset() override;

    /** The modulation voice's note operations, between sub-blocks (positions are samples in the
        next sub-block, limited to 63). A note-on that makes the held set one note starts the
        gate with its velocity (0 to 1); a note-off that empties the held set ends it. A note-off
        of a note that is not held changes nothing. Audio thread. */
    void noteOn (int note, float velocity, int samplePosition) noexcept override;
    void noteOff (int note, int samplePosition) noexcept override;

    bool isGateOn() const noexcept { return gate; }
    const HeldNoteSet& getHeldNotes() const noexcept { return heldNotes; }

private:
    ModuleParam<ChoiceParam> mode;

    Output* triggerOut = nullptr;
    Output* velocityOut = nullptr;

    HeldNoteSet heldNotes;
    bool gate = false;
    float velocity = 0.0f;
    bool pendingStart = false, pendingEnd = false;
    int startPosition = -1, endPosition = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Trigger)
};
} // namespace brc
