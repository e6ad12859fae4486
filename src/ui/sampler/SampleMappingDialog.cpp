#include "ui/sampler/SampleMappingDialog.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"

namespace brc
{
SampleMappingPanel::SampleMappingPanel (Engine& engineToUse, EditorInterface& editorToUse, InstrumentManager& managerToUse,
                                        const juce::String&)
    : engine (engineToUse),
      editor (editorToUse),
      manager (managerToUse),
      groupsPanel (managerToUse),
      sampleListPanel (engineToUse, managerToUse, groupsPanel),
      topBar (engineToUse, managerToUse),
      sampleEditPanel (engineToUse, managerToUse, sampleListPanel, groupsPanel),
      saveDialog (engineToUse, managerToUse)
{
    groupsPanel.setName ("GroupsPanel");
    sampleListPanel.setName ("SampleListPanel");
    topBar.setName ("SampleMappingTopBar");
    sampleEditPanel.setName ("SampleEditPanel");

    for (auto* c : std::initializer_list<juce::Component*> { &topBar, &topSeparator, &groupsPanel, &sideSeparator, &sampleListPanel,
                                                            &sampleEditPanel })
        addAndMakeVisible (c);

    saveDialog.addActionListener (this);
    topBar.addActionListener (this);
    groupsPanel.notify = [this] (int icon, const juce::String& title, const juce::String& text) { showMessageDialog (engine, icon, title, text); };
    groupsPanel.askToDelete = [this] (std::function<void (bool)> answer) {
        groupDeleteDialog = std::make_unique<MessageDialog> (engine, 2);
        groupDeleteDialog->setTitle ("Delete Group");
        groupDeleteDialog->setMessage ("Are you sure you want to delete this group and all its samples?");
        groupDeleteDialog->okButton.setButtonText ("Delete");
        groupDeleteDialog->setCancelVisible (true);
        auto finish = [this, answer] (bool yes) {
            editor.hideDialog (groupDeleteDialog.get());
            answer (yes);
        };
        groupDeleteDialog->onConfirm = [finish] { finish (true); };
        groupDeleteDialog->onCancel = [finish] { finish (false); };
        groupDeleteDialog->onDismiss = groupDeleteDialog->onCancel;
        editor.showDialog (groupDeleteDialog.get());
    };
    groupsPanel.askForName = [this] (const juce::String& currentName, std::function<juce::String (const juce::String&)> answer) {
        groupRenameDialog = std::make_unique<SimpleTextInputDialog> (engine, "Rename Group");
        groupRenameDialog->descriptionLabel.setText ("Enter a new name for this group:", juce::dontSendNotification);
        groupRenameDialog->checkNames = false;
        auto* dialog = groupRenameDialog.get();
        dialog->onShow = [dialog, currentName] { dialog->editor.setText (currentName, false); };
        dialog->validator = [answer] (const juce::String& text, juce::Label& error) {
            const auto problem = answer (text);
            if (problem.isEmpty())
                return true;
            error.setText (problem, juce::sendNotificationSync);
            return false;
        };
        dialog->onSave = [this, dialog] (const juce::String&) { editor.hideDialog (dialog); };
        dialog->cancelButton.onClick = [this, dialog] { editor.hideDialog (dialog); };
        dialog->onDismiss = dialog->cancelButton.onClick;
        editor.showDialog (dialog);
    };
    groupsPanel.selectFirstGroupIfNone();
    sampleListPanel.setGroup (groupsPanel.getSelectedGroup(), false);
}

SampleMappingPanel::~SampleMappingPanel()
{
    saveDialog.removeActionListener (this);
    topBar.removeActionListener (this);
    editor.hideDialog (&saveDialog);
    if (groupDeleteDialog != nullptr)
        editor.hideDialog (groupDeleteDialog.get());
    if (groupRenameDialog != nullptr)
        editor.hideDialog (groupRenameDialog.get());
}

void SampleMappingPanel::resized()
{
    auto r = getLocalBounds();
    saveDialog.setBounds (r);
    topBar.setBounds (r.removeFromTop (60));
    topSeparator.setBounds (r.removeFromTop (24));
    sampleEditPanel.setBounds (r.removeFromBottom (340));

    juce::FlexBox row;
    row.items.add (juce::FlexItem (groupsPanel).withWidth (238));
    row.items.add (juce::FlexItem (sideSeparator).withWidth (8));
    row.items.add (juce::FlexItem (sampleListPanel).withFlex (1));
    row.performLayout (r);
}

void SampleMappingPanel::actionListenerCallback (const juce::String& message)
{
    if (message == "SampleMappingTopBar saveButton.onClick")
    {
        if (auto* active = getActiveEditorInterface (engine))
            active->showDialog (&saveDialog);
    }
    else if (message == "hide saveinstrument dialog")
    {
        editor.hideDialog (&saveDialog);
    }
}

void SampleMappingPanel::Separator::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.3f));
    if (vertical)
        g.fillRect (getWidth() / 2, 0, 1, getHeight());
    else
        g.fillRect (0, getHeight() / 2, getWidth(), 1);
}

//==============================================================================
SampleMappingDialog::SampleMappingDialog (Engine& engineToUse, EditorInterface& editorToUse, InstrumentManager& managerToUse)
    : engine (engineToUse), editor (editorToUse), manager (managerToUse)
{
    panel = std::make_unique<SampleMappingPanel> (engine, editor, manager, juce::String());
    addAndMakeVisible (*panel);
}

void SampleMappingDialog::resized()
{
    box = juce::Rectangle<float> (1200.0f, 900.0f).withCentre (getLocalBounds().toFloat().getCentre()).translated (0.0f, -30.0f);
    panel->setBounds (juce::Rectangle<float> (box.getX() + 24.0f, box.getY() + 24.0f, 1152.0f, juce::jmax (0.0f, box.getHeight() - 48.0f))
                          .toNearestInt());
}

void SampleMappingDialog::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background.withAlpha (0.5f));
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (box, 16.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (box.reduced (0.5f), 16.0f, 1.0f);
}

void SampleMappingDialog::mouseDown (const juce::MouseEvent& e)
{
    if (box.contains (e.position))
        return;

    engine.getAudioPreviewManager().stopPreview();
    editor.hideDialog (this);
}
} // namespace brc
