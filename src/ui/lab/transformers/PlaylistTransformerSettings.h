#pragma once

#include "ui/palette/GroovePaletteComboBox.h"
#include "ui/lab/transformers/MidiTransformerSettings.h"

namespace brc
{
class ChordGroovesList;

/**
    The playlist's page: time multiplier, voicing and transpose with their modulation sources,
    the groove mode, the palette whose rhythms become the grooves, and the grooves list in which
    the user picks the fixed groove (and which follows the cycling and random modes' counter).

    Loading grooves from a palette is one undo step: the grooves list and the configuration's
    palette path change together, so an undo never leaves the path pointing at a palette whose
    grooves are gone.

    Message thread only.
*/
class PlaylistTransformerSettings : public MidiTransformerSettings,
                                    private juce::Timer,
                                    private juce::Slider::Listener
{
public:
    PlaylistTransformerSettings (Engine& engine, juce::ReferenceCountedObjectPtr<TransformerConfig> config);
    ~PlaylistTransformerSettings() override;

    juce::Rectangle<int> getPreferredBounds() const override { return { 0, 0, 380, 420 }; }
    void resized() override;

    /** Visibility, timer and list selection brought in line with the groove mode. */
    void updateGrooveState();

    /** The palette picker's choice (1-based picker order): the grooves become the palette's
        chord rhythms, the path is stored, one undo step. */
    void loadGroovesFromPalette (int ordinal);

    /** The user's pick of a grooves row: stores its uuid and switches to "Fixed". */
    void rowPicked (int row);

    bool isFollowing() const noexcept { return isTimerRunning(); }

    /** Runs one tick of the following timer now (tests). */
    void followPlayerNow() { timerCallback(); }

    class GroovesListModel : public juce::ListBoxModel
    {
    public:
        GroovesListModel (ChordGroovesList* grooves, juce::ReferenceCountedObjectPtr<TransformerConfig> config);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void selectedRowsChanged (int lastRowSelected) override;

        /** Whether the row is drawn highlighted, by the groove mode. */
        bool isHighlighted (int row, bool rowIsSelected) const;

        std::function<void (int)> onRowSelected;
        ChordGroovesList* grooves;
        juce::ReferenceCountedObjectPtr<TransformerConfig> config;
    };

    SettingsNumberSlider timeMultiplierSlider;
    juce::ComboBox timeMultiplierModBox;
    SettingsNumberSlider voicingSlider;
    juce::ComboBox voicingModBox;
    SettingsNumberSlider transposeSlider;
    juce::ComboBox transposeModBox;
    juce::Label modulationCaption;
    juce::Label grooveModeLabel;
    juce::ComboBox grooveModeBox;
    juce::Label chordsLabel;
    std::unique_ptr<GroovePaletteComboBox> palettePicker;
    juce::Label availableLabel;
    juce::Label noGroovesLabel;
    juce::ListBox groovesList;

private:
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    bool hasGrooves() const;
    void selectRowQuietly (int row);
    void deselectQuietly();

    ChordGroovesList* grooves = nullptr;
    std::unique_ptr<GroovesListModel> model;
    bool suppressSelection = false;
};
} // namespace brc
