#pragma once

#include "core/VoiceModuleControl.h"
#include "dsp/sources/LfoShapes.h"
#include "dsp/sources/ModuleConventions.h"

#include <array>
#include <cstdint>

namespace brc
{
/** The low-frequency oscillator of the modulation level ("Lfo1", "Lfo2" of
    "Modulation-Modulation0").

    It reads one of five stored waves (linear interpolation over 256 steps) at a free rate
    ("speed", Hz) or at a synced division of a bar ("speed_bpm" with "hostsync"), offset by
    "phase" (0-1 of a cycle), scaled by "level", and writes the value to "out". After a restart
    it waits "delay" seconds and fades in over "fadeIn" seconds. A code 3 on "trigIn" restarts
    it: always with "retrigg" on, only at the first note of a phrase with it off (it counts the
    held notes from codes 3 and 1). In free mode a restart also sets the phase to 0; the synced
    phase follows the module's own sample clock, which counts from the last prepare. The "Noise"
    wave holds a value from a 32-bit linear congruential generator (seed 10000000 for every new
    LFO) for each cycle.

    The notes the instrument plays restart it the same way (PlayedNoteRestart): every note with
    "retrigg" on, the first note of a phrase with it off. The trigger's gate, which follows the
    key ramp key, still restarts it too.

    The sample clock is 64 bits wide and the synced phase is computed from it in double
    precision, so the phase neither overflows nor loses precision in any session length.

    "on" is its enable parameter but it is always active; "bipolar" is read by nothing.

    Threads: constructed on the message thread; prepare and processing on the audio thread,
    without locks, logging or allocation; meterValue (0) from any thread.
*/
class Lfo final : public AudioModule,
                  public PlayedNoteRestart
{
public:
    Lfo (const ModuleInfo& record, const ModuleContext& context);

    /** Creates the ports, reloads the wave tables, then reset. Message thread. */
    void initialise() override;

    /** Input "trigIn"; output "out". */
    void createPorts() override;

    /** Stores rate and block size, resets, and restarts the sample clock and the table
        position at 0. Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Always true: "on" does not stop the LFO. */
    bool isActive() override { return true; }

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** Nothing: the LFO is always active. */
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    /** After the engine rested: the sample clock, the free phase, the time since the restart and
        the fade move on by numSamples at the current speed, as if the LFO had run (the free
        phase up to the rounding of one step in place of many). */
    void catchUpRestedSamples (juce::int64 numSamples) noexcept override;

    /** 0: the table position (0 to 256) the LFO display marks; other indexes 0. Any thread. */
    float meterValue (int index) override;

    /** The sample clock that drives the synced phase (samples since the last prepare). Setting
        it moves the synced phase as if that many samples had passed, so that long sessions can
        be checked without rendering them. Audio thread, between blocks. */
    std::int64_t getSampleClock() const noexcept { return sampleClock; }
    void setSampleClock (std::int64_t samples) noexcept { sampleClock = juce::jmax<std::int64_t> (0, samples); }

    /** Marks a played note's start for the coming block (positions above 63 count as 63).
        Audio thread, between blocks. */
    void playedNoteStarted (int samplePosition, bool startsPhrase) noexcept override;

    /** The stored wave of a shape (0 Sine .. 4 Noise), as read from the embedded text. */
    const brcdsp::LfoShapeTable& getShapeTable (int shapeIndex) const noexcept;

private:
    void loadShapeTables();
    void mapChoices();

    ModuleParam<FloatParam> speed;
    ModuleParam<ChoiceParam> speedBpm;
    ModuleParam<FloatParam> level;
    ModuleParam<ChoiceParam> shape;
    ModuleParam<BoolParam> hostSync;
    ModuleParam<BoolParam> retrigg;
    ModuleParam<FloatParam> delay;
    ModuleParam<FloatParam> fadeIn;
    ModuleParam<FloatParam> phase;
    ModuleParam<BoolParam> on;
    ModuleParam<BoolParam> bipolar;

    Input* trigIn = nullptr;
    Output* out = nullptr;

    std::array<brcdsp::LfoShapeTable, (size_t) brcdsp::numLfoShapes> shapeTables {};

    // Filled at construction from the choice texts, so that the audio thread never compares
    // texts: the wave of each "shape" choice (-1 for a text that names none, which reads 0),
    // whether it is the noise wave, and the cycles per bar of each "speed_bpm" choice.
    static constexpr int maxChoices = 16;
    std::array<int, maxChoices> shapeOfChoice {};
    std::array<bool, maxChoices> choiceIsNoise {};
    std::array<float, maxChoices> cyclesPerBarOfChoice {};

    float phasePosition = 0.0f;
    std::atomic<float> tablePosition { 0.0f };
    float fadeGain = 0.0f;
    int fadeState = 0;
    float elapsed = 0.0f;
    int heldNotes = 0;
    std::int64_t sampleClock = 0;
    std::uint32_t noiseSeed = 10000000u;
    float noiseValue = 0.0f;

    // Played-note starts of the coming block by sample: bit 0 a note started, bit 1 it began a
    // phrase. Cleared by the block that reads them.
    static constexpr std::uint8_t playedStart = 1, playedPhraseStart = 2;
    std::array<std::uint8_t, 64> playedStarts {};
    bool playedStartsPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lfo)
};
} // namespace brc
