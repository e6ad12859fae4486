#pragma once

#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"

#include <juce_events/juce_events.h>

namespace brc
{
class Engine;

/**
    "Save Chords": names the current chord palette and saves it as a ".palette" file into one
    of the palette folders of the Chords folder (the folder list is the palette library's
    folders, "My Chords" chosen when present). Showing it fills in the current palette's name
    and the folder of its file. The chord manager turns the name into a safe file name and
    keeps the file inside the chosen folder.

    Sends "hide palette saveas dialog" after a save and when cancelled or dismissed. A refused
    name or an empty folder list keeps it open with a message in its error label; a failed
    write shows "The chords could not be saved." and writes nothing.

    Message thread only.
*/
class PaletteSaveAsDialog : public TextInputComboBoxDialog,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener
{
public:
    explicit PaletteSaveAsDialog (Engine& engine);
    ~PaletteSaveAsDialog() override;

    /** Lists the palette folders again (sorted without regard to case). */
    void refreshFolderChoices();

    void actionListenerCallback (const juce::String& message) override;

private:
    bool validateName (const juce::String& name, juce::Label& label);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteSaveAsDialog)
};
} // namespace brc
