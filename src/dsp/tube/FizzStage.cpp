/*
 * Turns smoothed drive, tone and frequency values into circuit settings, runs one circuit per
 * channel, then applies an inverting gain and a high-pass. The smoothers advance once per block,
 * before the circuit loop, and both channels read the same smoothed values. prepare sets up every
 * part first, because its warm-up goes through the normal process path.
 */
#include "dsp/tube/FizzStage.h"

#include <cmath>

namespace brcdsp::tube
{
namespace
{
constexpr int chunkLength = 16;
constexpr int warmUpSamples = 12000;

// A control moved in this block: its ramp goes on, or the block's values are not all its last.
template <typename Smoother>
bool movedThisBlock (const Smoother& smoother, int numSamples) noexcept
{
    // A ramp that ends inside this block no longer reports smoothing, but its first buffered value
    // still differs from the final one. The count test avoids reading a buffer value when the
    // block is empty.
    return smoother.isSmoothing() || (numSamples > 0 && smoother.getSmoothedBuffer()[0] != smoother.getCurrentValue());
}
} // namespace

FizzStage::FizzStage()
{
    driveSmoother.setRampLength (0.025);
    // Drive 0.5 maps to 0.55 squared, 0.3025, which the circuit turns into a drive resistor of
    // about 14438 ohms.
    driveSmoother.setMappingFunction ([] (float x) { return (1.0f - 0.9f * x) * (1.0f - 0.9f * x); });
    toneSmoother.setRampLength (0.05);
    frequencySmoother.setRampLength (0.05);
    outputGain.setGainLinear (0.0f);
}

void FizzStage::prepare (double newSampleRate, int blockSize)
{
    const int block = juce::jmax (1, blockSize);

    driveSmoother.prepare (newSampleRate, block);
    toneSmoother.prepare (newSampleRate, block);
    frequencySmoother.prepare (newSampleRate, block);
    driveSmoother.reset (driveTarget);
    toneSmoother.reset (tone);
    frequencySmoother.reset (frequency);

    for (auto& circuit : circuits)
        circuit.prepare ((float) newSampleRate);

    highPass.setNumChannels (2);
    highPass.reset();
    highPass.setHighPass (20.0, newSampleRate);

    sampleRate = newSampleRate;

    outputGain.prepare ({ newSampleRate, (juce::uint32) block, 2 });
    outputGain.setRampDurationSeconds (0.05);
    outputGain.setGainLinear (outputGainValue());
    // Resetting after the target is set starts the gain at its final value instead of ramping to
    // it.
    outputGain.reset();

    warmUp.setSize (2, block, false, false, true);

    // Rounds up to whole blocks: at 512 samples, 24 passes run 12288 samples.
    for (int done = 0; done < warmUpSamples; done += block)
    {
        warmUp.clear();
        process (warmUp, block);
    }
}

void FizzStage::processCircuits (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int channels = juce::jmin (buffer.getNumChannels(), (int) circuits.size());
    const bool chunked = movedThisBlock (driveSmoother, numSamples) || movedThisBlock (toneSmoother, numSamples)
                         || movedThisBlock (frequencySmoother, numSamples);

    for (int ch = 0; ch < channels; ++ch)
    {
        auto& circuit = circuits[(size_t) ch];
        auto* data = buffer.getWritePointer (ch);

        if (! chunked)
        {
            circuit.setParameters (driveSmoother.getCurrentValue(), toneSmoother.getCurrentValue(),
                                   frequencySmoother.getCurrentValue());

            for (int n = 0; n < numSamples; ++n)
                data[n] = circuit.processSample (data[n]);

            continue;
        }

        int remaining = numSamples;

        // The body runs at least once, so an empty block still updates the circuit, with index
        // held at 0. For 40 samples the chunks start at 0, 16 and 32 with lengths 16, 16 and 8,
        // each holding the values of its first sample.
        do
        {
            const int offset = numSamples - remaining;
            const int length = juce::jmin (chunkLength, remaining);
            const auto index = (size_t) juce::jmin (offset, juce::jmax (0, numSamples - 1));
            circuit.setParameters (driveSmoother.getSmoothedBuffer()[index], toneSmoother.getSmoothedBuffer()[index],
                                   frequencySmoother.getSmoothedBuffer()[index]);

            for (int n = offset; n < offset + length; ++n)
                data[n] = circuit.processSample (data[n]);

            remaining = juce::jmax (0, remaining - chunkLength);
        } while (remaining != 0);
    }
}

void FizzStage::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    driveSmoother.process (driveTarget, numSamples);
    toneSmoother.process (tone, numSamples);
    frequencySmoother.process (frequency, numSamples);

    processCircuits (buffer, numSamples);

    // The circuits have already taken their settings by now. Leaving here also keeps a negative
    // count from becoming a huge size_t below.
    if (numSamples <= 0)
        return;

    outputGain.setGainLinear (outputGainValue());
    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) numSamples);
    outputGain.process (juce::dsp::ProcessContextReplacing<float> (block));

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        highPass.processBlock (data, data, numSamples, ch);
    }
}

void FizzStage::recover() noexcept
{
    // Smoothers and output gain keep their positions; the next process call sets the circuit
    // elements from the smoothed values again.
    for (auto& circuit : circuits)
        circuit.prepare ((float) sampleRate);

    // The filter runs after the circuits, so non-finite output may already have reached its state.
    highPass.reset();
}

bool FizzStage::isFinite() const noexcept
{
    return circuits[0].isFinite() && circuits[1].isFinite();
}
} // namespace brcdsp::tube
