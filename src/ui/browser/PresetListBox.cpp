/*
 * Feeds a list box from the preset manager's filtered presets and turns a changed selection into a
 * load of that preset. Rows are looked up in the current filtered list each time they are needed,
 * so a row number holds only until the next filtering; the uuid stored beside it finds the preset
 * again.
 */
#include "ui/browser/PresetListBox.h"

#include "core/Engine.h"
#include "library/PresetManager.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/browser/BrowserCommon.h"
#include "ui/browser/PresetListBoxComponent.h"

namespace brc
{
PresetListBox::PresetListBox (Engine& e, juce::ListBoxModel* listModel) : juce::ListBox ("preset listbox", listModel), engine (e) {}

PresetListBoxModel::PresetListBoxModel (Engine& e) : engine (e) {}

int PresetListBoxModel::getNumRows()
{
    return engine.getPresetManager().getNumFilteredPresets();
}

juce::Component* PresetListBoxModel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    auto* component = dynamic_cast<PresetListBoxComponent*> (existing);

    if (component == nullptr)
    {
        // An existing component of another type has to be deleted here, since the list box hands
        // it over; for a row that has none yet this deletes null, which does nothing.
        delete existing;
        component = new PresetListBoxComponent (engine);
    }

    auto& presets = engine.getPresetManager();
    const auto& filtered = presets.getFilteredPresets();

    if (row < 0 || row >= (int) filtered.size())
        return component;

    auto preset = filtered[(size_t) row];
    const bool previewPlaying = engine.getAudioPreviewManager().isPreviewOf (preset->getUuidString());
    auto pack = presets.getPackWithName (preset->getPack());

    if (pack == nullptr)
        return component;

    component->update (preset, getPackPicture (*pack, PackPicture::small), isRowSelected, previewPlaying, row + 1);
    return component;
}

void PresetListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // Deselecting all rows reports -1. Leaving here loads nothing and keeps the stored row and
    // uuid.
    if (lastRowSelected < 0)
        return;

    auto& presets = engine.getPresetManager();
    const auto& filtered = presets.getFilteredPresets();

    if (lastRowSelected >= (int) filtered.size())
        return;

    const auto uuid = filtered[(size_t) lastRowSelected]->getUuidString();

    if (uuid.isEmpty())
        return;

    selectedRow = lastRowSelected;
    selectedUuid = uuid;
    presets.loadPresetFromFilteredList (lastRowSelected, true);
}

void PresetListBoxModel::selectPresetRow (const juce::String& uuid, bool force)
{
    if (listBox == nullptr)
        return;

    if (listBox->isShowing())
        listBox->grabKeyboardFocus();

    if (selectedRow < 0 || force || uuid != selectedUuid)
    {
        // A new filtering can move the preset, say from row 5 to row 2, so the stored row is not
        // used on this path.
        const auto filtered = engine.getPresetManager().getFilteredPresets();

        for (size_t i = 0; i < filtered.size(); ++i)
            if (filtered[i]->getUuidString() == uuid)
            {
                // If the row was not selected yet, this runs selectedRowsChanged, which stores it
                // and loads the preset.
                listBox->selectRow ((int) i);
                return;
            }

        listBox->deselectAllRows();
        return;
    }

    listBox->selectRow (selectedRow);
}
} // namespace brc
