// Costs of the voice sources and the FFT engines: the oscillator core per wave and sample
// rate, the analog oscillator in normal and Super mode, the ladder filter steady and with its
// cutoff moving, a voice's oscillator and filter together, the noise insert, decoding its
// recordings, and the FFT sizes the time stretch plans.

#include "core/EventBuffer.h"
#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/AnalogOscillator.h"
#include "dsp/sources/MixedRadixFft.h"
#include "dsp/sources/MultiOscil.h"
#include "dsp/sources/Noise.h"
#include "dsp/sources/PowerOfTwoFft.h"
#include "graph/AudioCable.h"
#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterCreators.h"
#include "params/ParameterIds.h"
#include "support/ModuleBenchRig.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <random>

namespace
{
using orvelle::bench::catalogueRecord;

/** A module with its real parameters. */
template <typename ModuleClass>
struct ModuleRig
{
    // Builds the module's parameters from its catalogue record, indexes them by id and gives the
    // module a lookup into that index. The module is not prepared here: callers set their values
    // first and then call prepare with the rate they measure.
    explicit ModuleRig (const juce::String& moduleId) : record (catalogueRecord (moduleId))
    {
        brc::createModuleParameters (tree, nullptr, list, record);
        for (auto& p : list)
            byId[p->getParameterID()] = p.get();

        brc::ModuleContext context;
        // The count test comes first because operator[] would add an empty entry for an unknown
        // id. The lambda keeps a pointer to this rig, so the rig must stay where it was built.
        context.lookupParam = [this] (const juce::String& id) { return byId.count (id) ? byId[id] : nullptr; };
        module = std::make_unique<ModuleClass> (record, context);
    }

    // Takes the value in the parameter's own units, such as 1000 for a cutoff, and converts it to
    // the 0 to 1 range that setValue expects. The key must be one of this module's parameters.
    void set (const char* key, float plain)
    {
        auto* p = byId[brc::buildModuleParamId (record, key)];
        p->setValue (p->convertTo0to1 (plain));
    }

    // Holds one value over the 64 samples of the port's first channel, as a control signal that is
    // steady within a block.
    void fillInput (const char* port, float value)
    {
        juce::FloatVectorOperations::fill (module->getInput (port)->buffer.getWritePointer (0), value, 64);
    }

    // The order of the members matters: list owns the parameters that byId points to, and module
    // comes last so that it is destroyed first, while its parameters still exist.
    brc::ModuleInfo record;
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
    std::unique_ptr<ModuleClass> module;
};

//==============================================================================
void BM_OscillatorCore (benchmark::State& state)
{
    const int wave = static_cast<int> (state.range (0));
    const auto rate = static_cast<float> (state.range (1));
    brcdsp::MultiOscil core;
    core.setSampleRate (rate);
    core.reset();
    std::vector<float> pitchMod (64, 0.0f), trigger (64, 2.0f), out (64);

    for (auto _ : state)
    {
        core.process (out.data(), pitchMod.data(), trigger.data(), 64, 523.25f, wave, false, 0);
        benchmark::DoNotOptimize (out.data());
    }

    // Counting samples makes the reported rate comparable with the sample rate: 48 million items
    // per second at 48 kHz is 1000 times real time for one core.
    state.SetItemsProcessed (state.iterations() * 64);
    state.SetLabel ("items = samples");
}
// Four waves at three rates, 12 runs.
BENCHMARK (BM_OscillatorCore)->ArgsProduct ({ { 0, 1, 2, 3 }, { 44100, 48000, 96000 } });

void BM_AnalogOscillator (benchmark::State& state)
{
    ModuleRig<brc::AnalogOscillator> rig ("Synth-Voice0-AnalogOscillator1");
    rig.set ("on", 1.0f);
    // Index 4 is the Super mode and index 2 the saw, as the labels here and in the voice benchmark
    // tell. The stack size of 7 is set for both.
    rig.set ("wavetype", static_cast<float> (state.range (0)));
    rig.set ("num_osc", 7.0f);
    rig.module->prepare (static_cast<double> (state.range (1)), 64);

    // An envelope on the per-sample pitch input, as the default wiring gives.
    for (int i = 0; i < 64; ++i)
        rig.module->getInput ("pitch_mod_in")->buffer.setSample (0, i, 0.01f * static_cast<float> (i) / 64.0f);

    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);

