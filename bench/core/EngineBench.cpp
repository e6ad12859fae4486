// The cost of the engine: rendering (idle, 8 and 32 held voices, stealing with a note in every
// sub-block) at several host block sizes, the engine's construction and a preset replacement.
//
// Counters: "rtf" is the real-time factor (seconds of audio rendered per second of time);
// "voice_sample" the time per voice and sample. The instance uses the modules the product
// ships. Setups: 0 both layers and their oscillators switched on (filters and pitch envelopes
// at their defaults), 1 the init patch of the plug-in host test (layer 1 plays the oscillator
// through the open filter, layer 2 off), 2 both layers switched off (the voices still start
// and end, and every sound module takes its inactive step: close to the engine's own cost).
// Scenarios: 0 idle, 1 eight held voices, 2 thirty-two held
// voices, 3 thirty-two voices and a new note in every sub-block. BM_OutputGuard is the last step
// of every block, the test for samples that are not a number, on a stereo block of finite audio
// (the case of every block) at the host block sizes.

#include "OfflineRenderer.h"

#include "core/OutputGuard.h"
#include "core/PluginProcessor.h"
#include "library/PresetManager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>



namespace
{
constexpr double sampleRate = 48000.0;

enum Scenario
{
    idle = 0,
    eightVoices = 1,
    thirtyTwoVoices = 2,
    stealing = 3
};

int voicesOf (int scenario)
{
    switch (scenario)
    {
        case eightVoices: return 8;
        case thirtyTwoVoices:
        case stealing: return 32;
        default: return 0;
    }
}

enum Setup
{
    bothLayers = 0,
    initPatch = 1,
    layersOff = 2
};

/** The instance a host makes, set up as `setup` says. */
std::unique_ptr<PluginProcessor> makeInstance (int blockSize, int setup = bothLayers)
{
    std::unique_ptr<PluginProcessor> processor;
    processor.reset (dynamic_cast<PluginProcessor*> (createPluginFilter()));

    auto& engine = processor->getEngine();
    const auto set = [&engine] (const char* id, float value) { engine.getParam (id)->setValueAndStore (value, 1); };

    if (setup == initPatch)
    {
        set ("Synth-Engines1-Selected", 2.0f);
        set ("Synth-Engines1-On", 1.0f);
        set ("Synth-AnalogFilter1-Cutoff", 20000.0f);
        set ("Synth-ADSR2-Level", 0.0f);
    }
    else if (setup == layersOff)
    {
        for (const auto* id : { "Synth-Engines1-On", "Synth-Engines2-On" })
            set (id, 0.0f);
    }
    else
    {
        for (const auto* id : { "Synth-Engines1-On", "Synth-Engines2-On", "Synth-AnalogOscillator1-On", "Synth-AnalogOscillator2-On" })
            set (id, 1.0f);
    }

    // Empty effect chains pass the sound through their bypasses (the effect manager switches
    // them on); nothing to do here.

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return processor;
}

void BM_Render (benchmark::State& state)
{
    const auto scenario = static_cast<int> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const auto setup = static_cast<int> (state.range (2));
    const int voices = voicesOf (scenario);

    auto processor = makeInstance (blockSize, setup);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // Hold the voices first.
    for (int v = 0; v < voices; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + v, (juce::uint8) 100), 0);

    processor->processBlock (buffer, midi);

    int nextNote = 0;

    for (auto _ : state)
    {
        midi.clear();

        if (scenario == stealing)
            for (int pos = 0; pos < blockSize; pos += 64)
                midi.addEvent (juce::MidiMessage::noteOn (1, 70 + (nextNote++ % 50), (juce::uint8) 100), pos);

        buffer.clear();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["rtf"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);

    if (voices > 0)
        state.counters["voice_sample"] = benchmark::Counter (voices * blockSize,
                                                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void renderArguments (benchmark::internal::Benchmark* b)
{
    for (int setup : { bothLayers, layersOff })
        for (int scenario : { idle, eightVoices, thirtyTwoVoices, stealing })
            for (int block : { 32, 64, 200, 512 })
                b->Args ({ scenario, block, setup });

    for (int scenario : { idle, eightVoices, thirtyTwoVoices, stealing })
        for (int block : { 64, 512 })
            b->Args ({ scenario, block, initPatch });

    b->ArgNames ({ "scenario", "block", "setup" });
}

BENCHMARK (BM_Render)->Apply (renderArguments)->Unit (benchmark::kMicrosecond);

void BM_OutputGuard (benchmark::State& state)
{
    const int n = (int) state.range (0);
    juce::AudioBuffer<float> block (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            block.setSample (ch, i, 0.5f * std::sin (0.01f * (float) (i + ch)));

    for (auto _ : state)
        benchmark::DoNotOptimize (brc::silenceNonFiniteSamples (block, n));

    state.counters["ns_per_sample"] = benchmark::Counter ((double) n * 2.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_OutputGuard)->Arg (64)->Arg (512)->Arg (4096)->Unit (benchmark::kNanosecond);

void BM_EngineInit (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        benchmark::DoNotOptimize (processor.get());

        state.PauseTiming();
        processor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
    }
}

BENCHMARK (BM_EngineInit)->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_PresetReplacement (benchmark::State& state)
{
    auto processor = makeInstance (512);
    auto& presets = processor->getEngine().getPresetManager();
    const auto saved = presets.getPresetState().createCopy();

    for (auto _ : state)
    {
        presets.updatePresetState (saved.createCopy());

        // The connections are re-laid from a posted message: part of a replacement's cost.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
}

BENCHMARK (BM_PresetReplacement)->Unit (benchmark::kMillisecond);

void BM_OfflineRenderOfASecond (benchmark::State& state)
{
    juce::MidiMessageSequence sequence;

    for (int i = 0; i < 16; ++i)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 100), 0.05 * i);
        sequence.addEvent (juce::MidiMessage::noteOff (1, 48 + i), 0.05 * i + 0.5);
    }

    orvelle::render::RenderOptions options;
    options.sampleRate = sampleRate;
    options.blockSize = 200;
    options.tailSeconds = 0.2;

    for (auto _ : state)
    {
        const auto result = orvelle::render::render (options, sequence);
        benchmark::DoNotOptimize (result.audio.getReadPointer (0));
    }
}

BENCHMARK (BM_OfflineRenderOfASecond)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
