#pragma once

#include "core/Message.h"
#include "ui/palette/ChordPaletteComboBox.h"
#include "ui/palette/KeyScaleSelector.h"
#include "ui/palette/MidiImportDialog.h"
#include "ui/palette/PaletteImport.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class ChordManager;
class ChordPaletteKeyboard;
class Engine;

/**
    The strip above the palette keyboard: chord mode switch, "Chords" title, the palette picker
    with previous / next, the edit, chord-lock, export-drag and menu buttons (shown while the
    pointer is over the left part of the header or the menu is open), and on the right the
    quantise ("Q") and key-lock buttons and the key / scale selector.

    Chord mode off dims the palette keyboard and the palette controls (title, picker, previous /
    next, chord lock, menu, edit, export) over seven 60 Hz ticks; Q, key lock and the chord mode switch stay as they
    are. Q, key lock and chord lock write the preset extras' "quantizeNotesToScale", "lock" and
    "chordLock" (undoable through the preset manager's undo manager); chord mode writes the
    instance setting "chord_mode".

    The menu holds "New Chords", "Save Chords As...", "Import from MIDI" (only while
    "soundDesignEnabled" is on) and "Export to MIDI", then "Export Played Notes to MIDI" (what
    the transformers played, enabled once they played something) and "Record Chords" (while
    recording: "Stop Recording"; the picker shows "Recording Chords..." meanwhile, and the
    notes played become the palette through the import dialog). Sends the action "show palette saveas
    dialog". Listens (posted) to the chord manager and the palette: "ChordPaletteRebuilt",
    "PresetLoaded", "PaletteSaved", "ChordPaletteCleared"; and to the preset manager's actions
    "PresetManager::createNewPack" and "PresetManager::refreshPacks".

    Message thread only.
*/
class KeyboardHeader : public juce::Component,
                       public juce::ActionBroadcaster,
                       public FadingCompContainer,
                       private MessageListener,
                       private juce::ChangeListener,
                       private juce::ActionListener
{
public:
    enum MenuItem
    {
        newChordsItem = 1,
        saveChordsAsItem = 2,
        importFromMidiItem = 3,
        exportToMidiItem = 4,
        exportPlayedNotesItem = 5,
        recordChordsItem = 6
    };

    /** A rounded button that hands a file to other programs when dragged more than 4 pixels. */
    class MidiExportDragButton : public RoundedButton
    {
    public:
        using RoundedButton::RoundedButton;

        std::function<juce::File()> fileProvider;

        /** Starts the external drag of that file (replaced by tests). */
        std::function<void (const juce::File&)> startDrag;

        bool isDragging() const noexcept { return dragging; }

        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        bool dragging = false;
    };

    KeyboardHeader (Engine& engine, ChordPaletteKeyboard& keyboard);
    ~KeyboardHeader() override;

    /** Loads the palette named by the picker's item (itemId from 1). */
    void loadSelectedPalette (int itemId);

    /** The previous (-1) or next (+1) palette of the library, wrapping. */
    void stepPalette (int delta);

    /** Builds the palette menu (items in order, see the class note), each with its icon, drawn
        with the header's menu look. */
    juce::PopupMenu buildPopupMenu();

    /** The palette menu's look (its icons 19 pixels). */
    BRCPopupLNF& getMenuLook() noexcept { return popupLookAndFeel; }

    /** Shows the menu at the menu button; the choice goes to handleMenuResult. */
    void showAndHandlePopupMenu();
    void handleMenuResult (int itemId);

    /** "Import from MIDI": asks for MIDI files and hands them to importChosenMidiFiles. */
    void handleMidiImport();

    /** One file fills the current palette and, when it gave chords, shows the import dialog
        (name, key, mode, tempo; "Save" writes the palette into "My Chords", dismissing it
        unlinks the palette from its file); a file without chords is reported as "Import
        Failed". Several files become palette files of their own. Results go to the editor's
        message dialog. */
    void importChosenMidiFiles (const juce::Array<juce::File>& files);

    /** The one import dialog, made with the header. */
    MidiImportDialog& getImportDialog() noexcept { return *importDialog; }

    /** "Export to MIDI": asks for a file name (in the documents folder, the palette's name as
        the default) and writes the palette's first seven chords there as a MIDI file; the
        result goes to the editor's message dialog. */
    void exportChordsToMidiFile();

    /** What "Export to MIDI" shows after writing to the chosen file. */
    struct ExportMessage
    {
        int iconType;
        juce::String title, text;
    };

    /** Writes the export to that file ("mid" added to a name without ".mid" or ".midi"),
        through a temporary file beside it. Message thread. */
    ExportMessage writeMidiExport (const juce::File& chosen);
    /** "Export Played Notes to MIDI": asks for a file name and writes what the transformers
        played (the chord manager's capture) as a MIDI file. */
    void exportPlayedNotesToMidiFile();

    /** Writes the capture to the file and says how it went ("Export Complete" / "Export
        Failed"). */
    ImportMessage writePlayedNotes (const juce::File& target);

    /** "Record Chords" / "Stop Recording": starts recording the notes played, or stops and
        turns them into the palette: they are written to "Recorded Chords.mid" in the temporary
        folder and imported like a MIDI file (the import dialog opens); without notes the
        message "Recording Empty" says so. */
    void toggleChordRecording();

    /** Adds "Export Played Notes to MIDI" and "Record Chords" / "Stop Recording" to the menu,
        after a separator, each with its icon. */
    void addPlayedNotesItems (juce::PopupMenu& menu);

    /** The export button's drag file (the current palette, first seven chords). */
    juce::File writeDragMidiFile();

    /** Asks the owner to open the palette editor (-1: no chord chosen). */
    void openPaletteEditDialog (int chordIndex);
    std::function<void (int)> onEditPalette;

    /** The right edge of the zone that shows the hover buttons. */
    int getHoverZoneRight() const noexcept { return hoverZoneRight; }
    bool areHoverButtonsShown() const noexcept { return hoverButtonsShown; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    /** Shows or hides the hover buttons for a pointer at that header position (updateHoverButtons
        with the real pointer). */
    void updateHoverButtonsFor (juce::Point<int> headerPosition);

    /** Where the pointer is, in header pixels; tests replace it. */
    std::function<juce::Point<int>()> pointerPosition;

    ChordPaletteComboBox& getPalettePicker() noexcept { return palettePicker; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    RoundedButton& getChordModeButton() noexcept { return chordModeButton; }
    RoundedButton& getEditButton() noexcept { return editButton; }
    RoundedButton& getMenuButton() noexcept { return menuButton; }
    RoundedButton& getChordLockButton() noexcept { return chordLockButton; }
    RoundedButton& getKeyLockButton() noexcept { return keyLockButton; }
    RoundedButton& getQuantizeButton() noexcept { return quantizeButton; }
    RoundedButton& getPreviousButton() noexcept { return previousButton; }
    RoundedButton& getNextButton() noexcept { return nextButton; }
    MidiExportDragButton& getExportButton() noexcept { return exportButton; }

    KeyScaleSelector& getKeyScaleSelector() noexcept { return keyScaleSelector; }

    /** The key / scale selector's area (132 px at the right). */
    juce::Rectangle<int> getKeyScaleArea() const noexcept { return keyScaleArea; }
    /** The legend's area (58 px at the bottom of the part right of the palette controls). */
    juce::Rectangle<int> getLegendArea() const noexcept { return legendArea; }

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override { updateHoverButtons(); }
    void mouseEnter (const juce::MouseEvent&) override { updateHoverButtons(); }
    void mouseExit (const juce::MouseEvent&) override { updateHoverButtons(); }
    void onAlphaChanged() override;

private:
    void messageReceived (const Message& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void actionListenerCallback (const juce::String& message) override;
    void updateHoverButtons();
    void setHoverButtonsShown (bool shown);
    void refreshPalettePicker();
    void selectPaletteWithPath (const juce::String& path);
    void setFadeForChordMode (bool animate);
    void bindToggle (RoundedButton& button, const juce::Identifier& property);
    void startSingleImport (const juce::File& file);
    void closeImportDialog();

    Engine& engine;
    ChordManager& chordManager;
    ChordPaletteKeyboard& paletteKeyboard;

    juce::Label titleLabel;
    ChordPaletteComboBox palettePicker;
    RoundedButton previousButton, nextButton, menuButton, keyLockButton, chordLockButton, quantizeButton,
        chordModeButton, editButton;
    MidiExportDragButton exportButton;
    KeyScaleSelector keyScaleSelector;
    BRCPopupLNF popupLookAndFeel;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<MidiImportDialog> importDialog;
    juce::Rectangle<int> keyScaleArea, legendArea;
    int hoverZoneRight = 0;
    bool hoverButtonsShown = false;
    bool menuOpen = false;
    juce::ValueTree extrasTree;
    juce::ValueTree chordManagerTree;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyboardHeader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardHeader)
};
} // namespace brc
