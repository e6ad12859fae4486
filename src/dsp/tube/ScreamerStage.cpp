/*
 * Runs two channels through a diode-clipping circuit each, between two equal gain cuts and behind
 * a high-pass that follows the circuits. Drive and diode settings are read from the members at the
 * start of each process call and handed to the circuits as glide targets. prepare must come first,
 * and it ends by running process itself on silence so that the states settle.
 */
#include "dsp/tube/ScreamerStage.h"

#include "dsp/tube/DiodeTable.h"

#include <cmath>

namespace brcdsp::tube
{
namespace
{
constexpr int warmUpSamples = 10000;
const float minusSixDb = std::pow (10.0f, -0.3f);
} // namespace

float ScreamerStage::potForDrive (float h) noexcept
{
    // h = 0 gives 0, h = 1 gives 1 and h = 2 gives 11.
    return (std::pow (10.0f, h) - 1.0f) / 9.0f;
}

void ScreamerStage::prepare (double sampleRate, int blockSize)
{
    // At least 1, since the warm-up loop advances by block and would never end at 0.
    const int block = juce::jmax (1, blockSize);
    preparedRate = sampleRate;
    const float pot = potForDrive (drive);

    for (auto& circuit : circuits)
        circuit.prepare (sampleRate, pot, diodeCount, diodeSaturationCurrent (diodeType));

    highPass.setResonance (0.70710677f);
    highPass.prepare ({ sampleRate, (juce::uint32) block, 2 });
    highPass.setCutoffFrequency (highPassCutoff);

    warmUp.setSize (2, block, false, false, true);

    // Whole blocks only: with block = 64 this makes 157 passes, 10048 samples.
    for (int done = 0; done < warmUpSamples; done += block)
    {
        // process works in place, so the previous pass's output has to be wiped to keep the input
        // silent.
        warmUp.clear();
        process (warmUp, block);
    }
}

void ScreamerStage::recover() noexcept
{
    for (auto& circuit : circuits)
        circuit.prepare (preparedRate, potForDrive (drive), diodeCount, diodeSaturationCurrent (diodeType));

    highPass.reset();
}

void ScreamerStage::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    buffer.applyGain (0, numSamples, minusSixDb);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& circuit = circuits[(size_t) ch];
        // The current takes effect without a glide, unlike the two targets below.
        circuit.setSaturationCurrent (diodeSaturationCurrent (diodeType));
        circuit.setDiodeCountTarget (diodeCount);
        circuit.setPotTarget (potForDrive (drive));
        circuit.process (buffer.getWritePointer (ch), numSamples);
    }

    highPass.setCutoffFrequency (highPassCutoff);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int n = 0; n < numSamples; ++n)
            data[n] = highPass.processHighPass (ch, data[n]);
    }

    buffer.applyGain (0, numSamples, minusSixDb);
}
} // namespace brcdsp::tube
