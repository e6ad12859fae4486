#pragma once

#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"

#include <functional>

namespace brc
{
class Engine;

/**
    Asks for the name of a multi-key instrument made from dropped audio files. The owner fills
    the info line and the default name. "Create" and Return hand the trimmed name to onCreate
    when the instrument name check accepts it; a refused name keeps the dialog open and shows
    why below the field (the box grows by that line). "Cancel" and a press outside the box run
    onCancel. The error line clears each time the dialog is shown.

    Message thread only.
*/
class CreateInstrumentDialog : public DialogBase
{
public:
    explicit CreateInstrumentDialog (Engine& engine);
    ~CreateInstrumentDialog() override;

    /** Checks the name and hands it on; false (and the error line) when it is refused. */
    bool submit();

    float getDialogHeight() override;
    void resized() override;
    void visibilityChanged() override;

    /** The info line's height at the box's content width (at least one line). */
    float getInfoHeight();

    static constexpr int maxNameLength = 32;
    inline static const juce::String blankNameMessage { "Please enter a valid name" };

    std::function<void (juce::String)> onCreate;
    std::function<void()> onCancel;

    Engine& engine;
    juce::Label titleLabel, infoLabel, nameLabel;
    juce::TextEditor nameEditor;
    juce::Label errorLabel;
    RoundedButton createButton, cancelButton;

private:
    bool hasError() const { return errorLabel.getText().isNotEmpty(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateInstrumentDialog)
};
} // namespace brc
