#pragma once

#include <cstdint>

/*  What the grains engine's stages share: the pitch-ratio tables, the soft clipper, the random
    generator and the 16-bit history of one channel. All audio-thread code; nothing allocates.
    Frequencies inside the engine are fractions of the running rate, tuned for 32000 Hz.
*/
namespace brcdsp::grains
{
/** What the module writes before each block and every stage reads (ranges as noted). */
struct GrainEngineSettings
{
    float position = 0.0f;     ///< 0 .. 1: where playback starts (0 the newest audio)
    float size = 0.5f;         ///< 0 .. 1: grain, window or loop size
    float pitch = 0.0f;        ///< semitones, -48 .. 48
    float density = 0.5f;      ///< 0 .. 1
    float texture = 0.5f;      ///< 0 .. 1
    float dryWet = 1.0f;       ///< the engine's own mix (the module holds 1)
    float spread = 0.0f;       ///< 0 .. 1
    float feedback = 0.0f;     ///< 0 .. 1
    float reverb = 0.0f;       ///< 0 .. 1
    bool freeze = false;
    bool trigger = false;
    bool reverse = false;

    // Derived each block by the granular mode.
    float overlap = 0.0f;
    float envelopeShape = 0.0f;
    bool deterministic = false;

    // Derived each block by the spectral mode.
    float spectralTexture = 0.5f;
    float captureRate = 0.5f;
    float phaseScatter = 0.0f;
    float binWarp = 0.5f;
};

/** coarse[floor (s + 128)] * fine[floor (256 frac (s + 128))], coarse[i] = 2^((i - 128) / 12),
    fine[j] = 2^(j / 3072): 2^(s / 12) within a 256th of a semitone, for s in -128 .. 127
    (held there). Any thread. */
float pitchRatio (float semitones) noexcept;

/** x (27 + x^2) / (27 + 9 x^2). */
inline float softClip (float x) noexcept
{
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

/** The engine's linear congruential generator, x <- 1664525 x + 1013904223. One belongs to each
    grains module (its two engines share it); nothing is shared between modules. */
struct EngineRandom
{
    std::uint32_t state = 0;

    std::uint32_t next() noexcept { return state = state * 1664525u + 1013904223u; }

    /** 16 bits, 0 .. 65535. */
    int nextBits16() noexcept { return (int) (next() >> 16); }

    /** A signed 16-bit value (the high half read as int16). */
    int nextSigned16() noexcept { return (int) (std::int16_t) (std::uint16_t) (next() >> 16); }

    /** Uniform in 0 .. 1 (x / 2^32). */
    float nextFloat() noexcept { return (float) next() * (1.0f / 4294967296.0f); }
};

/** A 16-bit circular history of one channel inside the engine's memory. The storage holds
    size + 8 samples, the last 8 repeating the first 8, so that a four-point read starting near
    the end needs no wrap; a stored value is audio x 32768. */
struct HistoryBuffer
{
    static constexpr int guard = 8;
    static constexpr int tailLength = 256;

    std::int16_t* storage = nullptr;
    int size = 0;
    int writePosition = 0;
    int resumeCount = 0;
    std::int16_t* tail = nullptr;

    /** Uses `memory` for size + 8 samples and `tailStore` for the 256-sample tail. */
    void attach (std::int16_t* memory, int usableSize, std::int16_t* tailStore) noexcept;

    /** Zeroes the storage; write position and resume count 0. */
    void clear() noexcept;

    /** Index wrapped into 0 .. size - 1 (any integer). */
    int wrap (int index) const noexcept;

    /** Catmull-Rom read between storage[i + 1] and storage[i + 2] at t = (phase & 0xffff) / 65536. */
    float read (int index, int phase) const noexcept;

    /** Linear read between storage[i] and storage[i + 1]. */
    float readLinear (int index, int phase) const noexcept;

    /** Records n samples from data[0], data[stride], ... unless frozen (see the engine's notes:
        a freeze fills the tail store and unfreezing crossfades from it). */
    void record (const float* data, int stride, int n, bool frozen) noexcept;
};

/** Stores x x scale truncated toward zero and clipped to 16 bits. */
inline std::int16_t toInt16 (float x, float scale) noexcept
{
    float v = x * scale;
    if (! (v > -32768.0f))
        v = -32768.0f;
    if (v > 32767.0f)
        v = 32767.0f;
    return (std::int16_t) (int) v;
}
} // namespace brcdsp::grains
