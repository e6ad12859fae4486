#include "dsp/effects/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <type_traits>

namespace brcdsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double ln2 = 0.69314718055994530942;
const double shapeBandwidth = std::sinh (ln2 / 2.0 * 1.8999686269529916); // about 0.70711

int nextPowerOfTwo (int n)
{
    int size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

double clampFrequency (double f) noexcept
{
    if (! std::isfinite (f))
        return 1.0e-6;
    return std::max (1.0e-6, std::min (0.499, f));
}

/** An unbiased index in 0 .. count - 1 by rejection, the same on every standard library. */
std::uint32_t uniformIndex (std::mt19937& generator, std::uint32_t count) noexcept
{
    const std::uint64_t range = 4294967296ull;
    const std::uint64_t limit = range - range % count;

    for (;;)
    {
        const std::uint64_t v = generator();
        if (v < limit)
            return (std::uint32_t) (v % count);
    }
}

// The loop's fixed ratios 2^(e), e = +-1/16, +-3/16, +-5/16, +-7/16.
const double loopExponents[8] { 1.0 / 16, -1.0 / 16, 3.0 / 16, -3.0 / 16, 5.0 / 16, -5.0 / 16, 7.0 / 16, -7.0 / 16 };

// Barycentric constants of the 8-point Lagrange read: 1 / prod over j != i of (i - j).
struct LagrangeConstants
{
    double w[8];

    LagrangeConstants()
    {
        for (int i = 0; i < 8; ++i)
        {
            double product = 1.0;
            for (int j = 0; j < 8; ++j)
                if (j != i)
                    product *= (double) (i - j);
            w[i] = 1.0 / product;
        }
    }
};

const LagrangeConstants lagrange;

struct Limits
{
    double low, high, fallback;
};

double clampTo (double v, const Limits& l) noexcept
{
    return std::isfinite (v) ? std::max (l.low, std::min (l.high, v)) : l.fallback;
}
} // namespace

//==============================================================================
void ReverbEngine::designBiquad (Biquad& filter, FilterType type, double f, double inv2Q, double shelfA) noexcept
{
    f = clampFrequency (f);
    const double w0 = 2.0 * pi * f;
    const double cw = std::cos (w0), sw = std::sin (w0);
    const double alpha = sw * inv2Q;
    const double A = shelfA;
    const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;

    switch (type)
    {
        case FilterType::lowPass:
            b0 = (1.0 - cw) / 2.0; b1 = 1.0 - cw; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case FilterType::highPass:
            b0 = (1.0 + cw) / 2.0; b1 = -(1.0 + cw); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case FilterType::lowShelf:
            b0 = A * ((A + 1) - (A - 1) * cw + twoSqrtAAlpha);
            b1 = 2 * A * ((A - 1) - (A + 1) * cw);
            b2 = A * ((A + 1) - (A - 1) * cw - twoSqrtAAlpha);
            a0 = (A + 1) + (A - 1) * cw + twoSqrtAAlpha;
            a1 = -2 * ((A - 1) + (A + 1) * cw);
            a2 = (A + 1) + (A - 1) * cw - twoSqrtAAlpha;
            break;
        case FilterType::highShelf:
            b0 = A * ((A + 1) + (A - 1) * cw + twoSqrtAAlpha);
            b1 = -2 * A * ((A - 1) + (A + 1) * cw);
            b2 = A * ((A + 1) + (A - 1) * cw - twoSqrtAAlpha);
            a0 = (A + 1) - (A - 1) * cw + twoSqrtAAlpha;
            a1 = 2 * ((A - 1) - (A + 1) * cw);
            a2 = (A + 1) - (A - 1) * cw - twoSqrtAAlpha;
            break;
    }

    filter.b0 = (float) (b0 / a0);
    filter.b1 = (float) (b1 / a0);
    filter.b2 = (float) (b2 / a0);
    filter.a1 = (float) (a1 / a0);
    filter.a2 = (float) (a2 / a0);
}

