/*
 * Shared building blocks for effect modules: room controls copied into a reverb engine, a pair of
 * engines for two stereo streams, and helpers that create ports, pass audio through or silence it.
 * Controls have to be resolved before writeRoom reads them, and ports added before the block
 * helpers use them.
 */
#include "dsp/effects/EffectModuleParts.h"

namespace brc
{
void ReverbRoomParams::resolveRoomParams (const ModuleInfo& info, const ModuleContext& context)
{
    room.resolve (info, context, "room");
    decay.resolve (info, context, "decay");
    early.resolve (info, context, "early");
    detune.resolve (info, context, "detune");
    low.resolve (info, context, "low");
    high.resolve (info, context, "high");
    lowdamp.resolve (info, context, "lowdamp");
    highdamp.resolve (info, context, "highdamp");
}

// Sets the engine fully wet, leaving any dry mix to the caller. Room goes from seconds to
// milliseconds (0.08 to 80) and early from percent to a factor (150 to 1.5). Decay and the damping
// exponents come from the caller, so the decay, lowdamp and highdamp parameters are not read here.
void ReverbRoomParams::writeRoom (brcdsp::ReverbEngine& engine, float decaySeconds, double lowDampExponent,
                                  double highDampExponent) const noexcept
{
    engine.dry.value = 0.0;
    engine.wet.value = 1.0;
    engine.roomMs.value = (double) room.get() * 1000.0;
    engine.decay.value = (double) decaySeconds;
    engine.early.value = (double) early.get() * 0.01;
    engine.detune.value = (double) detune.get();
    engine.lowCutHz.value = (double) low.get();
    engine.lowDamp.value = lowDampExponent;
    engine.highCutHz.value = (double) high.get();
    engine.highDamp.value = highDampExponent;
}

void ReverbStreams::configureStreams (double sampleRate, int capacity)
{
    for (int stream = 0; stream < 2; ++stream)
        engines[stream].configure (sampleRate, capacity);

    // Stream B runs after stream A with the same settings: it takes A's detune offsets.
    engines[1].followDetuneOf (&engines[0]);
    sizeWork (capacity);
    ringsHeld = true;
}

void ReverbStreams::sizeWork (int capacity)
{
    for (auto& buffer : work)
        buffer.setSize (2, capacity);
}

// Frees the engines only; the work buffers keep their size. configureStreams has to run again
// before the engines are used.
void ReverbStreams::releaseStreams()
{
    for (auto& engine : engines)
        engine.release();

    ringsHeld = false;
}

// Clearing a silent output, instead of copying zeros, keeps its cleared mark for whoever checks
// hasBeenCleared next.
void ReverbStreams::passThrough (Input* const (&ins)[4], Output* const (&outs)[4], int n) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        if (ins[k]->buffer.hasBeenCleared())
            outs[k]->buffer.clear();
        else
            outs[k]->buffer.copyFrom (0, 0, ins[k]->buffer, 0, 0, n);
    }
}

void MasterStreamPorts::addStreamInputs (AudioModule& module)
{
    for (int k = 0; k < 4; ++k)
        ins[k] = module.addInput ("in" + juce::String (k));
}

void MasterStreamPorts::addStreamOutputs (AudioModule& module)
{
    for (int k = 0; k < 4; ++k)
        outs[k] = module.addOutput ("out" + juce::String (k));
}

void MasterStreamPorts::clearInactiveStreams (int n) noexcept
{
    // Clearing a clear buffer does nothing, so only the first inactive block changes the outputs.
    for (auto* out : outs)
        out->buffer.clear (0, n);

    if (activeLastBlock)
    {
        activeLastBlock = false;

        for (auto* in : ins)
            in->buffer.clear();
        // A clear of n samples marks a buffer as cleared only if n is its full length. This whole
        // clear sets the mark, so the partial clears of later inactive blocks return at once.
        for (auto* out : outs)
            out->buffer.clear();
    }
}

void StereoAmountPorts::addStereoAmountPorts (AudioModule& module)
{
    in0 = module.addInput ("in0");
    in1 = module.addInput ("in1");
    amountModIn = module.addInput ("amountModIn");
    drywetModIn = module.addInput ("drywetModIn");
    out0 = module.addOutput ("out0");
    out1 = module.addOutput ("out1");
}
} // namespace brc
