#pragma once

#include "chords/PaletteFiles.h"
#include "chords/TransformerConfig.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brc
{
class ChordManager;
class Engine;

/** The palette library in the picker's order: "My Chords", "Factory", then every other folder in
    key order. The picker's item ids are the 1-based places in this list. Message thread. */
std::vector<PaletteEntry> orderedPaletteEntries (const ChordManager& manager);

/**
    The playlist transformer's palette picker: the palette library as folder sub-menus ("My
    Chords", "Factory", then the others, separated), the palette whose grooves the transformer
    plays ("tc_selected_palette_relative_path", else the current palette) ticked, and the palette
    loaded on the keyboard marked " (ORIGINAL)". The menu follows the configuration's path.

    Message thread only.
*/
class GroovePaletteComboBox : public juce::ComboBox,
                              private juce::ComboBox::Listener,
                              public FadingComp,
                              private juce::ValueTree::Listener
{
public:
    GroovePaletteComboBox (Engine& engine, juce::ReferenceCountedObjectPtr<TransformerConfig> config);
    ~GroovePaletteComboBox() override;

    void rebuildMenu();

    int getItemCount() const noexcept { return itemCount; }

    /** The texts of the root menu's entries in order: folder names, "-" for separators. */
    juce::StringArray getRootEntries() const;

    /** The item texts of a folder and which of them are ticked. */
    juce::StringArray getFolderItems (const juce::String& folder, juce::Array<bool>* ticked = nullptr) const;

    std::function<void (int)> onPaletteSelected;

    void onAlphaChanged() override;
    void lookAndFeelChanged() override;
    void paintOverChildren (juce::Graphics&) override;

    /** The text the box shows: the chosen palette's name, without the menu's " (ORIGINAL)" mark
        (in the playlist card's box "Horizon (ORIGINAL)" was cut to "Horizon (ORIGI..."). */
    juce::String getShownText() const;

private:
    struct Look : juce::LookAndFeel_V4
    {
        void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
        juce::Font getComboBoxFont (juce::ComboBox&) override;
    };

    void comboBoxChanged (juce::ComboBox*) override;
    void showPlainName();
    juce::Label* findTextLabel() const;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;

    Engine& engine;
    juce::ReferenceCountedObjectPtr<TransformerConfig> config;
    Look look;
    int itemCount = 0;
    int lastSelectedId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroovePaletteComboBox)
};
} // namespace brc