void ReverbEngine::hadamard8 (float* v) noexcept
{
    for (int h = 1; h < 8; h <<= 1)
        for (int i = 0; i < 8; i += 2 * h)
            for (int j = i; j < i + h; ++j)
            {
                const float a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
}

void ReverbEngine::householder8 (float* v) noexcept
{
    float sum = 0;
    for (int j = 0; j < 8; ++j)
        sum += v[j];
    sum *= 0.25f;
    for (int j = 0; j < 8; ++j)
        v[j] -= sum;
}

std::array<int, 8> ReverbEngine::drawDelays (std::uint32_t seed, double span) noexcept
{
    std::mt19937 generator (seed);
    std::array<int, 8> d {};

    for (std::uint32_t i = 0; i < 8; ++i)
    {
        const double u = (double) generator() * (1.0 / 4294967296.0);
        d[i] = (int) std::floor (span * (u + (double) i) / 8.0);
        std::swap (d[i], d[uniformIndex (generator, i + 1)]);
    }

    return d;
}

//==============================================================================
void ReverbEngine::MultiDelay::size (int newStride)
{
    stride = std::max (1, newStride);
    const int ringSize = nextPowerOfTwo (8 * stride);
    ring.assign ((size_t) ringSize, 0.0f);
    mask = ringSize - 1;
    write = 0;
}

void ReverbEngine::MultiDelay::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    write = 0;
}

float ReverbEngine::MultiDelay::readFractional (int c, double delay) const noexcept
{
    // Eight points centred on the delay (points 3 and 4 around it) wherever the ring allows, so
    // that the read has exactly the asked delay.
    const int whole = (int) std::floor (delay);
    const int first = std::max (0, std::min (stride - 8, whole - 3));
    const double x = delay - (double) first;

    double left[8], right[8];
    left[0] = 1.0;
    for (int i = 1; i < 8; ++i)
        left[i] = left[i - 1] * (x - (double) (i - 1));
    right[7] = 1.0;
    for (int i = 6; i >= 0; --i)
        right[i] = right[i + 1] * (x - (double) (i + 1));

    double sum = 0.0;
    for (int i = 0; i < 8; ++i)
        sum += lagrange.w[i] * left[i] * right[i] * (double) at (c, first + i);

    return (float) sum;
}

//==============================================================================
void ReverbEngine::PitchShifter::configure (float maxDelaySamples)
{
    maxDelay = std::max (4.0f, maxDelaySamples);
    const int size = nextPowerOfTwo ((int) (maxDelay + 10.0f) + 4);
    ring.assign ((size_t) size, 0.0f);
    mask = size - 1;
    write = 0;
    grainLength = std::max (1.0f, maxDelay / 2.0f);
    crossfade = std::max (1.0e-6f, grainLength / 4.0f);
}

void ReverbEngine::PitchShifter::release()
{
    std::vector<float> (8, 0.0f).swap (ring);
    mask = 7;
    write = 0;
    maxDelay = 4;
    grainLength = 2;
    crossfade = 1;
}

void ReverbEngine::PitchShifter::reset (float phase) noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    write = 0;
    preFilter.clear();
    posA = grainLength * phase / 2.0f;
    posB = grainLength * (phase + 1.0f) / 2.0f;
    crossfade = std::max (grainLength / 2.0f, 1.0e-6f);
    polarityA = polarityB = 1.0f;
}

void ReverbEngine::PitchShifter::setShape (float newRate, float grainSamples, float newRandomness) noexcept
{
    rate = std::isfinite (newRate) ? newRate : 1.0f;
    grainLength = std::isfinite (grainSamples) ? std::max (1.0f, std::min (maxDelay, grainSamples)) : 1.0f;
    randomness = std::isfinite (newRandomness) ? std::max (0.0f, std::min (1.0f, newRandomness)) : 0.0f;
}

// Inlined into process: eight reads a sample.
__attribute__ ((always_inline)) inline float ReverbEngine::PitchShifter::read (float position) const noexcept
{
    position = std::max (0.0f, std::min (maxDelay, position));
    const int n = (int) position;
    const float f = position - (float) n;
    const float p0 = ring[(size_t) ((write - n) & mask)];
    const float p1 = ring[(size_t) ((write - n - 1) & mask)];
    const float p2 = ring[(size_t) ((write - n - 2) & mask)];
    const float p3 = ring[(size_t) ((write - n - 3) & mask)];
    return p1 + 0.5f * f * (p2 - p0 + f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + f * (3.0f * (p1 - p2) + p3 - p0)));
}

