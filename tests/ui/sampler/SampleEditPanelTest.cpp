// The mapping editor's sample edit panel: what it shows for the selected sample, the bindings
// of its root-note and loop controls, and the preview of the start-to-end range.

#include "MappingEditorFixture.h"
#include "UiTestSupport.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/previews/AudioPreviewManager.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::samplerui::MappingEditorSuite;

class SampleEditPanelSuite : public MappingEditorSuite
{
protected:
    // A group has to be selected before the list has samples to pick from. The message is then
    // handed to the list directly, in the form a clicked row would send, and settle() lets the
    // panel follow.
    void selectSample (int index)
    {
        groups->selectFirstGroupIfNone();
        settle();
        list->actionListenerCallback ("SampleSelected:" + juce::String (index));
        settle();
    }

    // True only when all three parts are visible, so a false result needs just one of them to be
    // hidden.
    bool editingShown() const { return edit->waveform.isVisible() && edit->overlay.isVisible() && edit->rootNoteButton.isVisible(); }
};

TEST_F (SampleEditPanelSuite, ShowsTheSelectedSampleOrSaysWhyNot)
{
    // With nothing selected yet, the editing parts are hidden but the two toggles stay, and no
    // hint is shown.
    EXPECT_FALSE (edit->waveform.isVisible());
    EXPECT_FALSE (edit->rootNoteButton.isVisible());
    EXPECT_TRUE (edit->previewButton.isVisible());
    EXPECT_TRUE (edit->loopButton.isVisible());
    EXPECT_EQ (edit->message, "");

    selectSample (1);
    ASSERT_TRUE (list->selectedSample->isLoaded());
    EXPECT_TRUE (editingShown());
    EXPECT_EQ (edit->shownSample, list->samples[1]);
    EXPECT_TRUE (list->samples[1]->waveformView.valid);
    EXPECT_NEAR (list->samples[1]->waveformView.endDrawPos, 1.0f, 1.0e-3f) << "one second of audio";

    // Another group: the hint, until a sample is selected again.
    edit->actionListenerCallback ("GroupsPanel::selectedRowChanged");
    EXPECT_FALSE (editingShown());
    EXPECT_EQ (edit->message, "Select a Sample from the Samples table above");
    // The list still holds its selected sample. Sending the message again is enough to bring the
    // editing parts back.
    edit->actionListenerCallback ("SampleListPanel::selectedSampleChanged");
    EXPECT_TRUE (editingShown());

    // A sample whose audio never loaded is not edited.
    brc::Sample::Ptr silent (new brc::Sample());
    // Placed straight into the list, since this sample has no audio and belongs to no group. The
    // panel has to check for loaded audio and not only for a selection.
    list->selectedSample = silent;
    edit->actionListenerCallback ("SampleListPanel::selectedSampleChanged");
    EXPECT_FALSE (editingShown());
    EXPECT_EQ (edit->message, "Ooops! The sample file is missing");
}

TEST_F (SampleEditPanelSuite, RootNoteAndLoopControlsEditTheShownSample)
{
    selectSample (2);
    auto s = list->samples[2];
    EXPECT_EQ ((int) edit->rootNoteButton.getValue().getValue(), 100);

    // Writing through the button's Value must reach the sample's state at once, as there is no
    // settle() before the checks.
    edit->rootNoteButton.getValue() = 64;
    EXPECT_EQ ((int) s->state[brc::ids::rootNote], 64);
    EXPECT_EQ (s->getRootNote(), 64);

    EXPECT_FALSE (edit->loopButton.getToggleState());
    // triggerClick() is delivered through the message loop, so the state is read only after
    // settling.
    edit->loopButton.triggerClick();
    settle();
    EXPECT_TRUE ((bool) s->state[brc::ids::loopEnabled]);
    // The other direction of the binding: a change to the sample's state has to show on the
    // toggle.
    s->state.setProperty (brc::ids::loopEnabled, false, nullptr);
    EXPECT_FALSE (edit->loopButton.getToggleState()) << "the toggle follows the sample";

    // Undo takes back the root note through the sample's own history.
    auto* undo = s->rootNote.getUndoManager();
    ASSERT_NE (undo, nullptr);
    // The loop click came after the root note edit and may lie above it in the history, so undo is
    // repeated until the note changes. canUndo() ends the loop if the history runs out first.
    while (undo->canUndo() && (int) s->state[brc::ids::rootNote] == 64)
        undo->undo();
    EXPECT_EQ ((int) s->state[brc::ids::rootNote], 100);
}

