#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/ReverbEngine.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

/*  Parts that several effect modules share. A module takes a part as a private base, so the
    part's members read as the module's own.

    Threads: resolve and the port set-up run on the message thread while the module is built;
    everything else on the audio thread, without allocation. */
namespace brc
{
/** The room settings the reverb engine takes from both the reverb and the shimmer modules. */
struct ReverbRoomParams
{
    ModuleParam<FloatParam> room, decay, early, detune, low, high, lowdamp, highdamp;

    void resolveRoomParams (const ModuleInfo& info, const ModuleContext& context);

    /** The engine fully wet with these room settings, the decay in seconds and the two damping
        exponents. */
    void writeRoom (brcdsp::ReverbEngine& engine, float decaySeconds, double lowDampExponent,
                    double highDampExponent) const noexcept;
};

/** The reverb engines of the master chain's two streams (A, B) and their work buffers, for the
    reverb and the shimmer modules. */
struct ReverbStreams
{
    brcdsp::ReverbEngine engines[2];
    juce::AudioBuffer<float> work[2];

    /** Whether the engines hold their rings (configureStreams) or gave them back
        (releaseStreams). */
    bool ringsHeld = false;

    /** Both engines and work buffers for blocks of up to capacity samples. Allocates. */
    void configureStreams (double sampleRate, int capacity);

    /** Work buffers for blocks of up to capacity samples; the engines keep what they hold. */
    void sizeWork (int capacity);

    /** The engines give their rings back. Frees. */
    void releaseStreams();

    /** The module's outputs are its inputs (a module without its rings). No allocation. */
    static void passThrough (Input* const (&ins)[4], Output* const (&outs)[4], int n) noexcept;

    /** Per stream: its two inputs (ins[2 s], ins[2 s + 1]) into its work buffer, write (engine)
        sets the engine up, the engine runs fully wet over n samples (at most the capacity), and
        the work buffer takes the linear output gain ramp g0 .. g1. No allocation. */
    template <typename WriteEngine>
    void runStreams (Input* const (&ins)[4], int n, WriteEngine&& write, float g0, float g1) noexcept
    {
        for (int stream = 0; stream < 2; ++stream)
        {
            auto& buffer = work[stream];

            for (int side = 0; side < 2; ++side)
                buffer.copyFrom (side, 0, ins[2 * stream + side]->buffer, 0, 0, n);

            write (engines[stream]);
            engines[stream].process (buffer, n);
            buffer.applyGainRamp (0, n, g0, g1);
        }
    }
};

/** The master chain's two stereo streams (A on ports 0 and 1, B on 2 and 3). */
struct MasterStreamPorts
{
    Input* ins[4] {};
    Output* outs[4] {};
    bool activeLastBlock = false;

    /** "in0".."in3" and "out0".."out3"; each called once from createPorts. */
    void addStreamInputs (AudioModule& module);
    void addStreamOutputs (AudioModule& module);

    /** Clears the outputs' first n samples; the first inactive block after an active one
        clears every port whole. */
    void clearInactiveStreams (int n) noexcept;
};

/** The ports of a stereo insert whose amount and mix are modulated: "in0", "in1",
    "amountModIn", "drywetModIn", "out0", "out1", in this order. */
struct StereoAmountPorts
{
    Input* in0 = nullptr;
    Input* in1 = nullptr;
    Input* amountModIn = nullptr;
    Input* drywetModIn = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    void addStereoAmountPorts (AudioModule& module);
};
} // namespace brc
