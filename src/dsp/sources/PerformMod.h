#pragma once

#include "dsp/sources/ModuleConventions.h"

namespace brc
{
/** The performance modulator of the modulation level ("Modulation-Modulation0-PerformMod1"): a
    one-shot rise at every gate start on "trigIn", from 0 to "amount" * 0.042 (about "amount"
    semitones on a pitch input of 24 semitones per unit) along 1 - k^n. The rise covers all but
    1/10001 of the way in T = ("time" - 0.02) * (1 - velocity) + 0.02 seconds, so a soft note
    rises in "time" and a full-velocity note in 20 ms; at 0.999 it snaps to the full value. A
    gate end drops the output to 0 at once; a "time" of 0.001 s or less jumps at the start.

    "velSense", "amountModIn" and "velSenseModIn" are read by nothing.

    Threads: constructed on the message thread; everything else on the audio thread, without
    locks, logging or allocation.
*/
class PerformMod final : public AudioModule
{
public:
    PerformMod (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "trigIn", "velIn", "amountModIn", "velSenseModIn"; output "out". */
    void createPorts() override;

    /** Stores rate and block size, then reset (nothing of its own). Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** Nothing: the modulator has no enable parameter. */
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    /** 0 idle, 1 rising, 2 done. */
    int getStage() const noexcept { return stage; }

private:
    ModuleParam<FloatParam> time;
    ModuleParam<IntParam> amount;
    ModuleParam<FloatParam> velSense;

    Input* trigIn = nullptr;
    Input* velIn = nullptr;
    Output* out = nullptr;

    float value = 0.0f;
    int stage = 0;
    float velocity = 1.0f;

    // The rise multiplier of the last (time, velocity, rate), kept so that exp runs only when
    // one of them changes.
    float cachedMultiplier = 0.0f;
    float cachedSeconds = -1.0f;
    double cachedSampleRate = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformMod)
};
} // namespace brc
