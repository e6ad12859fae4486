/*
 * Filters, smears, pitch-shifts and reverberates stereo audio in place. The diffuser, pitch
 * shifter and reverb step their write position down once a frame and address their ring relative
 * to it, so delays are fixed offsets and a mask does the wrapping. Every all-pass reads its old
 * sample before storing the new one. Filter states, rings and phases persist between calls, so
 * consecutive blocks join up, and a ring stage without a line leaves the frames as they are.
 */
#include "dsp/grains/GrainPostStages.h"

#include "dsp/grains/GrainShared.h"

#include <cmath>
#include <cstring>

namespace brcdsp::grains
{
//==============================================================================
void GrainSvf::setCutoff (float f, float damping) noexcept
{
    // Odd polynomial close to tan (pi f): f = 0.1 gives about 0.3248, against 0.3249 for the true
    // tangent.
    const float f2 = f * f;
    g = f * (3.1415927f + f2 * (10.108047f + 55.787388f * f2));
    r = damping;
    // Reciprocal of the feedback loop's denominator, so process solves for hp without a division
    // per sample. Until this has run, h is 0 and both outputs are silent.
    h = 1.0f / (1.0f + r * g + g * g);
}

template <bool highPass>
void GrainSvf::process (float* data, int n, int stride) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = data[i * stride];
        const float hp = (x - r * s1 - g * s1 - s2) * h;
        const float bp = g * hp + s1;
        const float lp = g * bp + s2;
        // Trapezoidal update: g * hp + bp equals 2 bp - s1. It has to follow bp and lp, which need
        // the old states.
        s1 = g * hp + bp;
        s2 = g * bp + lp;
        data[i * stride] = highPass ? hp : lp;
    }
}

void GrainSvf::processLowPass (float* data, int n, int stride) noexcept { process<false> (data, n, stride); }

void GrainSvf::processHighPass (float* data, int n, int stride) noexcept { process<true> (data, n, stride); }

//==============================================================================
void GrainDiffuser::clear() noexcept
{
    if (line != nullptr)
        std::memset (line, 0, sizeof (float) * lineLength);
    writePosition = 0;
}

void GrainDiffuser::process (float* frames, int n) noexcept
{
    if (line == nullptr)
        return;

    constexpr float k = 0.625f;
    // Each pair is a base and a span, read at base + span - 1, so { 0, 126 } delays by 125 frames.
    // The left stages end at 1021 and the right ones run from 1023 to 2031, so both channels share
    // one ring without overlapping.
    constexpr int stages[2][4][2] { { { 0, 126 }, { 127, 180 }, { 308, 269 }, { 578, 444 } },
                                    { { 1023, 151 }, { 1175, 205 }, { 1381, 245 }, { 1627, 405 } } };
    constexpr int mask = lineLength - 1;

    for (int i = 0; i < n; ++i)
    {
        writePosition = (writePosition - 1) & mask;

        for (int ch = 0; ch < 2; ++ch)
        {
            float& x = frames[2 * i + ch];
            float acc = x;

            for (const auto& stage : stages[ch])
            {
                const float t = line[(writePosition + stage[0] + stage[1] - 1) & mask];
                acc += k * t;
                line[(writePosition + stage[0]) & mask] = acc;
                // Feeding k forward with the opposite sign to the feedback keeps the stage
                // all-pass: it spreads the signal in time but leaves its spectrum level.
                acc = t - k * acc;
            }

            x += amount * (acc - x);
        }
    }
}

//==============================================================================
void GrainPitchShifter::clear() noexcept
{
    if (line != nullptr)
        std::memset (line, 0, sizeof (std::int16_t) * lineLength);
    writePosition = 0;
}

void GrainPitchShifter::process (float* frames, int n) noexcept
{
    // The negated test also turns away a NaN size, which would otherwise stick in phase through
    // the division below.
    if (line == nullptr || ! (size > 1.0f))
        return;

    constexpr int mask = lineLength - 1;

    const auto readTap = [this] (float tap, int offset) noexcept {
        const int whole = (int) std::floor (tap);
        const float fraction = tap - (float) whole;
        const float a = line[(writePosition + whole + offset) & mask];
        const float b = line[(writePosition + whole + 1 + offset) & mask];
        return (a + (b - a) * fraction) * (1.0f / 32768.0f);
    };

    for (int i = 0; i < n; ++i)
    {
        writePosition = (writePosition - 1) & mask;

        // The delay changes by 1 - ratio samples a frame. At ratio 2 it shrinks by one while the
        // write moves on by one, so two samples are read per frame.
        phase += (1.0f - ratio) / size;
        if (phase >= 1.0f)
            phase -= 1.0f;
        // An exact 0 becomes 1, where the first tap is equally silent, so phase stays above 0.
        if (phase <= 0.0f)
            phase += 1.0f;

        const float tap1 = size * phase;
        float tap2 = tap1 + size * 0.5f;
        if (tap2 >= size)
            tap2 -= size;
        // Weight of the first tap, 0 where its delay jumps between the ends of the window. The
        // second tap is half a window away and jumps at phase 0.5, where this is 1. At phase 0.25
        // both weigh 0.5.
        const float fade = phase < 0.5f ? 2.0f * phase : 2.0f * (1.0f - phase);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The right channel uses the other half of the ring. A size of at most 2047 keeps the
            // interpolated reads inside each half.
            const int offset = ch == 0 ? 0 : -2048;
            float& x = frames[2 * i + ch];
            line[(writePosition + offset) & mask] = toInt16 (x, 32768.0f);
            x = readTap (tap1, offset) * fade + readTap (tap2, offset) * (1.0f - fade);
        }
    }
}

