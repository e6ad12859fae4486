#pragma once

#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

namespace brc
{
class Engine;

/**
    The naming dialog: a title, an optional description, one text field of at most 64
    characters, an error line shown only while it has text, and "Save" / "Cancel". Save and
    Return submit: the text is first checked as a name (NameValidation: no separators, "..",
    leading dots or reserved names, since the names become file names), then given to the
    owner's validator, which may refuse it by writing into the error label; onSave receives an
    accepted text. Typing clears the error; showing the dialog empties field and error.

    Message thread only.
*/
class SimpleTextInputDialog : public DialogBase,
                              public juce::Label::Listener,
                              public juce::TextEditor::Listener
{
public:
    SimpleTextInputDialog (Engine& engine, const juce::String& title);
    ~SimpleTextInputDialog() override;

    float getDialogHeight() override;

    /** Submits the field's text (Save and Return). */
    void submit();

    void resized() override;
    void visibilityChanged() override;
    void labelTextChanged (juce::Label*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    std::function<void (const juce::String&)> onSave;
    std::function<bool (const juce::String&, juce::Label&)> validator;
    std::function<void()> onShow;

    /** When false, the name check before the validator is skipped (for texts that never become
        file names). */
    bool checkNames = true;

    juce::TextEditor editor;
    RoundedButton saveButton;
    RoundedButton cancelButton;
    juce::Label errorLabel;
    Engine& engine;
    juce::String title;
    juce::Label titleLabel;
    juce::Label descriptionLabel;

protected:
    /** The description block: the text's lines times the font height (0 without text). */
    float descriptionHeight() const;

    /** Lays out the column, with an extra row (the combo box) after the text field. */
    void layOutColumn (juce::Component* extraRow);
    float columnHeight (bool withExtraRow) const;
};

/** The naming dialog with a combo box under the text field (a folder, palette or pack). */
class TextInputComboBoxDialog : public SimpleTextInputDialog
{
public:
    TextInputComboBoxDialog (Engine& engine, const juce::String& title);
    ~TextInputComboBoxDialog() override;

    float getDialogHeight() override;
    void resized() override;

    juce::ComboBox comboBox;
    MinimalComboBoxLAF comboStyle;
};
} // namespace brc
