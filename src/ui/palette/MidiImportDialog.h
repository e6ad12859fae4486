#pragma once

#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"

#include <functional>

namespace brc
{
/**
    The form shown after one MIDI file was read and its chords found: the new palette's name,
    key (the combo box of the base), mode and tempo (30..300 bpm, 120 at first). "Save" and
    Return hand the answers to onSaveImport; a blank name is refused with "Please enter a
    palette name". Unlike the plain naming dialog, showing it keeps the name the owner put in
    (only the error is cleared).

    Message thread only.
*/
class MidiImportDialog : public TextInputComboBoxDialog
{
public:
    explicit MidiImportDialog (Engine& engine);
    ~MidiImportDialog() override;

    /** "Found n chord(s)." as the description. */
    void setChordCount (int n);

    /** Puts the name into the field (no notification). */
    void setPaletteName (const juce::String& name);

    /** Replaces the items (ids 1, 2, ...) and selects the item at selected when it exists,
        else none. No notification. */
    void setKeyOptions (const juce::StringArray& items, int selected);
    void setModeOptions (const juce::StringArray& items, int selected);

    /** The tempo in bpm (with notification). */
    void setBpm (double bpm);

    /** Name as typed, key and mode item indices (-1 when none is selected), tempo in bpm. */
    std::function<void (const juce::String& name, int keyIndex, int modeIndex, double bpm)> onSaveImport;

    float getDialogHeight() override;
    void resized() override;
    void visibilityChanged() override;

    juce::ComboBox modeBox;
    NumberSlider tempoField;
    juce::Label nameCaption, keyCaption, modeCaption;

private:
    static void fillBox (juce::ComboBox& box, const juce::StringArray& items, int selected);
    float captionHeight() const;

    MinimalComboBoxLAF modeStyle;
};
} // namespace brc
