#pragma once

#include "dsp/sources/HeldPower.h"
#include "dsp/sources/ModuleConventions.h"
#include "dsp/sources/SuperOscillator.h"

#include <array>
#include <memory>
#include <vector>

namespace brc
{
/**
    The analogue-style oscillator of a voice layer ("AnalogOscillator1", "AnalogOscillator2").

    Pitch: F = r^(48 keyfollow_in[0]) * octave base * r^(24 pitchModIn[0] + "pitch"), with r the
    semitone ratio and the octave base the C of the "octave" (16.35 Hz at -4, 261.63 Hz at 0).
    "pitch_mod_in" (1 = +24 semitones) reaches the cores per sample; of
    "keyfollow_in", "pitchModIn", "detuneModIn" and "mixModIn" only the first sample of a block
    counts.

    Normal mode ("wavetype" 0 to 3: sine, triangle, saw, pulse): core 0 plays at F times
    1.059^detuneModIn[0] into both outputs. Super mode ("wavetype" 4): core 0 and a stack of up
    to seven detuned, transposed cores spread over the pair (brcdsp::SuperOscillator), all of
    the "super_wave_type" wave, with detune (1 - detuneModIn[0]) * "detune" and stack level
    10^("mix" / 20) * (1 - mixModIn[0]) (silent at -100 dB); "scopeTriggerOut" then carries
    core 0 before any gain. Both outputs are finally scaled by 10^("vol" / 20).

    "bypass", "subon", "sublevel", "glide" and "phase_reset_on" are resolved but act on
    nothing; "trigger_in" (the cores never restart), "vol_adsr_in" and "scopeOut" are not used.

    Active when "on" is exactly on and the enable parameter (its own "on", or the layer switch
    the engine installs) is not 0; the inactive step clears "out0" and "out1".

    Threads: constructed on the message thread; prepare, reset and processing on the audio
    thread; the block path neither allocates, locks nor logs.
*/
class AnalogOscillator final : public AudioModule
{
public:
    AnalogOscillator (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "pitch_mod_in", "keyfollow_in", "trigger_in", "vol_adsr_in", "pitchModIn",
        "detuneModIn", "mixModIn"; outputs "out0", "out1", "scopeTriggerOut", "scopeOut". */
    void createPorts() override;

    /** Stores rate and block size, gives the cores the rate, resets, then sizes the buffers
        (allocates). */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Resets the eight cores and clears their buffers. */
    void reset() override;

    bool isActive() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1"; the scope outputs keep what they hold. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    /** The C of octaves -4 to 3 (Hz), indexed by octave + 4. */
    static constexpr std::array<double, 8> octaveBaseFrequencies { 16.35, 32.7, 65.41, 130.81, 261.63, 523.2511, 1046.502, 2093.005 };

    /** The wave code of Super mode in "wavetype". */
    static constexpr int superWave = 4;

    brcdsp::SuperOscillator& getOscillators() noexcept { return oscillators; }

    /** Makes every oscillator among the modules share one set of saw lanes (owned by the first
        of them), where the voices in lockstep gather their steady saws. Construction thread;
        allocates once. */
    static void shareSawLanes (const std::vector<AudioModule*>& modules);

    /** The lanes the module gathers in, when it is an oscillator that shares them; else null.
        Audio thread; no allocation. */
    static brcdsp::MultiOscil::SawLanes* sawLanesOf (AudioModule* module) noexcept;

private:
    /** A port an input delivers its samples from, with those samples (see keptKeyfollow). */
    struct KeptSource
    {
        const Node* port = nullptr;
        const float* samples = nullptr;
    };

    /** The end of a normal-mode block: core 0's wave times the volume into both outputs. */
    void writeOutputs (const float* wave, float gain, int numSamples) noexcept;

    /** Fills the kept sources and outputs (see keptKeyfollow). Drops the outputs' cleared
        marks, as every block does. */
    void findPorts() noexcept;

    /** The first sample the kept source delivers, 0 while its port carries the cleared mark
        (firstSampleUnlessCleared, without the port's channel pointer). */
    static float firstSampleOf (const KeptSource& source) noexcept
    {
        return source.port->buffer.hasBeenCleared() ? 0.0f : source.samples[0];
    }

    /** What the normal mode's frequency and gain are made of, compared bit for bit. */
    struct SetUpInputs
    {
        float pitch = 0.0f, keyfollow = 0.0f, pitchMod = 0.0f, detuneMod = 0.0f, volume = 0.0f;
        int octave = 0;
    };

    // What every block reads lies together behind the module's base, followed by core 0's own
    // first fields (the oscillators' first member): the normal mode's parameters and ports, and
    // its last frequency and gain with their inputs (a held note makes them once).
    ModuleParam<IntParam> pitch, octave;
    ModuleParam<FloatParam> vol;
    ModuleParam<ChoiceParam> wavetype;

    // The block-rate inputs' places among the module's inputs (the order createPorts adds them
    // in), for the reads that skip an input without a cable.
    enum InputIndex : int
    {
        keyfollowInIndex = 1,
        pitchModInIndex = 4,
        detuneModInIndex = 5,
        mixModInIndex = 6
    };

    // Where each block reads its inputs and writes its outputs, as findPorts found them: the
    // port each block-rate input and the pitch modulation deliver (the input itself when it has
    // no cable, else Input::samplesPort) with that port's samples, and the outputs' samples.
    // Found again whenever the sum went through the summing plan (only such steps move an
    // in-place pointer or the word of inputs without a cable; AudioModule::sumInputsTellingPlan)
    // and at the first step; a port's samples never move once its module has stepped. A block
    // then reads neither the inputs' in-place pointers nor the channel pointers of the ports it
    // reads and writes, only the cleared marks.
    KeptSource keptKeyfollow, keptPitchMod, keptDetuneMod, keptPitchModAudio;
    float* keptLeft = nullptr;
    float* keptRight = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    SetUpInputs heldInputs;
    float heldFrequency = 0.0f, heldGain = 0.0f;
    bool setUpHeld = false;

    brcdsp::SuperOscillator oscillators;

    // Read when the ports are found again, by the Super mode only, or by nothing per block.
    Input* keyfollowIn = nullptr;
    Input* pitchModIn = nullptr;
    Input* detuneModIn = nullptr;
    Input* pitchModAudioIn = nullptr;
    Input* mixModIn = nullptr;
    Output* scopeTriggerOut = nullptr;

    ModuleParam<BoolParam> bypass, subon;
    ModuleParam<FloatParam> sublevel, glide;
    ModuleParam<BoolParam> phaseResetOn;
    ModuleParam<IntParam> numOsc;
    ModuleParam<ChoiceParam> stack;
    ModuleParam<FloatParam> detune, mix, width;
    ModuleParam<ChoiceParam> superWaveType;
    ModuleParam<BoolParam> on;

    // The block-rate powers of the key, the pitch, the transposition and the volume.
    HeldPower keyPower, pitchPower, detunePower, volumePower;

    float frequencyOf (const SetUpInputs& setUp) noexcept;

    std::unique_ptr<brcdsp::MultiOscil::SawLanes> ownedSawLanes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogOscillator)
};
} // namespace brc
