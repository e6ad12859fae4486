/*
 * Schedules overlapping grains over the recorded history and mixes them into a stereo block. play
 * turns the settings into a target number of voices, walks the block frame by frame to decide
 * where grains start, and has startGrain fix each one's read position, speed, pan and envelope
 * before render adds the active voices. The mean grain length and the smoothed voice count carry
 * over between blocks and decide when later grains start.
 */
#include "dsp/grains/GrainCloud.h"

#include <algorithm>
#include <cmath>

namespace brcdsp::grains
{
namespace
{
struct CloudTables
{
    CloudTables()
    {
        // Entry k is 1024 * 2^(k/64): k = 64 gives 2048 and k = 256 gives 16384. That last entry
        // exists so that interpolation can read i + 1.
        for (int k = 0; k <= 256; ++k)
            sizes[(size_t) k] = std::floor (1024.0f * (float) std::pow (2.0, k / 64.0));
        for (int i = 0; i <= 4096; ++i)
            raisedCosine[(size_t) i] = (float) (0.5 - 0.5 * std::cos (3.14159265358979323846 * i / 4096.0));
    }

    std::array<float, 257> sizes {};
    std::array<float, 4097> raisedCosine {};
};

const CloudTables cloudTables;

inline float readRaisedCosine (float d) noexcept
{
    const float position = std::clamp (d, 0.0f, 1.0f) * 4096.0f;
    // The cap keeps i + 1 inside the table: d = 1 gives position 4096, i = 4095 and f = 1, which
    // lands on the last entry.
    const int i = std::min (4095, (int) position);
    const float f = position - (float) i;
    return cloudTables.raisedCosine[(size_t) i] + (cloudTables.raisedCosine[(size_t) i + 1] - cloudTables.raisedCosine[(size_t) i]) * f;
}
} // namespace

float GrainCloud::sizeTable (float size) noexcept
{
    const float position = std::clamp (size, 0.0f, 1.0f) * 256.0f;
    const int i = std::min (255, (int) position);
    const float f = position - (float) i;
    return cloudTables.sizes[(size_t) i] + (cloudTables.sizes[(size_t) i + 1] - cloudTables.sizes[(size_t) i]) * f;
}

void GrainCloud::reset() noexcept
{
    for (auto& v : voices)
    {
        v.active = false;
        v.envelopePhase = 2.0f;
    }

    meanGrainLength = 1024.0f;
    activeLevel = 0.0f;
    outputGain = 1.0f;
    sinceLastStart = 0.0f;
}

int GrainCloud::countActive() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const GrainVoice& v) { return v.active; });
}

void GrainCloud::startGrain (GrainVoice& voice, const GrainEngineSettings& settings, int preDelay, int bufferSize,
                             int headAtStart, int interpolation, EngineRandom& random) noexcept
{
    float ratio = pitchRatio (settings.pitch);
    if (settings.reverse)
        ratio = -ratio;
    const float inverse = pitchRatio (-settings.pitch);

    // Spread 0 pins u to 0.5, where both gains are 1; u = 0.25 keeps left at 1 and lowers right to
    // 0.5.
    const float u = (random.nextFloat() - 0.5f) * settings.spread + 0.5f;
    if (u < 0.5f)
    {
        voice.gainLeft = 1.0f;
        voice.gainRight = 2.0f * u;
    }
    else
    {
        voice.gainLeft = 2.0f * (1.0f - u);
        voice.gainRight = 1.0f;
    }

    float length = sizeTable (settings.size);
    // A sped-up grain reads length * ratio samples, so its length is cut until that span fits a
    // quarter of the history: at ratio 2 and 32696 samples it is at most 4087.
    if (ratio > 1.0f)
        length = std::min (length, (float) bufferSize * 0.25f * inverse);
    const int evenLength = ((int) length) & ~1;

    // For a forward grain, position 0 starts length * ratio samples back, so the read ends where
    // the head stood at the start. Position 1 stays length samples short of the full buffer,
    // because the head overwrites that many while the grain plays.
    const float offset = settings.position * ((float) bufferSize - length * ratio - length) + length * ratio;
    std::int64_t first = (std::int64_t) headAtStart - (std::int64_t) offset + bufferSize;
    if (settings.reverse)
        first += evenLength;
    first %= bufferSize;
    if (first < 0)
        first += bufferSize;

    voice.firstSample = (int) first;
    voice.length = evenLength;
    voice.preDelay = preDelay;
    voice.phase = 0;
    voice.phaseIncrement = (std::int64_t) (ratio * 65536.0f);
    voice.envelopePhase = 0.0f;
    // The envelope phase runs from 0 to 2 over the grain; a zero length gets a step of 2, which
    // ends the grain on its first frame.
    voice.envelopeIncrement = evenLength > 0 ? 2.0f / (float) evenLength : 2.0f;
    voice.envelopeSmoothness = settings.envelopeShape >= 0.5f ? (settings.envelopeShape - 0.5f) * 2.0f : 0.0f;
    voice.envelopeSlope = settings.envelopeShape >= 0.5f ? 0.0f : 0.5f / (settings.envelopeShape + 0.01f);
    voice.active = true;
    voice.interpolation = interpolation;

    meanGrainLength += 0.1f * (length - meanGrainLength);
}

