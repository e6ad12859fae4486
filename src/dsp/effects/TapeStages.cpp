/*
 * Runs three separate in-place stages on a stereo block: random stretches of waveshaping and
 * low-pass, hiss with a level change, and a modulated delay. Each must be prepared first, because
 * ramp lengths, cut-offs and phase steps derive from the sample rate. Chew and wow read their
 * settings at the top of process() and glide toward them, while degrade reads its settings in
 * update() and processNoise() uses what that left behind. Chew and degrade index channels 0 and 1
 * unconditionally; the delay stage also accepts a single channel.
 */
#include "dsp/effects/TapeStages.h"

#include <cmath>

namespace brcdsp
{
//==============================================================================
TapeChew::TapeChew()
{
    for (auto* group : { &mixRamps, &powerRamps })
        for (auto& ramp : *group)
        {
            // With zero steps, setTargetValue() jumps straight to the target, so nothing glides
            // until prepare() gives the ramps a length.
            ramp.reset (0);
            ramp.setCurrentAndTargetValue (0.0f);
        }
}

// hi itself is excluded, and an empty range returns lo because nextInt() needs a positive bound.
int TapeChew::randomBetween (int lo, int hi) noexcept
{
    return hi > lo ? lo + random.nextInt (hi - lo) : lo;
}

// At f = 0.5 and 48 kHz, a is about 0.933, so the length falls between about 3214 and 6876
// samples. At f near 1 the upper bound shrinks to 0.01 s.
int TapeChew::flatDuration() noexcept
{
    const float a = std::pow (frequency.get(), 0.1f);
    const int lo = (int) ((1.0f - a) * sampleRate);
    const int hi = (int) ((2.0f - 1.99f * a) * sampleRate);
    return randomBetween (lo, juce::jmax (lo, hi));
}

int TapeChew::crinkleDuration() noexcept
{
    const float d = depth.get();
    const float a = std::pow (frequency.get(), 0.1f);
    const float o = 0.8f * d + 0.2f;
    const int lo = (int) (sampleRate * (1.0f - a));
    const int hi = (int) (sampleRate * ((1.0f - a) + o - (o - (0.01f * d + 0.001f)) * a));
    return randomBetween (lo, juce::jmax (lo, hi));
}

void TapeChew::prepare (double newSampleRate, int) noexcept
{
    sampleRate = (float) newSampleRate;

    for (auto& ramp : mixRamps)
        ramp.reset ((int) std::floor (newSampleRate * 0.01));

    for (auto& ramp : powerRamps)
        ramp.reset ((int) std::floor (newSampleRate * 0.005));

    for (auto& lowpass : lowpasses)
        lowpass.prepare (sampleRate, (int) (newSampleRate * 0.02));

    crinkled = false;
    // flatDuration() reads the sampleRate member, so the new rate has to be stored before this
    // draw.
    samplesUntilChange = flatDuration();
    counter = 0;
}

// The power is taken of |x| and the sign restored, since pow() of a negative base with a
// fractional exponent gives NaN. For x = -0.5, mix 0.5 and power 2 the result is -0.125 - 0.25 =
// -0.375.
float TapeChew::shape (float x, float mix, float power) noexcept
{
    const float sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
    return sign * std::pow (std::abs (x), power) * mix + (1.0f - mix) * x;
}

void TapeChew::process (float* const* channels, int n) noexcept
{
    const float f = frequency.get(), d = depth.get();
    // At 48 kHz this is 22000, so d = 0.5 gives a darkCut of 13500 Hz. At 44.1 kHz the first term
    // wins with 21609 Hz, which stays below half the sample rate.
    const float maxCut = juce::jmin (0.49f * sampleRate, 22000.0f);
    const float span = maxCut - 5000.0f;
    const float darkCut = maxCut - d * span;

    const auto setCutoffs = [this] (float hz) noexcept {
        for (auto& lowpass : lowpasses)
            lowpass.setCutoff (hz);
    };

    if (f == 0.0f)
    {
        mixTarget = 0.0f;
        setCutoffs (maxCut);
    }
    else if (f == 1.0f)
    {
        mixTarget = 1.0f;
        powerTarget = 3.0f * d;
        setCutoffs (darkCut);
    }
    else if (counter < samplesUntilChange)
    {
        powerTarget = (2.0f * random.nextFloat() + 1.0f) * d;

        if (crinkled)
            setCutoffs (darkCut);
    }
    else
    {
        // The length is checked once per block, so a switch falls on a block start: with
        // 512-sample blocks, a stretch drawn as 3214 samples lasts 7 blocks, or 3584.
        counter = 0;
        crinkled = ! crinkled;

        if (! crinkled)
        {
            mixTarget = 0.0f;
            setCutoffs (maxCut);
            samplesUntilChange = flatDuration();
        }
        else
        {
            mixTarget = 1.0f;
            powerTarget = (2.0f * random.nextFloat() + 1.0f) * d;
            setCutoffs (darkCut);
            samplesUntilChange = crinkleDuration();
        }
    }

    for (size_t c = 0; c < 2; ++c)
    {
        mixRamps[c].setTargetValue (mixTarget);
        // Adding 1 makes a target of 0 the exponent 1, at which shape() returns x unchanged.
        powerRamps[c].setTargetValue (powerTarget + 1.0f);
    }

    // Channel 0 answers for both, as both get the same targets and advance by the same n. Shaping
    // goes on while the mix still glides to 0, so a crinkled stretch fades out.
    if (! (mixRamps[0].getTargetValue() == 0.0f && ! mixRamps[0].isSmoothing()))
    {
        for (size_t c = 0; c < 2; ++c)
        {
            float* x = channels[c];

            for (int i = 0; i < n; ++i)
            {
                const float m = mixRamps[c].getNextValue();
                const float p = powerRamps[c].getNextValue();
                x[i] = shape (x[i], m, p);
            }
        }
    }

    for (size_t c = 0; c < 2; ++c)
        lowpasses[c].process (channels[c], n);

    counter += n;
}

//==============================================================================
TapeDegrade::TapeDegrade() = default;

// The two noise generators get different seeds so that the channels do not carry identical hiss.
void TapeDegrade::setSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
    noises[0].random.setSeed (seed + 1);
    noises[1].random.setSeed (seed + 2);
}

