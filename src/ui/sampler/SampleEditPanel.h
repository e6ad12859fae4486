#pragma once

#include "core/Message.h"
#include "library/Sample.h"
#include "ui/palette/RootNoteButton.h"
#include "ui/sampler/SampleEditorOverlay.h"
#include "ui/toolkit/controls/MoreButtons.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/visual/WaveformView.h"

namespace brc
{
class Engine;
class GroupsPanel;
class InstrumentManager;
class SampleListPanel;

/**
    The lower part of the mapping editor: the waveform of the sample selected in the sample list
    with the start, end and loop handles, a root-note button (opens the root-note picker), a
    Preview toggle that plays the start-to-end range and a loop toggle bound to the sample's
    "loopEnabled". Without a usable sample only the two toggles and a one-line hint show.

    Message thread only.
*/
class SampleEditPanel : public juce::Component,
                        public juce::ActionListener,
                        public MessageListener
{
public:
    SampleEditPanel (Engine& engine, InstrumentManager& manager, SampleListPanel& sampleListPanel, GroupsPanel& groupsPanel);
    ~SampleEditPanel() override;

    /** Shows the sample list panel's selected sample, or the "missing" hint. */
    void showSelectedSample();

    /** The preview button's click: plays [nearest(n * start), nearest(n * end)) of the selected
        sample's frames while on, stops while off. Returns whether a preview was started. */
    bool togglePreview();

    /** Opens the root-note picker over the root-note button; false without a shown sample. */
    bool showRootNotePicker();

    void actionListenerCallback (const juce::String& message) override;
    void messageReceived (const Message& message) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    Engine& engine;
    InstrumentManager& manager;
    SampleListPanel& sampleListPanel;
    GroupsPanel& groupsPanel;
    juce::String message;
    WaveformView waveform;
    SampleEditorOverlay overlay;
    RootNoteButton rootNoteButton;
    IconButtonWithHover previewButton;
    RoundedButton loopButton;
    Sample::Ptr shownSample;
    juce::Component::SafePointer<juce::CallOutBox> pickerBox;

private:
    void hideEditing (const juce::String& hint);

    std::unique_ptr<juce::Drawable> playIcon, pauseIcon;
    bool stereoShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditPanel)
};
} // namespace brc
