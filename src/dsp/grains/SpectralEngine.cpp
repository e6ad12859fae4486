/*
 * Resynthesises two channels from magnitude spectra: incoming samples fill a 16-bit ring,
 * overlapping windowed frames are transformed, and the rebuilt frames are added into a second ring
 * that feeds the output. exchangeSamples moves samples and counts the frames that have fallen due;
 * processFrames works them off separately, so the transforms can be spread over calls. A frame's
 * magnitudes go into stores that are blended by position, warped, shifted and shaped, then joined
 * with running phases. Both channels use the same transform arrays and scratch, so frames must run
 * one after another. init supplies the memory and the random generator and must precede frame
 * processing.
 */
#include "dsp/grains/SpectralEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brcdsp::grains
{
namespace
{
/** The window: w[i] = sin (pi / 2 f (i / 2048)) on the rising half, mirrored, where f is a
    monotone cubic through the points that give the window's telling values and satisfies
    f(x) + f(1 - x) = 1, which makes w[i]^2 + w[i + 2048]^2 = 1. */
struct Tables
{
    Tables()
    {
        const double halfPi = juce_halfPi();
        // Rising-half knots (x = i / 2048) and the window values there.
        const double lowX[] { 0.0, 1.0 / 2048.0, 256.0 / 2048.0, 512.0 / 2048.0 };
        const double lowW[] { 0.0, 0.000173, 0.16406, 0.35987 };
        double xs[9], fs[9];

        // fs holds the angle fraction f, not the window value; asin undoes the sine applied
        // further down. Knots 5 to 8 mirror knots 3 to 0 as 1 - f, and the middle knot at 0.5
        // gives sin (pi / 4) = 0.7071.
        for (int k = 0; k < 4; ++k)
        {
            xs[k] = lowX[k];
            fs[k] = std::asin (lowW[k]) / halfPi;
            xs[8 - k] = 1.0 - lowX[k];
            fs[8 - k] = 1.0 - fs[k];
        }
        xs[4] = 0.5;
        fs[4] = 0.5;

        // Monotone cubic Hermite slopes (Fritsch-Carlson).
        double delta[8], slope[9];
        for (int k = 0; k < 8; ++k)
            delta[k] = (fs[k + 1] - fs[k]) / (xs[k + 1] - xs[k]);
        slope[0] = delta[0];
        slope[8] = delta[7];
        // The harmonic mean stays within twice the smaller neighbouring slope, which keeps the
        // cubic from overshooting its knots. The zero case also avoids dividing by a flat
        // interval's slope.
        for (int k = 1; k < 8; ++k)
            slope[k] = delta[k - 1] * delta[k] <= 0.0 ? 0.0
                                                      : 2.0 / (1.0 / delta[k - 1] + 1.0 / delta[k]);

        const auto f = [&] (double x) {
            int k = 0;
            // The bound k < 7 keeps x = 1 in the last interval.
            while (k < 7 && x > xs[k + 1])
                ++k;
            const double h = xs[k + 1] - xs[k];
            const double t = (x - xs[k]) / h;
            const double t2 = t * t, t3 = t2 * t;
            return (2 * t3 - 3 * t2 + 1) * fs[k] + (t3 - 2 * t2 + t) * h * slope[k] + (-2 * t3 + 3 * t2) * fs[k + 1]
                   + (t3 - t2) * h * slope[k + 1];
        };

        for (int i = 0; i <= 2048; ++i)
        {
            const double value = std::sin (halfPi * f (i / 2048.0));
            window[(size_t) i] = (float) value;
            // i = 0 would land on index 4096, past the end, and i = 2048 is its own mirror image.
            if (i > 0 && i < 2048)
                window[(size_t) (4096 - i)] = (float) value;
        }

        // Angles are counted in 65536ths of a turn, so that they wrap naturally in 16 bits. The
        // top entry is set apart, one below the quarter turn of 16384.
        for (int j = 0; j < 512; ++j)
            asinTable[(size_t) j] = (std::int32_t) (std::asin (j / 512.0) * 65536.0 / (2.0 * juce_pi()));
        asinTable[512] = 16383;

        // One and a quarter turns, so that a cosine is read 256 entries further on without
        // wrapping: the highest index used is 1023 + 256 = 1279.
        for (int j = 0; j <= 1280; ++j)
            sine[(size_t) j] = (float) std::sin (2.0 * juce_pi() * j / 1024.0);
    }

    static double juce_pi() { return 3.14159265358979323846; }
    static double juce_halfPi() { return juce_pi() / 2.0; }

    std::array<float, 4096> window {};
    std::array<std::int32_t, 513> asinTable {};
    std::array<float, 1281> sine {};
};

// Filled once during static initialisation and constant afterwards, so engines on different
// threads can read it without locking.
const Tables tables;

// Each row holds the cubic, square, linear and constant coefficients of a curve over the frequency
// axis scaled to 0 .. 1. Row 2 is the identity. The last row repeats the one before it, so
// blending from row 4 to row 5 stays in bounds and changes nothing.
constexpr float warpRows[6][4] { { 10.5882f, -14.8824f, 5.2941f, 0.0f },  { -7.3333f, 9.0f, -1.7917f, 0.125f },
                                 { 0.0f, 0.0f, 1.0f, 0.0f },              { 0.0f, 0.5f, 0.5f, 0.0f },
                                 { -7.3333f, 9.5f, -2.4167f, 0.25f },     { -7.3333f, 9.5f, -2.4167f, 0.25f } };

// Takes a squared magnitude g and returns about its square root: a bit-level estimate of 1 / sqrt
// (g), one Newton step, then a multiplication by g. For g = 25 the result is about 4.99.
inline float fastMagnitude (float g) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &g, sizeof (bits));
    bits = 0x5F3759DF - (bits >> 1);
    float y;
    std::memcpy (&y, &bits, sizeof (y));
    y = y * (1.5f - 0.5f * g * y * y);
    return g * y;
}

