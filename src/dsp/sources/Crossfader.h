#pragma once

#include "dsp/sources/ModuleConventions.h"

#include <array>

namespace brc
{
/** The A/B mixer at the head of the master chain ("MasterFx-MasterFx0-Crossfader1").

    Channel A is the pair "in0"/"in1" (the first insert chain), channel B the pair "in2"/"in3"
    (the second). The crossfade position "level" (0 all B, 1 all A) weights them with the
    equal-power law sin (p * pi/2) and sin ((1 - p) * pi/2); each channel has a gain in dB and
    a balance with the law left = cos (b * pi/2) * sqrt 2, right = sin (b * pi/2) * sqrt 2, so
    that the centre is unity on both sides. The outputs keep the pairs apart ("out0"/"out1" A,
    "out2"/"out3" B).

    Modulation inputs are read at their first sample, once per block. A gain's modulation moves
    it on the parameter's normalised scale and is converted back to dB through the parameter's
    own range. Weights ramp over 50 ms, gains and balances over 100 ms (one step per block);
    right after prepare the gains and balances take their first targets at once.

    Meters (meterValue): 0..3 peak A left, A right, B left, B right; 4..7 RMS in the same order,
    each measured on the input's whole port buffer times that channel's gain. The live-value
    names of valuePointer address the peak meters: "rmsOut0A" A left, "rmsOut0B" A right,
    "rmsOut1A" B left, "rmsOut1B" B right (the digit names the layer, the letter the side).

    Threads: constructed on the message thread; prepare, reset and processing on the audio
    thread without locks, logging or allocation; the meters are read from any thread.
*/
class Crossfader final : public AudioModule
{
public:
    Crossfader (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "in0".."in3", "levelModIn", "chAGainModIn", "chBGainModIn", "chABalModIn",
        "chBBalModIn"; outputs "out0".."out3". */
    void createPorts() override;

    /** Stores rate and block size, resets, then sets the smoothers' step counts and snaps
        them to their targets. Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Meter smoothers to 0; the weights of the current position become their smoothers'
        targets. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** Every meter takes its inactive step; the four outputs are cleared. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& levelBuffer) override;

    float meterValue (int index) override;
    float* valuePointer (const juce::String& name) override;

    /** The equal-power weights of a crossfade position: first A, then B. Any thread. */
    static std::pair<float, float> weightsForPosition (float position) noexcept;

    /** The balance law's left and right factors for a balance of 0 (left) to 1 (right). */
    static std::pair<float, float> balanceFactors (float balance) noexcept;

    /** A channel gain's last normalised position and the gain it gave: the conversion (two
        powers) is taken again only when the position's bits change. */
    struct GainMemo
    {
        bool known = false;
        float position = 0.0f, gain = 0.0f;
        float plain = 0.0f, modulation = 0.0f; // what the position was taken from
    };

private:
    void setWeightTargets() noexcept;

    ModuleParam<FloatParam> level, chAGain, chBGain, chABal, chBBal;

    std::array<Input*, 4> channelInputs {};
    std::array<Output*, 4> channelOutputs {};
    Input* levelModIn = nullptr;
    Input* chAGainModIn = nullptr;
    Input* chBGainModIn = nullptr;
    Input* chABalModIn = nullptr;
    Input* chBBalModIn = nullptr;

    float position = 0.5f;
    bool takeFirstTargets = false;
    GainMemo memoA, memoB;

    brcdsp::LinearSmoother weightA, weightB, balanceA, balanceB, gainA, gainB;
    std::array<std::atomic<float>, 8> meters {};
    std::array<brcdsp::LinearSmoother, 8> meterSmoothers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Crossfader)
};
} // namespace brc
