#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace brcdsp
{
/**
    One band-limited oscillator voice: sine, triangle, saw or pulse (a square).

    Triangle, saw and pulse write their naive wave four samples ahead into a short ring of
    future output samples and add, at each discontinuity, the residual of a band-limited step
    (BLEP) and, at each corner of the triangle, that of a band-limited ramp (BLAMP), both read
    from the shared tables of BlepTables.h with linear interpolation between their 64 sub-sample
    positions. The ring is read out through a one-pole smoother and a fixed make-up gain (the
    pulse also through a DC blocker). The sine is sin (phase) of a phase that advances by
    omega = 2 pi f / fs per sample (2 pi taken as 6.28318), each sine correctly rounded
    (SineKernel.h).

    Each wave keeps its own state, so switching the wave code between blocks resumes the other
    wave where it stopped, with its pending corrections.

    Pitch. Per sample, f = semitoneRatio ^ (24 pitchMod[k] + pitchOffset) * frequency
    + detuneHz. Triangle, saw and pulse hold f between 0 and 0.45 of the
    sample rate (a value that is not a number becomes that ceiling), so every pitch below it
    plays as asked. The corrections need no frequency limit of their own: the step is
    band-limited to just below the Nyquist frequency whatever the pitch, so as the pitch rises
    the harmonics that no longer fit fall away by themselves (the aliases stay more than 80 dB
    below the wave up to the ceiling), and near the top the wave approaches its fundamental.
    The sine follows any frequency.

    Threads: audio thread only (inside the owning module); no allocation, no lock. The tables are
    shared constant data.
*/
class MultiOscil
{
public:
    /** Wave codes of process. */
    enum Wave
    {
        sine = 0,
        triangle = 1,
        saw = 2,
        pulse = 3
    };

    /** Ring length: 256 samples of the current cycle and 72 for corrections reaching past it. */
    static constexpr int ringCycle = 256;
    static constexpr int ringSize = ringCycle + 72;

    MultiOscil();

    /** Stores the sample rate (Hz) and its inverse; the owner calls reset afterwards, since the
        rate-dependent state is set there. */
    void setSampleRate (float newSampleRate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    /** Returns every wave to its start state; pitchOffset, detuneHz and the enabled flag stay. */
    void reset() noexcept;

    /** Renders numSamples samples into `output`. pitchMod (1 = +24 semitones) and trigger (gate
        codes) are read per sample; frequency is the base frequency in Hz; wave is the wave code,
        any other code writing nothing. With restartFlag true and restartEnable non-zero a gate
        code of 3 restarts the wave at that sample. */
    void process (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                  int wave, bool restartFlag, int restartEnable) noexcept;

    /** The same on channel 0 of the buffers; marks the output as not clear (unless the wave code
        is unknown, which leaves it untouched). */
    void process (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& pitchMod,
                  const juce::AudioBuffer<float>& trigger, int numSamples, float frequency, int wave,
                  bool restartFlag, int restartEnable) noexcept;

    /** Adds a step correction of `height` to a ring: the event lies `offset` into the current
        sample's phase interval of width `increment`; position is the ring's read position. */
    static void addBlep (float* ring, int position, double offset, double increment, double height) noexcept;

    /** Adds a ramp correction for a slope change of `slopeChange` (per sample). */
    static void addBlamp (float* ring, int position, double offset, double increment, double slopeChange) noexcept;

    /** Whether the saw lanes and the step corrections may take AVX vectors where the processor
        has them (on by default). Every road gives the same samples; tests turn AVX off to
        compare them. Any thread. */
    static void allowWideVectors (bool allowed) noexcept;
    static bool hasWideVectors() noexcept;

    /** The highest frequency (Hz) triangle, saw and pulse play at the current rate. */
    float getMaximumFrequency() const noexcept { return maximumFrequencyRatio * sampleRate; }

    /** Stack settings, written per block by the owner. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }
    void setPitchOffset (float semitones) noexcept { pitchOffset = semitones; }
    float getPitchOffset() const noexcept { return pitchOffset; }
    void setDetuneHz (float hz) noexcept { detuneHz = hz; }
    float getDetuneHz() const noexcept { return detuneHz; }

    static constexpr float maximumFrequencyRatio = 0.45f;

    class SawLanes;

    /** Called when a block that waited in the saw lanes holds its samples. */
    using FinishWaiting = void (*) (void* owner) noexcept;

    /** As process; but while the saw lanes set by setSawLanes gather, a saw block without a
        restart, of one pitch and at most SawLanes::maxLength samples waits in them: then false
        is returned, `output` holds the block's samples only once the lanes have run it, and
        they call `finish (owner)` right after. Otherwise renders at once and returns true. */
    bool processOrWait (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                        int wave, bool restartFlag, int restartEnable, FinishWaiting finish, void* owner) noexcept;

    /** Where a block that waits in the saw lanes goes: its samples times `gain` into `output`
        and, unless null, `secondOutput`; then `finish (owner)`, unless null, is called. */
    struct WaitingBlock
    {
        float* output = nullptr;
        float* secondOutput = nullptr;
        float gain = 1.0f;
        FinishWaiting finish = nullptr;
        void* owner = nullptr;
    };

    /** As processOrWait above, but a block that waits goes where `waiting` says (scaled, into
        one or two outputs) while a block rendered at once goes into `output` unscaled, as
        process renders it. With pitchModHoldsOneValue true the caller has told that every
        sample of pitchMod has the first one's bits (a port it knows to be cleared, say), and the
        samples are not looked at again to find it out; false tells nothing. */
    bool processOrWait (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                        int wave, bool restartFlag, int restartEnable, const WaitingBlock& waiting,
                        bool pitchModHoldsOneValue = false) noexcept;

    /** Where this oscillator's steady saw blocks may wait (shared by many oscillators, owned
        elsewhere); null for none. Not while the lanes gather. */
    void setSawLanes (SawLanes* lanesToUse) noexcept { sawLanes = lanesToUse; }
    SawLanes* getSawLanes() const noexcept { return sawLanes; }

    /** Where the steady saws of many oscillators (the same oscillator of every voice) gather
        their blocks while the voices render in lockstep. Between begin and finish an oscillator
        whose saw block is steady leaves it waiting here; finish runs the waiting blocks eight
        at a time, their phases and smoothers in the lanes of AVX vectors (two SSE2 vectors
        without AVX) and each ring and its corrections on its own, every lane exactly the
        operations of the oscillator's own block in the same order, writes each block's samples
        times its gain where it goes, and then calls each block's finish. The caller reads none
        of the waiting outputs between begin and finish. Audio thread; no lock, no allocation. */
    class SawLanes
    {
    public:
        void begin() noexcept { gathering = true; }
        void finish() noexcept;
        bool isGathering() const noexcept { return gathering; }

        static constexpr int maxLength = 64; // longer blocks run at once
        static constexpr int capacity = 64;
        static constexpr int width = 8; // oscillators per group

    private:
        friend class MultiOscil;

        struct Run
        {
            MultiOscil* core = nullptr;
            float* output = nullptr;
            float* secondOutput = nullptr; // null for none
            float gain = 1.0f;
            double increment = 0.0;
            FinishWaiting finish = nullptr;
            void* owner = nullptr;
        };

        void add (const Run& run, int numSamples) noexcept;
        void runWaiting() noexcept;

        bool gathering = false;
        int numWaiting = 0, waitingLength = 0;
        std::array<Run, capacity> waiting {};

        // Scratch of runWaiting: a group's phases, wraps and ring reads sample by sample, lane
        // by lane (the ring reads become the outputs), and the output of a lane without a run.
        // The AVX road keeps only the phases its wraps leave, the j-th wrap of each lane in row
        // j; its naive waves and ring reads pass through each block's own output.
        alignas (32) float phases[maxLength][width] {};
        alignas (32) float values[maxLength][width] {};
        alignas (32) float wrapPhases[maxLength][width] {};
        alignas (32) float naive[width][maxLength] {}; // the naive waves voice by voice
        alignas (32) float reads[width][maxLength] {}; // the ring reads voice by voice
        unsigned wraps[maxLength] {};
        float sink[maxLength] {};
    };

private:
    static void runSawGroup (SawLanes& lanes, const SawLanes::Run* runs, int count, int numSamples) noexcept;
    static void runSawGroupAvx (SawLanes& lanes, const SawLanes::Run* runs, int count, int numSamples) noexcept;

    float frequencyAt (float pitchMod, float frequency) const noexcept;
    float limitFrequency (float f) const noexcept;
    void advanceRing (float* ring, int& counter) noexcept;
    void restartWave (int wave) noexcept;

    void render (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency, int wave,
                 bool restart, bool pitchModHoldsOneValue) noexcept;

    // pitchModHoldsOneValue: as processOrWait's (true only when the caller knows it).
    void renderSine (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                     bool restart, bool pitchModHoldsOneValue) noexcept;
    void renderSaw (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                    bool restart, bool pitchModHoldsOneValue) noexcept;
    void renderPulse (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                      bool restart) noexcept;
    void renderTriangle (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                         bool restart) noexcept;

    // What a block of any wave reads lies first, on one or two cache lines: the sine's phase,
    // the saw's phase, smoother and ring position, the lanes, the rate and the pitch's terms.
    // The rings and the other waves' state follow.
    SawLanes* sawLanes = nullptr;
    float sinePhase = 0.0f;
    float sawPhase = 0.5f;
    float sawSmoother = 0.0f;
    int sawCounter = 0;
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float pitchOffset = 0.0f;
    float detuneHz = 0.0f;
    float semitoneRatio = 1.0594631f;
    float log2SemitoneRatio;

    // The last transposition's ratio: a pitch that holds from block to block costs no power.
    // exp2 (0) is exactly 1, so the pair starts valid.
    mutable float heldSemitones = 0.0f;
    mutable float heldRatio = 1.0f;

    bool sawWaiting = false; // a saw block of this oscillator waits in the lanes
    bool enabled = false;
    std::int16_t sawReach = 0; // the saw's ring holds zeros from here on (see sawRing)

    // Saw. Every road zeroes a cell of the ring as it reads it, so the cells below the counter
    // hold zeros, and notes in sawReach how far its step corrections reach: the ring's move
    // touches only the cells between (what lies past the cycle and up to the reach).
    std::array<float, ringSize> sawRing {};

    // Pulse
    double pulsePhase = 0.0;
    double pulseLevel = 0.5;
    double pulseSmoother = 0.0;
    int pulseCounter = 0;
    int pulseHalf = 0; // 0 while the high half plays, 1 during the low half
    std::array<float, ringSize> pulseRing {};
    double dcOutput = 0.0;
    double dcPreviousInput = 0.0;
    double dcCoefficient = 0.0;

    // Triangle
    float trianglePhase = 0.25f;
    float triangleNaive = 0.5f;
    float triangleSmoother = 0.0f;
    int triangleCounter = 0;
    int triangleHalf = 0; // 0 rising, 1 falling
    std::array<float, ringSize> triangleRing {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOscil)
};
} // namespace brcdsp
