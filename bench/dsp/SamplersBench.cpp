// Costs of the samplers: the time stretcher's worst block (the one that runs a spectral block),
// the cost of one sampler or multi-sampler voice per 64-sample sub-block in each mode, and the
// worst sub-block when every voice of the synth warps notes that started together.
#include "core/EventBuffer.h"
#include "core/Identifiers.h"
#include "dsp/ModuleFactory.h"
#include "dsp/sources/MultiSampler.h"
#include "dsp/sources/Sampler.h"
#include "dsp/sources/TimeStretcher.h"
#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterCreators.h"
#include "support/ModuleBenchRig.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 64;
constexpr double subBlockBudgetMicroseconds = 1.0e6 * blockSize / rate;

using Clock = std::chrono::steady_clock;

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

/** Worst, 99.9th percentile and mean of a list of block times, as counters. */
void reportBlockTimes (benchmark::State& state, std::vector<double> times)
{
    if (times.empty())
        return;

    std::sort (times.begin(), times.end());
    double sum = 0.0;

    for (auto t : times)
        sum += t;

    state.counters["worst_us"] = times.back();
    state.counters["p999_us"] = times[(size_t) ((double) (times.size() - 1) * 0.999)];
    state.counters["mean_us"] = sum / (double) times.size();
    state.counters["budget_us"] = subBlockBudgetMicroseconds;
}

/** The catalogue's host parameters, found by id; values set as plain numbers. */
struct Params
{
    Params()
    {
        list = brc::createAllParameters (tree, nullptr);

        for (auto& p : list)
            byId[p->getParameterID()] = p.get();
    }

    void set (const juce::String& id, float value)
    {
        if (auto* p = byId[id])
            p->setValue (p->convertTo0to1 (value));
    }

    brc::ModuleContext context()
    {
        brc::ModuleContext c;
        c.lookupParam = [this] (const juce::String& id) -> brc::AudioParam*
        {
            const auto it = byId.find (id);
            return it != byId.end() ? it->second : nullptr;
        };
        return c;
    }

    juce::ValueTree tree { "PRESET" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
};

using orvelle::bench::catalogueRecord;

/** Ten seconds of a stereo chord-like tone at 48 kHz, root note 69, 120 bpm. */
brc::Sample::Ptr makeTone()
{
    juce::AudioBuffer<float> audio (2, 480000);

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double t = i / rate;
        const auto v = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)
                                + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 554.37 * t)
                                + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 659.26 * t));
        audio.setSample (0, i, v);
        audio.setSample (1, i, 0.9f * v);
    }

    juce::ValueTree state ("SAMPLE");
    state.setProperty (brc::ids::rootNote, 69, nullptr);
    state.setProperty (brc::ids::loopEnabled, true, nullptr);
    state.setProperty (brc::ids::loopStart, 0.1f, nullptr);
    state.setProperty (brc::ids::loopEnd, 0.9f, nullptr);
    state.setProperty (brc::ids::loopCrossFade, 0.1f, nullptr);
    brc::Sample::Ptr sample (new brc::Sample (state));
    sample->setAudio (audio, rate);
    return sample;
}

brc::MidiEvent noteOnAt (int note, int position)
{
    brc::MidiEvent e (1, note, 100, 0);
    e.setSamplePosition (position);
    return e;
}

//==============================================================================
/** One call of 64 output samples per iteration, two channels at speed 1: most calls only read
    the output ring, every sixteenth runs a whole spectral block. The counters give the worst. */
void stretcherBlock (benchmark::State& state)
{
    const bool shifted = state.range (0) != 0;
    brcdsp::TimeStretcher stretcher;
    stretcher.configure (2, 4096, 1024);
    stretcher.setSeed (1);
    stretcher.reset();
    stretcher.setPitchRatio (shifted ? 1.4983071f : 1.0f, 1.0f);

    auto tone = makeTone();
    const auto& audio = tone->getAudio();
    std::vector<float> left (blockSize), right (blockSize);
    std::vector<double> times;
    times.reserve (200000);
    int position = 0;

    for (auto _ : state)
    {
        const float* in[] = { audio.getReadPointer (0, position), audio.getReadPointer (1, position) };
        float* out[] = { left.data(), right.data() };

        const auto start = Clock::now();
        stretcher.process (in, blockSize, out, blockSize);
        const auto elapsed = microsecondsSince (start);

        state.SetIterationTime (elapsed * 1.0e-6);
        times.push_back (elapsed);
        benchmark::DoNotOptimize (left.data());
        position = (position + blockSize) % (audio.getNumSamples() - 2 * blockSize);
    }

    reportBlockTimes (state, std::move (times));
}
BENCHMARK (stretcherBlock)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (32000);

