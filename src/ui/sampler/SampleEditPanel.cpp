/*
 * Edits and previews the sample selected in the list panel. The list and group panels steer it
 * through action messages: a sample selection binds the waveform, overlay and buttons to that
 * sample, while a group selection hides the editing controls and shows a hint. The root-note and
 * loop buttons write straight into the sample's state through juce::Value bindings, so no copying
 * back is needed. Previews go through the engine's preview manager, whose stop message resets the
 * Preview button.
 */
#include "ui/sampler/SampleEditPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/sampler/GroupsPanel.h"
#include "ui/sampler/RootNotePicker.h"
#include "ui/sampler/SampleListPanel.h"

namespace brc
{
namespace
{
std::unique_ptr<juce::Drawable> filledIcon (const juce::Path& p, juce::Colour colour)
{
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (p);
    d->setFill (colour);
    return d;
}

// Two arcs leave gaps at the top and bottom of an ellipse. They are stroked into an outline first,
// because filledIcon only fills shapes, and the two triangles then become arrowheads, down on the
// right and up on the left, so the loop reads clockwise.
std::unique_ptr<juce::Drawable> loopIcon()
{
    juce::Path p;
    p.addCentredArc (128.0f, 128.0f, 88.0f, 72.0f, 0.0f, 0.3f, 2.8f, true);
    p.addCentredArc (128.0f, 128.0f, 88.0f, 72.0f, 0.0f, 3.4f, 5.9f, true);
    juce::Path outline;
    juce::PathStrokeType (24.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, p);
    outline.addTriangle (200.0f, 136.0f, 240.0f, 80.0f, 160.0f, 80.0f);
    outline.addTriangle (56.0f, 120.0f, 16.0f, 176.0f, 96.0f, 176.0f);
    auto d = filledIcon (outline, juce::Colours::black);
    d->setName ("Loop Icon");
    return d;
}
} // namespace

SampleEditPanel::SampleEditPanel (Engine& engineToUse, InstrumentManager& managerToUse, SampleListPanel& listPanel, GroupsPanel& groups)
    : engine (engineToUse),
      manager (managerToUse),
      sampleListPanel (listPanel),
      groupsPanel (groups),
      waveform (engineToUse, "chromatSampleEditor", Palette::accent),
      overlay (engineToUse, waveform, juce::Colours::orange),
      rootNoteButton (engineToUse, juce::Colours::orange),
      previewButton (engineToUse, "Preview"),
      loopButton (engineToUse, {})
{
    juce::Path play;
    play.addTriangle (64.0f, 32.0f, 64.0f, 224.0f, 224.0f, 128.0f);
    juce::Path pause;
    pause.addRectangle (56.0f, 32.0f, 48.0f, 192.0f);
    pause.addRectangle (152.0f, 32.0f, 48.0f, 192.0f);
    playIcon = filledIcon (play, Palette::textDim);
    pauseIcon = filledIcon (pause, Palette::accent);

    // The toggle state flips before onClick runs, so togglePreview reads the new state: on means
    // start, off means stop.
    previewButton.setClickingTogglesState (true);
    // The fifth image is the one for the "on" state, so the pause icon shows while the button is
    // toggled on.
    previewButton.setImages (playIcon.get(), nullptr, nullptr, nullptr, pauseIcon.get());
    previewButton.setEdgeIndent (8);
    previewButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    previewButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    previewButton.background.colour = juce::Colours::transparentBlack;
    previewButton.onClick = [this] { togglePreview(); };

    loopButton.buttonStyle = 3;
    loopButton.pillShape = true;
    loopButton.setClickingTogglesState (true);
    loopButton.mainColour = Palette::accent;
    loopButton.secondColour = Palette::textDim;
    // The icon is the button's only content: without the text paddings it fills the 42 px pill
    // (less its inset) instead of shrinking to nothing.
    loopButton.setPadding (0.0f, 0.0f);
    loopButton.setIcon (loopIcon().get(), 8);
    loopButton.helpText = "Turn on to loop the sample";

    rootNoteButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    rootNoteButton.onClick = [this] { showRootNotePicker(); };

    // Added hidden; showSelectedSample reveals them once there is a loaded sample. The overlay
    // comes after the waveform so that it lies on top of it.
    addChildComponent (waveform);
    addChildComponent (overlay);
    addChildComponent (rootNoteButton);
    addAndMakeVisible (previewButton);
    addAndMakeVisible (loopButton);

    groupsPanel.addActionListener (this);
    sampleListPanel.addActionListener (this);
    engine.getAudioPreviewManager().addListener (this, true); // the broadcaster locks its own sets
}

// An open picker is a separate component and may close after the panel has gone; its callback
// copes with that through a SafePointer. Listeners are removed while the members they reach still
// exist, and the two buttons are given fresh values so they no longer follow a sample's
// properties.
SampleEditPanel::~SampleEditPanel()
{
    if (pickerBox != nullptr)
        pickerBox->dismiss();

    engine.getAudioPreviewManager().removeListener (this);
    groupsPanel.removeActionListener (this);
    sampleListPanel.removeActionListener (this);
    loopButton.getToggleStateValue().referTo (juce::Value());
    rootNoteButton.getValue().referTo (juce::Value());
}

// The message is drawn by paint only while the waveform is invisible, so hiding the waveform is
// also what brings up the hint.
void SampleEditPanel::hideEditing (const juce::String& hint)
{
    waveform.setVisible (false);
    overlay.setVisible (false);
    rootNoteButton.setVisible (false);
    message = hint;
    repaint();
}

void SampleEditPanel::showSelectedSample()
{
    auto sample = sampleListPanel.selectedSample;

    if (sample == nullptr || ! sample->isLoaded())
    {
        // Clearing shownSample also blocks the root-note picker until a usable sample is selected.
        shownSample = nullptr;
        hideEditing ("Ooops! The sample file is missing");
        return;
    }

    shownSample = sample;
    // Both bindings use the undo manager of the sample's root note, so changes made with either
    // button land in the same undo history.
    auto* undo = sample->rootNote.getUndoManager();
    rootNoteButton.getValue().referTo (sample->state.getPropertyAsValue (ids::rootNote, undo, false));
    loopButton.getToggleStateValue().referTo (sample->state.getPropertyAsValue (ids::loopEnabled, undo, false));

    waveform.setVisible (true);
    overlay.setVisible (true);
    rootNoteButton.setVisible (true);

    // The view length is in seconds: 88200 frames at 44100 give 2.0. The fallback rate avoids
    // dividing by zero when the sample reports none.
    const double rate = sample->getSampleRate() > 0.0 ? sample->getSampleRate() : 44100.0;
    sample->waveformView = { 1.0f, 0.0f, (float) (sample->getNumSamples() / rate), true };
    waveform.setSample (sample);
    overlay.setSample (sample);
    overlay.viewStart = 0.0f;
    overlay.zoom = 1.0f;

    const bool stereo = sample->getAudio().getNumChannels() > 1;
    // resized is called directly because the overlay's bounds may not change with the channel
    // count, and setBounds with equal bounds triggers no layout.
    if (stereo != stereoShown)
    {
        stereoShown = stereo;
        overlay.setStereo (stereo);
        overlay.resized();
    }

    // Has to follow the overlay's update, since the waveform's bounds are taken from the overlay's
    // wave area.
    resized();
    repaint();
}

bool SampleEditPanel::togglePreview()
{
    auto& previews = engine.getAudioPreviewManager();

    if (! previewButton.getToggleState())
    {
        previews.stopPreview();
        return false;
    }

    auto sample = sampleListPanel.selectedSample;
    if (sample == nullptr || ! sample->isLoaded())
        return false;

    const int n = sample->getNumSamples();
    if (n <= 0)
        return false;

    // Start and end are fractions of the length: with n = 1000, 0.25 and 0.5 play frames 250 up to
    // but not including 500. An end of 1.2 rounds to 1200 and is cut to 1000.
    int start = juce::roundToInt ((double) n * sample->getStart());
    int end = juce::roundToInt ((double) n * sample->getEnd());
    start = juce::jlimit (0, n, start);

    if (end < start)
        return false;

    end = juce::jmin (end, n);
    // Catches what the check above lets through: equal points, such as 0.5 and 0.5, or a start and
    // end both beyond the last frame, which meet at n after clamping.
    if (start >= end)
        return false;

    previews.startPreview (new AudioPreview (sample->state["sampleUuid"].toString(), sample->getAudio(), start, end, sample->getSampleRate(), 1.0f));
    return true;
}

bool SampleEditPanel::showRootNotePicker()
{
    if (shownSample == nullptr || ! rootNoteButton.isVisible())
        return false;

    auto* top = getTopLevelComponent();
    // The button's bounds are in panel coordinates, but the box is placed in the top-level
    // component, so they are converted unless the panel is itself the top.
    auto target = rootNoteButton.getBounds().translated (0, -4);
    if (top != nullptr && top != this)
        target = top->getLocalArea (this, target);

    // The box can outlive the panel, so the closing callback checks a SafePointer instead of
    // capturing this.
    juce::Component::SafePointer<SampleEditPanel> safe (this);
    pickerBox = &RootNotePicker::launch (engine, shownSample, juce::Colours::orange, target, top, [safe] {
        if (safe != nullptr)
            safe->pickerBox = nullptr;
    });
    return true;
}

void SampleEditPanel::actionListenerCallback (const juce::String& text)
{
    if (text == "SampleListPanel::selectedSampleChanged")
        showSelectedSample();
    else if (text == "GroupsPanel::selectedRowChanged")
    {
        shownSample = nullptr;
        hideEditing ("Select a Sample from the Samples table above");
    }
}

void SampleEditPanel::messageReceived (const Message& m)
{
    // The preview has already ended, so the button is switched off silently; no click handler runs
    // and no second stop is requested.
    if (m.is ("PresetPreviewStop"))
        previewButton.setToggleState (false, juce::dontSendNotification);
}

void SampleEditPanel::resized()
{
    // In a panel of 600 x 340 the overlay takes the top 260 pixels and the strip the lower 80. The
    // root-note button covers x 0 to 80, Preview starts at 88 and Loop at 138, both at y = 279,
    // centred in the strip by half their 42 pixels.
    auto r = getLocalBounds();
    overlay.setBounds (r.withHeight (juce::jmin (260, r.getHeight())));
    // The wave area is in the overlay's own coordinates and is moved by the overlay's position, so
    // the waveform lines up with the handles drawn over it.
    waveform.setBounds (overlay.getWaveArea().translated ((float) overlay.getX(), (float) overlay.getY()).toNearestInt());

    auto strip = r.removeFromBottom (juce::jmin (80, r.getHeight()));
    rootNoteButton.setBounds (strip.getX(), strip.getY(), juce::jmin (80, strip.getWidth()), strip.getHeight());
    const int y = strip.getCentreY() - 21;
    const int previewX = juce::jmin (rootNoteButton.getRight() + 8, juce::jmax (strip.getX(), strip.getRight() - 42));
    previewButton.setBounds (previewX, y, 42, 42);
    loopButton.setBounds (previewButton.getRight() + 8, y, 42, 42);
}

void SampleEditPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panel);

    if (! waveform.isVisible())
    {
        g.setColour (juce::Colours::white);
        g.setFont (20.0f);
        g.drawText (message, getLocalBounds(), juce::Justification::centred, false);
    }
}
} // namespace brc
