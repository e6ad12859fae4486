#pragma once

#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"

namespace brc
{
class Engine;

/**
    Saves the loaded sound as a new user preset: a name and the pack to save into; the new preset
    keeps the loaded preset's tag. The pack used last is proposed again ("My Sounds" at first, offered
    even before it exists and made by the first save into it).
    Shown and hidden by the main window ("show saveas dialog" / "hide saveas dialog"); it asks to
    be hidden after a save and when cancelled.

    Message thread only.
*/
class SaveAsDialog : public TextInputComboBoxDialog,
                     public juce::ActionBroadcaster
{
public:
    explicit SaveAsDialog (Engine& engine);

    /** Lists the packs again and selects the remembered one. */
    void refreshPackList();

    /** The name checks; writes the reason into the label. */
    bool validateName (const juce::String& name, juce::Label& errorLabel);

    const juce::String& getRememberedPack() const noexcept { return rememberedPack; }

private:
    juce::String rememberedPack;
};
} // namespace brc