inline std::int16_t clip16 (float v) noexcept
{
    if (v > 32767.0f)
        return 32767;
    // The negated comparison also catches NaN, whose conversion to int would be undefined.
    if (! (v > -32768.0f))
        return -32768;
    return (std::int16_t) (int) v;
}

// Reads the element after the whole part even when the fraction is zero, so data needs one
// readable entry beyond the highest position. The position must not be negative.
inline float interpolate (const float* data, float position) noexcept
{
    const auto whole = (int) position;
    return data[whole] + (data[whole + 1] - data[whole]) * (position - (float) whole);
}
} // namespace

SpectralEngine::SpectralEngine()
{
    RealFft::makeBitReversal (bitReversal);
    RealFft::makeRotationSteps (rotationSteps);
}

const float* SpectralEngine::window() noexcept
{
    return tables.window.data();
}

// Each area must hold areaBytes and be aligned for float. The areas and the generator are kept by
// pointer, so they have to outlive their use here. Calling it again wipes the rings, stores and
// phases.
void SpectralEngine::init (void* area0, void* area1, EngineRandom& generator) noexcept
{
    random = &generator;
    void* areas[2] { area0, area1 };
    frameCount = 0;

    for (int c = 0; c < 2; ++c)
    {
        auto* bytes = static_cast<std::uint8_t*> (areas[c]);
        std::memset (bytes, 0, areaBytes);
        transform[c] = reinterpret_cast<float*> (bytes);

        auto& ch = channels[(size_t) c];
        ch.analysis = reinterpret_cast<std::int16_t*> (bytes + fftSize * sizeof (float));
        ch.synthesis = ch.analysis + ringLength;
        ch.ioPosition = 0;
        ch.framePosition = 2 * hop;
        ch.samplesSinceHop = 0;
        ch.framesDue = 0;
        ch.framesDone = 0;

        auto* slots = bytes + fftSize * sizeof (float) + ringBytes;
        // An area is laid out as transform array, the two rings, then equal slots. The last slot
        // is reserved for the phases, which is why frameCount is one less than the slot count.
        const int slotCount = std::min (7, (areaBytes - (int) (fftSize * sizeof (float)) - ringBytes) / slotBytes);
        frameCount = slotCount - 1;

        for (int f = 0; f < 2; ++f)
            ch.frames[f] = reinterpret_cast<float*> (slots + f * slotBytes);

        ch.phase = reinterpret_cast<std::uint16_t*> (slots + (slotCount - 1) * slotBytes);
        ch.phaseStep = ch.phase + bins;
    }
}

