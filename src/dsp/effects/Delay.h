#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/ButterworthFilter.h"
#include "dsp/effects/LagrangeDelayLine.h"
#include "dsp/effects/SmoothedBufferValue.h"
#include "dsp/effects/StateVariableFilter.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace brc
{
/**
    The master echo ("MasterFx-MasterFx0-Delay1".."Delay3"): a stereo feedback delay for each of
    the master chain's two streams (A on ports 0 and 1, B on 2 and 3) with one set of
    parameters. The loop holds a state-variable low-pass at "freq"; the time is free
    ("delayTimeMs", in seconds) or a note value of the tempo ("delayTimeRhythm": "1/4" is one
    beat, "full bar" four); "pingpong" cross-couples the two sides. The wet signal passes a low
    cut and a high cut and the output gain, then a sin3dB dry/wet mix.

    Read/write order: every sample reads each line before writing it, so an input sample comes
    out of the loop exactly D samples later (D the delay time in samples, at least 1).

    Lines: one channel each, sized in prepare for the longest time the module asks for
    (maximumDelaySeconds plus the right side's offset); a synced time longer than that is
    halved until it fits, so it stays on the beat grid.

    Threads: constructed on the message thread; prepare allocates; processing runs on the audio
    thread without allocation, locks or logging.
*/
class Delay final : public AudioModule
{
public:
    Delay (const ModuleInfo& record, const ModuleContext& context);
    ~Delay() override;

    /** The longest delay time in seconds the lines hold (free times go to 2 s). */
    static constexpr double maximumDelaySeconds = 4.0;

    /** Samples by which the right side lags in the normal and the ping-pong path. */
    static constexpr int normalRightOffset = 500;
    static constexpr int pingPongRightOffset = 50;

    /** Note value of a "delayTimeRhythm" text in beats: "1/64" 1/16 .. "1/4" 1, "1/2" 2,
        "full bar" 4 (a bar of 4/4); any other text is a bar. */
    static double beatsForText (const juce::String& text) noexcept;

    /** Synced delay time in seconds: beats x 60 / tempo (tempo <= 0 or not a number counts as
        120 bpm), halved until it is at most maximumDelaySeconds. Any thread. */
    static double syncedSeconds (double beats, double bpm) noexcept;

    void createPorts() override;
    void prepare (double newSampleRate, int newBlockSize) override;
    void reset() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** Bytes held by the lines and buffers after prepare (benchmarks). */
    size_t getMemoryInBytes() const noexcept;

    /** The lines' length: an echo may come that long after the input fell silent. */
    int getTailGapSamples() const noexcept override;

    /** The lines (about 2 MB) come on demand: without them the module passes its streams
        through. */
    bool hasOnDemandMemory() const noexcept override { return true; }
    bool hasWorkingMemory() const noexcept override { return linesHeld; }
    void setWorkingMemory (bool allocated) override;

    /** The delay in samples a stream's left line is heading for (tests). */
    float getTargetDelaySamples (int stream) const noexcept { return streams[(size_t) stream].time.getTargetValue(); }

private:
    struct Stream
    {
        Stream();
        juce::dsp::DryWetMixer<float> mixer;
        brcdsp::StateVariableFilter loop;
        brcdsp::LagrangeDelayLine<float> left, right;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> time;
        std::array<std::unique_ptr<brcdsp::ButterworthFilter>, 4> cuts; // HP L, HP R, LP L, LP R
    };

    float targetDelaySamples() const noexcept;
    void clearLoops() noexcept;
    void processStream (Stream& s, float* const* x, int n, float wet, bool pingPong, float loopCutoff,
                        float gainStart, float gainEnd) noexcept;

    ModuleParam<FloatParam> freq, feedback, delayTimeMs, low, high, drywetA, drywetB, outGain;
    ModuleParam<BoolParam> pingpong, temposync, on;
    ModuleParam<ChoiceParam> delayTimeRhythm;

    std::array<Stream, 2> streams;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outGainDb;
    brcdsp::SmoothedBufferValue<float> feedbackRamp;
    bool wasActive = false;
    bool linesHeld = false;

    Input* ins[4] {};
    Input* delayTimeMsModIn = nullptr;
    Input* drywetAModIn = nullptr;
    Input* drywetBModIn = nullptr;
    Input* outGainModIn = nullptr;
    Output* outs[4] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Delay)
};
} // namespace brc
