#pragma once

#include "dsp/sources/HeldPower.h"
#include "dsp/sources/LadderFilterProcessor.h"
#include "dsp/sources/ModuleConventions.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace brc
{
/**
    The resonant filter of a voice layer ("AnalogFilter1", "AnalogFilter2"): the stereo ladder
    filter of brcdsp::LadderFilterProcessor with its drive and clipper, blended with the input by
    a dry/wet mixer (sin3dB rule: wet sin (p pi / 2), dry sin ((1 - p) pi / 2)).

    Per block: cutoff = r^(48 m) * "cutoff" with m = cutoffModIn[0], plus keyfollow_mod_in[0]
    when "keyfollow" is on (a modulation of 1 is four octaves), held between 6 Hz and
    12428.848 Hz and never above 0.45 of the sample rate (the ladder's coefficients grow without
    bound towards the Nyquist frequency, so the fixed upper bound alone broke the filter below
    about 25 kHz). Both ladders get that cutoff and "res"; the drive is (1 - driveModIn[0]) *
    "drive"; "type" picks low-pass, band-pass (both in series) or high-pass; the wet proportion
    is (1 - drywetModIn[0]) * "drywet". "model" is resolved and read by nothing; every choice runs the same
    ladder.

    It has no enable parameter of its own (the engine may install the layer switch); the
    inactive step clears "out0" and "out1".

    Threads: constructed on the message thread; prepare allocates; reset and processing run on
    the audio thread without allocation, locks or logging.
*/
class AnalogFilter final : public AudioModule
{
public:
    AnalogFilter (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "in0", "in1", "keyfollow_mod_in", "cutoffModIn", "driveModIn", "drywetModIn";
        outputs "out0", "out1". */
    void createPorts() override;

    /** Stores rate and block size, resets, prepares the ladder and the mixer (sin3dB).
        Allocates. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Snaps the ladder's streams to the last block's values and zeroes its stages. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1". */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    /** The cutoff range in Hz at the current sample rate. */
    static constexpr float minimumCutoff = 6.0f;
    static constexpr float maximumCutoff = 12428.848f;
    float getHighestCutoff() const noexcept;

    brcdsp::LadderFilterProcessor& getLadder() noexcept { return ladder; }

    /** Makes every filter among the modules share one set of steady lanes (owned by the first
        of them), where the voices in lockstep gather their steady ladders. Construction thread;
        allocates once. */
    static void shareSteadyLanes (const std::vector<AudioModule*>& modules);

    /** The lanes the module gathers in, when it is a filter that shares them; else null. Audio
        thread; no allocation. */
    static brcdsp::LadderFilterProcessor::SteadyLanes* steadyLanesOf (AudioModule* module) noexcept;

private:
    // Lanes the module owns (when it is the first filter of the graph) fill the base's last
    // line: what a block reads of the module begins on a line of its own, the ladder's first
    // lines right after it. It is the ports, the parameters a block reads, the mixer's state
    // and the cutoff's power and upper bound; the mixer itself and "model" lie behind.
    std::unique_ptr<brcdsp::LadderFilterProcessor::SteadyLanes> ownedLanes;

    // The inputs' places among the module's inputs (the order createPorts adds them in), for
    // the block-rate reads that skip an input without a cable.
    enum InputIndex : int
    {
        in0Index,
        in1Index,
        keyfollowModIndex,
        cutoffModIndex,
        driveModIndex,
        drywetModIndex
    };

    alignas (64) Input* in0 = nullptr;
    Input* in1 = nullptr;
    Input* keyfollowModIn = nullptr;
    Input* cutoffModIn = nullptr;
    Input* driveModIn = nullptr;
    Input* drywetModIn = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    // The outputs' samples (found at the first step: a port's samples never move once its
    // module has stepped) and, for each signal input, the port it delivered last with that
    // port's samples, found again only when the input delivers another port. A block then
    // reads neither the outputs' channel pointers nor its sources'.
    float* keptOut0 = nullptr;
    float* keptOut1 = nullptr;
    const Node* keptSource0 = nullptr;
    const Node* keptSource1 = nullptr;
    const float* keptSamples0 = nullptr;
    const float* keptSamples1 = nullptr;

    // The samples each modulation input of one cable delivers (null for any other input, which
    // is read as firstSample reads it), found again when the sum tells that such an input may
    // deliver another port (AudioModule::sumInputsTellingSingleCables) and at the first step:
    // a block then reads neither those inputs' in-place pointers nor their sources' channel
    // pointers.
    static constexpr int numModulationInputs = 4;
    const float* keptModulation[numModulationInputs] {};
    bool modulationKept = false;

    void keepModulationSamples() noexcept;

    float modulationSample (InputIndex index, const Input& port) const noexcept
    {
        const float* kept = keptModulation[index - keyfollowModIndex];
        return kept != nullptr ? *kept : firstSample (*this, index, port);
    }

    ModuleParam<FloatParam> cutoff, res;
    ModuleParam<ChoiceParam> type;
    ModuleParam<FloatParam> drive;
    ModuleParam<BoolParam> keyfollow;
    ModuleParam<FloatParam> drywet;

    // The proportion last handed to the mixer and the samples its gain ramps still run (they
    // last mixerRampSeconds after a change).
    static constexpr double mixerRampSeconds = 0.05;
    float mixerWet = 1.0f;
    int mixerRampRemaining = 0;
    float highestCutoff = minimumCutoff; // getHighestCutoff, made again whenever the rate is set
    HeldPower cutoffPower;               // the cutoff modulation's power, made again when it moves

    brcdsp::LadderFilterProcessor ladder;

    ModuleParam<ChoiceParam> model;
    juce::dsp::DryWetMixer<float> mixer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogFilter)
};
} // namespace brc