TEST_F (SampleEditPanelSuite, ThePreviewAndLoopTogglesShowTheirIconsOffAndOn)
{
    selectSample (1);
    // The casts give the two buttons a common type, which the braced list needs.
    for (auto* button : { static_cast<juce::Button*> (&edit->previewButton), static_cast<juce::Button*> (&edit->loopButton) })
    {
        ASSERT_EQ (button->getWidth(), 42) << button->getName();
        for (const bool on : { false, true })
        {
            // Set without notification, so only the drawing changes and no preview or loop edit is
            // set off.
            button->setToggleState (on, juce::dontSendNotification);
            const auto image = orvelle::uitest::renderComponent (*edit, edit->getWidth(), edit->getHeight());
            const auto area = button->getBounds();
            // Counts the pixels in the button's area that stand out from the panel colour. An icon
            // missing in either state would leave too few of them.
            EXPECT_GT (orvelle::uitest::countNotNear (image, area, brc::Palette::panel, 24), 40) << button->getName() << (on ? " on" : " off");
        }
        button->setToggleState (false, juce::dontSendNotification);
    }
}

TEST_F (SampleEditPanelSuite, PreviewPlaysTheStartToEndRangeOnly)
{
    selectSample (0);
    auto s = list->selectedSample;
    // Sample i holds i / 1000, so the first value of a preview tells where in the audio it begins:
    // 0.25 means it starts at sample 250.
    juce::AudioBuffer<float> ramp (1, 1000);
    for (int i = 0; i < 1000; ++i)
        ramp.setSample (0, i, (float) i / 1000.0f);
    s->setAudio (ramp, 44100.0);
    auto& previews = engine().getAudioPreviewManager();

    struct Case
    {
        float start, end;
        int first, length; // length 0: nothing plays
    };
    // Start and end are fractions of the 1000 samples: 0.25 to 0.75 gives 500 samples from 250. An
    // end of 1.5 is held to 1000, which leaves 100 samples after 900.
    const Case cases[] = {
        { 0.25f, 0.75f, 250, 500 },
        { 0.0f, 1.0f, 0, 1000 },
        { 0.7f, 0.3f, 0, 0 },  // inverted
        { 0.5f, 0.5f, 0, 0 },  // empty
        { 0.9f, 1.5f, 900, 100 }, // an end past the audio is held to it
    };

    for (const auto& c : cases)
    {
        previews.stopPreview();
        edit->previewButton.setToggleState (false, juce::dontSendNotification);
        s->state.setProperty (brc::ids::start, c.start, nullptr).setProperty (brc::ids::end, c.end, nullptr);
        // togglePreview() acts on the button's current state, so the state is set silently first
        // and the call then made directly. Its result says whether playback started.
        edit->previewButton.setToggleState (true, juce::dontSendNotification);
        const bool started = edit->togglePreview();
        EXPECT_EQ (started, c.length > 0) << c.start << ".." << c.end;
        // Inverted and empty ranges start nothing, so there is no preview to inspect.
        if (c.length == 0)
            continue;
        auto p = previews.getCurrentPreview();
        ASSERT_NE (p, nullptr);
        ASSERT_NE (p->getBuffer(), nullptr);
        EXPECT_EQ (p->length, c.length) << c.start;
        EXPECT_NEAR (p->getBuffer()->getSample (0, 0), (float) c.first / 1000.0f, 1.0e-4f) << c.start;
    }

    // Off stops; the preview manager's own end turns the button off without anything else.
    edit->previewButton.setToggleState (false, juce::dontSendNotification);
    edit->togglePreview();
    EXPECT_FALSE (previews.isPreviewPlaying());
    // Turned on without starting a preview, so only the stop message posted below can turn it off
    // again.
    edit->previewButton.setToggleState (true, juce::dontSendNotification);
    previews.sendMessage (new brc::Message (brc::makeTree ("MESSAGE", brc::ids::messageID, juce::String ("PresetPreviewStop"))), 1);
    settle();
    EXPECT_FALSE (edit->previewButton.getToggleState());
}
} // namespace
