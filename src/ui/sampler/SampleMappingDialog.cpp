/*
 * Puts the mapping editor's parts together in a panel and shows that panel in a box on an overlay
 * that covers the window. Within the panel the groups panel feeds the sample list, and the edit
 * panel is given references to both; the save dialog is opened and closed by action messages. The
 * overlay handles closing: the cross, a press outside the box and Escape lead to close(), which
 * stops the preview before it hides the dialog.
 */
#include "ui/sampler/SampleMappingDialog.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/toolkit/looks/Icons.h"

namespace brc
{
// The sample list is built with a reference to the groups panel, and the edit panel with
// references to both. The order of the members in the class must keep that sequence, as it decides
// construction and, reversed, destruction.
SampleMappingPanel::SampleMappingPanel (Engine& engineToUse, EditorInterface& editorToUse, InstrumentManager& managerToUse,
                                        const juce::String&)
    : engine (engineToUse),
      editor (editorToUse),
      manager (managerToUse),
      groupsPanel (engineToUse, managerToUse),
      sampleListPanel (engineToUse, managerToUse, groupsPanel),
      topBar (engineToUse, managerToUse),
      sampleEditPanel (engineToUse, managerToUse, sampleListPanel, groupsPanel),
      saveDialog (engineToUse, managerToUse),
      closeButton (engineToUse, {})
{
    closeIcon = Icons::createLineIcon ([] (juce::Path& p)
                                       {
                                           p.startNewSubPath (6.0f, 6.0f);
                                           p.lineTo (18.0f, 18.0f);
                                           p.startNewSubPath (18.0f, 6.0f);
                                           p.lineTo (6.0f, 18.0f);
                                       },
                                       24.0f, 1.8f);
    closeButton.buttonStyle = 12;
    closeButton.onContentColour = Palette::text;
    closeButton.offContentColour = Palette::text;
    closeButton.fadedColour = Palette::text.withAlpha (0.2f);
    closeButton.pillShape = true;
    closeButton.setIcon (closeIcon.get(), 4);
    closeButton.helpText = "Close the mapping editor";
    closeButton.setName ("CloseButton");
    closeButton.setTitle ("Close");

    groupsPanel.setName ("GroupsPanel");
    sampleListPanel.setName ("SampleListPanel");
    topBar.setName ("SampleMappingTopBar");
    sampleEditPanel.setName ("SampleEditPanel");

    for (auto* c : std::initializer_list<juce::Component*> { &topBar, &topSeparator, &groupsPanel, &sideSeparator, &sampleListPanel,
                                                            &sampleEditPanel, &closeButton })
        addAndMakeVisible (c);

    saveDialog.addActionListener (this);
    topBar.addActionListener (this);
    groupsPanel.selectFirstGroupIfNone();
    // Fills the list at once with the group just selected, with no need to wait for a message from
    // the groups panel, and without playing a preview.
    sampleListPanel.setGroup (groupsPanel.getSelectedGroup(), false);
}

SampleMappingPanel::~SampleMappingPanel()
{
    saveDialog.removeActionListener (this);
    topBar.removeActionListener (this);
    // The save dialog is a member that the editor may still be showing, so it is hidden before it
    // is destroyed.
    editor.hideDialog (&saveDialog);
}

// Each strip is cut from what the one before left over. In the dialog's 1152 x 852 panel, 60, 24
// and 340 px go to the top row, the separator and the edit panel, leaving 428 px of height for the
// middle row, where the sample list gets 1152 - 238 - 8 = 906 px of width.
void SampleMappingPanel::resized()
{
    auto r = getLocalBounds();
    saveDialog.setBounds (r);
    auto top = r.removeFromTop (60);
    closeButton.setBounds (top.removeFromRight (44).withSizeKeepingCentre (36, 36));
    topBar.setBounds (top);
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
    panel->closeButton.onClick = [this] { close(); };
    setWantsKeyboardFocus (true);
}

void SampleMappingDialog::close()
{
    engine.getAudioPreviewManager().stopPreview();
    editor.hideDialog (this);
}

bool SampleMappingDialog::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused so that they can travel on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;

    if (panel->saveDialog.isShowing())
        editor.hideDialog (&panel->saveDialog);
    else
        close();

    return true;
}

void SampleMappingDialog::visibilityChanged()
{
    // The callback also comes when the dialog is hidden, and a component that is not showing
    // cannot take the keyboard focus.
    if (! isShowing())
        return;

    panel->groupsPanel.selectFirstGroupIfNone();

    // Escape reaches the dialog only while it or one of its parts has the focus.
    grabKeyboardFocus();
}

void SampleMappingDialog::resized()
{
    // The box keeps its size and follows the window's centre. In a 1400 x 1000 window it starts at
    // (100, 20), which puts the panel at (124, 44).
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
    // The box is 24 px wider than the panel on each side, and presses on that rim arrive here too;
    // they must not close the dialog.
    if (box.contains (e.position))
        return;

    close();
}
} // namespace brc
