#pragma once

#include "dsp/effects/WdfAdaptors.h"
#include "dsp/effects/WdfRoots.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brcdsp::tube
{
/**
    One channel of the "Screamer" overdrive as a wave digital filter: the input source (1 uF
    coupling, 10 kOhm to ground) into an op-amp stage (a four-port R-type adaptor in closed form)
    with a 4.7 kOhm + 47 nF gain leg and a 1 MOhm load; its feedback path is 51 kOhm || 51 pF plus
    the drive pot (51000 + 500000 pot ohms), across which the diode pair clips.

    The drive pot and the diode count glide over the smoothers' ramps (set by prepare); while
    either moves, the elements are updated every sample.

    Threads: the thread that owns it; processing allocates nothing.
*/
class TubeScreamerWDF
{
public:
    struct ImpedanceCalc;
    using InputSource = wdf::CapacitiveVoltageSource<float>;
    using InputBranch = wdf::WDFParallel<float, InputSource, wdf::Resistor<float>>;
    using OpAmpAdaptor = wdf::RtypeAdaptor<float, ImpedanceCalc, InputBranch, wdf::ResistorCapacitorSeries<float>,
                                           wdf::Resistor<float>>;

    /** The R-type adaptor's matrix and up-port resistance, from its three down ports. */
    struct ImpedanceCalc
    {
        static float calcImpedance (OpAmpAdaptor& adaptor) noexcept;
    };

    TubeScreamerWDF();

    /** Sample rate (Hz) into the capacitive elements (their states zeroed); smoother ramps of
        floor (0.01 fs) steps; the pot, diode count and saturation current jump to the values. */
    void prepare (double sampleRate, float pot, float diodeCount, float saturationCurrent) noexcept;

    /** One sample in (volts), the voltage across the load out. */
    float processSample (float x) noexcept;

    /** A channel in place, gliding the pot and the diode count towards their targets. */
    void process (float* data, int numSamples) noexcept;

    void setSaturationCurrent (float amps) noexcept { is = amps; }
    void setPotTarget (float pot) noexcept { potSmoother.setTargetValue (pot); }
    void setDiodeCountTarget (float count) noexcept { diodeCountSmoother.setTargetValue (count); }

    float getFeedbackResistance() const noexcept { return rcFeedback.getResistanceValue(); }

    /** The R-type adaptor's up-port resistance and S[i][j] (a_j into b_i). */
    float getOpAmpPortResistance() const noexcept { return opAmp.R; }
    float getOpAmpMatrixEntry (int i, int j) const noexcept { return opAmp.getSMatrix()[(size_t) i][(size_t) j]; }

    bool isFinite() const noexcept;

private:
    void applyValues (float pot, float count) noexcept;

    InputSource vin { 1.0e-6f };
    wdf::Resistor<float> rin { 10000.0f };
    InputBranch pin { vin, rin };
    wdf::ResistorCapacitorSeries<float> rcSeries { 4700.0f, 4.7e-8f };
    wdf::Resistor<float> rload { 1.0e6f };
    OpAmpAdaptor opAmp { pin, rcSeries, rload };
    wdf::ResistorCapacitorParallel<float> rcFeedback { 51000.0f, 5.1e-11f };
    wdf::WDFParallel<float, decltype (rcFeedback), decltype (opAmp)> pfb { rcFeedback, opAmp };
    wdf::DiodePair<float, decltype (pfb)> diodes { pfb, 4.352e-9f, 0.0492701f };

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> diodeCountSmoother { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> potSmoother { 0.0f };
    float is = 1.0e-9f;

    JUCE_DECLARE_NON_COPYABLE (TubeScreamerWDF)
};
} // namespace brcdsp::tube
