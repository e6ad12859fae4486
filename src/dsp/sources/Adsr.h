#pragma once

#include "core/VoiceModuleControl.h"
#include "dsp/sources/ModuleConventions.h"

#include <array>
#include <memory>
#include <vector>

namespace brc
{
/** The per-voice envelope ("ADSR1".."ADSR6" of every voice; the first of each layer shapes the
    amplitude, the others modulate pitch and cutoff through cables).

    It is driven sample by sample by the gate code on "trigger_in" (3 note start, 2 held, 1
    note end, 0 no note; the sample is truncated) and writes e * "level" to "adsr_out". Its
    curves are one-pole exponentials aimed past their end values, so that the stated times are
    the times to reach them: the attack heads for 1.2 and crosses 1 after attack * rate samples,
    the decay heads for sustain - 0.02 and the release for -0.02, reaching silence from 1 after
    release * rate samples. The fast release used to steal a voice takes 20 ms from 1.

    Stages: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release, 5 silent tail. After a release has
    fallen below 1e-4 the envelope stays in stage 5 for three seconds of samples before it
    reports idle, so that the voice stays busy while effects ring out. The tail countdown stops
    at 0, however long the envelope then stays idle.

    "zeroReset", "ad_on" and "velocity_in" are read by nothing.

    Threads: constructed on the message thread; prepare, reset, processing, voiceReset and the
    fast-release flag on the audio thread, without locks, logging or allocation. The stage and
    the value are atomics that the voice, the samplers and the editor read at any time.
*/
class ADSR final : public AudioModule,
                   public VoiceEnvelope
{
public:
    enum Stage
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4,
        tail = 5
    };