void SpectralEngine::exchangeSamples (const float* input, float* output, int n) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        auto& ch = channels[(size_t) c];
        if (ch.analysis == nullptr)
            continue;

        for (int i = 0; i < n; ++i)
        {
            // Input and output are interleaved pairs. The same ring index is written in one ring
            // and read in the other, so a single position keeps the two in step.
            ch.analysis[ch.ioPosition] = clip16 (input[2 * i + c] * 32768.0f);
            output[2 * i + c] = (float) ch.synthesis[ch.ioPosition] * (1.0f / 16384.0f);

            if (++ch.ioPosition >= ringLength)
                ch.ioPosition = 0;

            // Only counts the frame; the transform waits for processFrames. The position of a late
            // frame is unaffected, but its samples are lost if the ring comes round before it
            // runs.
            if (++ch.samplesSinceHop >= hop)
            {
                ++ch.framesDue;
                ch.samplesSinceHop -= hop;
            }
        }
    }
}

int SpectralEngine::framesPending() const noexcept
{
    return (channels[0].framesDue - channels[0].framesDone) + (channels[1].framesDue - channels[1].framesDone);
}

// Runs at most one frame per channel and call, channel 0 first. With maxFrames = 1, channel 1 gets
// its turn once channel 0 has nothing pending. The return value lets the caller deduct the frames
// from its budget.
int SpectralEngine::processFrames (const GrainEngineSettings& settings, int maxFrames) noexcept
{
    int ran = 0;

    for (int c = 0; c < 2 && ran < maxFrames; ++c)
    {
        auto& ch = channels[(size_t) c];
        if (ch.analysis == nullptr || ch.framesDue == ch.framesDone)
            continue;

        runFrame (c, settings);
        ++ch.framesDone;
        // Advances by a hop per finished frame, not per elapsed hop, so a delayed frame still
        // handles its own stretch of the ring.
        ch.framePosition = (ch.framePosition + hop) % ringLength;
        ++ran;
    }

    return ran;
}

void SpectralEngine::runFrame (int c, const GrainEngineSettings& settings) noexcept
{
    auto& ch = channels[(size_t) c];
    const float* w = tables.window.data();
    // Whichever channel is processed, the pair comes from both areas: one array is the source and
    // the other the destination. Nothing in them survives to the next frame.
    float* a = transform[0];
    float* b = transform[1];

    for (int i = 0; i < fftSize; ++i)
        a[i] = (float) ch.analysis[(ch.framePosition + i) % ringLength] * w[i];

    RealFft::forward4096 (a, b, bitReversal, rotationSteps);
    processSpectrum (c, settings, b, a);
    RealFft::inverse4096 (a, b, bitReversal, rotationSteps);

    for (int i = 0; i < fftSize; ++i)
    {
        const int at = (ch.framePosition + i) % ringLength;
        // The factor 1 / 8192 is the 1 / 4096 that undoes the gain of the transform pair, times
        // one half. The window is applied a second time here, so overlapping frames add up with w
        // squared.
        const auto value = (float) (int) (b[i] * w[i] * (1.0f / 8192.0f));

        // The first part overlaps earlier frames and is added to them. The last hop is new ground
        // that still holds output from the previous trip round the ring, so it is overwritten;
        // this is why exchangeSamples need not clear what it has read.
        if (i < fftSize - hop)
            ch.synthesis[at] = clip16 ((float) ch.synthesis[at] + value);
        else
            ch.synthesis[at] = clip16 (value);
    }
}

