/*
 * Fills the picker from the palette library and keeps its selection in step with the
 * configuration's tree; a user's choice leaves only through onPaletteChosen, and nothing here
 * writes to the configuration.
 */
#include "ui/lab/transformers/GroovePaletteComboBox.h"

#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "core/Identifiers.h"

namespace brc
{
// An entry's index plus one is its item id in the picker, so an id maps back to entry id - 1 as
// long as the library is unchanged.
std::vector<PaletteEntry> orderedPaletteEntries (const ChordManager& manager)
{
    static const juce::String myChords ("My Chords");
    std::vector<PaletteEntry> entries;
    const auto& library = manager.getPaletteLibrary();

    if (auto mine = library.find (myChords); mine != library.end())
        entries.insert (entries.end(), mine->second.begin(), mine->second.end());

    for (const auto& [group, list] : library)
        if (group != myChords)
            entries.insert (entries.end(), list.begin(), list.end());

    return entries;
}

GroovePaletteComboBox::GroovePaletteComboBox (Engine& e, juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    engine (e), config (std::move (c))
{
    if (config != nullptr)
    {
        // JUCE ties a listener to the ValueTree object it was added to, so the handle is kept as a
        // member and the destructor removes the listener from that same one.
        watched = config->state;
        watched.addListener (this);
    }

    onChange = [this]
    {
        const int id = getSelectedId();

        if (id >= 1 && id <= getNumItems() && onPaletteChosen)
            onPaletteChosen (id);
    };

    rebuildItems();
}

GroovePaletteComboBox::~GroovePaletteComboBox()
{
    watched.removeListener (this);
}

void GroovePaletteComboBox::rebuildItems()
{
    clear (juce::dontSendNotification);
    const auto& manager = engine.getChordManager();
    const auto entries = orderedPaletteEntries (manager);
    // Read from the tree: this may run from the tree's change callback before the
    // configuration's cached value has caught up.
    juce::String path = config != nullptr ? config->state[ids::tc_selected_palette_relative_path].toString() : juce::String();

    if (path.isEmpty())
        if (const auto current = manager.findCurrentPaletteEntry())
            path = current->relativePath;

    // 0 means no selection and stays when no entry has the path. With duplicate paths the first
    // wins. If "My Chords" holds two entries, the next folder's first one is item 3.
    int selected = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        addItem (entries[i].name, (int) i + 1);

        if (selected == 0 && path.isNotEmpty() && entries[i].relativePath == path)
            selected = (int) i + 1;
    }

    setSelectedId (selected, juce::dontSendNotification);
}

void GroovePaletteComboBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == ids::tc_selected_palette_relative_path)
        rebuildItems();
}
} // namespace brc
