/*
 * Simulates magnetic hysteresis sample by sample: each input becomes a field, a Runge-Kutta step
 * finds the next magnetisation from it, and the scaled result is high-passed. process retargets
 * the parameter ramps once per block, and setModel turns their values into model constants while
 * they move. derivative and solveRK4 only read a channel; process alone stores the new
 * magnetisation, field and slope, after the result has been checked. Since every sample builds on
 * the previous one, the samples of a channel must be processed in order.
 */
#include "dsp/effects/TapeHysteresis.h"

#include <cmath>

namespace brcdsp
{
void TapeHysteresis::Channel::setModel (float d, float s) noexcept
{
    k = 27000.0;
    c = 0.17;
    upperLimit = 100000.0;
    nc = 0.83;
    // Ms falls from 100000 at s = 0 to 25000 at s = 1, and is still 10000 at the setting's limit
    // of 1.2, so it stays positive.
    Ms = ((1.0 - (double) s) * 1.5 + 0.5) * 50000.0;
    // The 0.01 keeps the division finite at d = 0. With d = 1 and s = 1, a is 25000 / 40.01, about
    // 625; a smaller a makes the curve saturate at lower fields.
    a = Ms / ((double) d * 40.0 + 0.01);
    MsOverA = Ms / a;
    alphaMsOverA = alpha * MsOverA;
    cMsOverA = c * MsOverA;
    alphaCMsOverA = alpha * cMsOverA;
    alphaCMsOverA2 = alphaCMsOverA / a;
    alpha2CMsOverA2 = alphaCMsOverA2 * alpha;
}

TapeHysteresis::TapeHysteresis() noexcept
{
    for (auto* group : { &driveRamps, &satRamps, &biasRamps })
        for (auto& ramp : *group)
        {
            ramp.reset (0);
            ramp.setCurrentAndTargetValue (0.0);
        }
}

void TapeHysteresis::prepare (double newSampleRate, int) noexcept
{
    // Before the first process call the request is still false, so that call sees a change and
    // clears the state; a later prepare finds both flags true.
    variantInForce = requestedVariant;
    sampleRate = (float) newSampleRate;
    biasFrequency = sampleRate * 0.5f;

    const int rampLength = (int) std::floor (newSampleRate * 0.01);

    // The reset snaps each ramp to its target. On the first prepare the targets are still 0, so
    // the model starts from d = 0 and s = 0 and the first block glides up to the settings.
    for (auto* group : { &driveRamps, &satRamps, &biasRamps })
        for (auto& ramp : *group)
            ramp.reset (rampLength);

    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        ch.fs = newSampleRate;
        ch.T = 1.0 / ch.fs;
        ch.Talpha = ch.T / 1.9;
        ch.setModel ((float) driveRamps[c].getCurrentValue(), (float) satRamps[c].getCurrentValue());
        ch.Mprev = ch.Hprev = ch.HdPrev = 0.0;
        biasPhase[c] = 0.0f;
        highPasses[c].design (35.0f, sampleRate);
    }
}

double TapeHysteresis::derivative (const Channel& ch, double M, double H, double Hd) noexcept
{
    const double Q = (ch.alpha * M + H) / ch.a;
    // At Q = 0 the full formula divides by zero, and close to it two huge terms nearly cancel. The
    // limits Q / 3 and 1 / 3 replace it there.
    const bool nearZero = Q > -0.001 && Q < 0.001;
    double L, Lprime;

    if (nearZero)
    {
        L = Q / 3.0;
        Lprime = 1.0 / 3.0;
    }
    else
    {
        const double coth = 1.0 / std::tanh (Q);
        L = coth - 1.0 / Q;
        Lprime = 1.0 / (Q * Q) - coth * coth + 1.0;
    }

    const double Mdiff = ch.Ms * L - M;
    const double delta = Hd >= 0.0 ? 1.0 : -1.0;
    const double signDiff = Mdiff > 0.0 ? 1.0 : (Mdiff < 0.0 ? -1.0 : 0.0);
    // The irreversible part counts only while the field moves M towards the curve Ms L. For a
    // falling field with M below the curve it is 0, leaving just the reversible part f2.
    const double deltaM = signDiff == delta ? 1.0 : 0.0;

    const double kappa1 = ch.nc * deltaM;
    const double f1Denominator = ch.nc * delta * ch.k - ch.alpha * Mdiff;
    const double f1 = kappa1 * Mdiff / f1Denominator;
    const double f2 = Lprime * ch.cMsOverA;
    // Stays close to 1: L' is at most 1/3 and alphaCMsOverA about 0.013 at the highest drive, so
    // the division below cannot meet zero.
    const double f3 = 1.0 - Lprime * ch.alphaCMsOverA;
    return (f2 + f1) * Hd / f3;
}

