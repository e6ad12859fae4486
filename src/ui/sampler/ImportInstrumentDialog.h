#pragma once

#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <functional>

namespace brc
{
class Engine;
class InstrumentManager;

/**
    Asks name and tags for one instrument file before it is imported: the proposed name comes from
    the file's name, the primary tags always offer "Imported" and the secondary ones at least
    "Default". "Import" (or Return) checks the name with the instrument name check and both tag
    choices, then hands the values to onImport; the dialog never imports by itself. "Cancel" and
    a click outside run onCancel.

    Message thread only.
*/
class ImportInstrumentDialog : public DialogBase
{
public:
    ImportInstrumentDialog (Engine& engine, InstrumentManager& manager);
    ~ImportInstrumentDialog() override;

    /** Prepares the dialog for one file: proposed name, tag lists, no error. */
    void setFile (const juce::File& file);

    /** Checks the fields and calls onImport, or shows why not in the error line. */
    void tryImport();

    /** The name proposed for a file: its name without extension (an ".sfz" name is cut before
        its first " - "), made a legal file name, "Imported" when nothing is left. */
    static juce::String proposedName (const juce::File& file);

    float getDialogHeight() override;
    void resized() override;
    void visibilityChanged() override;

    std::function<void (const juce::File&, const juce::String& name, const juce::String& primaryTag,
                        const juce::String& secondaryTag)> onImport;
    std::function<void()> onCancel;

    Engine& engine;
    InstrumentManager& manager;
    MinimalComboBoxLAF comboLookAndFeel;
    juce::File file;
    juce::StringArray primaryTags, secondaryTags;

    juce::Label titleLabel, subtitleLabel, nameLabel;
    juce::TextEditor nameEditor;
    juce::Label primaryTagLabel;
    juce::ComboBox primaryTagBox;
    juce::Label secondaryTagLabel;
    juce::ComboBox secondaryTagBox;
    juce::Label errorLabel;
    RoundedButton importButton, cancelButton;

private:
    void showError (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportInstrumentDialog)
};
} // namespace brc