void GrainVoice::render (const HistoryBuffer& left, const HistoryBuffer& right, float* output, int n) noexcept
{
    const int skip = std::min (preDelay, n);
    preDelay -= skip;
    const int size = left.size;

    for (int t = skip; t < n; ++t)
    {
        // Stepping before the test means the frame that reaches 2 ends the grain without output.
        envelopePhase += envelopeIncrement;
        if (envelopePhase >= 2.0f)
        {
            active = false;
            return;
        }

        const float d = envelopePhase < 1.0f ? envelopePhase : 2.0f - envelopePhase;
        float envelope;

        if (envelopeSmoothness > 0.0f)
            envelope = interpolation == 2 ? d + envelopeSmoothness * (readRaisedCosine (d) - d) : d;
        else
            envelope = std::min (1.0f, d * envelopeSlope);

        // The shift rounds down, which keeps the fraction positive for reversed grains: phase
        // -16384 gives sample -1 and fraction 49152, that is -1 + 0.75 = -0.25.
        std::int64_t index = firstSample + (phase >> 16);
        index %= size;
        if (index < 0)
            index += size;

        const auto fraction = (int) (phase & 0xffff);
        float l, r;
        if (interpolation == 2)
        {
            l = left.read ((int) index, fraction);
            r = right.read ((int) index, fraction);
        }
        else
        {
            l = left.readLinear ((int) index, fraction);
            r = right.readLinear ((int) index, fraction);
        }

        l *= envelope;
        r *= envelope;
        // What panning takes from one side is added to the other: with gainRight 0.5, half of the
        // right signal moves to the left.
        output[2 * t] += gainLeft * l + (1.0f - gainRight) * r;
        output[2 * t + 1] += (1.0f - gainLeft) * l + gainRight * r;
        phase += phaseIncrement;
    }
}

void GrainCloud::play (GrainEngineSettings& settings, const HistoryBuffer& left, const HistoryBuffer& right,
                       EngineRandom& random, float* output, int n) noexcept
{
    const float density = settings.density;
    settings.deterministic = density < 0.5f;
    settings.overlap = density >= 0.53f ? (density - 0.53f) * 2.12f : density <= 0.47f ? (0.47f - density) * 2.12f : 0.0f;
    settings.envelopeShape = settings.texture < 0.75f ? settings.texture * 1.333f : 1.0f;

    const float target = settings.overlap * settings.overlap * settings.overlap * (float) maxGrains;
    // Starting target grains per mean length keeps about target of them sounding: target 4 and
    // mean 1024 give one start per 256 frames on average.
    float probability = target / meanGrainLength;

    // Each mode disables the other's start condition: a negative probability is never met by a
    // draw from 0 up, and -1000 keeps the spacing test false throughout a short block.
    if (settings.deterministic)
        probability = -1.0f;
    else
        sinceLastStart = -1000.0f;

    int freeList[maxGrains];
    int freeCount = 0;
    for (int i = 0; i < maxGrains; ++i)
        if (! voices[(size_t) i].active)
            freeList[freeCount++] = i;

    bool trigger = settings.trigger;
    const int bufferSize = left.size;

    for (int t = 0; t < n; ++t)
    {
        sinceLastStart += 1.0f;
        const float r = random.nextFloat();
        const bool spacing = target > 0.0f && sinceLastStart >= meanGrainLength / target;

        // A trigger starts one grain; if no voice is free, it is dropped at the end of the block.
        if (freeCount > 0 && ((r < probability && target > activeLevel) || spacing || trigger))
        {
            trigger = false;
            auto& voice = voices[(size_t) freeList[--freeCount]];
            // Of 32 voices, the first eight leave at least 24 free and get the four-point read;
            // the ninth leaves 23 and falls back to linear.
            const int interpolation = freeCount < linearThreshold ? 1 : 2;
            // The history already holds the whole block, so the head as it stood at frame t lies n
            // - t samples back.
            startGrain (voice, settings, t, bufferSize, left.writePosition + t - n, interpolation, random);
            sinceLastStart = 0.0f;
        }
    }

    std::fill (output, output + 2 * n, 0.0f);
    for (auto& voice : voices)
        if (voice.active)
            voice.render (left, right, output, n);

    const auto activeNow = (float) (maxGrains - freeCount);
    // The level follows a rise quickly and a fall slowly: from 0 to 10 voices it moves to 9 in one
    // block.
    activeLevel += (activeNow > activeLevel ? 0.9f : 0.2f) * (activeNow - activeLevel);

    float gain = activeLevel > 2.0f ? 1.0f / std::sqrt (activeLevel - 1.0f) : 1.0f;
    gain *= 1.0f + std::clamp (2.0f * settings.envelopeShape, 0.0f, 1.0f) * settings.overlap;

    for (int t = 0; t < n; ++t)
    {
        outputGain += 0.01f * (gain - outputGain);
        output[2 * t] *= outputGain;
        output[2 * t + 1] *= outputGain;
    }
}
} // namespace brcdsp::grains
