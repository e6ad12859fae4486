/*
 * Clips two channels through a wave digital circuit, a resistive source and a capacitor feeding a
 * diode, with a gain before and a gain after it. For each block the stage sets the gain targets,
 * scales the samples, runs channels 0 and 1 through their own circuits in place, then scales
 * again. Circuit state carries over between samples and blocks, so prepare has to come first.
 */
#include "dsp/tube/DiodeClipperWDF.h"

#include "dsp/tube/DiodeTable.h"

#include <cmath>

namespace brcdsp::tube
{
namespace
{
constexpr float capacitance = 4.7e-8f;

// R = 1 / (2 pi f C), so 1000 Hz gives about 3386 ohms. The cutoff must be above 0.
float sourceResistance (float cutoffHz) noexcept
{
    return 1.0f / (juce::MathConstants<float>::twoPi * cutoffHz * capacitance);
}
} // namespace

void DiodeClipperWDF::prepare (double sampleRate, float cutoffHz, float diodeCount, float saturationCurrent) noexcept
{
    c.prepare ((float) sampleRate);
    c.a = 0.0f; // the output reads the previous incident wave

    // Ten milliseconds of glide: 480 steps at 48000 Hz.
    const int steps = (int) std::floor (0.01 * sampleRate);
    cutoffSmoother.reset (steps);
    diodeCountSmoother.reset (steps);
    is = saturationCurrent;
    cutoffSmoother.setCurrentAndTargetValue (cutoffHz);
    diodeCountSmoother.setCurrentAndTargetValue (diodeCount);
    applyCutoff (cutoffHz);
    applyDiodeCount (diodeCount);
}

void DiodeClipperWDF::applyCutoff (float hz) noexcept { vs.setResistanceValue (sourceResistance (hz)); }

void DiodeClipperWDF::applyDiodeCount (float count) noexcept { diode.setDiodeParameters (is, diodeThermalVoltage (count)); }

float DiodeClipperWDF::processSample (float x) noexcept
{
    vs.setVoltage (x);
    const float up = p.reflected();
    // Has to stay ahead of p.incident, which sends the diode's answer back towards the capacitor
    // and would change the wave read here.
    const float output = wdf::voltage (c);
    diode.incident (up);
    p.incident (diode.reflected());
    return output;
}

void DiodeClipperWDF::process (float* data, int numSamples) noexcept
{
    // A glide ending inside the block leaves its last value in force for the remaining samples.
    if (cutoffSmoother.isSmoothing() || diodeCountSmoother.isSmoothing())
    {
        for (int n = 0; n < numSamples; ++n)
        {
            if (cutoffSmoother.isSmoothing())
                applyCutoff (cutoffSmoother.getNextValue());

            if (diodeCountSmoother.isSmoothing())
                applyDiodeCount (diodeCountSmoother.getNextValue());

            data[n] = processSample (data[n]);
        }

        return;
    }

    applyCutoff (cutoffSmoother.getCurrentValue());
    applyDiodeCount (diodeCountSmoother.getCurrentValue());

    for (int n = 0; n < numSamples; ++n)
        data[n] = processSample (data[n]);
}

bool DiodeClipperWDF::isFinite() const noexcept
{
    return std::isfinite (c.z) && std::isfinite (c.b) && std::isfinite (p.b) && std::isfinite (diode.b);
}

//==============================================================================
DiodeStage::Gains DiodeStage::gainsForDrive (float h) noexcept
{
    // Drive 0 gives 0.5 and -2, a product of -1; drive 1 gives 10 and about -0.316, a product near
    // -3.16. Both branches meet at u = 1, and the minus sign inverts polarity.
    const float u = 9.5f * h + 0.5f;
    const float v = u < 1.0f ? 1.0f / u : 1.0f / std::sqrt (u);
    return { u, -v };
}

void DiodeStage::prepare (double sampleRate, int blockSize)
{
    preparedRate = sampleRate;

    for (auto& circuit : circuits)
        circuit.prepare (sampleRate, cutoff, diodeCount, diodeSaturationCurrent ((int) diodeType));

    gains.prepare (sampleRate, blockSize, gainsForDrive (drive));
}

void DiodeStage::recover() noexcept
{
    // Restarts both circuits directly at the current settings, without a glide, and leaves the
    // gains alone.
    for (auto& circuit : circuits)
        circuit.prepare (preparedRate, cutoff, diodeCount, diodeSaturationCurrent ((int) diodeType));
}

void DiodeStage::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    gains.setTargets (gainsForDrive (drive));

    // A view of the buffer, not a copy, so processPost sees what the circuits wrote. The buffer
    // needs at least two channels.
    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) numSamples);
    gains.processPre (block);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& circuit = circuits[(size_t) ch];
        circuit.setSaturationCurrent (diodeSaturationCurrent ((int) diodeType));
        circuit.setCutoffTarget (cutoff);
        circuit.setDiodeCountTarget (diodeCount);
        circuit.process (buffer.getWritePointer (ch), numSamples);
    }

    gains.processPost (block);
}
} // namespace brcdsp::tube