// The draws come in a fixed order, cut-off 0, cut-off 1, then level; reordering them changes the
// result for a given seed. With amount 0.5 and variance 1, base is 2000 and each cut-off lands
// between about 333 and 3667 Hz before the rate limit.
void TapeDegrade::update() noexcept
{
    const float amt = amount.get(), dep = depth.get(), vari = variance.get();
    const float base = 200.0f * std::pow (100.0f, 1.0f - amt);
    const float spread = base / 0.6f;

    for (size_t c = 0; c < 2; ++c)
    {
        noises[c].target = dep * 0.5f * amt;
        lowpasses[c].setCutoff (juce::jmin (0.49f * sampleRate, (random.nextFloat() - 0.5f) * spread * vari + base));
    }

    const float e = juce::jmin (3.0f, (random.nextFloat() - 0.5f) * (36.0f * vari) - 18.0f * dep);
    outputGain = e > -100.0f ? std::pow (10.0f, e * 0.05f) : 0.0f;
}

void TapeDegrade::prepare (double newSampleRate, int) noexcept
{
    sampleRate = (float) newSampleRate;
    update();

    for (size_t c = 0; c < 2; ++c)
    {
        noises[c].current = noises[c].target;
        lowpasses[c].prepare (sampleRate, 20);
    }
}

void TapeDegrade::processNoise (float* const* channels, int n) noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        auto& noise = noises[c];
        float* x = channels[c];

        if (noise.target != noise.current)
        {
            for (int j = 0; j < n; ++j)
            {
                // t stops one step short of 1; the next block then starts at the target itself,
                // which continues the line without a jump.
                const float t = (float) j / (float) n;
                x[j] += ((1.0f - t) * noise.current + t * noise.target) * (noise.random.nextFloat() - 0.5f);
            }

            noise.current = noise.target;
        }
        else
        {
            for (int j = 0; j < n; ++j)
                x[j] += (noise.random.nextFloat() - 0.5f) * noise.target;
        }
    }

    // Applied after the hiss, so the level change scales the hiss too. With depth and variance at
    // 0 the gain is exactly 1 and this is skipped.
    if (outputGain != 1.0f)
        for (size_t c = 0; c < 2; ++c)
        {
            if (outputGain == 0.0f)
                juce::FloatVectorOperations::clear (channels[c], n);
            else
                juce::FloatVectorOperations::multiply (channels[c], outputGain, n);
        }
}

//==============================================================================
TapeWowFlutter::TapeWowFlutter() = default;

void TapeWowFlutter::prepare (double newSampleRate, int blockSize)
{
    sampleRate = (float) newSampleRate;
    const int rampLength = (int) std::floor (newSampleRate * 0.05);

    for (auto& hp : highPasses)
        hp.design (30.0f, sampleRate);

    delayLine.prepare ({ newSampleRate, (juce::uint32) juce::jmax (1, blockSize), 2 });
    delayLine.setDelay (0.0f);

    for (size_t c = 0; c < 2; ++c)
    {
        for (auto* ramp : { &wowRamps[c], &flutterRamps[c] })
        {
            ramp->setLength (rampLength);
            ramp->setCurrentAndTarget (0.001f);
        }

        phases[c] = {};
    }

    // Starting as bypassed makes the first modulated block fade in from the dry signal.
    bypassed = true;
    dryCopy.setSize (2, juce::jmax (1, blockSize), false, false, true);
}

float TapeWowFlutter::delayInSamples (float w, float v, float wowPhase, float phase1, float phase2, float phase3) noexcept
{
    return 350.0f + 1000.0f * w * (1.0f + std::cos (wowPhase))
           + v * (-230.0f * std::cos (phase1) - 80.0f * std::cos (phase2 + 10.210176f) - 99.0f * std::cos (phase3 - 0.31415927f));
}

