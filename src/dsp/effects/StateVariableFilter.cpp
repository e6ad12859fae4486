/*
 * Holds two state values per channel and derives the filter's coefficients from cutoff, resonance
 * and sample rate, again after each change.
 */
#include "dsp/effects/StateVariableFilter.h"

#include <cmath>

namespace brcdsp
{
StateVariableFilter::StateVariableFilter()
{
    update();
}

void StateVariableFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    ic1eq.assign (spec.numChannels, 0.0f);
    ic2eq.assign (spec.numChannels, 0.0f);
    update();
}

void StateVariableFilter::reset() noexcept
{
    std::fill (ic1eq.begin(), ic1eq.end(), 0.0f);
    std::fill (ic2eq.begin(), ic2eq.end(), 0.0f);
}

void StateVariableFilter::setCutoffFrequency (float cutoffHz) noexcept
{
    cutoff = cutoffHz;
    update();
}

void StateVariableFilter::setResonance (float q) noexcept
{
    resonance = q;
    update();
}

void StateVariableFilter::update() noexcept
{
    // Cutoff must stay below half the sample rate, where tan diverges, and resonance must not be
    // 0. A cutoff at a quarter of the rate with resonance 1 gives g = k = 1, a1 = 1/3 and ak =
    // 2/3.
    g = std::tan (juce::MathConstants<float>::pi * cutoff / static_cast<float> (sampleRate));
    k = 1.0f / resonance;
    a1 = 1.0f / ((g + k) * g + 1.0f);
    a2 = a1 * g;
    a3 = a2 * g;
    ak = a1 * (g + k);
}
} // namespace brcdsp
