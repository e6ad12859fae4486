#pragma once

#include "dsp/sources/RampedValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace brcdsp
{
/**
    Four-pole zero-delay-feedback ladder filters for two channels, followed by a drive gain and
    a soft clipper.

    Each ladder is four trapezoidal one-pole stages (low-pass or high-pass) in a loop with
    feedback k, solved per sample without a unit delay, and made up by (1 + k) at the output.
    Mode 0 runs the low-pass ladder, 1 the high-pass and then the low-pass (a band-pass), 2 the
    high-pass; any other mode leaves the signal unfiltered. Then every sample is multiplied by
    the drive gain and passes the clipper y = d T(x) + (1 - d) x, out = (1 - d / 2) y, with d
    the drive amount and T a rational approximation of tanh.

    The parameter block holds plain values (atomics, written once per block by the owner). Six
    streams read it and ramp over 0.05 s per sample: high-pass cutoff (Hz), high-pass feedback
    K(resonance), low-pass cutoff, low-pass feedback, drive gain G(drive) and drive amount.
    While a ladder's cutoff and feedback streams are steady its coefficients are made once per
    block; while they ramp, once per sample.

    Cutoffs are held below 0.45 of the sample rate where the coefficients are made: the
    prewarped gain tan (pi fc / fs) grows without bound towards the Nyquist frequency.

    Threads: prepare allocates (owner's prepare); reset and process run on the audio thread
    without allocation or locks.
*/
class LadderFilterProcessor
{
public:
    enum Mode
    {
        lowPassMode = 0,
        bandPassMode = 1,
        highPassMode = 2
    };

    struct Parameters
    {
        std::atomic<float> drive { 0.0f };             ///< 0 to 1
        std::atomic<float> lowPassCutoff { 0.0f };     ///< Hz
        std::atomic<float> lowPassResonance { 0.0f };  ///< 0 to 1
        std::atomic<float> highPassResonance { 0.0f }; ///< 0 to 1
        std::atomic<float> highPassCutoff { 0.0f };    ///< Hz
        std::atomic<int> mode { lowPassMode };
    };

    static constexpr int numChannels = 2;
    static constexpr double rampSeconds = 0.05;
    static constexpr float maximumCutoffRatio = 0.45f;

    LadderFilterProcessor();

    /** The block the owner writes its values into. Any thread (atomics). */
    Parameters& getParameters() noexcept { return parameters; }

    /** Installs the mappings, sizes the streams for blocks of up to maxBlockSize samples with a
        ramp of floor(sampleRate * 0.05) samples, snaps them to the mapped parameter values and
        zeroes every ladder stage. Allocates. */
    void prepare (double sampleRate, int maxBlockSize);

    /** As prepare, for the prepared sizes, without allocating. */
    void reset() noexcept;

    class SteadyLanes;

    /** Filters, drives and clips the first two channels of the buffer over numSamples samples
        (at most the prepared block size), in place.

        With mayWaitInLanes, while the lanes set by setSteadyLanes are gathering, a block whose
        last ladder runs its steady map on two equal channels (a mono source) leaves that run
        and the drive after it waiting in the lanes: the channels hold their result only once
        the lanes have finished. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, bool mayWaitInLanes = false) noexcept;

    /** As process, on channels given as pointers (numChannelsGiven of them, the first two
        used), each holding at least numSamples samples. With inputData, the channels' samples
        are read from there (numChannelsGiven pointers, which may be the channels themselves)
        and the channels are only written: a run that waits in the lanes reads its input where
        it lies, without a copy. */
    void process (float* const* channelData, int numChannelsGiven, int numSamples, bool mayWaitInLanes = false,
                  const float* const* inputData = nullptr) noexcept;

    /** Where this processor's steady runs may wait (shared by many processors, owned
        elsewhere); null for none. Not while the lanes gather. */
    void setSteadyLanes (SteadyLanes* lanesToUse) noexcept { lanes = lanesToUse; }
    SteadyLanes* getSteadyLanes() const noexcept { return lanes; }

    /** Whether the steady lanes and the drive may use AVX when the processor has it (true by
        default). For the tests, which compare both paths; not while a block runs. */
    static void allowWideVectors (bool allowed) noexcept;
    static bool hasWideVectors() noexcept;

    /** K(r) = 4 min(r, 0.92)^(1 / 0.33): at most 3.107, safely below the ladder's limit of 4. */
    static float feedbackForResonance (float resonance) noexcept;

    /** G(d) = 10^(((0.7 d + 0.3) 48 - 24) / 20): -9.6 dB at 0, +24 dB at 1. */
    static float driveGainForDrive (float drive) noexcept;

    /** T(x), the rational tanh of the clipper (evaluated in float). */
    static float softClip (float x) noexcept;

    /** The streams, for inspection. */
    const RampedValue& getLowPassCutoffStream() const noexcept { return lowPassCutoff; }
    const RampedValue& getHighPassCutoffStream() const noexcept { return highPassCutoff; }

    /** The four stage states of a channel's low-pass or high-pass ladder, for inspection. */
    std::array<double, 4> getStageStates (bool ofHighPass, int channel) const noexcept
    {
        const auto c = (size_t) juce::jlimit (0, numChannels - 1, channel);
        return ofHighPass ? highPass[c].s : lowPass[c].s;
    }

private:
    struct StateSpace;
    struct TwoStepSpace;

    /** The drive as its steady form applies it, scale (clippedWeight T (x) + plainWeight x)
        with x = gain y, each value the one applyDrive uses (the halved form's weights are 1);
        inLanes only for a drive that holds still and is switched on, which lanes of steady
        ladders may then apply as they write. */
    struct SteadyDrive
    {
        float gain = 0.0f, clippedWeight = 0.0f, plainWeight = 0.0f, scale = 0.0f;
        bool inLanes = false;
    };

public:
    /** Where the steady ladders of many processors (the same filter of every voice) gather
        their blocks while the voices render in lockstep. Between begin and finish a processor
        whose block ends in a steady map over equal channels leaves that run waiting here;
        finish runs the waiting ones with the voices in the lanes of vectors (four to an AVX
        vector where the processor has AVX, else two to an SSE2 vector), every lane exactly the
        operations of the processor's own run in the same order, then finishes each block (the
        second channel and the drive; a group of four lanes whose drives all hold still and are
        switched on applies them as it writes, each lane its own, the same operations as the
        processor's drive). The caller reads none of the waiting processors'
        channels between begin and finish. Outside them every processor runs its block at once.
        Audio thread; no lock, no allocation. */
    class SteadyLanes
    {
    public:
        SteadyLanes();
        ~SteadyLanes();

        void begin() noexcept { gathering = true; }
        void finish() noexcept;
        bool isGathering() const noexcept { return gathering; }

        static constexpr int maxLength = 64; // longer blocks run at once
        static constexpr int capacity = 64;

    private:
        friend class LadderFilterProcessor;

        struct Run
        {
            std::array<double, 4>* state = nullptr;
            const StateSpace* oneStep = nullptr;
            const TwoStepSpace* twoStep = nullptr;
            const float* input = nullptr; // the run's input (its samples, or where the caller keeps them)
            float* samples = nullptr;     // its output
            std::uint64_t mapNumber = 0;  // which two-step map twoStep holds (see steadyMapNumber)

            const SteadyDrive* drive = nullptr; // the owner's, for lanes that clip as they write
            bool driven = false;                // set by lanes that did: the owner's drive is done
        };

        void add (LadderFilterProcessor& owner, const Run& run, int numSamples) noexcept;
        void runWaiting() noexcept;

        bool gathering = false;
        int numWaiting = 0, waitingLength = 0;
        std::array<Run, capacity> waiting {};
        std::array<LadderFilterProcessor*, capacity> owners {};

        // The inputs of four runs, lane by lane, and their outputs (scratch of runWaiting).
        alignas (32) double inputs[maxLength][4] {};
        alignas (16) float outputs[maxLength][4] {};
        float zeros[maxLength] {}; // the input of a lane without a run
        float sink[maxLength] {};  // its output

        // The maps of each group of four lanes as the last block gathered them, kept while the
        // same maps come back in the same lanes (a held chord's filters, block after block).
        struct GatheredGroups;
        std::unique_ptr<GatheredGroups> gathered;
    };

private:
    /** One steady ladder as a linear map, per sample, of (x, s0, s1, s2, s3) to the four new
        stage states and the output: the same arithmetic as processSample, regrouped so that
        the five results are independent sums (the serial chain through the four stages
        becomes one product per result). */
    struct StateSpace
    {
        using Row = std::array<double, 5>;
        std::array<Row, 4> next {};
        Row out {};
    };

    /** The same map over two samples at once (x0 then x1 in, the states two samples on, both
        outputs out): the states advance by the squared matrix, so the chain of operations that
        depend on each other is one product and three sums per two samples instead of per
        sample. */
    struct TwoStepSpace
    {
        std::array<std::array<double, 4>, 4> squared {}; // A A
        std::array<double, 4> firstInput {};            // A b: x0's share of the new states
        std::array<double, 4> secondInput {};           // b: x1's
        std::array<double, 4> firstOut {};              // c: the states' share of y0
        std::array<double, 4> secondOut {};             // c A: the states' share of y1
        double direct = 0.0;                             // d: x0 in y0, x1 in y1
        double carried = 0.0;                            // c b: x0 in y1

        static TwoStepSpace of (const StateSpace& m) noexcept;
    };

    // A ladder's first line holds all that a steady block reads of it: the stage states and
    // the key of its steady map (the coefficients and maps behind it are read only when a map
    // is made or gathered into the lanes, and by ramping blocks).
    struct alignas (64) LowPassLadder
    {
        std::array<double, 4> s {};

        // The coefficients and state-space map of the last steady block, reused while the
        // cutoff and feedback stay the same; dropped by a reset and by any ramping block.
        // steadyMapNumber names the map: every map made gets a number no other map has had.
        bool steadyValid = false;
        double steadyCutoff = 0.0, steadyFeedback = 0.0;
        std::uint64_t steadyMapNumber = 0;

        double sampleRate = 48000.0, k = 0.0, g = 0.0, G = 0.0, G2 = 0.0, G3 = 0.0, G4 = 0.0;
        double inverseOnePlusG = 1.0, inverseLoop = 1.0; // 1 / (1 + g), 1 / (1 + k G^4)

        void setCoefficients (double cutoff, double feedback) noexcept;
        void copyCoefficientsFrom (const LowPassLadder& other) noexcept
        {
            k = other.k; g = other.g; G = other.G; G2 = other.G2; G3 = other.G3; G4 = other.G4;
            inverseOnePlusG = other.inverseOnePlusG;
            inverseLoop = other.inverseLoop;
        }
        float processSample (float x) noexcept;
        StateSpace makeStateSpace() const noexcept;

        StateSpace steadySpace;
        TwoStepSpace steadyTwoStep;
    };

    // As the low-pass ladder, its first line all that a steady block reads of it.
    struct alignas (64) HighPassLadder
    {
        std::array<double, 4> s {};

        // As the low-pass ladder's.
        bool steadyValid = false;
        double steadyCutoff = 0.0, steadyFeedback = 0.0;
        std::uint64_t steadyMapNumber = 0;

        double sampleRate = 48000.0, k = 0.0, g = 0.0, H = 0.0, H2 = 0.0, H3 = 0.0, H4 = 0.0;
        double inverseLoop = 1.0; // 1 / (1 + k H^4)

        void setCoefficients (double cutoff, double feedback) noexcept;
        void copyCoefficientsFrom (const HighPassLadder& other) noexcept
        {
            k = other.k; g = other.g; H = other.H; H2 = other.H2; H3 = other.H3; H4 = other.H4;
            inverseLoop = other.inverseLoop;
        }
        float processSample (float x) noexcept;
        StateSpace makeStateSpace() const noexcept;

        StateSpace steadySpace;
        TwoStepSpace steadyTwoStep;
    };

    /** Both channels through one steady ladder pair (equal coefficients), in the state-space
        form, the two channels side by side. */
    template <typename Ladder>
    static void runSteadyPair (Ladder& left, Ladder& right, const StateSpace& m, float* l, float* r, int numSamples) noexcept;

    /** One channel through the steady map, two samples per step (TwoStepSpace), a last odd
        sample through the one-step map. The sums are grouped differently from the one-step
        form, so states and outputs differ from it in the last bits of double precision, which
        the single-precision samples nearly never show. */
    static void runSteadySingle (std::array<double, 4>& state, const StateSpace& m, const TwoStepSpace& twoStep, float* samples,
                                 int numSamples) noexcept;

    /** Runs the ladders over the channels, whose samples come from inputs (copied in first
        where they lie elsewhere); with waitingRun set, a steady map over equal inputs is
        described there instead of run (true), for the lanes. The ladders are steady when
        neither stream ramped in its last block; cutoffValue and feedbackValue are then the
        streams' values (their buffers are read only by a ramping block). */
    template <typename Ladder>
    static bool runLadders (std::array<Ladder, numChannels>& ladders, std::array<float*, numChannels> channels,
                            std::array<const float*, numChannels> inputs, int numChannelsToRun, int numSamples,
                            const RampedValue& cutoff, const RampedValue& feedback, bool steady, float cutoffValue,
                            float feedbackValue, SteadyLanes::Run* waitingRun) noexcept;

    /** Steady runs of one length side by side, each lane exactly what runSteadySingle gives. */
    static void runSteadyLanes (SteadyLanes& lanes, SteadyLanes::Run* runs, int count, int numSamples) noexcept;

    /** The rest of a block whose last ladder waited in the lanes: the second channel, and the
        drive unless the lanes applied it. */
    void finishWaitingBlock (const SteadyLanes::Run& run) noexcept;

    /** The one-step map over samples [from, numSamples) (an odd last sample). */
    static void runOneStep (std::array<double, 4>& s, const StateSpace& m, float* samples, int from, int numSamples) noexcept;

    /** The six streams, in processing order (the order of StreamIndex). */
    static constexpr int numStreams = 6;

    enum StreamIndex
    {
        highPassCutoffStream,
        highPassFeedbackStream,
        lowPassCutoffStream,
        lowPassFeedbackStream,
        driveGainStream,
        driveAmountStream
    };

    std::array<RampedValue*, numStreams> streams() noexcept
    {
        return { &highPassCutoff, &highPassFeedback, &lowPassCutoff, &lowPassFeedback, &driveGain, &driveAmount };
    }

    void connectStreams() noexcept;

    /** Runs the six streams over the block, unless they all rested after the last block and
        every source still holds the value its stream read then (the streams would change
        nothing). */
    void processStreams (int numSamples) noexcept;

    /** Copies what a block reads of the streams (restingSources, streamValues, rampingStreams)
        from them: after every change to them (their run, prepare, reset). */
    void copyStreamState() noexcept;

    /** Whether the stream ramped in its last block (its isSmoothing). */
    bool ramps (StreamIndex stream) const noexcept { return ((rampingStreams >> stream) & 1u) != 0; }

    /** Whether neither stream ramped in its last block: a steady ladder pair or drive. */
    bool neitherRamps (StreamIndex a, StreamIndex b) const noexcept { return ! ramps (a) && ! ramps (b); }

    void applyDrive (float* samples, int numSamples) const noexcept;

    /** Brings steadyDrive up to date with the drive streams. */
    void describeDrive() noexcept;

    // What a block reads of the processor lies on its first two lines; with the first line of
    // each ladder it runs, that is all a block of resting streams reads (the streams themselves,
    // the coefficients and the maps lie behind, on lines of their own).
    alignas (64) Parameters parameters;

    // What the streams' last change left, copied from them by copyStreamState (in this order
    // for the packing): restingSources, each stream's source value as it read it last;
    // rampingStreams, bit i set when stream i ramped in its last block; streamValues, each
    // stream's value (getCurrentValue).
    std::array<float, numStreams> restingSources {};

    // Whether every stream rested after the last block, for blocks of up to restingLength
    // samples; dropped by prepare and reset.
    int restingLength = 0;
    int currentBlockSize = 64;
    bool streamsRest = false;
    std::uint8_t rampingStreams = 0;

    // The block waiting in the lanes: whether its high-pass ladder waits (else its low-pass),
    // its length and its second channel (the first is its run's), with waitingLength and
    // waitingSecondChannel below.
    bool waitingInHighPass = false;

    std::array<float, numStreams> streamValues {};

    // The drive streams' steady form, described whenever the streams run.
    SteadyDrive steadyDrive;

    int waitingLength = 0;
    SteadyLanes* lanes = nullptr;
    float* waitingSecondChannel = nullptr;

    double currentSampleRate = 48000.0;

    // In processing order.
    RampedValue highPassCutoff, highPassFeedback, lowPassCutoff, lowPassFeedback, driveGain, driveAmount;

    std::array<LowPassLadder, numChannels> lowPass;
    std::array<HighPassLadder, numChannels> highPass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LadderFilterProcessor)
};
} // namespace brcdsp