void TapeWowFlutter::wrapPhases (int channel) noexcept
{
    auto& p = phases[(size_t) channel];

    // A loop rather than one subtraction, because a block can span several turns: at 300 Hz and 48
    // kHz, 512 samples make 3.2.
    for (auto* phase : { &p.wow, &p.f1, &p.f2, &p.f3 })
        while (*phase >= juce::MathConstants<float>::twoPi)
            *phase -= juce::MathConstants<float>::twoPi;
}

void TapeWowFlutter::modulate (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept
{
    // The terms below are in milliseconds and the rate cancels on conversion: D0 x msToSamples is
    // 350 samples at any rate, which matches delayInSamples().
    const float msToSamples = sampleRate / 1000.0f;
    const float W = 1000000.0f / sampleRate, D0 = 350000.0f / sampleRate;
    const float A1 = -230000.0f / sampleRate, A2 = -80000.0f / sampleRate, A3 = -99000.0f / sampleRate;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& p = phases[(size_t) c];
        float* x = buffer.getWritePointer (c);

        for (int i = 0; i < n; ++i)
        {
            p.wow += wowIncrement;
            p.f1 += increment1;
            p.f2 += increment2;
            p.f3 += increment3;

            const float w = wowRamps[(size_t) c].getNextValue();
            const float v = flutterRamps[(size_t) c].getNextValue();
            const float ms = v * (A1 * std::cos (p.f1) + A2 * std::cos (p.f2 + 10.210176f) + A3 * std::cos (p.f3 - 0.31415927f))
                             + W * w * std::cos (p.wow) + D0 + W * w;
            // The line holds one delay value for both channels, so it is set right before each
            // push and pop.
            delayLine.setDelay (juce::jlimit (0.0f, (float) (delayCapacity - 1), ms * msToSamples));
            delayLine.pushSample (c, x[i]);
            x[i] = delayLine.popSample (c);
        }

        wrapPhases (c);
    }
}

void TapeWowFlutter::process (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    // An unprepared stage has an empty dryCopy, so n becomes 0 and no sample is touched.
    n = juce::jmin (n, dryCopy.getNumSamples());

    const float wd = wowDepth.get(), fd = depth.get();
    // The floor keeps the targets above zero, which a multiplicative glide could neither reach nor
    // leave. A wow depth of 0.2 gives 0.008; below 0.1 the floor applies.
    const float wowTarget = juce::jmax (wd * wd * wd, 0.001f);
    const float flutterTarget = juce::jmax (std::sqrt (fd * fd * fd * 81.0f / 625.0f), 0.001f);

    for (size_t c = 0; c < 2; ++c)
    {
        wowRamps[c].setTarget (wowTarget);
        flutterRamps[c].setTarget (flutterTarget);
    }

    const float twoPiOverRate = juce::MathConstants<float>::twoPi / sampleRate;
    wowIncrement = (std::pow (4.5f, wowRate.get()) - 1.0f) * twoPiOverRate;
    const float f = 0.1f * std::pow (1000.0f, rate.get());
    increment1 = f * twoPiOverRate;
    increment2 = f * 2.0f * twoPiOverRate;
    increment3 = f * 3.0f * twoPiOverRate;

    const bool bypassNow = wowRamps[0].getTarget() == 0.001f && flutterRamps[0].getTarget() == 0.001f;
    const bool bypassBefore = bypassed;

    if (! bypassBefore && ! bypassNow)
    {
        modulate (buffer, numChannels, n);
    }
    else if (bypassBefore != bypassNow)
    {
        // Taken before modulate() overwrites the buffer, as the crossfade needs both signals.
        for (int c = 0; c < numChannels; ++c)
            dryCopy.copyFrom (c, 0, buffer, c, 0, n);

        modulate (buffer, numChannels, n);

        for (int c = 0; c < numChannels; ++c)
        {
            float* x = buffer.getWritePointer (c);
            const float* dry = dryCopy.getReadPointer (c);

            for (int j = 0; j < n; ++j)
            {
                const float t = (float) j / (float) n;
                x[j] = bypassNow ? x[j] * (1.0f - t) + dry[j] * t : x[j] * t + dry[j] * (1.0f - t);
            }
        }
    }
    else
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& p = phases[(size_t) c];
            // Feeding zeros gradually replaces old audio in the line, while the phases keep
            // turning as if modulation were running.
            delayLine.setDelay (0.0f);

            for (int i = 0; i < n; ++i)
            {
                p.wow += wowIncrement;
                p.f1 += increment1;
                p.f2 += increment2;
                p.f3 += increment3;
                delayLine.pushSample (c, 0.0f);
                delayLine.popSample (c);
            }

            wrapPhases (c);
        }
    }

    bypassed = bypassNow;

    // Runs in passed-through blocks as well, so the filter state has no gap when modulation starts
    // or stops.
    for (int c = 0; c < numChannels; ++c)
        highPasses[(size_t) c].process (buffer.getWritePointer (c), n);
}
} // namespace brcdsp
