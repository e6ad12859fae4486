#pragma once

#include "chords/PaletteFiles.h"
#include "chords/TransformerConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brc
{
class ChordManager;
class Engine;

/** The palette library in picker order: the "My Chords" entries first, then every other folder
    in key order. Message thread. */
std::vector<PaletteEntry> orderedPaletteEntries (const ChordManager& manager);

/**
    The playlist page's palette picker: the library's palettes (orderedPaletteEntries) as items
    1, 2, 3 ...; the one the configuration's "tc_selected_palette_relative_path" names is shown
    selected (the current palette's entry while the path is empty). Choosing an item calls
    onPaletteChosen with its id. Rebuilds its items when that property changes.

    Message thread only.
*/
class GroovePaletteComboBox : public juce::ComboBox,
                              private juce::ValueTree::Listener
{
public:
    GroovePaletteComboBox (Engine& engine, juce::ReferenceCountedObjectPtr<TransformerConfig> config);
    ~GroovePaletteComboBox() override;

    /** Lists the library again and selects the configuration's palette (no notification). */
    void rebuildItems();

    std::function<void (int)> onPaletteChosen;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    Engine& engine;
    juce::ReferenceCountedObjectPtr<TransformerConfig> config;
    juce::ValueTree watched;
};
} // namespace brc
