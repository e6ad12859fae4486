/*
 * Runs two stereo grain engines over four mono inputs and outputs, one engine per pair, with
 * shared settings. Each block sums the inputs, reads parameters and modulation once, derives
 * freeze and the tempo trigger, lets the engines do their background work, then runs each pair in
 * 16-bit chunks. Output gain and the dry/wet blend follow, in that order. The engines exist only
 * while working memory is allocated; without it the block takes a pass-through path.
 */
#include "dsp/grains/Grains.h"

#include "dsp/effects/EffectMixCurve.h"
#include "dsp/effects/EffectModuleParts.h"

#include <algorithm>
#include <cmath>

namespace brc
{
namespace
{
// Fractions of a four-beat bar, indexed by the freezeMod choice; entry 0 turns the tempo trigger
// off.
constexpr float divisionFractions[8] { 0.0f, 1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 0.25f, 0.5f, 1.0f };

inline std::int16_t toPcm (float x) noexcept
{
    const float v = std::round (x * 32767.0f);
    // Negated so that NaN becomes -32768 instead of reaching the integer cast, where it would be
    // undefined.
    if (! (v > -32768.0f))
        return -32768;
    return (std::int16_t) (v > 32767.0f ? 32767 : (int) v);
}
} // namespace

Grains::Grains (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    position.resolve (info, context, "position");
    size.resolve (info, context, "size");
    pitch.resolve (info, context, "pitch");
    density.resolve (info, context, "density");
    texture.resolve (info, context, "texture");
    spread.resolve (info, context, "spread");
    feedback.resolve (info, context, "feedback");
    reverb.resolve (info, context, "reverb");
    freeze.resolve (info, context, "freeze");
    freezeMod.resolve (info, context, "freezeMod");
    spectralMode.resolve (info, context, "spectralMode");
    reverse.resolve (info, context, "reverse");
    drywetA.resolve (info, context, "drywetA");
    drywetB.resolve (info, context, "drywetB");
    outGain.resolve (info, context, "outGain");
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());
    // Has to come before initialise, which decides from it whether to allocate now or wait for
    // setWorkingMemory.
    setMemoryOnDemand (context.engine != nullptr);

    declareActivity (ActivityRule::base);
    initialise();
}

Grains::~Grains() = default;

void Grains::initialise()
{
    createPorts();

    if (! isMemoryOnDemand())
        setWorkingMemory (true);
    else
        reset();
}

void Grains::setWorkingMemory (bool allocated)
{
    if (! allocated)
    {
        // The engines go first because they were handed raw pointers into the blocks.
        for (auto& engine : engines)
            engine.reset();

        for (auto& block : blocks)
            block.reset();

        return;
    }

    // A repeated request keeps the existing engines and their audio.
    if (engines[0] != nullptr)
        return;

    const int sizes[4] { brcdsp::GrainEngine::largeBlockBytes, brcdsp::GrainEngine::smallBlockBytes,
                         brcdsp::GrainEngine::largeBlockBytes, brcdsp::GrainEngine::smallBlockBytes };

    for (int b = 0; b < 4; ++b)
        blocks[b] = std::make_unique<std::uint8_t[]> (static_cast<size_t> (sizes[b])); // zero-filled

    for (int e = 0; e < 2; ++e)
    {
        engines[e] = std::make_unique<brcdsp::GrainEngine>();
        // Engine e works in blocks 2e (large) and 2e + 1 (small). Both engines are given the same
        // random generator.
        engines[e]->init (blocks[2 * e].get(), sizes[2 * e], blocks[2 * e + 1].get(), sizes[2 * e + 1], random);
    }

    reset();
}

void Grains::createPorts()
{
    // The ports are created once; a second call would add duplicates.
    if (! inputs.isEmpty())
        return;

    for (int k = 0; k < 4; ++k)
        ins[k] = addInput ("in" + juce::String (k));

    positionModIn = addInput ("positionModIn");
    sizeModIn = addInput ("sizeModIn");
    pitchModIn = addInput ("pitchModIn");
    densityModIn = addInput ("densityModIn");
    feedbackModIn = addInput ("feedbackModIn");
    reverbModIn = addInput ("reverbModIn");
    freezeModIn = addInput ("freezeModIn");
    drywetAModIn = addInput ("drywetAModIn");
    drywetBModIn = addInput ("drywetBModIn");
    outGainModIn = addInput ("outGainModIn");

    for (int k = 0; k < 4; ++k)
        outs[k] = addOutput ("out" + juce::String (k));
}

