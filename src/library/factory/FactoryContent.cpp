#include "library/factory/FactoryContent.h"

#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PluginProcessor.h"
#include "library/PresetManager.h"
#include "library/packs/PresetPack.h"
#include "library/presets/ContentXml.h"
#include "params/AudioParam.h"
#include "params/ParameterManager.h"

namespace brc::factory
{
const juce::String packTitle ("Orvelle Starter");
const juce::String starterChordsName ("Starter Chords");

namespace
{
using Values = std::vector<std::pair<juce::String, float>>;

/** Layer n (1 or 2) as an analog synth: engine selected and on, the pitch envelope's amount at 0
    (it bends every note otherwise). */
Values synthLayer (int layer)
{
    const auto n = juce::String (layer);
    const auto pitchEnvelope = layer == 1 ? "Synth-ADSR2-Level" : "Synth-ADSR5-Level";
    return { { "Synth-Engines" + n + "-Selected", 2.0f }, { "Synth-Engines" + n + "-On", 1.0f }, { pitchEnvelope, 0.0f } };
}

Values operator+ (Values a, const Values& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

PresetRecipe defaultRecipe()
{
    return { "Default", "Default",
             synthLayer (1) + Values { { "Synth-AnalogOscillator1-Wavetype", 2.0f }, { "Synth-AnalogFilter1-Cutoff", 20000.0f } } };
}

std::vector<PresetRecipe> packRecipes()
{
    return {
        { "Warm Saw Pad", "Pads",
          synthLayer (1) + synthLayer (2)
              + Values { { "Synth-AnalogOscillator1-Wavetype", 2.0f }, { "Synth-AnalogFilter1-Cutoff", 1800.0f },
                         { "Synth-AnalogFilter1-Res", 0.25f }, { "Synth-ADSR1-Attack", 0.6f }, { "Synth-ADSR1-Sustain", 0.8f },
                         { "Synth-ADSR1-Release", 1.5f }, { "Synth-AnalogOscillator2-Wavetype", 1.0f },
                         { "Synth-AnalogOscillator2-Octave", 1.0f }, { "Synth-AnalogFilter2-Cutoff", 6000.0f },
                         { "Synth-ADSR4-Attack", 0.8f }, { "Synth-ADSR4-Sustain", 0.7f }, { "Synth-ADSR4-Release", 1.8f },
                         { "Synth-VCA1-Pan", -0.3f }, { "Synth-VCA2-Pan", 0.3f } } },
        { "Glass Keys", "Keys",
          synthLayer (1)
              + Values { { "Synth-AnalogOscillator1-Wavetype", 0.0f }, { "Synth-AnalogFilter1-Cutoff", 20000.0f },
                         { "Synth-ADSR1-Attack", 0.002f }, { "Synth-ADSR1-Decay", 1.2f }, { "Synth-ADSR1-Sustain", 0.2f },
                         { "Synth-ADSR1-Release", 0.8f }, { "Synth-AnalogOscillator1-Stack", 1.0f } } },
        { "Round Bass", "Bass",
          synthLayer (1)
              + Values { { "Synth-AnalogOscillator1-Wavetype", 3.0f }, { "Synth-AnalogOscillator1-Octave", -1.0f },
                         { "Synth-AnalogOscillator1-Subon", 1.0f }, { "Synth-AnalogFilter1-Model", 1.0f },
                         { "Synth-AnalogFilter1-Cutoff", 700.0f }, { "Synth-AnalogFilter1-Res", 0.35f },
                         { "Synth-ADSR1-Attack", 0.003f }, { "Synth-ADSR1-Decay", 0.4f }, { "Synth-ADSR1-Sustain", 0.7f },
                         { "Synth-ADSR1-Release", 0.15f } } },
        { "Super Lead", "Leads",
          synthLayer (1)
              + Values { { "Synth-AnalogOscillator1-Wavetype", 4.0f }, { "Synth-AnalogOscillator1-Num_osc", 5.0f },
                         { "Synth-AnalogOscillator1-Detune", 0.35f }, { "Synth-AnalogFilter1-Model", 2.0f },
                         { "Synth-AnalogFilter1-Cutoff", 5000.0f }, { "Synth-AnalogFilter1-Res", 0.2f },
                         { "Synth-ADSR1-Attack", 0.01f }, { "Synth-ADSR1-Sustain", 0.9f }, { "Synth-ADSR1-Release", 0.3f } } },
        { "Hollow Pluck", "Plucks",
          synthLayer (1)
              + Values { { "Synth-AnalogOscillator1-Wavetype", 3.0f }, { "Synth-AnalogOscillator1-Width", 0.25f },
                         { "Synth-AnalogFilter1-Cutoff", 2500.0f }, { "Synth-AnalogFilter1-Res", 0.3f },
                         { "Synth-ADSR1-Attack", 0.001f }, { "Synth-ADSR1-Decay", 0.35f }, { "Synth-ADSR1-Sustain", 0.0f },
                         { "Synth-ADSR1-Release", 0.3f } } },
        { "Airy Octaves", "Pads",
          synthLayer (1) + synthLayer (2)
              + Values { { "Synth-AnalogOscillator1-Wavetype", 2.0f }, { "Synth-AnalogFilter1-Type", 2.0f },
                         { "Synth-AnalogFilter1-Cutoff", 400.0f }, { "Synth-AnalogOscillator2-Wavetype", 0.0f },
                         { "Synth-AnalogOscillator2-Octave", -1.0f }, { "Synth-AnalogFilter2-Cutoff", 20000.0f },
                         { "Synth-ADSR1-Attack", 1.2f }, { "Synth-ADSR1-Release", 2.0f }, { "Synth-ADSR4-Attack", 0.9f },
                         { "Synth-ADSR4-Release", 2.0f } } },
    };
}

void addStarterChords (ChordManager& chords)
{
    // The seven triads of C major, one bar each, voiced around middle C: the keys play at once.
    struct Triad { const char* name; int root, third, fifth; };
    static constexpr Triad triads[] = { { "C", 60, 64, 67 }, { "Dm", 62, 65, 69 }, { "Em", 64, 67, 71 }, { "F", 65, 69, 72 },
                                        { "G", 67, 71, 74 }, { "Am", 69, 72, 76 }, { "Bdim", 71, 74, 77 } };
    auto& palette = chords.getPalette();
    palette.clear();
    palette.setPaletteKey (0);
    palette.setMode (1);

    for (const auto& t : triads)
    {
        juce::Array<ChordNote> notes;

        for (const int midi : { t.root, t.third, t.fifth })
            notes.add (ChordNote { midi, 100, 0.0, 4.0 });

        palette.createChordItem (t.name, notes, 120.0f);
    }

    chords.setPaletteName (starterChordsName);
}

juce::ValueTree buildPresetTree (PluginProcessor& processor, const PresetRecipe& recipe)
{
    auto& engine = processor.getEngine();
    auto& presets = engine.getPresetManager();

    juce::ValueTree fresh (ids::PRESET);
    presets.updatePresetState (fresh);

    for (const auto& [id, value] : recipe.values)
    {
        auto* param = engine.getParam (id);
        jassert (param != nullptr);

        if (param != nullptr)
            param->setValueAndStore (value, ParamChangeSource::control);
    }

    addStarterChords (engine.getChordManager());

    auto tree = presets.getPresetState().createCopy();
    // The same name gives the same uuid on every run, so regenerated content keeps its identity.
    const auto half = [&recipe] (const char* salt)
    { return juce::String::toHexString ((juce::int64) (recipe.name + salt).hashCode64()).paddedLeft ('0', 16); };
    tree.setProperty (ids::name, recipe.name, nullptr);
    tree.setProperty (ids::tag, recipe.tag, nullptr);
    tree.setProperty (ids::uuid, juce::Uuid (half ("factory") + half ("preset")).toString(), nullptr);
    tree.setProperty (ids::userPreset, false, nullptr);
    return tree;
}

bool writeFactoryContent (const juce::File& dataFolder, juce::String& error, juce::StringArray* written)
{
    PluginProcessor processor (false, EngineOptions {});

    const auto write = [&] (const juce::ValueTree& tree, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory() || ! content::writeValueTreeToFile (tree, file))
        {
            error = "could not write " + file.getFullPathName();
            return false;
        }

        if (written != nullptr)
            written->add (file.getRelativePathFrom (dataFolder));

        return true;
    };

    if (! write (buildPresetTree (processor, defaultRecipe()), dataFolder.getChildFile ("Extras").getChildFile ("Default.preset")))
        return false;

    const auto packFolder = dataFolder.getChildFile ("Presets").getChildFile (packTitle);
    juce::ValueTree pack (ids::PACK);
    pack.setProperty (ids::title, packTitle, nullptr);
    pack.setProperty (ids::description, "Sounds made from the instrument's own oscillators, filters and envelopes.", nullptr);
    pack.setProperty (ids::date, "2026-01-01T00:00:00.000Z", nullptr);
    pack.setProperty (ids::user_pack, false, nullptr);
    PresetPack record (pack);

    if (! write (record.getState(), packFolder.getChildFile ("pack.xml")))
        return false;

    for (const auto& recipe : packRecipes())
        if (! write (buildPresetTree (processor, recipe), packFolder.getChildFile (recipe.name + ".preset")))
            return false;

    return true;
}
} // namespace brc::factory
