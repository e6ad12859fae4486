/*
 * Renders blocks through eight MultiOscil cores, each writing its own row of coreBuffers. The
 * single-core paths hand back one row or the caller's own buffer; the stack path configures cores
 * 1 to 7, mixes the playing ones into the two rows of stackSums and adds core 0 on top. prepare
 * fixes the row length, and renders into these rows are cut to it, so it has to cover the largest
 * block the caller will ask for.
 */
#include "dsp/sources/SuperOscillator.h"

#include <cmath>

namespace brcdsp
{
SuperOscillator::SuperOscillator()
{
    // Gives the rows real memory from the start, so rendering before the owner's prepare has
    // somewhere to write.
    prepare (64);
}

void SuperOscillator::setSampleRate (float newSampleRate) noexcept
{
    for (auto& core : cores)
        core.setSampleRate (newSampleRate);

    reset();
}

void SuperOscillator::prepare (int maxBlockSize)
{
    // At least 64 samples are kept, so a zero or negative block size still leaves usable rows.
    const int size = juce::jmax (64, maxBlockSize);
    coreBuffers.setSize (numCores, size, false, true, false);
    stackSums.setSize (2, size, false, true, false);
    // setSize leaves the data alone when the dimensions are unchanged, so these clears are what
    // guarantees silence.
    coreBuffers.clear();
    stackSums.clear();
}

void SuperOscillator::reset() noexcept
{
    for (auto& core : cores)
        core.reset();

    coreBuffers.clear();
    stackSums.clear();
}

int SuperOscillator::waveCodeForChoice (int choice) noexcept
{
    switch (juce::jlimit (0, 3, choice))
    {
        case 0:  return MultiOscil::triangle;
        case 1:  return MultiOscil::saw;
        case 2:  return MultiOscil::pulse;
        default: return MultiOscil::sine;
    }
}

const float* SuperOscillator::renderSingle (const float* pitchMod, const float* trigger, int numSamples,
                                            float frequency, int wave) noexcept
{
    const int n = juce::jmin (numSamples, coreBuffers.getNumSamples());
    cores[0].process (coreBuffers.getWritePointer (0), pitchMod, trigger, n, frequency, wave, false, 0);
    return coreBuffers.getReadPointer (0);
}

const float* SuperOscillator::renderSingleOrWait (float* output, const float* pitchMod, bool pitchModHoldsOneValue,
                                                  int numSamples, float frequency, int wave,
                                                  const MultiOscil::WaitingBlock& waiting) noexcept
{
    // A caller's output is taken as it is: the core buffer's lines stay untouched.
    int n = numSamples;

    // Only the fallback row limits the length; a caller's buffer is filled for the full
    // numSamples.
    if (output == nullptr)
    {
        n = juce::jmin (numSamples, coreBuffers.getNumSamples());
        output = coreBuffers.getWritePointer (0);
    }

    // Without a restart no core reads its trigger.
    if (! cores[0].processOrWait (output, pitchMod, nullptr, n, frequency, wave, false, 0, waiting, pitchModHoldsOneValue))
        return nullptr;

    return output;
}

void SuperOscillator::renderStack (float* left, float* right, float* scope, const float* pitchMod,
                                   const float* trigger, int numSamples, float frequency,
                                   const StackSettings& settings) noexcept
{
    const int n = juce::jmin (numSamples, coreBuffers.getNumSamples());
    const int wave = waveCodeForChoice (settings.waveChoice);
    const int numVoices = juce::jlimit (0, numStackCores, settings.numVoices);
    const auto& pattern = stackPatterns[static_cast<size_t> (juce::jlimit (0, numStackPatterns - 1, settings.stackPattern))];

    for (int k = 1; k < numCores; ++k)
    {
        auto& core = cores[static_cast<size_t> (k)];
        // With 3 voices, cores 1 to 3 are enabled and 4 to 7 disabled. Detune and pitch are set on
        // the idle ones too.
        core.setEnabled (numVoices > k - 1);
        // A detune amount of 2 puts core 1 at +7 Hz and core 2 at -3 Hz.
        core.setDetuneHz (settings.detuneAmount * detuneFactors[static_cast<size_t> (k - 1)]);
        core.setPitchOffset (pattern[static_cast<size_t> (k - 1)]);
    }

    cores[0].process (coreBuffers.getWritePointer (0), pitchMod, trigger, n, frequency, wave, false, 0);

    for (int k = 1; k <= numVoices; ++k)
        cores[static_cast<size_t> (k)].process (coreBuffers.getWritePointer (k), pitchMod, trigger, n, frequency, wave, false, 0);

    // The two gains add up to 1: width 0 gives 0.5 and 0.5, width 0.5 gives 0.25 and 0.75, width 1
    // gives 0 and 1.
    const float p = (1.0f - settings.width) * 0.5f;
    const float q = 1.0f - p;
    auto* sumLeft = stackSums.getWritePointer (0);
    auto* sumRight = stackSums.getWritePointer (1);
    // The mix below accumulates, so the previous block's sums must go first.
    juce::FloatVectorOperations::clear (sumLeft, n);
    juce::FloatVectorOperations::clear (sumRight, n);

    for (int k = 1; k <= numVoices; ++k)
    {
        const bool odd = (k % 2) == 1;
        juce::FloatVectorOperations::addWithMultiply (sumLeft, coreBuffers.getReadPointer (k), odd ? p : q, n);
        juce::FloatVectorOperations::addWithMultiply (sumRight, coreBuffers.getReadPointer (k), odd ? q : p, n);
    }

    // Two voices give 10^-0.1, about 0.79; no voices give 1.
    const float compensation = std::pow (10.0f, -static_cast<float> (numVoices) * 0.05f);
    const float* c0 = coreBuffers.getReadPointer (0);

    for (int i = 0; i < n; ++i)
    {
        left[i] = (c0[i] + settings.sideGain * sumLeft[i]) * compensation;
        right[i] = (c0[i] + settings.sideGain * sumRight[i]) * compensation;
        // The scope gets core 0 without side voices or compensation, so its trace does not shrink
        // as voices are added.
        scope[i] = c0[i];
    }
}
} // namespace brcdsp