void Grains::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);

    // The smoothers advance once per block, so half a second is counted in blocks: 48000 Hz with
    // 512-sample blocks gives 46 steps. The jmax guards against a zero block size.
    const int steps = (int) std::floor (0.5 * newSampleRate / (double) juce::jmax (1, newBlockSize));
    for (auto* s : { &mixA, &mixB, &gain })
        s->reset (steps);

    reset(); // snaps the smoothers and lays the engines out
}

void Grains::reset()
{
    mixA.setCurrentAndTargetValue (drywetA.get());
    mixB.setCurrentAndTargetValue (drywetB.get());
    gain.setCurrentAndTargetValue (outGain.get());
    divisionPhase = 0.0f;

    for (auto& engine : engines)
    {
        // With memory on demand, reset also runs before any engine exists and then only settles
        // the smoothers and the division phase.
        if (engine != nullptr)
        {
            engine->setMode (spectralMode.getIndex());
            engine->requestReset();
            // A budget of 0 lets the engine carry out the requested reset without granting it a
            // spectral frame.
            engine->prepare (0);
        }
    }
}

void Grains::runPair (int pair, int n, bool trigger) noexcept
{
    auto& engine = *engines[pair];
    const auto* left = ins[2 * pair]->buffer.getReadPointer (0);
    const auto* right = ins[2 * pair + 1]->buffer.getReadPointer (0);
    auto* outLeft = outs[2 * pair]->buffer.getWritePointer (0);
    auto* outRight = outs[2 * pair + 1]->buffer.getWritePointer (0);

    // Interleaved 16-bit scratch on the stack, sized for one chunk, so nothing is allocated on the
    // audio thread.
    std::int16_t in[2 * brcdsp::GrainEngine::maxChunk], out[2 * brcdsp::GrainEngine::maxChunk];

    for (int start = 0; start < n; start += brcdsp::GrainEngine::maxChunk)
    {
        const int count = std::min (brcdsp::GrainEngine::maxChunk, n - start);

        for (int i = 0; i < count; ++i)
        {
            in[2 * i] = toPcm (left[start + i]);
            in[2 * i + 1] = toPcm (right[start + i]);
        }

        // Set for every chunk, so one trigger reaches the engine once, at the start of the block,
        // and is withdrawn for the chunks after it.
        engine.settings().trigger = trigger && start == 0;
        engine.process (in, out, count);

        for (int i = 0; i < count; ++i)
        {
            outLeft[start + i] = (float) out[2 * i] * (1.0f / 32768.0f);
            outRight[start + i] = (float) out[2 * i + 1] * (1.0f / 32768.0f);
        }
    }
}

