#pragma once

#include "dsp/sources/ModuleConventions.h"

#include <array>

namespace brc
{
/** The master output ("MasterFx-MasterFx0-OutModule1"): applies the master "level" (dB) to
    the stereo master signal and meters it; the engine copies "out0"/"out1" to the host.

    The gain ramps linearly, per sample, over floor (1.5 / blockSize * sampleRate) samples
    (1033 at 44.1 kHz and 64-sample blocks); after every reset it starts from 0, so the master
    output fades in. A level at or below -60 dB is silence. The four meters (RMS left and right
    over the whole port buffer, peak left and right over the block) rise at once and fall over
    the same step count counted in blocks, i.e. 1.5 s whatever the block size. "levelModIn" is
    read by nothing.

    Threads: constructed on the message thread; prepare, reset and processing on the audio
    thread without locks, logging or allocation; meterValue from any thread.
*/
class OutModule final : public AudioModule
{
public:
    /** The meters, in meterValue's order. */
    enum Meter
    {
        rmsLeft = 0,
        rmsRight = 1,
        peakLeft = 2,
        peakRight = 3
    };

    OutModule (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "in0", "in1", "levelModIn"; outputs "out0", "out1". */
    void createPorts() override;

    /** Stores rate and block size, resets, then gives the gain smoother and the four meter
        smoothers the ramp step count (snapped to their targets). Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Gain and meter smoothers to 0, peak meters to 0. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** The RMS meters take their inactive step, the peaks keep their values, the outputs are
        cleared. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& levelBuffer) override;

    /** 0 RMS left, 1 RMS right, 2 peak left, 3 peak right; other indexes 0. Any thread. */
    float meterValue (int index) override;

    /** The gain ramp's step count in samples (set by prepare). */
    int getRampLength() const noexcept { return gain.getStepCount(); }

private:
    ModuleParam<FloatParam> level;

    Input* in0 = nullptr;
    Input* in1 = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    brcdsp::LinearSmoother gain;
    std::array<std::atomic<float>, 4> meters {};
    std::array<brcdsp::LinearSmoother, 4> meterSmoothers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutModule)
};
} // namespace brc
