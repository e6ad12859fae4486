/*
 * Takes a chunk of 16-bit stereo through feedback, recording, one of four players, the post stages
 * and the dry/wet mix. init stores the memory blocks and marks a layout as due, prepare carves
 * them up or handles a mode change, and process answers silence until that has happened. The
 * feedback loop spans chunks: each chunk's effect output, taken ahead of the reverb, is mixed into
 * the input of the next.
 */
#include "dsp/grains/GrainEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brcdsp
{
using namespace grains;

namespace
{
/** The engine's own dry/wet curves (equal power, fadeIn 0 .. 0.70711, fadeOut 0.70711 .. 0). */
struct FadeCurves
{
    FadeCurves()
    {
        for (int j = 0; j <= 16; ++j)
        {
            const double angle = 3.14159265358979323846 * 0.5 * j / 16.0;
            fadeIn[(size_t) j] = (float) (0.70710678 * std::sin (angle));
            fadeOut[(size_t) j] = (float) (0.70710678 * std::cos (angle));
        }
        // In floating point the cosine of a quarter turn is not quite 0; setting it by hand
        // removes the dry signal completely at full wet.
        fadeOut[16] = 0.0f;
    }

    std::array<float, 17> fadeIn {}, fadeOut {};
};

const FadeCurves fadeCurves;

inline float readCurve (const std::array<float, 17>& curve, float u) noexcept
{
    const float position = std::clamp (u, 0.0f, 16.0f);
    // 17 points make 16 segments, so u = 16 reads segment 15 with f = 1 and never touches an entry
    // past the end.
    const int i = std::min (15, (int) position);
    const float f = position - (float) i;
    return curve[(size_t) i] + (curve[(size_t) i + 1] - curve[(size_t) i]) * f;
}

constexpr float hz (float value) noexcept { return value / 32000.0f; }
} // namespace

// Each area starts where the one before ends: diffuser at 65408, reverb at 73600, shared at
// 106368, end at 114560.
GrainEngine::Layout GrainEngine::getLayout() noexcept
{
    Layout layout;
    layout.history0 = 0;
    layout.diffuser = historyBytes;
    layout.reverb = layout.diffuser + diffuserBytes;
    layout.shared = layout.reverb + reverbBytes;
    layout.end = layout.shared + sharedBytes;
    return layout;
}

GrainEngine::GrainEngine() = default;

void GrainEngine::init (void* largeBlock, int largeSize, void* smallBlock, int smallSize, EngineRandom& generator) noexcept
{
    large = static_cast<std::uint8_t*> (largeBlock);
    small = static_cast<std::uint8_t*> (smallBlock);
    random = &generator;
    memoryOk = large != nullptr && small != nullptr && largeSize >= getLayout().end && largeSize >= largeBlockBytes
               && smallSize >= smallBlockBytes;

    clearFilters();
    // 4 lies outside the range setMode allows, so the first prepare sees a change that cannot
    // count as benign and lays the memory out.
    previousMode = 4;
    layoutMode = 4;
    resetPending = true;
    dryWetCurrent = 0.0f;
    freezeLevel = 0.0f;
    feedbackArea.fill (0.0f);
}

void GrainEngine::clearFilters() noexcept
{
    for (auto* set : { feedbackHighPass, postLowPass, postHighPass })
    {
        for (int c = 0; c < 2; ++c)
        {
            set[c].setCutoff (0.01f, 0.01f);
            set[c].clearState();
        }
    }
}

void GrainEngine::layOut() noexcept
{
    engineSettings.freeze = false;

    if (! memoryOk)
        return;

    const auto layout = getLayout();
    diffuser.attach (reinterpret_cast<float*> (large + layout.diffuser));
    reverb.attach (reinterpret_cast<std::int16_t*> (large + layout.reverb));
    pitchShifter.attach (reinterpret_cast<std::int16_t*> (large + layout.shared));
    // These are the same bytes the pitch shifter was just given: 130 words for the source signs
    // and 1918 for the candidates.
    signCorrelator.sourceBits = reinterpret_cast<std::uint32_t*> (large + layout.shared);
    signCorrelator.sourceCapacity = correlatorSourceBytes / 4;
    signCorrelator.candidateBits = reinterpret_cast<std::uint32_t*> (large + layout.shared + correlatorSourceBytes);
    signCorrelator.candidateCapacity = (sharedBytes - correlatorSourceBytes) / 4;

    diffuser.clear();
    reverb.clear();
    std::memset (large + layout.shared, 0, sharedBytes);
    // The shifter's samples were wiped with the shared area, so just its counters need setting
    // here.
    pitchShifter.writePosition = 0;
    pitchShifter.phase = 0.0f;
    pitchShifter.size = 2047.0f;
    reverb.setModulatorRates();
    // Marks the search as finished, so searchStep does nothing until prepareCorrelation loads new
    // bits.
    signCorrelator.finish();

    if (mode == spectral)
    {
        spectralEngine.init (large, small, *random);
    }
    else
    {
        histories[0].attach (reinterpret_cast<std::int16_t*> (large), historySize, tails[0].data());
        histories[1].attach (reinterpret_cast<std::int16_t*> (small), historySize, tails[1].data());
        histories[0].clear();
        histories[1].clear();
        grainCloud.reset();
        stretcher.reset();
        looper.reset();
    }

    // Not updated by a change among granular, stretch and looping, so it tells only whether the
    // memory is laid out for spectral use, not which of the other modes is running.
    layoutMode = mode;
}

int GrainEngine::prepare (int maxSpectralFrames) noexcept
{
    const bool changed = mode != previousMode;
    const bool benign = ! (mode == spectral || previousMode == spectral || previousMode == 4);

    // The recordings survive here. The shifter must still be cleared, because stretch mode writes
    // correlator bits into the bytes it shares.
    if (! resetPending && changed && benign)
    {
        clearFilters();
        pitchShifter.clear();
        previousMode = mode;
    }
    else if (resetPending || changed)
    {
        layOut();
        previousMode = mode;
        resetPending = false;
    }

    if (! memoryOk)
        return 0;

    if (mode == spectral)
        return spectralEngine.processFrames (engineSettings, std::max (0, maxSpectralFrames));

    if (mode == stretch)
        stretcher.prepareCorrelation (histories[0], histories[1], signCorrelator);

    return 0;
}

void GrainEngine::playAndRecord (int n) noexcept
{
    auto& s = engineSettings;
    float* out = outputArea.data();

    // Recording comes before playing, so the players find the write position at the end of the
    // chunk and count back n frames to reach its start.
    if (mode != spectral)
    {
        histories[0].record (inputArea.data(), 2, n, s.freeze);
        histories[1].record (inputArea.data() + 1, 2, n, s.freeze);
    }

    switch (mode)
    {
        case granular:
            grainCloud.play (s, histories[0], histories[1], *random, out, n);
            break;
        case stretch:
            stretcher.play (s, histories[0], histories[1], signCorrelator, out, n);
            break;
        case looping:
            looper.play (s, histories[0], histories[1], out, n);
            break;
        default:
            s.spectralTexture = s.texture;
            s.captureRate = 0.01f + 0.99f * s.density;
            // A cubic that is flat around the middle: size 0, 0.5 and 1 give 0, 0.5 and 1, with
            // fine control near 0.5.
            s.binWarp = 4.0f * (s.size - 0.5f) * (s.size - 0.5f) * (s.size - 0.5f) + 0.5f;
            // Density 0.5 clamps to 0, and both ends reach 4.2 * 0.25 - 0.05 = 1.
            s.phaseScatter = std::clamp (4.2f * (s.density - 0.5f) * (s.density - 0.5f) - 0.05f, 0.0f, 1.0f);
            spectralEngine.exchangeSamples (inputArea.data(), out, n);
            break;
    }
}

void GrainEngine::process (const std::int16_t* input, std::int16_t* output, int n) noexcept
{
    n = std::clamp (n, 0, maxChunk);

    if (resetPending || mode != previousMode || ! memoryOk)
    {
        std::fill (output, output + 2 * n, (std::int16_t) 0);
        return;
    }

    auto& s = engineSettings;

    for (int i = 0; i < 2 * n; ++i)
        inputArea[(size_t) i] = (float) input[i] * (1.0f / 32768.0f);

    // Moves once per chunk, not per frame, so full chunks of 32 frames at 32000 Hz take about two
    // seconds to cover 63 percent of a change.
    freezeLevel += 0.0005f * ((s.freeze ? 1.0f : 0.0f) - freezeLevel);

    // Feedback through a high-pass.
    const float fb = s.feedback;
    for (int c = 0; c < 2; ++c)
    {
        feedbackHighPass[c].setCutoff (hz (20.0f + 100.0f * fb * fb), 1.0f);
        feedbackHighPass[c].processHighPass (feedbackArea.data() + c, n, 2);
    }

    // As the freeze takes hold d falls to 0 and the feedback path closes; the reverb amount
    // further down takes up the feedback setting in its place.
    const float d = (1.0f - freezeLevel) * fb;
    const float e = 1.4f * d;
    for (int i = 0; i < 2 * n; ++i)
    {
        const float x = inputArea[(size_t) i];
        inputArea[(size_t) i] = x + d * (softClip (x + e * feedbackArea[(size_t) i]) - x);
    }

    playAndRecord (n);
    float* out = outputArea.data();

    if (mode != spectral)
    {
        // In granular mode the envelope shape uses texture up to 0.75 and the diffuser the rest:
        // 0.875 gives 0.5.
        diffuser.amount = mode == granular ? (s.texture > 0.75f ? (s.texture - 0.75f) * 4.0f : 0.0f) : s.density;
        diffuser.process (out, n);
    }

    // A frozen loop that is not locked already applies pitch as its reading speed, so shifting it
    // here would apply the pitch twice.
    if (mode == looping && (! s.freeze || looper.locked))
    {
        pitchShifter.ratio = pitchRatio (s.pitch);
        const float target = 128.0f + 1919.0f * s.size * s.size * s.size;
        pitchShifter.size += 0.05f * (target - pitchShifter.size);
        pitchShifter.process (out, n);
    }

    if (mode == stretch || mode == looping)
    {
        // At texture 0.5 the low-pass sits at its 0.499 limit and the high-pass at its lowest.
        // Going down closes the low-pass; going up raises the high-pass, to 0.25 at texture 1.
        const float lp = std::clamp (s.texture < 0.5f ? 0.5f * pitchRatio (216.0f * (s.texture - 0.5f)) : 0.5f, 0.0f, 0.499f);
        const float hp = std::clamp (s.texture >= 0.5f ? 0.25f * pitchRatio (216.0f * (s.texture - 1.0f))
                                                       : 0.25f * pitchRatio (-108.0f),
                                     0.0f, 0.499f);
        const float damping = 1.0f / (1.0f + 3.0f * (1.0f - fb) * (0.5f - lp));

        for (int c = 0; c < 2; ++c)
        {
            postLowPass[c].setCutoff (lp, damping);
            postLowPass[c].processLowPass (out + c, n, 2);
        }
        for (int c = 0; c < 2; ++c)
        {
            postHighPass[c].setCutoff (hp, 1.0f);
            postHighPass[c].processHighPass (out + c, n, 2);
        }
    }

    // Copied before the reverb, so reverb tails do not circulate in the feedback loop.
    std::copy (out, out + 2 * n, feedbackArea.begin());

    const float amount = std::clamp (s.reverb * 0.95f + fb * (2.0f - fb) * freezeLevel, 0.0f, 1.0f);
    reverb.amount = 0.54f * amount;
    reverb.diffusion = 0.7f;
    reverb.inputGain = 0.2f;
    reverb.decay = 0.35f + 0.63f * amount;
    reverb.damping = 0.6f + 0.37f * fb;
    reverb.process (out, n);

    const float step = n > 0 ? (s.dryWet - dryWetCurrent) / (float) n : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // The last frame takes the target itself, so rounding in the steps does not build up from
        // chunk to chunk.
        dryWetCurrent = i == n - 1 ? s.dryWet : dryWetCurrent + step;
        const float u = 16.0f * dryWetCurrent;
        const float fadeIn = readCurve (fadeCurves.fadeIn, u);
        const float fadeOut = readCurve (fadeCurves.fadeOut, u);

        for (int c = 0; c < 2; ++c)
        {
            // The dry sample comes from the input without feedback, and is read before the same
            // slot of output is written.
            const float dry = (float) input[2 * i + c] * (1.0f / 32768.0f);
            const float y = softClip (0.5f * (dry * fadeOut + 1.2f * out[2 * i + c] * fadeIn));
            output[2 * i + c] = toInt16 (y, 32768.0f);
        }
    }
}
} // namespace brcdsp