void Grains::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    if (n <= 0)
        return;

    // Neither the smoothers nor the division phase advance while the engines are absent.
    if (engines[0] == nullptr)
    {
        ReverbStreams::passThrough (ins, outs, n);
        return;
    }

    // Mix and gain targets.
    mixA.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetA.get() + firstSample (*drywetAModIn)));
    mixB.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetB.get() + firstSample (*drywetBModIn)));
    // Modulation is added in the normalised range and then mapped back, so its effect follows the
    // parameter's own scale. Pitch is treated the same way below.
    gain.setTargetValue (outGain.fromNormalised (outGain.getNormalised() + firstSample (*outGainModIn)));

    // Freeze, with hysteresis when a modulation drives it.
    bool frozen = false;
    if (freeze.get() > 0.5f)
    {
        // The parameter acts as a gate: with a cable connected, the modulation decides. A signal
        // of -1 .. 1 maps to 0 .. 1, so it freezes above 0.1, releases below -0.1 and holds the
        // last state in between.
        if (freezeModIn->cables.size() > 0)
        {
            const float m = (firstSample (*freezeModIn) + 1.0f) * 0.5f;
            if (m > 0.55f)
                freezeTrigger = true;
            else if (m < 0.45f)
                freezeTrigger = false;
            frozen = freezeTrigger;
        }
        else
        {
            frozen = true;
        }
    }

    // Tempo division.
    const int division = juce::jlimit (0, 7, freezeMod.getIndex());
    // A new division starts counting from zero, so phase gathered at the old rate cannot cause an
    // early trigger.
    if (division != divisionIndex)
    {
        divisionIndex = division;
        divisionPhase = 0.0f;
    }

    bool trigger = false;
    const double bpm = (double) getTempo();
    const double fraction = divisionFractions[division];

    if (fraction > 0.0 && bpm > 0.0)
    {
        // Samples between triggers: at 120 bpm and 48000 Hz, a fraction of 0.25 gives 0.5 * 4 *
        // 48000 * 0.25 = 24000.
        const double period = 60.0 / bpm * 4.0 * getSampleRate() * fraction;
        double phase = (double) divisionPhase + (double) n / period;
        if (phase >= 1.0)
        {
            // Keeps the remainder so that the average rate stays in tempo. If a block spans
            // several periods, they collapse into one trigger.
            phase -= std::floor (phase);
            trigger = true;
        }
        divisionPhase = (float) phase;
    }

    // Engine settings, the same for both pairs.
    const float pitchValue = juce::jlimit (-48.0f, 48.0f, pitch.fromNormalised (pitch.getNormalised() + firstSample (*pitchModIn)));
    const int mode = spectralMode.getIndex();

    for (auto& engine : engines)
    {
        auto& s = engine->settings();
        s.position = juce::jlimit (0.0f, 1.0f, position.get() + firstSample (*positionModIn));
        s.size = juce::jlimit (0.0f, 1.0f, size.get() + firstSample (*sizeModIn));
        s.pitch = pitchValue;
        // While a division runs, density is pinned to 0.5, and both its knob and its modulation
        // are ignored.
        s.density = division > 0 ? 0.5f : juce::jlimit (0.0f, 1.0f, density.get() + firstSample (*densityModIn));
        s.texture = juce::jlimit (0.0f, 1.0f, texture.get());
        s.spread = juce::jlimit (0.0f, 1.0f, spread.get());
        s.feedback = juce::jlimit (0.0f, 1.0f, feedback.get() + firstSample (*feedbackModIn));
        s.reverb = juce::jlimit (0.0f, 1.0f, reverb.get() + firstSample (*reverbModIn));
        s.dryWet = 1.0f;
        s.reverse = reverse.get() != 0.0f;
        s.freeze = frozen; // the trigger goes with each pair's first chunk (runPair)
        engine->setMode (mode);
    }

    // At most one spectral frame per block over both engines, the first turn alternating.
    int budget = maxSpectralFramesPerBlock;
    // The first engine may use up the budget and leave the other with nothing this block, so the
    // order swaps every block to give both a turn.
    const int first = nextSpectralPair;
    nextSpectralPair = 1 - nextSpectralPair;
    budget -= engines[first]->prepare (budget);
    engines[1 - first]->prepare (budget);

    runPair (0, n, trigger); // a trigger only ever comes from a running division
    runPair (1, n, trigger);

    // Output gain on the processed signal.
    const float g0 = decibelsToGain (gain.getCurrentValue(), levelSilenceDb);
    // getNextValue moves the smoother on by one block. The ramp ends on the value the next block
    // starts from, which keeps the gain continuous.
    const float g1 = decibelsToGain (gain.getNextValue(), levelSilenceDb);

    for (auto* out : outs)
    {
        // The gain is applied while the outputs hold only engine audio; after the blend below it
        // would scale the dry signal too.
        if (juce::approximatelyEqual (g0, g1))
            out->buffer.applyGain (0, 0, n, g0);
        else
            out->buffer.applyGainRamp (0, 0, n, g0, g1);
    }

    // Dry and wet per pair.
    for (int pair = 0; pair < 2; ++pair)
    {
        // Each pair has its own mix smoother, advanced once here and shared by its left and right
        // channels so that they fade together.
        auto& mix = pair == 0 ? mixA : mixB;
        const float m0 = mix.getCurrentValue();
        const float m1 = mix.getNextValue();
        const float dry0 = effectMixCurve (1.0f - m0), dry1 = effectMixCurve (1.0f - m1);
        const float wet0 = effectMixCurve (m0), wet1 = effectMixCurve (m1);

        for (int side = 0; side < 2; ++side)
        {
            const int port = 2 * pair + side;
            const auto* dry = ins[port]->buffer.getReadPointer (0);
            auto* out = outs[port]->buffer.getWritePointer (0);

            for (int i = 0; i < n; ++i)
            {
                // t stops just short of 1, because the next block begins exactly at the end gains.
                const float t = (float) i / (float) n;
                const float dg = dry0 + (dry1 - dry0) * t;
                const float wg = wet0 + (wet1 - wet0) * t;
                // out still holds the engine's signal when it is read here, so the blend needs no
                // extra buffer.
                out[i] = dg * dry[i] + wg * out[i];
            }
        }
    }
}

void Grains::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    juce::ignoreUnused (numSamples);
    // Clears the whole buffers, whatever numSamples is, and leaves the engines and smoothers
    // untouched.
    for (auto* out : outs)
        out->buffer.clear();
}
} // namespace brc