float ReverbEngine::PitchShifter::process (float x) noexcept
{
    const float tapA = read (posA);
    const float tapB = read (posB);

    write = (write + 1) & mask;
    ring[(size_t) write] = preFilter.process (x);

    const float w = std::max (crossfade, 1.0e-9f);
    const float t = posA / w;
    const float s = t * t * (3.0f - 2.0f * t);
    const float oldA = polarityA, oldB = polarityB;

    posA += 1.0f - rate;
    posB += 1.0f - rate;

    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof (bits));
    const std::uint32_t e = (bits ^ (bits >> 8) ^ (bits >> 16) ^ (bits >> 24)) & 0xffu;
    const float sign = (e & 1u) != 0 ? 1.0f : -1.0f;
    const float newGrain = (1.0f - (float) e / 256.0f * randomness) * grainLength * 0.5f;

    if (posA < 0.0f)
    {
        posA = posB;
        crossfade = std::max (posB, 1.0e-6f);
        polarityA = oldB;
        polarityB = sign;
        posB = posB + newGrain;
    }
    else if (posA >= crossfade)
    {
        posB = posA;
        posA = 0.0f;
        crossfade = std::max (std::min (maxDelay - posB, newGrain), 1.0e-6f);
        polarityB = oldA;
        polarityA = sign;
    }

    return tapB * (1.0f - s) * oldB + tapA * oldA * s;
}

//==============================================================================
ReverbEngine::ReverbEngine()
    : floatParams { &dry, &wet, &roomMs, &decay, &early, &detune, &lowCutHz, &lowDamp, &highCutHz, &highDamp,
                    &shimmerInput, &shimmerFeedback, &shimmerToneHz, &grainMs, &grainRandom },
      intParams { &shimmerSemitones, &shimmerReverse }
{
    const double defaults[15] { 1.0, 0.5, 80, 1, 1.5, 2, 80, 1.5, 12000, 2.5, 0.1, 1, 8000, 150, 0.5 };

    for (size_t i = 0; i < floatParams.size(); ++i)
        *floatParams[i] = { defaults[i], defaults[i], defaults[i], defaults[i] };

    shimmerSemitones = { 12, 12, 12, 12 };
    shimmerReverse = {};

    struct Row
    {
        double capacity, length;
        std::uint32_t seed;
        bool randomised, toZero;
    };

    const Row rows[6] { { 0.125, 0.125, 1842388709u, true, false }, { 1, 1, 2271695781u, true, true },
                        { 0.5, 0.5, 1500831556u, true, true },       { 0.25, 0.25, 2363226086u, true, true },
                        { 1.6, 1, 0u, false, false },                { 0.25, 0.25, 199090545u, true, true } };

    for (size_t d = 0; d < 6; ++d)
    {
        delays[d].capacityFactor = rows[d].capacity;
        delays[d].lengthFactor = rows[d].length;
        delays[d].seed = rows[d].seed;
        delays[d].randomised = rows[d].randomised;
        delays[d].shortestToZero = rows[d].toZero;
    }

    for (int k = 1; k <= 3; ++k)
    {
        cosines[(size_t) k - 1] = (float) std::cos (k * pi / 8.0);
        sines[(size_t) k - 1] = (float) std::sin (k * pi / 8.0);
    }
}

void ReverbEngine::configure (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate > 0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    maxBlock = std::max (1, maxBlockSize);
    detuneDepth = std::max (1.0e-6, detuneDepthMs * 0.001 * sampleRate);

    const double roomMax = maxRoomMs * 0.001 * sampleRate;

    for (size_t d = 0; d < delays.size(); ++d)
    {
        const double capacity = roomMax * delays[d].capacityFactor + (d == 4 ? detuneDepth : 0.0);
        delays[d].size ((int) std::ceil (capacity) + 1);
    }

    for (auto& s : shifters)
        s.configure ((float) (sampleRate / 2.0));

    clearMemories();
    redraw = true;
}