// Overwrites both arrays: spectrum is the forward transform's output and then a work array, and
// result ends up as the packed spectrum for the inverse.
void SpectralEngine::processSpectrum (int c, const GrainEngineSettings& settings, float* spectrum, float* result) noexcept
{
    auto& ch = channels[(size_t) c];
    spectrum[0] = spectrum[fftSize / 2] = 0.0f;
    const float ratio = pitchRatio (settings.pitch);

    // Analysis: magnitudes and 16-bit angles, the phase steps since the last frame, the store.
    if (! settings.freeze)
    {
        // While frozen, this whole step is skipped: the stores keep their magnitudes and phaseStep
        // its last values, so the sound goes on with phases that keep turning.
        for (int k = 1; k < bins; ++k)
        {
            const float re = spectrum[k], im = spectrum[fftSize / 2 + k];
            const float g = re * re + im * im;
            float magnitude = 0.0f;
            int angle = 0;

            // Silence skips the division by magnitude below and takes angle 0.
            if (g != 0.0f)
            {
                magnitude = fastMagnitude (g);
                const float are = std::abs (re), aim = std::abs (im);
                const float smaller = std::min (are, aim) / magnitude;
                // The table gives the angle to the nearer axis, and the lines below unfold it into
                // the right quadrant. For re = 3, im = 4 the magnitude is about 4.99, index 308,
                // value 6732; as im is larger, the angle is 16384 - 6732 = 9652, about 53 degrees.
                const int index = std::min (512, (int) (smaller * 512.0f + 0.5f));
                const int value = tables.asinTable[(size_t) index];
                const int a = aim > are ? 16384 - value : value;
                angle = (re >= 0.0f) == (im >= 0.0f) ? a : -a;
                if (re < 0.0f)
                    angle += 32768;
            }

            // The difference is kept modulo 65536, so passing through zero stays a short step: 100
            // - 65500 is stored as 136.
            ch.phaseStep[k] = (std::uint16_t) (angle - (int) ch.phase[k]);
            ch.phase[k] = (std::uint16_t) angle;
            spectrum[k] = magnitude;
        }

        storeFrame (ch, spectrum, settings.position, settings.captureRate);
    }

    // Read the store at the position.
    {
        // With two stores and position 0.25, e is 0.25, j is 0 and the result is three quarters of
        // the first plus one quarter of the second. At position 1 both pointers name the last
        // store.
        const float e = (float) (frameCount - 1) * settings.position;
        const auto j = std::clamp ((int) e, 0, frameCount - 1);
        const float f = e - (float) j;
        const float* first = ch.frames[j];
        const float* second = ch.frames[std::min (j + 1, frameCount - 1)];

        for (int k = 0; k < bins; ++k)
            result[k] = first[k] + (second[k] - first[k]) * f;
        // Guard entry: the warp may interpolate at bins - 1, which reads this element too.
        result[bins] = 0.0f;
    }

    // Warp the frequency axis.
    {
        // binWarp 0.5 selects the identity row. At 0.625 the row is 2.5 and the curve 0.25 x^2 +
        // 0.75 x, so the bin at half the axis takes its magnitude from 0.4375 of it.
        const float row = std::clamp (4.0f * settings.binWarp, 0.0f, 5.0f);
        const int r0 = std::min (4, (int) row);
        const float rf = row - (float) r0;
        float co[4];
        for (int q = 0; q < 4; ++q)
            co[q] = warpRows[r0][q] + (warpRows[r0 + 1][q] - warpRows[r0][q]) * rf;

        for (int k = 1; k < bins; ++k)
        {
            const float x = (float) k / (float) bins;
            const float t = std::clamp ((((co[0] * x + co[1]) * x + co[2]) * x + co[3]) * (float) bins, 0.0f,
                                        (float) bins - 1.0f);
            spectrum[k] = interpolate (result, t);
        }
        spectrum[0] = result[0];
    }

    // Pitch.
    if (ratio == 1.0f)
    {
        std::copy (spectrum, spectrum + bins, scratch.begin());
    }
    else if (ratio > 1.0f)
    {
        // Going up, each target bin looks up its source, which leaves no gaps. At ratio 2, bin 21
        // reads 1 + 20 / 2 = 11.
        scratch[0] = spectrum[0];
        for (int k = 1; k < bins; ++k)
            scratch[(size_t) k] = interpolate (spectrum, 1.0f + (float) (k - 1) / ratio);
    }
    else
    {
        // Going down, several source bins fall on one target, so they are summed into a cleared
        // array. At ratio 0.5, bin 21 goes to 11 and bin 22 is split evenly between 11 and 12.
        std::fill (scratch.begin(), scratch.end(), 0.0f);
        for (int k = 1; k < bins; ++k)
        {
            const float h = 1.0f + (float) (k - 1) * ratio;
            const auto whole = (int) h;
            const float f = h - (float) whole;
            scratch[(size_t) whole] += spectrum[k] * (1.0f - f);
            if (whole + 1 < bins)
                scratch[(size_t) whole + 1] += spectrum[k] * f;
        }
    }
    std::copy (scratch.begin(), scratch.end(), result);

    // Texture: quantise below 0.48, shape above 0.52.
    const float tx = settings.spectralTexture;
    if (tx <= 0.48f)
    {
        // Magnitudes are cut down to multiples of 1 / q, and those below 1 / q vanish.
        const float q = 0.5f * pitchRatio (-(1.0f - 4.0f * tx * tx) * 108.0f) / 4096.0f;
        for (int k = 0; k < bins; ++k)
            result[k] = (float) (int) (q * result[k]) / q;
    }
    else if (tx >= 0.52f)
    {
        const float largest = *std::max_element (result, result + bins);
        const float amount = 2.0f * (tx - 0.52f);
        for (int k = 1; k < bins; ++k)
        {
            // The small constant prevents a division by zero on a silent spectrum. The curve
            // favours quiet bins over peaks: at full texture amount is 0.96, so t = 0.25 rises to
            // about 0.415 while the largest bin drops to 0.04 of its level. Texture between 0.48
            // and 0.52 leaves the magnitudes alone.
            const float t = result[k] / (largest + 0.0001f);
            const float u = 1.0f - t;
            result[k] = (t + amount * (4.0f * t * u * u * u - t)) * largest;
        }
    }

    // Phases, scatter, and back to rectangular form.
    const float m = std::clamp ((settings.phaseScatter - 0.05f) * 1.06f, 0.0f, 1.0f);
    // Scatter up to 0.05 gives amplitude 0 and exact phases; 0.5 gives 7455. The 32768 limit keeps
    // the product with a signed 16-bit number within int.
    const auto amplitude = (int) (m * m * 32768.0f);

    for (int k = 0; k < bins; ++k)
    {
        int angle = ch.phase[k];
        // The angle was read before this advance, so the frame sounds at the current phase and the
        // next one starts from the advanced phase. Scaling the step by ratio makes the phase turn
        // at the shifted pitch.
        ch.phase[k] = (std::uint16_t) (ch.phase[k] + (int) ((float) ch.phaseStep[k] * ratio));
        angle += (amplitude * random->nextSigned16()) >> 14;

        if (k > 0)
        {
            const int i = (angle & 0xffff) >> 6;
            const float magnitude = result[k];
            result[k] = magnitude * tables.sine[(size_t) i + 256];
            result[fftSize / 2 + k] = magnitude * tables.sine[(size_t) i];
        }
    }

    // These entries still hold leftovers from the forward transform, which used this array as
    // scratch; the inverse would turn them into noise.
    for (int k = bins; k < fftSize / 2; ++k)
        result[k] = result[fftSize / 2 + k] = 0.0f;
    result[0] = result[fftSize / 2] = 0.0f;
}

