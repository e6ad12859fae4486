/*
 * Simulates one channel of an overdrive circuit sample by sample, passing waves up a tree of
 * elements to a diode pair at the root and back down. Pot and diode count come from smoothers and
 * are written into the elements before the samples that use them. prepare has to run before
 * process, since it sets the rate, the ramps and the starting values.
 */
#include "dsp/tube/TubeScreamerWDF.h"

#include "dsp/tube/DiodeTable.h"
#include "dsp/tube/ScreamerScatteringMatrix.h"

#include <cmath>

namespace brcdsp::tube
{
namespace
{
// Pot 0 gives 51 kOhm, 0.5 gives 301 kOhm and 1 gives 551 kOhm.
float feedbackResistance (float pot) noexcept { return 51000.0f + 500000.0f * pot; }
} // namespace

float TubeScreamerWDF::ImpedanceCalc::calcImpedance (OpAmpAdaptor& adaptor) noexcept
{
    float matrix[4][4];
    // Ports 1 to 3 follow the order of opAmp's constructor arguments: pin, rcSeries, rload.
    // Reordering them there would mix up the resistances here.
    const float upResistance = computeScreamerScatteringMatrix (adaptor.getPortResistance (1), adaptor.getPortResistance (2),
                                                                adaptor.getPortResistance (3), matrix);
    OpAmpAdaptor::Matrix s {};

    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            s[i][j] = matrix[i][j];

    adaptor.setSMatrixData (s);
    return upResistance;
}

TubeScreamerWDF::TubeScreamerWDF() = default;

void TubeScreamerWDF::prepare (double sampleRate, float pot, float diodeCount, float saturationCurrent) noexcept
{
    const auto fs = (float) sampleRate;
    vin.prepare (fs);
    rcSeries.prepare (fs);
    rcFeedback.prepare (fs);

    const int steps = (int) std::floor (0.01 * sampleRate);
    diodeCountSmoother.reset (steps);
    potSmoother.reset (steps);
    is = saturationCurrent;
    // Current and target are set together, so no ramp is running after prepare. The saturation
    // current is stored before applyValues, which reads it.
    diodeCountSmoother.setCurrentAndTargetValue (diodeCount);
    potSmoother.setCurrentAndTargetValue (pot);
    applyValues (pot, diodeCount);
}

void TubeScreamerWDF::applyValues (float pot, float count) noexcept
{
    rcFeedback.setResistanceValue (feedbackResistance (pot));
    diodes.setDiodeParameters (is, diodeThermalVoltage (count));
}

float TubeScreamerWDF::processSample (float x) noexcept
{
    vin.setVoltage (x);
    // The wave must go up to the diodes before their answer comes down; the load voltage is read
    // last so that it belongs to this sample.
    diodes.incident (pfb.reflected());
    pfb.incident (diodes.reflected());
    return wdf::voltage (rload);
}

void TubeScreamerWDF::process (float* data, int numSamples) noexcept
{
    if (potSmoother.isSmoothing() || diodeCountSmoother.isSmoothing())
    {
        for (int n = 0; n < numSamples; ++n)
        {
            const float pot = potSmoother.getNextValue();
            const float count = diodeCountSmoother.getNextValue();
            applyValues (pot, count);
            data[n] = processSample (data[n]);
        }

        return;
    }

    // Done even when nothing glides, because a new saturation current reaches the diodes only
    // through applyValues.
    applyValues (potSmoother.getNextValue(), diodeCountSmoother.getNextValue());

    for (int n = 0; n < numSamples; ++n)
        data[n] = processSample (data[n]);
}

bool TubeScreamerWDF::isFinite() const noexcept
{
    // Looks at values the elements hold after a sample, so one call at the end of a block is
    // enough.
    return std::isfinite (vin.z) && std::isfinite (rcSeries.bPrevious) && std::isfinite (rcFeedback.bPrevious)
           && std::isfinite (diodes.b) && std::isfinite (pfb.b);
}
} // namespace brcdsp::tube
