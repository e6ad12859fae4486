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
      groupsPanel (engineToUse, managerToUse),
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
    groupsPanel.selectFirstGroupIfNone();
    sampleListPanel.setGroup (groupsPanel.getSelectedGroup(), false);
}

SampleMappingPanel::~SampleMappingPanel()
{
    saveDialog.removeActionListener (this);
    topBar.removeActionListener (this);
    editor.hideDialog (&saveDialog);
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
