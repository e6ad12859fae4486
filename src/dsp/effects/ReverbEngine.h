#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace brcdsp
{
/**
    The stereo reverberator behind the reverb and the shimmer: an eight-channel feedback delay
    network. The input is spread to eight channels, diffused through two randomised
    multi-channel delays with 8-point Hadamard mixes, fed into a loop of eight exponentially
    spaced delays with a Householder mix, damping shelves and a slow three-phase detune, and mixed
    back to stereo through an early-reflection path and two output diffusers. Four grain pitch
    shifters (two in the input diffusion, two in the loop) make the shimmer.

    Parameters are written by the owner into `value` between blocks. Each block latches them;
    a change starts a crossfade of 20 ms between the old and the new settings (delay sets
    included), and changes made while one runs wait for it to end. Every value is brought into
    what the engine can hold when it is latched (a room longer than the rings, a grain longer
    than a shifter's ring, non-finite numbers), so no read ever leaves its own channel's region.

    Threads: configure and reset while no block runs (they allocate: configure only); process on
    the audio thread, without allocation, lock or log. Audio in single precision; designs in
    double.
*/
class ReverbEngine
{
public:
    struct Param
    {
        double value = 0, last = 0, from = 0, to = 0;
    };

    struct IntParam
    {
        int value = 0, last = 0, from = 0, to = 0;
    };

    static constexpr double maxRoomMs = 200.0;
    static constexpr double detuneDepthMs = 2.0;
    static constexpr double feedbackDecayFactor = 5.0;

    ReverbEngine();

    /** Sizes every ring for the rate (Hz) and the longest block (samples), then clears. Message
        thread (prepare); allocates. */
    void configure (double sampleRate, int maxBlockSize);

    /** Gives the rings' memory back (each ring shrinks to the few samples of a new engine) until
        the next configure; processing in between holds only those. Message thread; frees. */
    void release();

    /** Latches the parameters without a crossfade, clears every memory and redraws the delays at
        the next block. No allocation. */
    void reset() noexcept;

    /** Processes channels 0 and 1 of the buffer in place (numSamples limited to the configured
        block size). Audio thread; no allocation. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    Param dry, wet, roomMs, decay, early, detune, lowCutHz, lowDamp, highCutHz, highDamp, shimmerInput,
        shimmerFeedback, shimmerToneHz, grainMs, grainRandom;
    IntParam shimmerSemitones, shimmerReverse;

    //==============================================================================
    /** A direct-form-I biquad with coefficients normalised to a0 = 1. */
    struct Biquad
    {
        float a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        float process (float x) noexcept
        {
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        void clear() noexcept { x1 = x2 = y1 = y2 = 0; }
        void copyCoefficients (const Biquad& o) noexcept { a1 = o.a1; a2 = o.a2; b0 = o.b0; b1 = o.b1; b2 = o.b2; }
    };

    enum class FilterType { lowPass, highPass, lowShelf, highShelf };

    /** Cookbook design at normalised frequency f (cycles per sample, held to 1e-6 .. 0.4999),
        inv2Q = 1 / (2Q), shelfA the square root of the shelf's linear gain. */
    static void designBiquad (Biquad& filter, FilterType type, double f, double inv2Q, double shelfA = 1.0) noexcept;

    /** The 8-point unnormalised Hadamard transform in Sylvester order, in place. */
    static void hadamard8 (float* v) noexcept;

    /** The loop's Householder mix I - J/4, in place. */
    static void householder8 (float* v) noexcept;

    /** The shuffled draw of eight delays over `span` samples from an mt19937 seeded with `seed`:
        channel i's delay lies in the i-th eighth of the span before the shuffle. Any thread. */
    static std::array<int, 8> drawDelays (std::uint32_t seed, double span) noexcept;

    //==============================================================================
    /** A grain pitch shifter: two taps crossfaded with a smoothstep window, each restarting as a
        new grain (with a random polarity taken from the input's bits) when it runs out. */
    class PitchShifter
    {
    public:
        /** Rings sized for maxDelaySamples; allocates. */
        void configure (float maxDelaySamples);

        /** Clears the ring and places the taps at the start phase (0..1). */
        void reset (float phase) noexcept;

        /** Back to the few samples of a new shifter; frees the ring. */
        void release();

        /** rate: the playback rate (2 an octave up, negative backwards); grain in samples (held
            to 1 .. the maximum delay); randomness 0..1. */
        void setShape (float rate, float grainSamples, float randomness) noexcept;

        float process (float x) noexcept;

        Biquad preFilter;
        float getMaxDelay() const noexcept { return maxDelay; }
        float getTapA() const noexcept { return posA; }
        float getTapB() const noexcept { return posB; }
        float getRate() const noexcept { return rate; }
        size_t getRingSize() const noexcept { return ring.size(); }

    private:
        friend class ReverbEngine;
        float read (float position) const noexcept;
        float advance (float x, float tapA, float tapB) noexcept; // process after its two reads
        float advanceFiltered (float x, float filtered, float tapA, float tapB) noexcept;
        void passSilence() noexcept; // process (0.0f) on cleared memories, its output unused
        void moveGrains (std::uint32_t inputBits) noexcept;
        void restartGrain (std::uint32_t inputBits) noexcept; // moveGrains after the taps' move

        std::vector<float> ring = std::vector<float> (8, 0.0f);
        int mask = 7, write = 0;
        float maxDelay = 4, grainLength = 2, posA = 0, posB = 1, crossfade = 1, randomness = 0.5f;
        float rate = 2.0f, polarityA = 1, polarityB = 1;
    };

    //==============================================================================
    /** The delays of one of the engine's multi-delays (0..3: D0..D3, 4: loop, 5: early), in
        samples, current set. Any thread that owns the engine (tests). */
    std::array<int, 8> getDelays (int which) const noexcept;

    /** Samples per channel region of a multi-delay. */
    int getStride (int which) const noexcept { return delays[(size_t) which].stride; }

    /** Bytes held by the engine's rings after configure. */
    size_t getMemoryBytes() const noexcept;

    bool isCrossfading() const noexcept { return fadePosition != 0.0; }

    /** Whether a block of positive zeros fed to memories that hold only cleared samples moves
        only the clocks (on, the default) or runs the whole loop; both give the same samples.
        Tests compare the two. */
    void setSilenceShortcut (bool on) noexcept { silenceShortcut = on; }

    /** Whether the loop runs its eight channels in one AVX vector and the detune's three loop
        reads in the lanes of AVX vectors where the processor has AVX (on, the default), or the
        channels in two SSE2 vectors and the reads as a pair and a single read; both give the
        same samples. Tests compare the two. */
    void setWideLanes (bool on) noexcept { wideLanes = on; }

    /** An engine whose detune offsets this one takes over for a block in which both move the
        detune at the same rate and depth from the same phase (they are then the same numbers,
        so each sample is what this engine's own cosines give). The leader processes each of its
        blocks before this one; nullptr (the default) computes every offset here. The master
        chain's stream B follows stream A: both take the same settings and their LFOs run alike.
        Message thread, while no block runs. */
    void followDetuneOf (ReverbEngine* leader) noexcept { detuneLeader = leader; }
    double getLfoPhase() const noexcept { return lfoPhase; }
    const PitchShifter& getShifter (int index) const noexcept { return shifters[(size_t) index]; }

private:
    /** Eight delay lines of one multi-delay in one ring, channel after channel: channel c's
        position p at c span + p, and positions 0 .. guard - 1 once more after the last one
        (at c span + positions + p), so that any run of up to `guard` positions from any start
        is contiguous. A block's samples of one channel are then one run of loads, and the eight
        runs turn into rows of eight channels by transposes. Each channel holds at least
        `stride` samples, delays 0 .. stride - 1, and `guard` positions more than that, so that a
        run of a block's writes never reaches a position the same block still reads. */
    struct MultiDelay
    {
        static constexpr int guard = 64;  // the longest run: a chunk of the sample loop
        static constexpr int padding = 16; // keeps the channels' regions off a power of two apart

        int stride = 1, write = 0, mask = 0, span = 0; // mask: positions - 1; span: floats per channel
        std::vector<float> ring;
        double capacityFactor = 1, lengthFactor = 1;
        std::uint32_t seed = 0;
        bool randomised = true, shortestToZero = false;
        std::array<int, 8> to {}, from {};

        MultiDelay() { size (1); }
        void size (int newStride);
        void clear() noexcept;
        const float* channel (int c) const noexcept { return ring.data() + (size_t) c * (size_t) span; }
        float* channel (int c) noexcept { return ring.data() + (size_t) c * (size_t) span; }
        float at (int c, int delay) const noexcept { return channel (c)[(write - delay) & mask]; }
        float readFractional (int c, double delay) const noexcept;
        void readPoints (int c, int first, float* points) const noexcept;

        /** One row at the next position. */
        void writeRow (const float* row) noexcept;
        /** n rows (n at most guard) at the next n positions. */
        void writeRows (const float (*rows)[8], int n) noexcept;
        /** After n rows are in place at the next n positions: the copies of the first positions,
            and the write position moved on. */
        void finishRows (int n) noexcept;
        /** Row j (j < n, n at most guard) of the eight channels at positions base + j - delay[c]. */
        void readRows (const std::array<int, 8>& delay, int base, int n, float (*rows)[8]) const noexcept;
    };

    enum Index { iDry, iWet, iRoom, iDecay, iEarly, iDetune, iLowCut, iLowDamp, iHighCut, iHighDamp, iShimmerInput,
                 iShimmerFeedback, iTone, iGrain, iGrainRandom, numFloatParams };

    /** One set of parameter values, brought into what the engine holds. */
    struct Latched
    {
        std::array<double, numFloatParams> v {};
        int semitones = 12, reverse = 0;
    };

    enum class Source { value, from, to };
    Latched sanitised (Source source) const noexcept;
    static void readTaps (const PitchShifter& a, const PitchShifter& b, float* taps) noexcept;
    struct ShifterPair; // two shifters side by side through the sample loop
    void drawAll (double roomSamples) noexcept;
    void passSilenceThroughShifters (int length) noexcept;
    void clearMemories() noexcept;

    std::array<Param*, numFloatParams> floatParams;
    std::array<IntParam*, 2> intParams;

    double sampleRate = 44100.0, detuneDepth = 1.0, blockMs = 0.0, lfoPhase = 0.0, fadePosition = 0.0;
    int maxBlock = 64;
    bool redraw = true;
    bool pristine = true; // every memory cleared, and only silence processed since
    bool silenceShortcut = true;
    bool wideLanes = true;

    // The three detune offsets of each sample of the last block (3 i + c), kept for a follower
    // once one has run its loop without them: the phase, rate and depth they were made from and
    // how many samples they cover (0: none).
    ReverbEngine* detuneLeader = nullptr;
    std::vector<double> detuneOffsets;
    double offsetsPhase = 0, offsetsRate = 0, offsetsDepth = 0;
    int offsetsLength = 0;
    bool offsetsWanted = false;

    // The last block's detune phase at its start and after its samples, its rate and length: a
    // follower whose silent block starts from that phase at that rate and length ends at that
    // phase (the phase moves by the same steps), without stepping it sample by sample.
    double phaseFrom = 0, phaseTo = 0, phaseRate = 0;
    int phaseLength = 0;

    // The last steady block's values, their derived gains and whether the filters and shifters
    // still hold the designs made from them (not after configure, release or reset).
    bool designsHeld = false;
    int designedLength = 0;
    Latched designedValues;
    std::array<double, 9> designedFaded {};

    std::array<MultiDelay, 6> delays; // D0, D1, D2, D3, loop, early
    std::array<PitchShifter, 4> shifters; // input 1, input 2, loop 1, loop 2
    std::array<Biquad, 4> outputFilters; // high-pass L, R, low-pass L, R
    std::array<Biquad, 2> shelves;        // the coefficients of every channel's low and high shelf
    // The shelves' memories, channel by channel: [low, high][x1, x2, y1, y2][channel].
    alignas (16) float shelfState[2][4][8] {};
    std::array<float, 3> cosines {}, sines {};
};
} // namespace brcdsp
