#pragma once

#include "ui/sampler/GroupsPanel.h"
#include "ui/sampler/SampleEditPanel.h"
#include "ui/sampler/SampleListPanel.h"
#include "ui/sampler/SampleMappingTopBar.h"
#include "ui/sampler/SaveInstrumentDialog.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class EditorInterface;
class Engine;
class InstrumentManager;

/**
    The mapping editor's arrangement: the top bar (60 px), a separator row (24 px), the sample
    edit panel at the bottom (340 px) and, between them, the groups panel (238 px), a separator
    and the sample list. It owns the save dialog and shows it on the top bar's
    "SampleMappingTopBar saveButton.onClick", hiding it on "hide saveinstrument dialog". The
    groups panel selects the group whose samples the list shows; the edit panel edits the sample
    selected there.

    Message thread only.
*/
class SampleMappingPanel : public juce::Component,
                           public juce::ActionListener
{
public:
    SampleMappingPanel (Engine& engine, EditorInterface& editor, InstrumentManager& manager, const juce::String& text);
    ~SampleMappingPanel() override;

    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    struct Separator : public juce::Component
    {
        explicit Separator (bool isVertical) : vertical (isVertical) {}
        void paint (juce::Graphics&) override;
        bool vertical;
    };

    Engine& engine;
    EditorInterface& editor;
    InstrumentManager& manager;
    GroupsPanel groupsPanel;
    SampleListPanel sampleListPanel;
    SampleMappingTopBar topBar;
    SampleEditPanel sampleEditPanel;
    SaveInstrumentDialog saveDialog;
    Separator topSeparator { false }, sideSeparator { true };

    /** The cross at the right end of the top row; the dialog closes on it. */
    RoundedButton closeButton;
    std::unique_ptr<juce::Drawable> closeIcon;
};

/**
    The full-window overlay of the mapping editor: a 1200 x 900 box (30 px above the centre)
    holding the panel; a press outside the box, the panel's close button or Escape stops any
    preview and hides the dialog (Escape closes the save dialog first when it is open). The
    dialog takes the keyboard focus when it is shown.

    Message thread only.
*/
class SampleMappingDialog : public juce::Component
{
public:
    SampleMappingDialog (Engine& engine, EditorInterface& editor, InstrumentManager& manager);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

    /** Stops any preview and hides the dialog. */
    void close();

    Engine& engine;
    EditorInterface& editor;
    InstrumentManager& manager;
    std::unique_ptr<SampleMappingPanel> panel;
    juce::Rectangle<float> box;
};
} // namespace brc
