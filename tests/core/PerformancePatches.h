#pragma once

// The sounds the voice benchmarks and the golden renders play, set up the same way in both:
// host parameters set as a host would, and for the sampler a generated tone handed to every
// voice's first sampler. Header-only and free of GoogleTest, so benchmarks include it too.

#include "support/TestSupport.h"
#include "core/Identifiers.h"
#include "core/PluginProcessor.h"
#include "dsp/sources/Sampler.h"
#include "library/Sample.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>
#include <vector>

namespace orvelle::patches
{
enum class Patch
{
    /** Layer 1's oscillator (sine) through the open filter, pitch envelope amount 0, layer 2
        off: the sound the plug-in host test plays. */
    oneLayerSynth,

    /** Both layers: a saw through a resonant low-pass and a super stack through a band-pass,
        every envelope at its default amount. */
    bothLayers,

    /** Layer 1 plays a looped tone through its sampler, the filter open. */
    sampler,

    /** Both layers: a triangle and a pulse through driven filters. */
    otherWaves
};

inline const char* nameOf (Patch patch)
{
    switch (patch)
    {
        case Patch::oneLayerSynth: return "one-layer-synth";
        case Patch::bothLayers: return "both-layers";
        case Patch::sampler: return "sampler";
        case Patch::otherWaves: return "other-waves";
    }

    return "unknown";
}

/** Ten seconds of a stereo three-partial tone at the given rate, root note 69, looped over its
    middle. Message thread; allocates. */
inline brc::Sample::Ptr makeTone (double rate)
{
    const int length = (int) (rate * 10.0);
    juce::AudioBuffer<float> audio (2, length);

    for (int i = 0; i < length; ++i)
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

/** Sets the patch up on a processor of ours. False when a parameter or module it needs is
    missing. Message thread; runs the message loop briefly so that every switch has landed
    before audio runs. */
inline bool apply (Patch patch, juce::AudioProcessor& processor, double rate)
{
    auto* ours = dynamic_cast<PluginProcessor*> (&processor);

    if (ours == nullptr)
        return false;

    auto& engine = ours->getEngine();
    std::vector<std::pair<const char*, float>> settings;

    switch (patch)
    {
        case Patch::oneLayerSynth:
            settings = { { "Synth-Engines1-Selected", 2.0f }, { "Synth-Engines1-On", 1.0f },
                         { "Synth-AnalogFilter1-Cutoff", 20000.0f }, { "Synth-ADSR2-Level", 0.0f } };
            break;

        case Patch::bothLayers:
            settings = { { "Synth-Engines1-Selected", 2.0f }, { "Synth-Engines1-On", 1.0f },
                         { "Synth-Engines2-Selected", 2.0f }, { "Synth-Engines2-On", 1.0f },
                         { "Synth-AnalogOscillator1-On", 1.0f }, { "Synth-AnalogOscillator2-On", 1.0f },
                         { "Synth-AnalogOscillator1-Wavetype", 2.0f }, { "Synth-AnalogOscillator2-Wavetype", 4.0f },
                         { "Synth-AnalogOscillator2-Num_osc", 5.0f }, { "Synth-AnalogOscillator2-Stack", 3.0f },
                         { "Synth-AnalogFilter1-Cutoff", 1500.0f }, { "Synth-AnalogFilter1-Res", 0.7f },
                         { "Synth-AnalogFilter2-Cutoff", 3000.0f }, { "Synth-AnalogFilter2-Type", 1.0f } };
            break;

        case Patch::sampler:
            settings = { { "Synth-Engines1-Selected", 1.0f }, { "Synth-Engines1-On", 1.0f },
                         { "Synth-Sampler1-On", 1.0f }, { "Synth-Sampler1-Keyfollow", 1.0f },
                         { "Synth-AnalogFilter1-Cutoff", 20000.0f }, { "Synth-ADSR2-Level", 0.0f } };
            break;

        case Patch::otherWaves:
            settings = { { "Synth-Engines1-Selected", 2.0f }, { "Synth-Engines1-On", 1.0f },
                         { "Synth-Engines2-Selected", 2.0f }, { "Synth-Engines2-On", 1.0f },
                         { "Synth-AnalogOscillator1-On", 1.0f }, { "Synth-AnalogOscillator2-On", 1.0f },
                         { "Synth-AnalogOscillator1-Wavetype", 1.0f }, { "Synth-AnalogOscillator2-Wavetype", 3.0f },
                         { "Synth-AnalogOscillator2-Octave", -1.0f }, { "Synth-AnalogFilter1-Cutoff", 6000.0f },
                         { "Synth-AnalogFilter1-Drive", 0.9f }, { "Synth-AnalogFilter2-Cutoff", 800.0f },
                         { "Synth-AnalogFilter2-Type", 2.0f }, { "Synth-AnalogFilter2-Drive", 0.0f } };
            break;
    }

    for (const auto& [id, value] : settings)
    {
        auto* param = engine.getParam (id);

        if (param == nullptr)
            return false;

        param->setValueAndStore (value, 1);
    }

    if (patch == Patch::sampler)
    {
        const auto tone = makeTone (rate);

        for (int v = 0; v <= 32; ++v)
        {
            auto* sampler = dynamic_cast<brc::Sampler*> (engine.getGraph().findModule ("Synth-Voice" + juce::String (v) + "-Sampler1"));

            if (sampler == nullptr)
                return false;

            sampler->setSample (tone);
        }
    }

    orvelle::test::runTimersFor (20);
    return true;
}
} // namespace orvelle::patches