void ReverbEngine::release()
{
    for (auto& d : delays)
    {
        std::vector<float> (8, 0.0f).swap (d.ring);
        d.stride = 1;
        d.mask = 7;
        d.write = 0;
    }

    for (auto& s : shifters)
        s.release();

    clearMemories();
    redraw = true;
}

void ReverbEngine::clearMemories() noexcept
{
    for (auto& d : delays)
        d.clear();
    for (auto& f : outputFilters)
        f.clear();
    for (auto& f : shelves)
        f.clear();

    const float phases[4] { 0.0f, 0.5f, 0.25f, 0.75f };
    for (size_t i = 0; i < shifters.size(); ++i)
        shifters[i].reset (phases[i]);

    lfoPhase = 0.0;
    fadePosition = 0.0;
    pristine = true;
}

void ReverbEngine::reset() noexcept
{
    const auto now = sanitised (Source::value);

    for (size_t i = 0; i < floatParams.size(); ++i)
    {
        auto& q = *floatParams[i];
        q.from = q.to;
        q.to = now.v[i];
        q.last = q.value;
    }

    const int ints[2] { now.semitones, now.reverse };

    for (size_t i = 0; i < intParams.size(); ++i)
    {
        auto& q = *intParams[i];
        q.from = q.to;
        q.to = ints[i];
        q.last = q.value;
    }

    clearMemories();
    redraw = true;
}

ReverbEngine::Latched ReverbEngine::sanitised (Source source) const noexcept
{
    // A shifter's ring holds half a second. Filter frequencies keep off the bottom of the band,
    // where single-precision biquads lose their stability (a 1e-6 cycle high-pass grows).
    const double maxGrainMs = 500.0;
    const Limits limits[numFloatParams] { { 0, 4, 1 },          { 0, 4, 0.5 },       { 0.1, maxRoomMs, 80 }, { 0.01, 100, 1 },
                                          { 0, 10, 1.5 },       { 0, 100, 2 },       { 10, 1.0e5, 80 },      { 0, 20, 1.5 },
                                          { 100, 1.0e5, 12000 }, { 0, 20, 2.5 },      { 0, 1, 0.1 },          { 0, 10, 1 },
                                          { 100, 1.0e5, 8000 },  { 0, maxGrainMs, 150 }, { 0, 1, 0.5 } };
    Latched out;

    for (size_t i = 0; i < floatParams.size(); ++i)
    {
        const auto& q = *floatParams[i];
        out.v[i] = clampTo (source == Source::to ? q.to : (source == Source::from ? q.from : q.value), limits[i]);
    }

    const auto pick = [source] (const IntParam& q) { return source == Source::to ? q.to : (source == Source::from ? q.from : q.value); };
    out.semitones = std::max (-24, std::min (24, pick (shimmerSemitones)));
    out.reverse = pick (shimmerReverse) != 0 ? 1 : 0;
    return out;
}

void ReverbEngine::drawAll (double room) noexcept
{
    for (size_t d = 0; d < delays.size(); ++d)
    {
        auto& m = delays[d];
        m.from = m.to;

        if (m.randomised)
        {
            m.to = drawDelays (m.seed, room * m.lengthFactor);

            if (m.shortestToZero)
            {
                const int shortest = *std::min_element (m.to.begin(), m.to.end());
                for (auto& v : m.to)
                    v -= shortest;
            }
        }
        else
        {
            for (size_t c = 0; c < 8; ++c)
                m.to[c] = (int) std::floor (room * std::pow (2.0, loopExponents[c]));
        }

        // Every delay stays inside its channel's region.
        for (auto& v : m.to)
            v = std::max (0, std::min (m.stride - 1, v));
    }
}

std::array<int, 8> ReverbEngine::getDelays (int which) const noexcept
{
    return delays[(size_t) juce::jlimit (0, 5, which)].to;
}

size_t ReverbEngine::getMemoryBytes() const noexcept
{
    size_t bytes = 0;
    for (const auto& d : delays)
        bytes += d.ring.size() * sizeof (float);
    for (const auto& s : shifters)
        bytes += s.getRingSize() * sizeof (float);
    return bytes;
}

