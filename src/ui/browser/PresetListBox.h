#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/** The scrolling list of the preset manager's filtered presets, one PresetListBoxComponent per
    row. Keys move the single selection, and every selection change loads the preset. Message
    thread only. */
class PresetListBox : public juce::ListBox
{
public:
    PresetListBox (Engine& engine, juce::ListBoxModel* listModel);

    Engine& engine;
};

/**
    Drives the preset list: the rows show exactly the filtered presets, in order; choosing a row
    queues its preset for loading through the audio callback. The row of the loaded preset is
    found again by uuid (never by a pointer into the list, which a refresh replaces).

    Message thread only.
*/
class PresetListBoxModel : public juce::ListBoxModel
{
public:
    explicit PresetListBoxModel (Engine& engine);

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** Selects the row of the preset with that uuid (32 hex digits) again, or no row when it is
        not listed; without force and when the uuid is the selected one, reselects the stored row. */
    void selectPresetRow (const juce::String& uuid, bool force);

    int getSelectedRow() const noexcept { return selectedRow; }
    const juce::String& getSelectedUuid() const noexcept { return selectedUuid; }

    juce::ListBox* listBox = nullptr;
    Engine& engine;

private:
    int selectedRow = -1;
    juce::String selectedUuid;
};
} // namespace brc