//==============================================================================
/** One voice's sampler (normal or warp mode) or multi-sampler rendering one 64-sample sub-block
    of a sustained, looping note. */
void samplerVoice (benchmark::State& state)
{
    const int kind = (int) state.range (0); // 0 sampler normal, 1 sampler warp, 2 multi-sampler
    Params params;
    params.set ("Synth-Sampler1-On", 1.0f);
    params.set ("Synth-Sampler1-Keyfollow", 1.0f);
    params.set ("Synth-Sampler1-Warp", kind == 1 ? 1.0f : 0.0f);
    params.set ("Synth-Sampler1-Warp_speed", 2.0f);
    params.set ("Synth-MultiSampler1-On", 1.0f);

    auto tone = makeTone();
    std::unique_ptr<brc::AudioModule> module;

    if (kind == 2)
    {
        auto multi = std::make_unique<brc::MultiSampler> (catalogueRecord ("Synth-Voice0-MultiSampler1"), params.context());
        brc::InstrumentMapping::Ptr mapping (new brc::InstrumentMapping ("Bench"));
        mapping->addSample (mapping->addGroup(), tone);
        multi->setMapping (mapping);
        module = std::move (multi);
    }
    else
    {
        auto sampler = std::make_unique<brc::Sampler> (catalogueRecord ("Synth-Voice0-Sampler1"), params.context());
        sampler->setSample (tone);
        module = std::move (sampler);
    }

    module->prepare (rate, blockSize);
    juce::FloatVectorOperations::fill (module->getInput ("keyfollow_in")->buffer.getWritePointer (0), 4.0f / 48.0f, blockSize);

    EventBuffer events;
    juce::AudioBuffer<float> level (2, blockSize);
    events.addEvent (noteOnAt (64, 0));
    module->processBlock (events, level, blockSize);
    events.clear();

    for (auto _ : state)
    {
        module->processBlock (events, level, blockSize);
        benchmark::DoNotOptimize (module->getOutput ("out0")->buffer.getReadPointer (0));
    }

    state.counters["voices_in_budget"] = benchmark::Counter ((double) state.iterations() * subBlockBudgetMicroseconds * 1.0e-6,
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK (samplerVoice)->ArgName ("mode")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

//==============================================================================
/** 33 voices (32 polyphonic and the mono voice) whose warped notes all start in the same
    sub-block, so that their spectral blocks fall together: the worst sub-block is the one that
    matters for drop-outs. */
void warpedPolyphonyWorstSubBlock (benchmark::State& state)
{
    Params params;
    params.set ("Synth-Sampler1-On", 1.0f);
    params.set ("Synth-Sampler1-Keyfollow", 1.0f);
    params.set ("Synth-Sampler1-Warp", 1.0f);

    auto tone = makeTone();
    std::vector<std::unique_ptr<brc::Sampler>> voices;

    for (int v = 0; v < 33; ++v)
    {
        const auto id = v < 32 ? "Synth-Voice" + juce::String (v) + "-Sampler1" : juce::String ("Synth-MonoVoice-Sampler1");
        auto record = catalogueRecord (id);

        if (record.id.isEmpty())
            record = catalogueRecord ("Synth-Voice0-Sampler1");

        auto s = std::make_unique<brc::Sampler> (record, params.context());
        s->setSample (tone);
        s->prepare (rate, blockSize);
        juce::FloatVectorOperations::fill (s->getInput ("keyfollow_in")->buffer.getWritePointer (0), (float) (v % 12) / 48.0f, blockSize);
        voices.push_back (std::move (s));
    }

    EventBuffer start, none;
    start.addEvent (noteOnAt (60, 0));
    juce::AudioBuffer<float> level (2, blockSize);
    std::vector<double> times;
    int subBlock = 0;

    for (auto _ : state)
    {
        auto& events = subBlock % 400 == 0 ? start : none;

        const auto begin = Clock::now();

        for (auto& v : voices)
            v->processBlock (events, level, blockSize);

        const auto elapsed = microsecondsSince (begin);
        state.SetIterationTime (elapsed * 1.0e-6);
        times.push_back (elapsed);
        ++subBlock;
    }

    reportBlockTimes (state, std::move (times));
}
BENCHMARK (warpedPolyphonyWorstSubBlock)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (4000);
} // namespace
