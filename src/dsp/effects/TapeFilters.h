#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

/*  The small pieces the tape stages share: their internal settings, the 35 Hz / 30 Hz
    high-pass, the smoothed one-pole low-pass and its multiplicative cut-off ramp.

    Internal settings are plain clamped values, not host parameters: the tape chain writes them
    on the audio thread every block, and a host parameter would take its listener lock there.
    Everything here is audio-thread only, without allocation or locks. */
namespace brcdsp
{
/** Approximate equality with an absolute and a relative tolerance. */
template <typename T>
bool nearlyEqual (T a, T b) noexcept
{
    const T difference = std::abs (a - b);
    return difference <= std::numeric_limits<T>::min()
           || difference <= std::numeric_limits<T>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

/** A named value clamped to its range on every write; a write approximately equal to the
    current value is ignored. */
class TapeSetting
{
public:
    TapeSetting (const char* settingId, float minimum, float maximum, float defaultValue) noexcept
        : id (settingId), low (minimum), high (maximum), value (defaultValue)
    {
    }

    TapeSetting& operator= (float newValue) noexcept
    {
        if (! nearlyEqual (newValue, value))
            value = juce::jlimit (low, high, newValue);

        return *this;
    }

    float get() const noexcept { return value; }
    const char* getId() const noexcept { return id; }

private:
    const char* id;
    float low, high, value;
};

/** tan (w) by the rational approximation w (w^6 - 378 w^4 + 17325 w^2 - 135135)
    / (28 w^6 - 3150 w^4 + 62370 w^2 - 135135), good for the small angles of these filters. */
inline float tapeTan (float w) noexcept
{
    const float w2 = w * w, w4 = w2 * w2, w6 = w4 * w2;
    return w * (w6 - 378.0f * w4 + 17325.0f * w2 - 135135.0f) / (28.0f * w6 - 3150.0f * w4 + 62370.0f * w2 - 135135.0f);
}

/** A second-order high-pass (Q 0.707, bilinear with pre-warping) in transposed direct form II;
    the identity until designed. */
class TapeHighPass
{
public:
    void design (float cutoffHz, float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        const float w = juce::MathConstants<float>::pi * cutoffHz / sampleRate;
        const float k = 1.0f / tapeTan (w);
        const float s = k * k;
        const float u = k / 0.707f + s + 1.0f;
        b0 = s / u;
        b1 = -2.0f * s / u;
        b2 = s / u;
        a1 = 2.0f * (1.0f - s) / u;
        a2 = (s - k / 0.707f + 1.0f) / u;
        z1 = z2 = 0.0f;
    }

    void clear() noexcept { z1 = z2 = 0.0f; }

    void process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            const float y = b0 * x + z1;
            z1 = b1 * x + z2 - a1 * y;
            z2 = b2 * x - a2 * y;
            samples[i] = y;
        }
    }

private:
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
    float sampleRate = 44100.0f;
};

/** A ramp by equal ratios toward its target over a fixed number of steps; a target
    approximately equal to the current target changes nothing. */
class MultiplicativeRamp
{
public:
    void setLength (int steps) noexcept { length = steps; }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    void setTarget (float value) noexcept
    {
        if (nearlyEqual (value, target))
            return;

        target = value;

        if (length > 0 && current > 0.0f && value > 0.0f)
        {
            countdown = length;
            step = std::exp ((std::log (std::abs (value)) - std::log (std::abs (current))) / (float) length);
        }
        else
        {
            current = value;
            countdown = 0;
        }
    }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown == 0 ? target : current * step;
        return current;
    }

    bool isMoving() const noexcept { return countdown > 0; }
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }

private:
    float current = 0.0f, target = 0.0f, step = 1.0f;
    int countdown = 0, length = 0;
};

/** A one-pole low-pass (bilinear, b0 = b1 = 1 / (K + 1), a1 = (1 - K) / (K + 1) with
    K = 1 / tan (pi fc / fs)) whose cut-off glides multiplicatively, the coefficients following
    it sample by sample while it moves. Starts at 20 kHz with a 200-sample glide. */
class SmoothedOnePoleLowpass
{
public:
    SmoothedOnePoleLowpass() noexcept
    {
        ramp.setLength (200);
        ramp.setCurrentAndTarget (20000.0f);
    }

    /** Sample rate; clears the state, the cut-off jumps to its target, glide of `glideSamples`
        when positive. */
    void prepare (float newSampleRate, int glideSamples) noexcept
    {
        sampleRate = newSampleRate;
        z = 0.0f;

        if (glideSamples > 0)
            ramp.setLength (glideSamples);

        ramp.setCurrentAndTarget (ramp.getTarget());
        computeCoefficients (ramp.getCurrent());
    }

    void setCutoff (float hz) noexcept { ramp.setTarget (hz); }

    float getCutoffTarget() const noexcept { return ramp.getTarget(); }

    void process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            if (ramp.isMoving())
                computeCoefficients (ramp.getNextValue());

            const float x = samples[i];
            const float y = b0 * x + z;
            z = b1 * x - a1 * y;
            samples[i] = y;
        }
    }

    void computeCoefficients (float cutoffHz) noexcept
    {
        const float w = cutoffHz * juce::MathConstants<float>::twoPi / sampleRate * 0.5f;
        const float k = 1.0f / tapeTan (w);
        b0 = b1 = 1.0f / (k + 1.0f);
        a1 = (1.0f - k) / (k + 1.0f);
    }

private:
    MultiplicativeRamp ramp;
    float sampleRate = 44100.0f;
    float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f, z = 0.0f;
};
} // namespace brcdsp