    ADSR (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "trigger_in", "velocity_in"; output "adsr_out". */
    void createPorts() override;

    /** Stores rate and block size, then reset. Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Idle with e = 0, no tail; every coefficient is recomputed by the next block. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** e = 0 and "adsr_out" cleared; the stage is kept. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& levelBuffer) override;

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    /** Forgets the played note: idle, e = 0, no tail, fast release off. */
    void voiceReset() override;

    /** 0 the stage (as a float), 1 e; other indexes 0. Any thread. */
    float meterValue (int index) override;

    /** The stage (Stage) and the envelope value e before "level" scaling. Any thread. The voice
        reads the stage of its two amplitude envelopes to know whether it still sounds. */
    int getStage() const noexcept override { return stageValue.load (std::memory_order_relaxed); }
    float getEnvelopeValue() const noexcept { return envelopeValue.load (std::memory_order_relaxed); }

    /** Makes the next release use the 20 ms fast pair; cleared by the next note start and by
        voiceReset. Audio thread (the voice, between sub-blocks). */
    void setFastRelease (bool shouldReleaseFast) noexcept override { fastRelease.store (shouldReleaseFast, std::memory_order_relaxed); }
    bool isFastReleasing() const noexcept { return fastRelease.load (std::memory_order_relaxed); }

    /** Samples of silent tail still to count; never negative. Any thread (audio-thread value). */
    int getTailSamplesRemaining() const noexcept { return tailCountdown.load (std::memory_order_relaxed); }

    /** The attack or decay of a gate held through a whole block: where the envelope stands and
        what its curves are, the block's output, and where it stands afterwards. Left
        uninitialised (it is made for every block): runHeldBlock fills every field of the runs it
        hands on. */
    struct HeldRun
    {
        float e;
        int stage;
        float attackMul, attackAdd;
        float decayMul, decayAdd; // decayAdd = (sustain - 0.02) (1 - decayMul)
        float sustain, level;
        float* out;
    };

    /** Where the envelopes of a graph gather their held runs while the voices render in
        lockstep. Between begin and finish an envelope's block is rendered as usual up to its
        held run (a held attack or decay, a serial recurrence), which waits here; finish runs the
        waiting ones in the lanes of vectors (the attacks together, then the decays; eight to an
        AVX vector and up to four vectors side by side where the processor has AVX, else four to
        a vector and two side by side), every lane exactly what the envelope's own block gives,
        and ends the gathering. Runs that start where another stands, on the same curves and
        level (the notes of a chord started at one sample), give that run's samples: only the
        first of each such set takes a lane, the others copy its output. The
        caller renders, between the two, only envelopes that do not read each other (the same
        envelope of different voices) and reads none of their outputs. Outside begin and finish every envelope renders its block at once.
        Audio thread; no lock, no allocation. */
    class HeldLanes
    {
    public:
        void begin() noexcept { gathering = true; }
        void finish() noexcept;

    private:
        friend class ADSR;

        void add (ADSR& owner, const HeldRun& run, int numSamples) noexcept;
        void runWaiting() noexcept;

        /** The distinct runs among the waiting ones into `distinct`, the attacks from its
            front and the decays from its back, and each waiting run's index there in
            `sourceOf`. */
        void gatherDistinct (int& numAttacks, int& numDecays) noexcept;

        static constexpr int capacity = 64;

        // How many of the latest distinct runs of its stage a waiting run is compared with:
        // the runs of a chord arrive one after another, and runs that all differ (notes
        // started apart) then cost a few comparisons each, not one per distinct run.
        static constexpr int comparedRuns = 4;

        bool gathering = false;
        int numWaiting = 0, waitingLength = 0;
        std::array<HeldRun, capacity> waiting;
        std::array<ADSR*, capacity> owners {};

        // Scratch of runWaiting: the distinct runs and, for every waiting run, the index of
        // its distinct run.
        std::array<HeldRun, capacity> distinct;
        std::array<int, capacity> sourceOf {};
    };

    /** Makes every envelope among the modules share one HeldLanes (owned by the first of them).
        Construction thread; allocates once. */
    static void shareHeldLanes (const std::vector<AudioModule*>& modules);

    /** The lanes the module gathers in, when it is an envelope that shares them; else null.
        Audio thread; no allocation. */
    static HeldLanes* heldLanesOf (AudioModule* module) noexcept;

private:
    static constexpr int heldLanes = 4;

    /** The whole block: sums the inputs and renders a block that stands still or rests at
        once; the others go on in runCurves or runHeldBlock. */
    void startBlock (int numSamples) noexcept;

    /** The blocks that run the curves sample by sample (startBlock's other kinds but the held
        run): the envelope's value and stage as the block found them. Kept out of line, so that
        the blocks that stand still or rest pay for none of its registers. */
    void runCurves (int numSamples, const float* gate, float e, int stage) noexcept;

    /** The block of a gate held through an attack or decay: its curves brought up to date and
        its run described, then left waiting in the lanes while they gather, else run and
        finished at once. Kept out of line beside runCurves, with none of the loop's registers,
        and so that the blocks that stand still or rest keep no run on their stack. */
    void runHeldBlock (int numSamples, float e, int stage) noexcept;
    void finishHeldBlock (const HeldRun& held) noexcept;
    void storeState (float e, int stage, int countdown, bool fast) noexcept;

    /** The held run sample by sample: attack, then decay, then sustain. */
    static void runHeld (HeldRun& held, int numSamples) noexcept;

    /** Held runs side by side in vector lanes, each lane exactly what runHeld gives. */
    static void runHeldLanes (HeldRun* runs, int count, int numSamples) noexcept;

    void updateCoefficients (float attackTime, float decayTime, float sustainLevel, float releaseTime) noexcept;

    /** The parameters a block's curves read, after new curves where the times, the sustain or the
        rate changed since the last ones (nearly every block needs none). */
    struct CurveParams
    {
        float sustain, level;
    };
    CurveParams readCurveParams() noexcept;

    // What every block reads of the envelope lies on one line of its own, the first behind the
    // bases (the object is aligned to lines, the bases end on a line's boundary): the port the
    // gate is read from, the output, where the level's and the sustain's values are read, the
    // state and the last fill.
    //
    // gatePort is where "trigger_in" reads (Input::samplesPort), kept from the last step whose
    // sum went through the summing plan (AudioModule::sumInputsTellingPlan): the input's own
    // in-place pointer lies on a line of the port that the block then need not read.
    alignas (64) const Node* gatePort = nullptr;
    Output* adsrOut = nullptr;

    // The parameter's value (AudioParam::getValuePointer), or the handle's fallback copied into
    // levelFallback or sustainFallback: what the handle's get answers, read without the handle
    // (24 bytes, of which a read takes 12). The handles are resolved once, in the constructor.
    const std::atomic<float>* levelValue = nullptr;
    const std::atomic<float>* sustainValue = nullptr;

    std::atomic<float> envelopeValue { 0.0f };
    std::atomic<int> stageValue { idle };
    std::atomic<int> tailCountdown { 0 };
    std::atomic<bool> fastRelease { false };

    // Whether "adsr_out" holds filledLevel in every sample (written by the steady path).
    bool filledWithLevel = false;
    float filledLevel = 0.0f;

    // What the blocks that run the curves read, on the lines up to lanes.
    ModuleParam<FloatParam> attackParam, decayParam, sustainParam, releaseParam, levelParam;

    Input* triggerIn = nullptr;

    float attackMul = 0.0f, attackAdd = 0.0f;
    float decayMul = 0.0f;
    float releaseMul = 0.0f, releaseAdd = 0.0f;
    float fastMul = 0.0f, fastAdd = 0.0f;

    float lastAttack = -1.0f, lastDecay = -1.0f, lastSustain = -1.0f, lastRelease = -1.0f;
    double lastSampleRate = -1.0;

    HeldLanes* lanes = nullptr;
    std::unique_ptr<HeldLanes> ownedLanes;

    // Resolved, read by no block.
    ModuleParam<BoolParam> zeroResetParam, adOnParam;

    std::atomic<float> levelFallback { 0.0f }, sustainFallback { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSR)
};
} // namespace brc
