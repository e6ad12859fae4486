/*
 * Turns a blend and a mids value into a second-order digital filter and runs up to two channels
 * through it. One set of analogue coefficients feeds both the double-precision response functions
 * and the single-precision design used for audio. process moves the smoothers, remakes the
 * coefficients from them and then filters with per-channel state that persists between blocks.
 */
#include "dsp/tube/ToneStack.h"

#include <cmath>
#include <complex>

namespace brcdsp::tube
{
namespace
{
// The network: R1, C1, C2, the mids resistance's base and span, the blend pot.
constexpr float r1 = 39000.0f, c1 = 1.0e-8f, c2 = 4.0e-9f, r2Base = 7700.0f, r2Span = 28600.0f, rt = 100000.0f;

template <typename T>
void analogueCoefficients (T p, T mids, T (&out)[6]) noexcept
{
    // Order of out: the numerator's s^2, s and constant terms, then the denominator's. At blend
    // 0.5 and mids 0.5, R2 is 22000, so the gain at DC is 72000 / 161000 = 0.447; at high
    // frequencies it tends to out[0] / out[3] = p.
    const T R1 = (T) r1, C1 = (T) c1, C2 = (T) c2, RT = (T) rt;
    const T R2 = (T) r2Base + (T) r2Span * mids;
    out[0] = p * RT * R1 * R2 * C1 * C2;
    out[1] = (R1 + RT) * R2 * C2;
    out[2] = (T (1) - p) * RT + R2;
    out[3] = RT * R1 * R2 * C1 * C2;
    out[4] = R1 * C1 * (RT + R2) + (R1 + RT) * R2 * C2;
    out[5] = R1 + R2 + RT;
}
} // namespace

double ToneStack::warpingFrequency (double mids) noexcept
{
    const double R2 = (double) r2Base + (double) r2Span * mids;
    // 408 Hz whatever the mids value; f2 is about 1809 Hz at mids 0.5, which puts the geometric
    // mean near 859 Hz.
    const double f1 = 1.0 / (juce::MathConstants<double>::twoPi * (double) r1 * (double) c1);
    const double f2 = 1.0 / (juce::MathConstants<double>::twoPi * R2 * (double) c2);
    return juce::MathConstants<double>::twoPi * std::sqrt (f1 * f2);
}

std::complex<double> ToneStack::analogueResponse (double blend, double mids, double omega) noexcept
{
    double k[6];
    analogueCoefficients (blend, mids, k);
    const std::complex<double> s (0.0, omega);
    return (k[0] * s * s + k[1] * s + k[2]) / (k[3] * s * s + k[4] * s + k[5]);
}

ToneStack::Coefficients ToneStack::design (float blend, float mids, float fs) noexcept
{
    float k[6];
    analogueCoefficients (blend, mids, k);
    const float beta2 = k[0], beta1 = k[1], beta0 = k[2], alpha2 = k[3], alpha1 = k[4], alpha0 = k[5];

    // Repeats warpingFrequency in single precision, so a change to either corner must be made in
    // both places.
    const float R2 = r2Base + r2Span * mids;
    const float twoPi = juce::MathConstants<float>::twoPi;
    const float f1 = 1.0f / (twoPi * r1 * c1);
    const float f2 = 1.0f / (twoPi * R2 * c2);
    const float w0 = twoPi * std::sqrt (f1 * f2);
    // The bilinear transform replaces s by K (1 - 1/z) / (1 + 1/z). This K, slightly below 2 fs,
    // makes the digital and analogue responses agree exactly at w0.
    const float K = w0 / std::tan (w0 / (2.0f * fs));
    const float KK = K * K;

    const float A = alpha2 * KK;
    const float B = alpha1 * K;
    // Dividing by the constant term of the denominator makes a0 = 1, which filterSample assumes.
    // All three summands are positive, so the sum cannot be 0.
    const float N = 1.0f / (A + B + alpha0);

    Coefficients c;
    c.a1 = 2.0f * (alpha0 - A) * N;
    c.a2 = (A - B + alpha0) * N;
    c.b0 = (beta2 * KK + beta1 * K + beta0) * N;
    c.b1 = 2.0f * (beta0 - beta2 * KK) * N;
    c.b2 = (beta2 * KK - beta1 * K + beta0) * N;
    return c;
}

void ToneStack::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    const int steps = (int) std::floor (0.01 * newSampleRate);
    blendSmoother.reset (steps);
    midsSmoother.reset (steps);
    // The smoothers start at 0.5 and not at the values from setValues, so the first process call
    // glides from 0.5 to those, over 480 samples at 48 kHz.
    blendSmoother.setCurrentAndTargetValue (0.5f);
    midsSmoother.setCurrentAndTargetValue (0.5f);
    coefficients = design (0.5f, 0.5f, sampleRate);
    state = {};
}

void ToneStack::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Setting an unchanged target leaves a running ramp alone, so this can be repeated every
    // block.
    blendSmoother.setTargetValue (blendValue);
    midsSmoother.setTargetValue (midsValue);
    const int channels = juce::jmin (2, buffer.getNumChannels());

    if (blendSmoother.isSmoothing() || midsSmoother.isSmoothing())
    {
        // Samples form the outer loop here so that each smoother advances once per sample and both
        // channels share the same coefficients.
        for (int n = 0; n < numSamples; ++n)
        {
            const float blend = blendSmoother.getNextValue();
            const float mids = midsSmoother.getNextValue();
            coefficients = design (blend, mids, sampleRate);

            for (int ch = 0; ch < channels; ++ch)
            {
                auto* data = buffer.getWritePointer (ch);
                data[n] = filterSample (ch, data[n]);
            }
        }
    }
    else
    {
        // With no ramp running, getNextValue just returns the target.
        const float blend = blendSmoother.getNextValue();
        const float mids = midsSmoother.getNextValue();
        coefficients = design (blend, mids, sampleRate);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);

            for (int n = 0; n < numSamples; ++n)
                data[n] = filterSample (ch, data[n]);
        }
    }

    // A factor of about 1.995, applied per channel so that channels beyond the filtered ones stay
    // untouched.
    for (int ch = 0; ch < channels; ++ch)
        buffer.applyGain (ch, 0, numSamples, std::pow (10.0f, 0.3f));
}
} // namespace brcdsp::tube
