#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/BandCompressor.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace brc
{
/**
    The multiband compressor of the master chain (type "OTTCompressor", "OTT" in the menus): each
    of the two streams (A on ports 0/1, B on 2/3) is split at "xoverLow" and "xoverHigh" by
    fourth-order Linkwitz-Riley filters (a Butterworth section run twice) into low, mid and high
    bands, each band goes through its brcdsp::BandCompressor (detector on the left channel), the
    bands are summed, scaled by "outGain" and mixed with the dry stream (juce::dsp::DryWetMixer,
    sin3dB rule).

    Crossover hand-over: the listener of the two crossover parameters runs on whichever thread
    changes them; it designs both points into a pending set of atomic coefficients under a
    sequence count (writers serialised by a spin lock the audio thread never takes) and raises a
    flag. At a block start the audio thread takes the flag, copies the pending set and keeps it
    only when the sequence count did not move meanwhile (else it tries again next block): it
    never waits and never allocates.

    "attack", "release" and "knee1".."knee3" stay host parameters (presets store them) but the
    processing uses the fixed per-band times and knees.

    Threads: constructed on the message thread; prepare, reset and the processing on the audio
    road (prepare allocates); the crossover hook on any thread; meters read from any thread.
*/
class OTTCompressor final : public AudioModule
{
public:
    OTTCompressor (const ModuleInfo& record, const ModuleContext& context);
    ~OTTCompressor() override;

    /** Inputs "in0".."in3", "threshold3ModIn", "drywetAModIn", "drywetBModIn", "outGainModIn";
        outputs "out0".."out3". */
    void createPorts() override;

    void prepare (double newSampleRate, int newBlockSize) override;

    /** Output smoother to its target; the crossovers designed and applied at once. Filter
        states, band compressors and mixers stay. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** The inactive step clears the outputs over the sub-block and nothing else. */
    bool inactiveStepClearsSubBlock() const noexcept override { return true; }

    /** The crossover hook (listens to "xoverLow" and "xoverHigh" only). */
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

    /** Designs both points from the current parameters into the pending set. Any thread. */
    void updateCrossover() noexcept;

    /** Normalised Butterworth section (a0 = 1). */
    struct Section
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    /** The low-pass or high-pass section of a crossover point at f (held to fs / 2). */
    static Section designSection (bool highPass, double frequency, double sampleRate) noexcept;

    /** The active section of point 0 or 1 (low-pass or high-pass). Audio thread. */
    const Section& getActiveSection (int point, bool highPass) const noexcept { return active[(size_t) (point * 2 + (highPass ? 1 : 0))]; }

    // Meters (dB), written by the audio thread.
    std::atomic<float> inputLevelA { -100.0f }, outputLevelA { -100.0f };
    std::array<std::atomic<float>, 3> bandGainA {}, bandLevelA {}, bandGainB {}, bandLevelB {};

    const brcdsp::BandCompressor& getBand (int stream, int band) const { return compressors[(size_t) stream][(size_t) band]; }

private:
    struct State
    {
        float s1 = 0, s2 = 0;
    };

    static float runSection (const Section& c, State& s, float x) noexcept
    {
        const float y = c.b0 * x + s.s1;
        s.s1 = c.b1 * x - c.a1 * y + s.s2;
        s.s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    bool takePendingCrossover() noexcept;
    void clearFilterStates() noexcept;

    ModuleParam<BoolParam> on;
    ModuleParam<FloatParam> xoverLow, xoverHigh, attack, release;
    std::array<ModuleParam<FloatParam>, 3> threshold, ratioUp, ratioDown, knee, makeUp;
    ModuleParam<FloatParam> drywetA, drywetB, outGain;

    std::array<std::array<brcdsp::BandCompressor, 3>, 2> compressors;

    // Crossover sections: index point * 2 + (high-pass ? 1 : 0).
    std::array<Section, 4> active;
    std::array<std::atomic<float>, 20> pending {};
    std::atomic<unsigned> pendingSequence { 0 };
    std::atomic<bool> crossoverChanged { true };
    juce::SpinLock writerLock;
    std::atomic<double> crossoverRate { 48000.0 };

    // [stream][channel][section]: LP0 x2, HP1 x2, HP0 x2, LP1 x2.
    std::array<std::array<std::array<State, 8>, 2>, 2> states {};

    std::array<juce::AudioBuffer<float>, 2> work;
    std::array<std::array<juce::AudioBuffer<float>, 3>, 2> bandBuffers;
    std::vector<float> gains;
    std::array<juce::dsp::DryWetMixer<float>, 2> mixers;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outGainSmoother;

    Input* ins[4] {};
    Input* threshold3ModIn = nullptr;
    Input* drywetAModIn = nullptr;
    Input* drywetBModIn = nullptr;
    Input* outGainModIn = nullptr;
    Output* outs[4] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OTTCompressor)
};
} // namespace brc