    for (auto _ : state)
        rig.module->processBlock (events, level, 64);

    state.SetItemsProcessed (state.iterations() * 64);
    state.SetLabel (state.range (0) == 4 ? "Super, 7 stack cores; items = samples" : "normal; items = samples");
}
BENCHMARK (BM_AnalogOscillator)->ArgsProduct ({ { 2, 4 }, { 44100, 48000, 96000 } });

void BM_AnalogFilter (benchmark::State& state)
{
    ModuleRig<brc::AnalogFilter> rig ("Synth-Voice0-AnalogFilter1");
    rig.set ("type", static_cast<float> (state.range (0)));
    rig.set ("cutoff", 1000.0f);
    rig.set ("res", 0.5f);
    rig.set ("drive", 0.3f);
    rig.module->prepare (static_cast<double> (state.range (1)), 64);
    const bool moving = state.range (2) != 0;

    // The seed is fixed and the noise is written once before the loop, so the steady and moving
    // runs filter the same input and its generation is not timed.
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (const char* port : { "in0", "in1" })
        for (int i = 0; i < 64; ++i)
            rig.module->getInput (port)->buffer.setSample (0, i, noise (random));

    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    int block = 0;

    for (auto _ : state)
    {
        // The modulation holds for 10 blocks and then steps by 0.1, wrapping after 80 blocks:
        // block 25 gives 25 / 10 = 2, so 0.2, and block 80 is back at 0. In the steady runs the
        // port is left alone. Filling it counts towards the moving time.
        if (moving)
            rig.fillInput ("cutoffModIn", 0.1f * static_cast<float> ((block++ / 10) % 8));
        rig.module->processBlock (events, level, 64);
    }

    state.SetItemsProcessed (state.iterations() * 64);
    state.SetLabel (juce::String (moving ? "cutoff moving; " : "steady; ").toStdString() + "items = samples");
}
BENCHMARK (BM_AnalogFilter)->ArgsProduct ({ { 0, 1 }, { 44100, 48000, 96000 }, { 0, 1 } });

/** One layer of a voice with the real source and filter: the analog oscillator into the
    ladder filter, the filter's cutoff moved by an envelope, per 64-sample sub-block. */
void BM_VoiceOscillatorAndFilter (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (1));
    // The oscillator is declared before the filter, so the filter's rig is destroyed first and its
    // cables never outlast the outputs they point to.
    ModuleRig<brc::AnalogOscillator> osc ("Synth-Voice0-AnalogOscillator1");
    ModuleRig<brc::AnalogFilter> filter ("Synth-Voice0-AnalogFilter1");
    osc.set ("on", 1.0f);
    osc.set ("wavetype", static_cast<float> (state.range (0)));
    filter.set ("cutoff", 800.0f);
    filter.set ("res", 0.4f);
    osc.module->prepare (rate, 64);
    filter.module->prepare (rate, 64);

    for (const char* port : { "out0", "out1" })
    {
        // The last character of the output's name picks the input: out0 feeds in0 and out1 feeds
        // in1.
        auto* in = filter.module->getInput (juce::String ("in") + juce::String (port).getLastCharacters (1));
        in->cables.add (new brc::AudioCable (in, osc.module->getOutput (port)));
    }

    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    float envelope = 0.0f;

    for (auto _ : state)
    {
        // Rises by 0.002 per block and restarts once it has passed 1, after about 500 blocks or
        // 0.67 s of audio at 48 kHz. The filter therefore gets a new modulation value in every
        // block.
        envelope = envelope > 1.0f ? 0.0f : envelope + 0.002f;
        filter.fillInput ("cutoffModIn", envelope);
        // The oscillator runs first because the filter's cables lead from its outputs; the other
        // way round the filter would work on the previous block.
        osc.module->processBlock (events, level, 64);
        filter.module->processBlock (events, level, 64);
    }

    state.SetItemsProcessed (state.iterations() * 64);
    state.SetLabel (state.range (0) == 4 ? "Super saw; items = samples" : "saw; items = samples");
}
BENCHMARK (BM_VoiceOscillatorAndFilter)->ArgsProduct ({ { 2, 4 }, { 44100, 48000, 96000 } });