void ReverbEngine::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    numSamples = std::min (numSamples, buffer.getNumSamples());
    process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

void ReverbEngine::process (float* left, float* right, int numSamples) noexcept
{
    const int length = std::min (numSamples, maxBlock);

    if (length <= 0 || left == nullptr || right == nullptr)
        return;

    juce::ScopedNoDenormals noDenormals;

    // 1. Latching and the crossfade.
    const double fadeLength = 0.02 * sampleRate;
    const double p = fadePosition;
    // A crossfade of a whole number of blocks ends on its last block despite the rounding of
    // the sum of its steps.
    const double endTolerance = 1.0e-9;
    double end = p + (double) length / fadeLength;
    double step = end >= 1.0 - endTolerance ? (1.0 - p) / (double) length : 1.0 / fadeLength;

    if (p == 0.0)
    {
        const auto now = sanitised (Source::value);
        bool changed = false;

        for (size_t i = 0; i < floatParams.size(); ++i)
        {
            auto& q = *floatParams[i];
            q.from = q.to;
            q.to = now.v[i];
            changed = changed || q.to != q.from || std::isnan (q.value);
        }

        const int ints[2] { now.semitones, now.reverse };

        for (size_t i = 0; i < intParams.size(); ++i)
        {
            auto& q = *intParams[i];
            q.from = q.to;
            q.to = ints[i];
            changed = changed || q.to != q.from;
        }

        if (! changed)
            step = end = 0.0;
    }

    const bool blockFades = step != 0.0;
    const auto A = sanitised (Source::from);
    const auto B = sanitised (Source::to);
    const auto now = sanitised (Source::value);

    // 3. Values of the block.
    blockMs = (double) length * 1000.0 / sampleRate;

    if (redraw)
        drawAll (A.v[iRoom] * 0.001 * sampleRate);

    if (blockFades && p == 0.0)
        drawAll (B.v[iRoom] * 0.001 * sampleRate);

    // The faded values: dry, wet, loop gain g, input gain k, early gain, the input-shimmer and
    // the loop-shimmer weights.
    using Faded = std::array<double, 9>;

    const auto derive = [this] (const Latched& x)
    {
        const double room = x.v[iRoom], decaySeconds = x.v[iDecay];
        const float exponent = -20.0f / (float) decaySeconds * (float) (room * 0.001);
        const double g = std::pow (10.0, (double) exponent * 0.05);
        const double denominator = 1.0 - std::pow (g, 100.0 / room);
        const double ratio = (1.0 - g) / denominator;
        const double k = denominator > 0.0 && std::isfinite (ratio) ? std::sqrt (ratio) / 64.0 : 1.0 / 64.0;
        const double m = x.v[iShimmerInput];
        const double seconds = (blockMs + room) * 0.001;
        const double n = 1.0 - std::pow (10.0, -seconds * (x.v[iShimmerFeedback] + 1.0e-10) / std::sqrt (feedbackDecayFactor * decaySeconds));
        return Faded { x.v[iDry], x.v[iWet], g, k, x.v[iEarly] * 0.35, 1.0 - m * m, 2.0 * m * (2.0 - m), 1.0 - n * n, 2.0 * n * (2.0 - n) };
    };

    const Faded fa = derive (A), fb = derive (B);
    float ramp[9], rampStep[9];

    for (size_t i = 0; i < 9; ++i)
    {
        ramp[i] = (float) (fa[i] + (fb[i] - fa[i]) * p);
        rampStep[i] = (float) ((fb[i] - fa[i]) * step);
    }

    // Filters and shifters from the current values.
    {
        const double gTo = fb[2];
        designBiquad (outputFilters[0], FilterType::highPass, now.v[iLowCut] / sampleRate, 1.0);
        designBiquad (outputFilters[2], FilterType::lowPass, now.v[iHighCut] / sampleRate, 1.0);
        outputFilters[1].copyCoefficients (outputFilters[0]);
        outputFilters[3].copyCoefficients (outputFilters[2]);

        const auto shelfQ = [] (double f, double factor)
        {
            f = clampFrequency (f);
            const double w0 = 2.0 * pi * f;
            const double t = std::tan (pi * f * factor) * (std::cos (w0) + 1.0) / std::sin (w0);
            return 0.5 / t - 0.5 * t;
        };

        const double fLow = (now.v[iLowCut] + 100.0) / sampleRate;
        const float lowGain = (float) std::pow (gTo, now.v[iLowDamp]);
        designBiquad (shelves[0], FilterType::lowShelf, fLow, shelfQ (fLow, std::sqrt (2.0) - 1.0),
                      std::sqrt (std::max (0.001f, lowGain)));

        const double q = shapeBandwidth;
        const double fHigh = now.v[iHighCut] * 0.5 / sampleRate;
        const float highGain = (float) std::pow (gTo, now.v[iHighDamp]);
        designBiquad (shelves[1], FilterType::highShelf, fHigh, shelfQ (fHigh, std::sqrt (q * q + 1.0) - q),
                      std::sqrt (std::max (0.001f, highGain)));

        for (size_t j = 1; j < 8; ++j)
        {
            shelves[2 * j].copyCoefficients (shelves[0]);
            shelves[2 * j + 1].copyCoefficients (shelves[1]);
        }

        const float r = std::pow (2.0f, (float) now.semitones / 12.0f);
        const double grain = now.v[iGrain] * 0.001 * sampleRate;

        for (size_t i = 0; i < shifters.size(); ++i)
        {
            auto& s = shifters[i];
            designBiquad (s.preFilter, FilterType::lowPass, now.v[iTone] / ((double) r * sampleRate), shapeBandwidth);
            const float rate = i < 2 && now.reverse == 1 ? -r : r;
            s.setShape (rate, (float) grain, (float) now.v[iGrainRandom]);
        }
    }

    double lfoRate = std::sqrt (now.v[iRoom] * 0.001) * now.v[iDetune] * 0.0004 / std::max (detuneDepth, 1.0e-9);
    if (! std::isfinite (lfoRate))
        lfoRate = 0.0;
    const bool lfoMoves = lfoRate != 0.0;

    auto& d0 = delays[0];
    auto& d1 = delays[1];
    auto& d2 = delays[2];
    auto& d3 = delays[3];
    auto& loop = delays[4];
    auto& earlyDelay = delays[5];
    const float c1 = cosines[0], c2 = cosines[1], c3 = cosines[2];
    const float s1 = sines[0], s2 = sines[1], s3 = sines[2];

    // 5. The sample loop, made once for each combination of a crossfade and a moving detune so
    // that neither is tested per sample and channel.
    const auto sampleLoop = [&] (auto fadingKind, auto lfoKind) noexcept
    {
        constexpr bool fading = decltype (fadingKind)::value;
        constexpr bool lfoRuns = decltype (lfoKind)::value;

        for (int i = 0; i < length; ++i)
        {
            const float fade = (float) (p + (double) i * step);
            const float dryGain = ramp[0], wetGain = ramp[1], g = ramp[2], k = ramp[3], earlyGain = ramp[4];
            const float in1 = ramp[5], in2 = ramp[6], loop1 = ramp[7], loop2 = ramp[8];

            const float inL = left[i], inR = right[i];
            const float xL = inL * k, xR = inR * k;

            float s[8] { xL, xR, xL * c1 + xR * s1, xR * c1 - xL * s1, xL * c2 + xR * s2, xR * c2 - xL * s2,
                         xL * c3 + xR * s3, xR * c3 - xL * s3 };

            d0.push (s);
            d0.read (s, fading, fade);
            hadamard8 (s);
            d1.push (s);
            d1.read (s, fading, fade);

            const float a = shifters[0].process (s[4]);
            const float b = shifters[1].process (s[5]);
            for (auto& v : s)
                v *= in1;
            s[3] += in2 * a;
            s[2] += in2 * b;

            float h[8];
            std::copy (s, s + 8, h);
            hadamard8 (h);

            float l[8];
            loop.read (l, fading, fade);

            if constexpr (lfoRuns)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const double o = detuneDepth * (1.0 + std::cos (2.0 * pi * lfoPhase - 2.0 * pi * (double) c / 3.0)) / 2.0;
                    const float current = loop.readFractional (c, (double) loop.to[(size_t) c] + o);
                    l[c] = fading ? loop.readFractional (c, (double) loop.from[(size_t) c] + o) * (1.0f - fade) + current * fade : current;
                }
            }

            householder8 (l);

            float u[8];
            for (int j = 0; j < 8; ++j)
            {
                l[j] = shelves[(size_t) (2 * j + 1)].process (shelves[(size_t) (2 * j)].process (l[j]));
                u[(j + 3) & 7] = l[j] * g + h[j];
            }

            const float la = shifters[2].process (u[3]);
            const float lb = shifters[3].process (u[4]);
            for (auto& v : u)
                v *= loop1;
            u[5] += loop2 * la;
            u[6] += loop2 * lb;
            loop.push (u);

            float e[8];
            earlyDelay.push (h);
            earlyDelay.read (e, fading, fade);
            hadamard8 (e);
            for (int j = 0; j < 8; ++j)
                s[j] = e[j] * earlyGain + l[j];

            d2.push (s);
            d2.read (s, fading, fade);
            hadamard8 (s);
            d3.push (s);
            d3.read (s, fading, fade);

            float yL = s[0] + (s[2] * c1 - s[3] * s1) + (s[4] * c2 - s[5] * s2) + (s[6] * c3 - s[7] * s3);
            float yR = s[1] + (s[2] * s1 + s[3] * c1) + (s[4] * s2 + s[5] * c2) + (s[6] * s3 + s[7] * c3);
            yL = outputFilters[2].process (outputFilters[0].process (yL));
            yR = outputFilters[3].process (outputFilters[1].process (yR));

            left[i] = dryGain * inL + wetGain * yL;
            right[i] = dryGain * inR + wetGain * yR;

            for (int v = 0; v < 9; ++v)
                ramp[v] += rampStep[v];

            lfoPhase += lfoRate;
            if (! std::isfinite (lfoPhase))
                lfoPhase = 0.0;
            lfoPhase -= std::floor (lfoPhase);
        }
    };

    using Yes = std::true_type;
    using No = std::false_type;

    // Memories that hold nothing but cleared samples, fed positive zeros, give back positive
    // zeros and write positive zeros into every ring (the network is linear, its gains and mixes
    // keep the sign of a zero that reaches a shifter): only the clocks move. Those are moved
    // exactly as the loop moves them (ring positions, the shifters with their grains, which
    // read the bits of their input, and the detune LFO), so the block's samples, left as they
    // are, and every later sample equal what the full loop would give. A crossfade runs the
    // loop: its ramped weights may round below 0 and turn a zero's sign.
    bool silentInput = silenceShortcut && pristine && ! blockFades;

    for (int i = 0; i < length && silentInput; ++i)
    {
        std::uint32_t l = 0, r = 0;
        std::memcpy (&l, left + i, sizeof (l));
        std::memcpy (&r, right + i, sizeof (r));
        silentInput = (l | r) == 0;
    }

    if (silentInput)
    {
        for (int i = 0; i < length; ++i)
        {
            for (auto& d : delays)
                d.write = (d.write + 1) & d.mask;

            for (auto& shifter : shifters)
                shifter.process (0.0f);

            lfoPhase += lfoRate;
            if (! std::isfinite (lfoPhase))
                lfoPhase = 0.0;
            lfoPhase -= std::floor (lfoPhase);
        }
    }
    else
    {
        pristine = false;

        if (blockFades)
            lfoMoves ? sampleLoop (Yes {}, Yes {}) : sampleLoop (Yes {}, No {});
        else
            lfoMoves ? sampleLoop (No {}, Yes {}) : sampleLoop (No {}, No {});
    }

    fadePosition = end >= 1.0 - endTolerance ? 0.0 : end;
    redraw = false;

    for (auto* q : floatParams)
        q->last = q->value;
    for (auto* q : intParams)
        q->last = q->value;

    if (! std::isfinite (lfoPhase))
        lfoPhase = 0.0;
    lfoPhase -= std::floor (lfoPhase);
}
} // namespace brcdsp
