/*
 * Plays the history as overlapping windows joined where the waveforms agree, or as a gliding delay
 * that becomes a loop when frozen. For the windows, each start leaves a request for the next join;
 * prepareCorrelation, called ahead of play, loads sign bits for it and advances the search by one
 * slice per call. The next window takes the best match found by then, whether or not the search is
 * complete. The players keep positions and phases across calls, while the audio itself stays in
 * the histories passed in.
 */
#include "dsp/grains/GrainPlayers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brcdsp::grains
{
namespace
{
inline int positiveModulo (std::int64_t value, int size) noexcept
{
    const auto m = (int) (value % size);
    // The remainder takes the sign of the value: -5 with size 8 gives -5, which becomes 3.
    return m < 0 ? m + size : m;
}

// Adds the bits up in pairs, then nibbles, then bytes; the multiplication gathers the four byte
// counts in the top byte.
int popCount (std::uint32_t x) noexcept
{
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    return (int) ((x * 0x01010101u) >> 24);
}

/** A 20.12 fixed-point position read with the four-point read. */
inline float readFixed (const HistoryBuffer& history, std::int64_t fixed) noexcept
{
    const auto whole = (int) (fixed >> 12);
    // Scales the 12-bit fraction to the 16 bits that read takes: 2048 becomes 32768, still one
    // half.
    const auto phase = (int) ((fixed & 4095) * 16);
    return history.read (history.wrap (whole), phase);
}
} // namespace

//==============================================================================
int SignCorrelator::loadSignBits (const HistoryBuffer& left, const HistoryBuffer& right, int start, int length,
                                  int stride, std::uint32_t* into, int capacity) noexcept
{
    // Answering 0 bits gives a search of size 0, which ends after one step with match 0.
    if (into == nullptr || capacity <= 0 || stride <= 0 || left.size <= 0)
        return 0;

    start = left.wrap (start);
    const int maxBits = capacity * 32;
    int k = 0;
    std::uint32_t word = 0;

    for (;; ++k)
    {
        const std::int64_t f = (std::int64_t) k * stride;
        if ((int) (f >> 16) >= length || k >= maxBits)
            break;

        int position = start + (int) (f >> 16);
        // One subtraction is enough as long as length does not exceed the history size.
        if (position >= left.size)
            position -= left.size;

        const int fraction = (int) (f & 0xffff);
        const float value = left.readLinear (position, fraction) + right.readLinear (position, fraction);
        // The earliest sample ends up in the highest bit, the order searchStep relies on when it
        // shifts across words.
        word = (word << 1) | (value > 0.0f ? 1u : 0u);

        if ((k & 31) == 31)
        {
            into[k >> 5] = word;
            word = 0;
        }
    }

    // The last word is moved up to the same alignment, filled with zeros and counted in full: 1639
    // bits become 1664, or 52 words.
    if ((k & 31) != 0)
    {
        into[k >> 5] = word << (32 - (k & 31));
        k = (k + 31) & ~31;
    }

    return k;
}

void SignCorrelator::searchStep() noexcept
{
    const int words = size / 32;
    // About a quarter of the candidates per call bounds the work: size 1664 makes 432 steps, so
    // the search takes four calls.
    const int steps = (size >> 2) + 16;

    for (int step = 0; step < steps && ! done; ++step)
    {
        const int c = candidate;
        const int wordIndex = c >> 5, shift = c & 31;
        int score = 0;

        for (int w = 0; w < words; ++w)
        {
            const int first = wordIndex + w;
            std::uint32_t bits = first < candidateCapacity ? candidateBits[first] << shift : 0u;
            // Joins the 32 bits that start at c from two words: c = 37 takes 27 bits from word 1
            // and 5 from word 2. Shift 0 is left out because shifting a 32-bit value by 32 is
            // undefined.
            if (shift != 0 && first + 1 < candidateCapacity)
                bits |= candidateBits[first + 1] >> (32 - shift);
            // Inverting the exclusive or leaves a 1 wherever the signs agree, so a higher score
            // means a closer match.
            score += popCount (~(sourceBits[w] ^ bits));
        }

        // The strict comparison keeps the earliest candidate when scores are equal.
        if (score > bestScore)
        {
            bestScore = score;
            bestMatch = c;
        }

        candidate = c + 1;
        done = candidate >= size;
    }
}

void SignCorrelator::finish() noexcept
{
    size = 0;
    sourcePosition = 0;
    stride = 0;
    candidate = 0;
    bestScore = 0;
    bestMatch = 0;
    done = true;
}

//==============================================================================
void StretchPlayer::reset() noexcept
{
    *this = StretchPlayer();
}

void StretchPlayer::startWindow (int w, const GrainEngineSettings& settings, const SignCorrelator& correlator,
                                 int bufferSize, int writePosition) noexcept
{
    auto& window = windows[w];
    // Converts the match from bits to samples; stride is 16.16 and drops to 12 fraction bits first
    // to keep the product small. Stride 81920 (1.25 samples) and match 100 give 5120 * 100 >> 12 =
    // 125.
    const int centre = correlator.sourcePosition + (((correlator.stride >> 4) * correlator.bestMatch) >> 12);
    window.firstSample = positiveModulo ((std::int64_t) bufferSize + centre - windowSize / 2, bufferSize);
    // The window uses the ratio and size its search was loaded with. The glides below come
    // afterwards and set the values for the next search and window, so moving them up would
    // separate the two.
    window.phaseIncrement = (int) (ratio * 65536.0f);
    window.phase = 0;
    window.done = window.halfWay = window.successorStarted = false;
    window.envelopeIncrement = 2.0f / (float) windowSize;
    loadPending = true;

    // Pitch glide: at most 12 semitones per window.
    smoothedPitch += std::clamp (settings.pitch - smoothedPitch, -12.0f, 12.0f);
    ratio = pitchRatio (smoothedPitch);
    const float inverse = pitchRatio (-smoothedPitch);

    // Size glide.
    const int target = (int) (4096.0f * pitchRatio (60.0f * (settings.size - 1.0f)));
    if (std::abs (target - windowSize) > 64)
    {
        // Covers 1/32 of the distance per window and rounds to a multiple of 4: 2048 aiming at
        // 4096 becomes 2112.
        windowSize += (target - windowSize) >> 5;
        windowSize = (windowSize / 4) * 4;
    }

    // The next search compares against the audio from the middle of this window on, which is where
    // its successor fades in.
    sourcePosition = centre;
    // Leaves room for two windows and for the samples recorded while they play. With 32696
    // samples, window 2048 and ratio 1 the limit is 24504, so playPosition 0.5 aims 12252 + 2048 =
    // 14300 samples behind the head.
    const int limit = std::max (0, bufferSize - 2 * windowSize - (int) (2.0f * (float) windowSize * inverse));
    searchTarget = writePosition - (int) ((float) limit * playPosition) - windowSize;
}

void StretchPlayer::play (const GrainEngineSettings& settings, const HistoryBuffer& left, const HistoryBuffer& right,
                          SignCorrelator& correlator, float* output, int n) noexcept
{
    const int bufferSize = left.size;
    const int writePosition = left.writePosition;

    ++callsSinceTrigger;
    if (settings.trigger)
    {
        // The ramp takes as long as the gap between the last two triggers: 100 calls give 0.01 per
        // call. It carries playPosition from near 1, the oldest audio, back to the position
        // setting.
        rampSpeed = std::clamp (1.0f / (float) callsSinceTrigger, 0.0001f, 0.1f);
        callsSinceTrigger = 0;
        ramp = 0.0f;
    }
    ramp = std::min (1.0f, ramp + rampSpeed);
    playPosition = (1.0f - settings.position) * (1.0f - ramp) + settings.position;

    if (windows[0].done && windows[1].done)
    {
        // Window 1 may still be flagged as half way; without this the loop below would start
        // window 0 a second time.
        windows[1].successorStarted = true;
        startWindow (0, settings, correlator, bufferSize, writePosition);
    }

    for (int i = 0; i < n; ++i)
    {
        float l = 0.0f, r = 0.0f;

        for (auto& window : windows)
        {
            if (window.done)
                continue;

            const auto samples = (int) (window.phase >> 16);
            // The envelope follows source samples rather than output frames, so a 2048 window at
            // ratio 2 lasts 1024 frames.
            const float e = (float) samples * window.envelopeIncrement;
            window.done = e >= 2.0f;
            window.halfWay = e >= 1.0f;

            if (! window.done)
            {
                const float gain = e < 1.0f ? e : 2.0f - e;
                const int index = left.wrap (window.firstSample + samples);
                const auto phase = (int) (window.phase & 0xffff);
                l += left.read (index, phase) * gain;
                r += right.read (index, phase) * gain;
            }

            window.phase += window.phaseIncrement;
        }

        for (int w = 0; w < 2; ++w)
        {
            // The successor starts at gain 0 just as this window peaks at 1, so the falling and
            // rising slopes overlap.
            if (windows[w].halfWay && ! windows[w].successorStarted)
            {
                windows[w].successorStarted = true;
                startWindow (1 - w, settings, correlator, bufferSize, writePosition);
                windows[1 - w].phase += windows[1 - w].phaseIncrement; // its first frame has gain 0
            }
        }

        output[2 * i] = l;
        output[2 * i + 1] = r;
    }
}

void StretchPlayer::prepareCorrelation (const HistoryBuffer& left, const HistoryBuffer& right,
                                        SignCorrelator& correlator) noexcept
{
    if (loadPending)
    {
        // Longer windows are sampled more coarsely, which limits the search cost: 4096 samples at
        // scale 2 give the same 1639 bits as 2048 at scale 1.
        const float scale = std::clamp ((float) windowSize / 2048.0f, 1.0f, 2.0f);
        correlator.stride = (int) (std::max (1.25f, ratio) * scale * 65536.0f);
        correlator.size = SignCorrelator::loadSignBits (left, right, sourcePosition, windowSize, correlator.stride,
                                                        correlator.sourceBits, correlator.sourceCapacity);
        // Two windows of candidates against one of source let the match slide by a whole window;
        // both use the same stride, so their bits compare one to one.
        SignCorrelator::loadSignBits (left, right, searchTarget - windowSize, 2 * windowSize, correlator.stride,
                                      correlator.candidateBits, correlator.candidateCapacity);
        // Half a window past the start of the candidates, so adding the match gives the centre of
        // the new window.
        correlator.sourcePosition = searchTarget - windowSize / 2;
        correlator.candidate = 0;
        correlator.bestScore = 0;
        correlator.bestMatch = 0;
        correlator.done = false;
        loadPending = false;
    }

    correlator.searchStep();
}

//==============================================================================
void LoopPlayer::reset() noexcept
{
    *this = LoopPlayer();
}

void LoopPlayer::play (const GrainEngineSettings& settings, const HistoryBuffer& left, const HistoryBuffer& right,
                       float* output, int n) noexcept
{
    const int bufferSize = left.size;
    const int writePosition = left.writePosition;

    elapsed += n;
    // Without a new trigger within bufferSize - 64 frames the loop length is forgotten and the
    // lock released.
    if (elapsed > bufferSize - 64)
    {
        syncLength = 0;
        elapsed = 0;
        locked = false;
    }

    if (settings.trigger)
    {
        syncLength = elapsed;
        elapsed = 0;
        locked = syncLength > 128;
        // Remembers how far the loop had got, so the crossfade can continue from there; phase 0
        // then forces a restart below.
        cutPoint = phase;
        phase = 0.0f;
    }

    const auto maxDelay = (float) (bufferSize - 64);

    if (! settings.freeze)
    {
        for (int i = 0; i < n; ++i)
        {
            const float target = locked ? (float) syncLength : maxDelay * settings.position;
            delay += 0.00005f * (target - delay);
            // Computed in double because a float near 65000 has just 8 fraction bits left, while
            // the fixed-point position keeps 12. Adding bufferSize keeps the value positive.
            const double position = (double) (i + bufferSize + writePosition - n) - (double) delay - 3.0;
            const auto fixed = (std::int64_t) (position * 4096.0);
            output[2 * i] = readFixed (left, fixed);
            output[2 * i + 1] = readFixed (right, fixed);
        }

        phase = 0.0f;
        return;
    }

    const float newDuration = locked ? (float) syncLength
                                     : (0.01f + 0.99f * settings.size * settings.size * settings.size) * maxDelay;
    float newStart = 64.0f + maxDelay * settings.position * 15.0f / 16.0f;
    // Keeps the far end of the loop within maxDelay: duration 4364 at position 1 would reach past
    // 32632, so the start moves in to 28268.
    if (maxDelay <= newDuration + newStart)
        newStart = maxDelay - newDuration;
    const float speed = locked ? 1.0f : pitchRatio (settings.pitch);
    const auto base = (std::int64_t) (writePosition + bufferSize - 4) * 4096;

    for (int i = 0; i < n; ++i)
    {
        // New size and position take effect only when a loop restarts, so a moving control does
        // not make the read jump in mid-loop.
        if (phase >= duration || phase == 0.0f)
        {
            const float m = phase >= duration ? duration : std::min (cutPoint, duration);
            // The distance behind base at which the old loop stopped; the tail reads on from there
            // while the new loop fades in.
            tailOffset = duration - m + loopStart;
            duration = newDuration;
            loopStart = newStart;
            // Measured in phase, which advances by speed: the fade lasts 64 frames up to speed 1
            // and 32 frames at speed 2.
            crossfadeLength = std::min (64.0f, 64.0f * speed);
            phase = 0.0f;
        }

        phase += speed;
        const float fade = crossfadeLength == 0.0f ? 1.0f : std::clamp (phase / crossfadeLength, 0.0f, 1.0f);

        const auto mainFixed = base - (std::int64_t) ((duration - phase + loopStart) * 4096.0f);
        float l = readFixed (left, mainFixed) * fade;
        float r = readFixed (right, mainFixed) * fade;

        if (fade < 1.0f)
        {
            const auto tailFixed = base - (std::int64_t) ((tailOffset - phase) * 4096.0f);
            l += readFixed (left, tailFixed) * (1.0f - fade);
            r += readFixed (right, tailFixed) * (1.0f - fade);
        }

        output[2 * i] = l;
        output[2 * i + 1] = r;
    }
}
} // namespace brcdsp::grains