void BM_Noise (benchmark::State& state)
{
    ModuleRig<brc::Noise> rig ("InsertFx-InsertFx0-Noise1");
    rig.set ("on", 1.0f);
    rig.module->prepare (static_cast<double> (state.range (0)), 64);

    // Thirty-three voice envelopes, as the default wiring cables them.
    std::vector<std::unique_ptr<brc::Output>> envelopes;
    auto* in = rig.module->getInput ("noiseADSRIn");
    for (int v = 0; v < 33; ++v)
    {
        envelopes.push_back (std::make_unique<brc::Output> ("Env" + juce::String (v), "Audio", nullptr));
        // Each envelope is a constant of its own, from 0 for the first up to 32 * 0.02 = 0.64 for
        // the last, so the input has 33 different signals to combine.
        juce::FloatVectorOperations::fill (envelopes.back()->buffer.getWritePointer (0), 0.02f * static_cast<float> (v), 64);
        in->cables.add (new brc::AudioCable (in, envelopes.back().get()));
    }

    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);

    for (auto _ : state)
        rig.module->processBlock (events, level, 64);

    state.SetItemsProcessed (state.iterations() * 64);
    // The envelopes are declared after the rig and so are destroyed before it. Clearing the cables
    // here keeps the input from holding cables to outputs that are gone.
    in->cables.clear();
}
BENCHMARK (BM_Noise)->Arg (44100)->Arg (48000)->Arg (96000);

void BM_NoiseDecode (benchmark::State& state)
{
    for (auto _ : state)
    {
        // The set leaves scope at the end of each pass, so letting go of it is timed along with
        // the decoding.
        auto set = brc::NoiseRecordings::decodeEmbedded();
        benchmark::DoNotOptimize (set.get());
    }

    state.SetLabel ("all ten recordings, about 17.7 MB of samples, decoded once per process");
}
// A fixed count of three bounds the run, and the time reported is the mean per decode.
BENCHMARK (BM_NoiseDecode)->Unit (benchmark::kMillisecond)->Iterations (3);

//==============================================================================
void BM_FftInverseInterleaved (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    brcdsp::MixedRadixFft fft;
    // The size is set outside the loop, so the result is the cost of the transform without its
    // setup.
    fft.setSize (n);
    std::vector<std::complex<float>> in (static_cast<size_t> (n), { 0.5f, -0.25f }), out (static_cast<size_t> (n));

    for (auto _ : state)
    {
        fft.inverse (in.data(), out.data());
        benchmark::DoNotOptimize (out.data());
    }

    // One item is a whole transform here, not a sample, so rates at different sizes need scaling
    // by n before they are compared.
    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("items = transforms");
}
// 2048 and 4096 are pure powers of two; 3072 and 2560 bring in a factor of 3 and of 5, which
// exercises the mixed radices.
BENCHMARK (BM_FftInverseInterleaved)->Arg (2048)->Arg (4096)->Arg (3 * 1024)->Arg (5 * 512);

void BM_FftForwardSplit (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    brcdsp::MixedRadixFft fft;
    fft.setSize (n);
    // The real and imaginary parts lie in separate arrays, where the inverse benchmark above uses
    // interleaved complex values. The two results therefore differ in data layout as well as in
    // direction.
    std::vector<float> re (static_cast<size_t> (n), 0.5f), im (static_cast<size_t> (n), -0.25f);
    std::vector<float> outRe (static_cast<size_t> (n)), outIm (static_cast<size_t> (n));

    for (auto _ : state)
    {
        fft.forward (re.data(), im.data(), outRe.data(), outIm.data());
        benchmark::DoNotOptimize (outRe.data());
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("items = transforms");
}
// The same four sizes as for the inverse, so the two can be set side by side.
BENCHMARK (BM_FftForwardSplit)->Arg (2048)->Arg (4096)->Arg (3 * 1024)->Arg (5 * 512);
} // namespace
