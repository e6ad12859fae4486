#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

class PluginProcessor;

namespace brc
{
class ChordManager;
}

namespace brc::factory
{
/** One factory preset: its name, tag and the parameter values (plain, in each parameter's own
    unit) that differ from the parameter set's defaults. */
struct PresetRecipe
{
    juce::String name;
    juce::String tag;
    std::vector<std::pair<juce::String, float>> values;
};

/** The title of the factory pack. */
extern const juce::String packTitle;

/** The name of the palette every factory preset brings with it. */
extern const juce::String starterChordsName;

/** Fills the chord manager's current palette with the starter chords (the seven triads of C
    major, C to Bdim, one bar each around middle C), so a factory preset plays chords from its
    palette keys as soon as it is loaded. Message thread; allocates. */
void addStarterChords (ChordManager& chords);

/** The default preset: layer 1 plays the analog synth through an open filter. */
PresetRecipe defaultRecipe();

/** The presets of the factory pack. */
std::vector<PresetRecipe> packRecipes();

/** The full preset tree of a recipe, made by the instrument itself: a fresh preset becomes the
    processor's live state (every parameter at its default, every manager's part present), the
    recipe's values are stored through the parameters (so the engine's reactions to them, such as
    the layer's engine selector, take place), the starter chords fill the palette, and a copy of the live state is returned with the
    recipe's name and tag and a uuid derived from the name. Message thread; allocates. */
juce::ValueTree buildPresetTree (PluginProcessor& processor, const PresetRecipe& recipe);

/** Writes "Extras/Default.preset" and "Presets/<pack title>/" (pack.xml and one file per preset)
    below dataFolder, replacing files of the same names. The file names of what was written are
    added to `written` when given. False, with the reason in `error`, when a file could not be
    written. Message thread; allocates; builds an instrument of its own. */
bool writeFactoryContent (const juce::File& dataFolder, juce::String& error, juce::StringArray* written = nullptr);
} // namespace brc::factory