//==============================================================================
void SlowSineOscillator::setRate (float cyclesPerSample) noexcept
{
    float q = 32.0f * cyclesPerSample - 0.25f;
    float s;

    if (q < 0.0f)
    {
        q = -q;
        s = 16.0f;
    }
    else if (q > 0.5f)
    {
        q -= 0.5f;
        s = 16.0f;
    }
    else
    {
        s = -16.0f;
    }

    // Parabola close to 2 cos (2 pi 32 f), the multiplier in step's recurrence. At rate 0, q is
    // 0.25 and 16 * 0.25 * 0.5 gives 2.
    coefficient = s * q * (1.0f - 2.0f * q);
    initialAmplitude = coefficient * 0.25f;
    // Starts at the peak with its neighbour one step away, which sets the swing to about 0.5. Both
    // values must restart whenever the coefficient changes.
    y0 = 0.5f;
    y1 = initialAmplitude;
}

//==============================================================================
void GrainReverb::clear() noexcept
{
    if (line != nullptr)
        std::memset (line, 0, sizeof (std::int16_t) * lineLength);
    writePosition = 0;
    // The damping filters hold part of the tail, so they are zeroed with the ring. The oscillators
    // keep their phase.
    lp1 = lp2 = 0.0f;
}

void GrainReverb::setModulatorRates() noexcept
{
    lfo1.setRate (0.5f / 32000.0f);
    lfo2.setRate (0.3f / 32000.0f);
}

void GrainReverb::store (int k, float value) noexcept
{
    line[(writePosition + k) & (lineLength - 1)] = toInt16 (value, 4096.0f);
}

float GrainReverb::interpolated (float position) const noexcept
{
    const int whole = (int) std::floor (position);
    const float fraction = position - (float) whole;
    const float a = at (whole), b = at (whole + 1);
    return a + (b - a) * fraction;
}

void GrainReverb::process (float* frames, int n) noexcept
{
    if (line == nullptr)
        return;

    const float k = diffusion;
    constexpr int inputStages[4][2] { { 0, 113 }, { 114, 162 }, { 277, 241 }, { 519, 399 } };

    for (int i = 0; i < n; ++i)
    {
        writePosition = (writePosition - 1) & (lineLength - 1);

        // One step per 32 frames, the interval setRate assumes. The smear below rewrites offset
        // 100 from 10 to 70 frames back, and the first input stage picks that up at offset 112, 12
        // frames later.
        if ((writePosition & 31) == 0)
        {
            lfo1.step();
            lfo2.step();
        }

        float& left = frames[2 * i];
        float& right = frames[2 * i + 1];

        // Modulated smear.
        store (100, interpolated (10.0f + 60.0f * (lfo1.value() + 0.5f)));

        // Input diffusion.
        float acc = (left + right) * inputGain;

        for (const auto& stage : inputStages)
        {
            const float t = at (stage[0] + stage[1] - 1);
            acc += k * t;
            store (stage[0], acc);
            acc = t - k * acc;
        }

        // Kept because both arms reuse acc; it was summed before left is overwritten, so both arms
        // get the same mono input.
        const float diffused = acc;

        // Left arm.
        {
            // The tail of the 4782-sample delay, read with a modulated offset.
            const float x = interpolated (11602.0f + 4680.0f + 100.0f * (lfo2.value() + 0.5f));
            // x comes from the right arm's delay, so the arms feed each other. A damping of 1
            // passes everything and smaller values darken the tail; decay scales each crossing.
            lp1 += damping * (x * decay + diffused - lp1);

            float t = at (2571);
            acc = lp1 - k * t;
            store (919, acc);
            acc = t + k * acc;

            t = at (4610);
            acc += k * t;
            store (2573, acc);
            acc = t - k * acc;

            store (4612, acc);
            left += amount * (2.0f * acc - left);
        }

        // Right arm.
        {
            // The left arm's output, 3410 frames after it was stored at 4612.
            const float x = at (8022);
            lp2 += damping * (x * decay + diffused - lp2);

            float t = at (9936);
            acc = lp2 + k * t;
            store (8024, acc);
            acc = t - k * acc;

            t = at (11600);
            acc -= k * t;
            store (9938, acc);
            acc = t + k * acc;

            store (11602, acc);
            right += amount * (2.0f * acc - right);
        }
    }
}
} // namespace brcdsp::grains
