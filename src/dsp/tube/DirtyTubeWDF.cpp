/*
 * Runs a two-channel distortion: a drive-dependent gain, one double-precision circuit per channel,
 * then a second gain. Processing does nothing until prepare has built the circuits, and prepare
 * then settles them by sending silence through process. A circuit's last output feeds its next
 * plate current, so samples must run in order.
 */
#include "dsp/tube/DirtyTubeWDF.h"

#include <cmath>

namespace brcdsp::tube
{
namespace
{
constexpr double alpha = 0.4;
constexpr int warmUpSamples = 5000;
} // namespace

DirtyTubeWDF::DirtyTubeWDF (double sampleRate) noexcept
    : c1 (3.3e-13, sampleRate, alpha), c2 (1.7e-12, sampleRate, alpha), c3 (1.6e-12, sampleRate, alpha)
{
}

double DirtyTubeWDF::processSample (double x) noexcept
{
    vgrid.setVoltage (x);
    const double u = 0.1 * x - 0.01 * previousOutput;
    const double sign = u > 0.0 ? 1.0 : (u < 0.0 ? -1.0 : 0.0);
    // A negative base with a fractional exponent gives NaN, so the magnitude is raised and the
    // sign put back. For x = 1 after an output of 0, u = 0.1 and the current is about 9.4e-10 A.
    iplate.setCurrent (2.0e-9 * sign * std::pow (std::abs (u), 0.33));

    diode.incident (s2.reflected());
    s2.incident (diode.reflected());

    previousOutput = wdf::voltage (c1);
    return previousOutput;
}

bool DirtyTubeWDF::isFinite() const noexcept
{
    return std::isfinite (previousOutput) && std::isfinite (c1.z) && std::isfinite (c2.z) && std::isfinite (c3.z)
           && std::isfinite (c1.bPrevious) && std::isfinite (c2.bPrevious) && std::isfinite (c3.bPrevious);
}

//==============================================================================
DirtyTubeStage::Gains DirtyTubeStage::gainsForDrive (float h) noexcept
{
    // At h = 10, x = 1 and the gains are 6 and 1/6; at h = 5, x is about 0.0039 and they are about
    // 0.123 and 0.98.
    const float x = std::pow (h / 10.0f, 8.0f);
    return { 5.9f * x + 0.1f, 1.0f / (5.0f * x + 1.0f) };
}

void DirtyTubeStage::prepare (double sampleRate, int blockSize)
{
    const int block = juce::jmax (1, blockSize);
    preparedRate = sampleRate;
    gains.prepare (sampleRate, block, gainsForDrive (drive));
    work.setSize (2, block, false, false, true);

    // New circuits for the rate, built where the old ones were: no heap allocation.
    for (auto& circuit : circuits)
        circuit.emplace (sampleRate);

    warmUp.setSize (2, block, false, false, true);

    // Only whole blocks run: 512-sample blocks take ten passes, 5120 samples. Each pass clears the
    // buffer because process overwrites it.
    for (int done = 0; done < warmUpSamples; done += block)
    {
        warmUp.clear();
        process (warmUp, block);
    }
}

void DirtyTubeStage::recover() noexcept
{
    if (isPrepared())
        for (auto& circuit : circuits)
            circuit.emplace (preparedRate);
}

void DirtyTubeStage::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0 || ! isPrepared())
        return;

    const int n = juce::jmin (numSamples, work.getNumSamples());
    gains.setTargets (gainsForDrive (drive));

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) n);
    gains.processPre (block);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        auto* wide = work.getWritePointer (ch);
        auto& circuit = *circuits[(size_t) ch];

        for (int i = 0; i < n; ++i)
            wide[i] = (double) data[i];

        for (int i = 0; i < n; ++i)
            wide[i] = circuit.processSample (wide[i]);

        for (int i = 0; i < n; ++i)
            data[i] = (float) wide[i];
    }

    gains.processPost (block);
}

bool DirtyTubeStage::isFinite() const noexcept
{
    // An unprepared stage counts as finite; testing that first keeps the empty optionals from
    // being dereferenced.
    return ! isPrepared() || (circuits[0]->isFinite() && circuits[1]->isFinite());
}
} // namespace brcdsp::tube
