// The cost of a voice, measured as a host drives the plug-in: 48 kHz, 64-sample blocks, the
// processor made by the plug-in factory and fed MIDI through processBlock.
//
// Counters: "voice_sample" the time per voice and output sample; "rtf" the real-time
// factor (seconds of audio per second of time) of one instance on one core.
//
// BM_HeldVoices/patch:P/voices:V  V notes held on patch P (0 the one-layer synth of the plug-in
//                                 tone test, 1 both layers, 2 the sampler playing a tone).
// BM_Idle                         an instance in its default state that never saw a note,
//                                 measured once it rests (after the engine's rest hold).
// BM_Released/patch:P/after_ms:M  32 notes played and released; the measurement starts M ms
//                                 after every amplitude envelope has gone silent.
//
// bench_hosted_load measures the built VST2 beside Debian's amsynth in one run (the ratios the
// performance goals are stated in); this benchmark resolves the cost per voice.

#include "PerformancePatches.h"

#include "dsp/sources/Adsr.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

const orvelle::patches::Patch patchOf[] = { orvelle::patches::Patch::oneLayerSynth, orvelle::patches::Patch::bothLayers,
                                            orvelle::patches::Patch::sampler };

std::unique_ptr<PluginProcessor> makeInstance (int patchIndex)
{
    std::unique_ptr<PluginProcessor> processor (dynamic_cast<PluginProcessor*> (createPluginFilter()));
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    if (patchIndex >= 0 && ! orvelle::patches::apply (patchOf[patchIndex], *processor, sampleRate))
        return {};

    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return processor;
}

void playNotes (PluginProcessor& processor, juce::AudioBuffer<float>& buffer, int count, bool on)
{
    juce::MidiBuffer midi;

    for (int v = 0; v < count; ++v)
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, 36 + v, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, 36 + v), 0);

    buffer.clear();
    processor.processBlock (buffer, midi);
}

/** True while any voice's amplitude envelope still moves (attack to release). */
bool anyEnvelopeMoving (PluginProcessor& processor)
{
    auto& graph = processor.getEngine().getGraph();

    for (int v = 0; v < 33; ++v)
        for (const auto* instance : { "-ADSR1", "-ADSR4" })
            if (auto* adsr = dynamic_cast<brc::ADSR*> (graph.findModule ("Synth-Voice" + juce::String (v) + instance)))
                if (adsr->getStage() != brc::ADSR::idle && adsr->getStage() != brc::ADSR::tail)
                    return true;

    return false;
}

void renderLoop (benchmark::State& state, PluginProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["rtf"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HeldVoices (benchmark::State& state)
{
    const auto patch = (int) state.range (0);
    const auto voices = (int) state.range (1);
    auto processor = makeInstance (patch);

    if (processor == nullptr)
    {
        state.SkipWithError ("the patch could not be set up");
        return;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    playNotes (*processor, buffer, voices, true);
    renderLoop (state, *processor, buffer);
    state.counters["voice_sample"] = benchmark::Counter (voices * blockSize,
                                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_HeldVoices)->ArgNames ({ "patch", "voices" })->Args ({ 0, 32 })->Args ({ 0, 8 })->Args ({ 1, 32 })->Args ({ 2, 32 })->Unit (benchmark::kMicrosecond);

void BM_Idle (benchmark::State& state)
{
    auto processor = makeInstance (-1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;

    for (int b = 0; b < (int) ((brc::Engine::restHoldSeconds + 1.0) * sampleRate / blockSize); ++b)
        processor->processBlock (buffer, none);

    renderLoop (state, *processor, buffer);
}

BENCHMARK (BM_Idle)->Unit (benchmark::kMicrosecond);

void BM_Released (benchmark::State& state)
{
    const auto patch = (int) state.range (0);
    const auto afterMs = (int) state.range (1);
    auto processor = makeInstance (patch);

    if (processor == nullptr)
    {
        state.SkipWithError ("the patch could not be set up");
        return;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    playNotes (*processor, buffer, 32, true);

    for (int i = 0; i < 100; ++i)
        playNotes (*processor, buffer, 0, true);

    playNotes (*processor, buffer, 32, false);
    juce::MidiBuffer none;
    int blocks = 0;

    while (anyEnvelopeMoving (*processor) && blocks++ < 48000)
        processor->processBlock (buffer, none);

    for (int i = 0; i < (int) (afterMs * 0.001 * sampleRate / blockSize); ++i)
        processor->processBlock (buffer, none);

    renderLoop (state, *processor, buffer);
}

BENCHMARK (BM_Released)->ArgNames ({ "patch", "after_ms" })->Args ({ 0, 5 })->Args ({ 0, 4000 })->Unit (benchmark::kMicrosecond);
} // namespace
