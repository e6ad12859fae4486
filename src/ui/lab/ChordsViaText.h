#pragma once

#include "chords/Chord.h"
#include "core/Message.h"
#include "ui/lab/ChordTextEditor.h"
#include "ui/palette/ChordPaletteEditDialog.h"
#include "ui/lab/LabMidiDragSource.h"
#include "ui/lab/LabPreviewKeys.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class EditorInterface;
class Engine;

/**
    The Lab page "Type in chords": up to seven chord symbols typed into a field, parsed after
    every change into the seed chords (slash chords repaired), optionally expanded by the
    expansion style into its progression, shown on seven audition keys with the selected voicing
    style laid over them, and added to the current palette with "Add Chords". The status line
    names what was understood; the suggestion line offers names for the chord being typed.

    The typed text, the style and the variation are kept in the chord manager's text cache
    after every pass, so a page built later (the editor reopened) starts where this one ended;
    "Add Chords" empties the cache.

    Message thread only. The trace lines of each pass go to juce::Logger ("[ChordsViaText] ...").
*/
class ChordsViaText : public juce::Component,
                      public MessageListener
{
public:
    ChordsViaText (Engine& engine, EditorInterface& editor);
    ~ChordsViaText() override;

    /** The whole forward pass: separators, chord list, slash repair, expansion, status line,
        "Add Chords" enabled, the cache, the keys. */
    void parseChordSequence();

    /** Refills the keys' palette from the expanded chords and lays the style over them. */
    void updateKeyVisualization();

    /** Voices every chord of the keys' palette with the selected style (or clears it). */
    void applyStyleToPreview();

    /** "Add Chords": the current palette becomes a copy of the keys' palette (styles kept;
        plain one-bar block chords when the chords editor's "Timing" is off), unlinked from its
        file, keyed to the session key and named "New Chords"; the cache is emptied. Nothing
        without chords. */
    void createPaletteFromSequence();

    /** A click in the style row with that index (-1 or the selected one deselects). */
    void selectStyle (int index);

    /** Next variation of the selected style (none selected: nothing). */
    void onFlipButtonClicked();

    /** The way back after the keys' palette was edited (the palette editor's change notice):
        the chords and the text come from the palette's items, the style from their applied
        styles (one common style on every item, else none), and the cache follows. */
    void rebuildFromPreviewPalette();

    /** "Edit": the chords editor over the keys' chords (made on first use, shown through the
        editor); each edit there comes back through rebuildFromPreviewPalette, and its "Timing"
        switch decides whether the MIDI drag keeps the chords' timing. */
    void openChordsEditor();
    ChordPaletteEditDialog* getChordsEditor() const noexcept { return chordsEditor.get(); }
    void syncStyleFromPreviewPalette();

    /** Reads the style files again and keeps the selected style when it is still there. */
    void reloadStyleList();

    void updateSuggestions();
    void updateStyleDescription();

    void messageReceived (const Message& message) override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void visibilityChanged() override;

    int getSelectedStyle() const noexcept { return selectedStyle; }
    int getVariation() const noexcept { return variation; }
    const juce::Array<Chord>& getSeedChords() const noexcept { return seedChords; }
    const juce::Array<Chord>& getExpandedChords() const noexcept { return expandedChords; }
    const std::vector<juce::String>& getStyleNames() const noexcept { return styleNames; }

    juce::Label titleLabel, instructionsLabel, voicingLabel, statusLabel, suggestionsLabel, descriptionLabel;
private:
    Engine& engine;
    EditorInterface& editor;

public:
    ChordTextEditor textEditor;
    StyleButtonsPanel styleButtons;
    RoundedButton flipButton, addButton, editButton;
    LabPreviewKeys previewKeys;
    LabMidiDragSource dragSource { engine, previewKeys.getPalette() };

private:
    juce::String selectedStyleName() const;

    std::vector<juce::String> styleNames;
    std::unique_ptr<ChordPaletteEditDialog> chordsEditor;
    int selectedStyle = -1;
    int variation = 0;
    juce::Array<Chord> seedChords, expandedChords;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordsViaText)
};
} // namespace brc
