#pragma once

#include "dsp/sources/MultiOscil.h"

#include <array>

namespace brcdsp
{
/**
    The eight oscillator cores of the analog oscillator and their "Super" stack.

    Core 0 plays in every mode. In Super mode, stack cores 1 to n (n = the unison count) play the
    same base frequency, each detuned by a fixed number of hertz times the detune amount and
    transposed by the stack pattern, and are spread over a stereo pair: odd cores lean right and
    even cores left as the width grows. The stack sums are scaled by the side gain and the whole
    pair is lowered by one decibel per playing stack core, so that adding voices keeps the level.

    Threads: setSampleRate and prepare belong to the owner's prepare (prepare allocates); reset
    and rendering run on the audio thread without allocation or locks.
*/
class SuperOscillator
{
public:
    static constexpr int numCores = 8;
    static constexpr int numStackCores = 7;
    static constexpr int numStackPatterns = 6;

    /** Detune of stack cores 1 to 7 in hertz per unit of detune amount. */
    static constexpr std::array<float, numStackCores> detuneFactors { 3.5f, -1.5f, 0.5f, -2.5f, 1.0f, -1.5f, 2.5f };

    /** Transposition in semitones of stack cores 1 to 7 for each "stack" choice: "None",
        "12 (1x)", "12 (2x)", "12+7(1x)", "Center 12", "Center 24". */
    static constexpr std::array<std::array<float, numStackCores>, numStackPatterns> stackPatterns { {
        { 0, 0, 0, 0, 0, 0, 0 },
        { 0, 12, 0, 12, 0, 12, 12 },
        { 0, 12, 24, 0, 12, 24, 0 },
        { 0, 7, 12, 0, 7, 12, 7 },
        { 12, -12, 12, -12, 12, -12, 12 },
        { 24, -24, 24, -24, 24, -24, 24 },
    } };

    /** The block-rate settings of the stack. */
    struct StackSettings
    {
        float detuneAmount = 0.0f; ///< v: detune of core k is v * detuneFactors[k - 1] Hz
        float sideGain = 1.0f;     ///< w: gain of the stack sums (linear)
        int numVoices = 2;         ///< n: stack cores 1 to n play (0 to 7)
        int stackPattern = 0;      ///< index into stackPatterns
        float width = 0.5f;        ///< 0 centres every stack core, 1 spreads them hard
        int waveChoice = 1;        ///< "super_wave_type": 0 triangle, 1 saw, 2 square, 3 sine
    };

    SuperOscillator();

    /** Stores the rate in every core and resets them. */
    void setSampleRate (float newSampleRate) noexcept;

    /** Sizes the core and stack buffers for blocks of up to maxBlockSize samples and clears them.
        Allocates. */
    void prepare (int maxBlockSize);

    /** Resets every core (their stack settings stay) and clears the buffers. */
    void reset() noexcept;

    /** Normal mode: core 0 renders the wave (its own wave code) at `frequency` into its buffer,
        which is returned. */
    const float* renderSingle (const float* pitchMod, const float* trigger, int numSamples, float frequency,
                               int wave) noexcept;

    /** The same without a restart (so without a trigger), into `output` (numSamples long) or,
        when that is null, into core 0's buffer; returns where the samples went. A block that
        waits in core 0's saw lanes (MultiOscil::processOrWait) returns null: its samples, scaled,
        reach the outputs `waiting` names once the lanes have run it. pitchModHoldsOneValue as
        MultiOscil::processOrWait's. */
    const float* renderSingleOrWait (float* output, const float* pitchMod, bool pitchModHoldsOneValue, int numSamples,
                                     float frequency, int wave, const MultiOscil::WaitingBlock& waiting) noexcept;

    /** Super mode: writes left = (c0 + w L) c, right = (c0 + w R) c and scope = c0, where c is
        10^(-N / 20) for N playing stack cores. */
    void renderStack (float* left, float* right, float* scope, const float* pitchMod, const float* trigger,
                      int numSamples, float frequency, const StackSettings& settings) noexcept;

    /** The core wave code of a "super_wave_type" choice (held to 0 .. 3). */
    static int waveCodeForChoice (int choice) noexcept;

    MultiOscil& getCore (int index) noexcept { return cores[static_cast<size_t> (index)]; }

    /** A core's rendered samples of the last block it rendered into its buffer (every Super
        block; a normal block only when renderSingleOrWait was given no output). */
    const float* getCoreBuffer (int index) const noexcept { return coreBuffers.getReadPointer (index); }

private:
    std::array<MultiOscil, numCores> cores;
    juce::AudioBuffer<float> coreBuffers; // c0 .. c7
    juce::AudioBuffer<float> stackSums;   // left, right

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuperOscillator)
};
} // namespace brcdsp
