#pragma once

#include "library/instruments/InstrumentManager.h"
#include "ui/sampler/EditInstrumentDialog.h"
#include "ui/sampler/InstrumentImportActions.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/MessageDialog.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

namespace brc
{
class Engine;

/**
    The mapping editor's top strip: "New", "Import", "Edit" (tags, save, save as, delete),
    "Save" (asks the mapping panel with "SampleMappingTopBar saveButton.onClick"), "Show JSON"
    (the instrument's state as numbered XML lines), "Revert Saved" (every instrument read again)
    and, at the right, the loaded instrument's name as a menu of every instrument by tag, with a
    progress bar and "Loading: N%" while a mapping loads. Every action is a call into the
    instrument manager or one of the editor's dialogs; the bar keeps no model of its own.

    Message thread only.
*/
class SampleMappingTopBar : public juce::Component,
                            public juce::ActionListener,
                            public juce::ActionBroadcaster
{
public:
    SampleMappingTopBar (Engine& engine, InstrumentManager& manager);
    ~SampleMappingTopBar() override;

    /** The load button names the manager's current instrument ("Load Instrument" without one). */
    void updateInstrumentButton();

    /** The load menu as it is built now: one submenu per tag with instruments, ids from 1 in
        list order, the current instrument and its tag ticked; "(No instruments available)"
        when there are none. */
    juce::PopupMenu buildLoadMenu() const;
    void showLoadInstrumentMenu();
    /** Loads the n-th instrument (from 1) of the tag list as it is now; nothing for n <= 0 or
        past the end. */
    void handleLoadMenuResult (int n);

    void showEditMenu();
    void handleEditMenuResult (int result);
    void saveInstrument();
    void showSaveAsDialog();
    void showEditTagsDialog();
    /** What the tags dialog's Save does: tags and description, the folder moved to
        <instruments>/<primary tag>/<name> (a failed move keeps path and name), then saved. */
    void applyEditedTags (const EditInstrumentDialog::Result& result);
    void showDeleteInstrumentDialog();
    void deleteInstrument();
    void showInstrumentXml();

    /** The text with each line prefixed by its number from 1 and ": " and ended by a line feed
        (CR, LF and CR LF end a line). */
    static juce::String numberedLines (const juce::String& text);

    void actionListenerCallback (const juce::String& message) override;
    void resized() override;

    Engine& engine;
    InstrumentManager& manager;
    Instrument::Ptr instrument;
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::Label loadingLabel { {}, "Loading: 0%" };
    RoundedButton loadButton, saveButton, importButton, newButton, showXmlButton, revertButton, editButton;
    juce::Component::SafePointer<juce::DialogWindow> xmlWindow;
    InstrumentImportActions importActions;
    std::unique_ptr<EditInstrumentDialog> editDialog;
    std::unique_ptr<MessageDialog> messageDialog;
    BRCPopupLNF menuLookAndFeel;

private:
    void closeEditDialog();
    void closeMessageDialog();
    void setLoadingShown (bool shown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleMappingTopBar)
};
} // namespace brc
