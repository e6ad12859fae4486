#pragma once

#include "library/samples/SampleDescriptor.h"
#include "ui/sampler/SampleFileMoves.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

namespace brc
{
class EditorInterface;
class Engine;

/**
    The sound designer's dialog for one sample of the library: another tag (its file moves to
    that tag's folder: copied, recorded, then the old copy removed), a display name, reveal in
    the file browser, and delete (asked first; a sample used where it lies keeps the user's
    file). A successful save turns the dialog into a confirmation with a tick and "OK".

    The dialog works on the record copied when it opened. Message thread only.
*/
class EditSampleDialog : public DialogBase,
                         public juce::ActionBroadcaster
{
public:
    EditSampleDialog (Engine& engine, EditorInterface& editor, const juce::String& sampleUuid);
    ~EditSampleDialog() override;

    /** The save button: name, source and tag written to the library (the file moved first when
        the tag changed). False, with a message, when the move or the update failed. */
    bool saveSampleChanges();
    /** The delete button: asks (through ask), then removes the record and, for a library copy,
        its file, and closes. */
    void deleteSample();
    /** The reveal button: the sample's file in the system's file browser, when it exists. */
    bool revealSample();

    bool isShowingConfirmation() const { return doneMessage.isVisible(); }

    float getDialogHeight() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** Asks before deleting; default: the editor's message dialog with Delete / Cancel. */
    SampleFileMoves::Ask ask;
    /** Shows a file in the system's file browser (tests replace it). */
    std::function<void (const juce::File&)> reveal = [] (const juce::File& f) { f.revealToUser(); };

    Engine& engine;
    EditorInterface& editor;
    juce::String sampleUuid;
    SampleDescriptor descriptor;

    juce::Label titleLabel, helpLabel, tagLabel;
    juce::ComboBox tagBox;
    juce::Label nameLabel;
    juce::TextEditor nameEditor;
    RoundedButton saveButton, closeButton, deleteButton, okButton, revealButton;
    juce::Label doneMessage;
    MinimalComboBoxLAF boxLookAndFeel;

private:
    float textHeight (const juce::String& text, const juce::Font& font, float width) const;
    void showConfirmation();

    std::unique_ptr<juce::Drawable> doneIcon;
    std::unique_ptr<class MessageDialog> askDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditSampleDialog)
};
} // namespace brc