double TapeHysteresis::solveRK4 (const Channel& ch, double H, double Hd) noexcept
{
    const double k1 = ch.T * derivative (ch, ch.Mprev, ch.Hprev, ch.HdPrev);
    // The half-way stages need a field between two samples, which is taken as the mean of the old
    // and new values.
    const double Hmid = (H + ch.Hprev) * 0.5;
    const double HdMid = (Hd + ch.HdPrev) * 0.5;
    const double k2 = ch.T * derivative (ch, ch.Mprev + k1 * 0.5, Hmid, HdMid);
    const double k3 = ch.T * derivative (ch, ch.Mprev + k2 * 0.5, Hmid, HdMid);
    const double k4 = ch.T * derivative (ch, ch.Mprev + k3, H, Hd);
    return ch.Mprev + k1 / 6.0 + k2 / 3.0 + k3 / 3.0 + k4 / 6.0;
}

void TapeHysteresis::retarget (Ramp& ramp, double target) noexcept
{
    // A new target restarts the full glide, so differences of rounding size are ignored.
    if (! nearlyEqual (target, ramp.getTargetValue()))
        ramp.setTargetValue (target);
}

void TapeHysteresis::process (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    requestedVariant = true;

    for (size_t c = 0; c < 2; ++c)
    {
        retarget (driveRamps[c], (double) drive.get());
        retarget (satRamps[c], (double) sat.get());
        retarget (biasRamps[c], 1.0 - (double) width.get());
    }

    const bool variantChanged = variantInForce != requestedVariant;
    // Channel 0 speaks for both, as they get equal targets and advance together in a stereo
    // buffer. The flag holds for the whole block; a glide ending inside it leaves the constants at
    // their final values, so later blocks can skip setModel.
    const bool smoothed = driveRamps[0].isSmoothing() || biasRamps[0].isSmoothing() || satRamps[0].isSmoothing()
                          || variantChanged;

    if (variantChanged)
        for (auto& ch : channels)
            ch.Mprev = ch.Hprev = ch.HdPrev = 0.0;

    variantInForce = requestedVariant;

    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    const float phaseStep = juce::MathConstants<float>::twoPi * biasFrequency / sampleRate;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& ch = channels[(size_t) c];
        float* x = buffer.getWritePointer (c);
        juce::FloatVectorOperations::clip (x, x, -8.0f, 8.0f, n);
        float& phase = biasPhase[(size_t) c];

        for (int i = 0; i < n; ++i)
        {
            if (smoothed)
            {
                const double s = satRamps[(size_t) c].getNextValue();
                // Advances the ramp only; its value is read below, where unsmoothed blocks need it
                // too.
                biasRamps[(size_t) c].getNextValue();
                const double d = driveRamps[(size_t) c].getNextValue();
                ch.setModel ((float) d, (float) s);
            }

            const float b = (float) biasRamps[(size_t) c].getCurrentValue();
            // The ramp holds 1 - width, so 1 - b is the width again: the default 0.8 scales the
            // sine by 8.
            const float bias = std::sin (phase) * ((1.0f - b) * biasAmplitude);
            phase += phaseStep;

            if (phase >= juce::MathConstants<float>::twoPi)
                phase -= juce::MathConstants<float>::twoPi;

            // A sample that is not a number would stay in the previous field for good.
            const float input = std::isfinite (x[i]) ? x[i] : 0.0f;
            const double H = (double) (input + bias) * 10000.0;
            // Slope of the field by a damped trapezoidal rule. With a constant field the old slope
            // shrinks by 0.9 per sample with alternating sign; a factor of 1 would let it ring on
            // forever.
            const double Hd = (1.9 / ch.T) * (H - ch.Hprev) - 0.9 * ch.HdPrev;
            double M = solveRK4 (ch, H, Hd);

            // A NaN kept in Mprev would make every later result NaN, so the magnetisation restarts
            // from 0.
            if (std::isnan (M) || M > ch.upperLimit)
                M = 0.0;

            ch.Mprev = M;
            ch.Hprev = H;
            ch.HdPrev = Hd;
            x[i] = (float) M;
        }

        // Brings M back to audio level: 25000 becomes about 3.5. The high-pass then removes the
        // standing offset that hysteresis can leave.
        juce::FloatVectorOperations::multiply (x, 1.414e-4f, n);
        highPasses[(size_t) c].process (x, n);
    }
}
} // namespace brcdsp