// Blends magnitudes into the two stores around the position, using the same split as the read in
// processSpectrum. At position 1 a and b are the same array, but then wB is 0 and the second write
// changes nothing.
void SpectralEngine::storeFrame (Channel& ch, const float* magnitudes, float position, float c) noexcept
{
    const float e = (float) (frameCount - 1) * position;
    const auto j = std::clamp ((int) e, 0, frameCount - 1);
    const float f = e - (float) j;
    float* a = ch.frames[j];
    float* b = ch.frames[std::min (j + 1, frameCount - 1)];
    const float wA = 1.0f - f, wB = f;

    if (c < 0.5f)
    {
        // Here c sets how many bins are refreshed. At c = 0.25 the threshold is 16383, and a bin
        // is updated when its random draw is no higher; the others keep their old value.
        const int threshold = (int) (std::uint16_t) (int) ((2.0f * c) * (2.0f * c) * 65535.0f);
        for (int k = 0; k < bins; ++k)
        {
            const float x = magnitudes[k];
            if (threshold >= random->nextBits16())
            {
                a[k] += wA * (x - a[k]);
                b[k] += wB * (x - b[k]);
            }
        }
    }
    else if (c < 0.75f)
    {
        // Here every bin is smoothed: c = 0.5 moves a fully weighted store right onto the new
        // magnitude, c = 0.625 three quarters of the way.
        const float c1 = 2.0f * (c - 0.5f);
        for (int k = 0; k < bins; ++k)
        {
            const float x = magnitudes[k];
            a[k] += (x - a[k]) * wA * (1.0f - c1);
            b[k] += (x - b[k]) * wB * (1.0f - c1);
        }
    }
    else
    {
        // Here the stores build up. At c = 0.75 the formula equals the smoothing above at its
        // upper end, so there is no jump. At c = 1, c2 is 0.85 and s 0.745, and a steady magnitude
        // x settles at 0.745 / 0.15, nearly 5 x.
        const float c1 = 2.0f * (c - 0.5f);
        const float c2 = 0.7f * (c1 - 0.5f) + 0.5f;
        const float s = 2.0f * (c2 - 0.5f) * (c2 - 0.5f) + 0.5f;
        for (int k = 0; k < bins; ++k)
        {
            const float x = magnitudes[k];
            a[k] = x * s * wA + (1.0f - (1.0f - c2) * wA) * a[k];
            b[k] = x * s * wB + (1.0f - (1.0f - c2) * wB) * b[k];
        }
    }
}
} // namespace brcdsp::grains
