/*
 * Lays out and wires the controls of the single-sample panel and keeps them bound to the sample in
 * use. setSample hands a new sample to the waveform, play cursor and overlay, then points the
 * sliders and toggles at properties in its state tree, so a click or a drag writes straight into
 * the sample. The sampler's messages arrive in messageReceived, which swaps or drops the sample,
 * while valueChanged passes fade values on to the parameters and applies loop and reverse changes.
 * The fade controls also light up their own line in the overlay while the mouse is on them.
 */
#include "ui/sampler/SampleEditor.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "library/SampleManager.h"
#include "library/SamplerInterface.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/RootNotePicker.h"

namespace brc
{
namespace
{
// Gives the toggles one look. A click flips the toggle state by itself, and since setSample points
// the loop and reverse states at the sample's properties, those two buttons need no onClick
// handler.
void styleIconButton (RoundedButton& b, juce::Colour colour)
{
    b.buttonStyle = 3;
    b.mainColour = colour;
    b.secondColour = Palette::textDim;
    b.setClickingTogglesState (true);
}

/** A black line icon on a 16-unit grid, for the toggle buttons (they tint it). */
std::unique_ptr<juce::Drawable> lineIcon (int which)
{
    juce::Path p;

    switch (which)
    {
        case 0: // a hand pointing down: palm and one finger
            p.addRoundedRectangle (4.0f, 2.0f, 8.0f, 6.0f, 2.0f);
            p.startNewSubPath (8.0f, 8.0f);
            p.lineTo (8.0f, 14.0f);
            break;
        case 1: // two triangles pointing left
            p.addTriangle (8.0f, 3.0f, 8.0f, 13.0f, 2.0f, 8.0f);
            p.addTriangle (14.0f, 3.0f, 14.0f, 13.0f, 8.0f, 8.0f);
            break;
        case 2: // two triangles pointing right
            p.addTriangle (2.0f, 3.0f, 2.0f, 13.0f, 8.0f, 8.0f);
            p.addTriangle (8.0f, 3.0f, 8.0f, 13.0f, 14.0f, 8.0f);
            break;
        case 3: // piano keys
            p.addRectangle (2.0f, 3.0f, 12.0f, 10.0f);
            for (float x : { 6.0f, 10.0f })
            {
                p.startNewSubPath (x, 3.0f);
                p.lineTo (x, 13.0f);
            }
            break;
        default: // loop arrows
            // Each arc covers 2.5 radians, clockwise from twelve o'clock: 0.3 to 2.8 on the right
            // and 3.4 to 5.9 on the left. The gaps between them leave room for the arrow heads.
            p.addCentredArc (8.0f, 8.0f, 5.5f, 4.5f, 0.0f, 0.3f, 2.8f, true);
            p.addCentredArc (8.0f, 8.0f, 5.5f, 4.5f, 0.0f, 3.4f, 5.9f, true);
            p.addTriangle (12.5f, 8.5f, 15.0f, 5.0f, 10.0f, 5.0f);
            p.addTriangle (3.5f, 7.5f, 1.0f, 11.0f, 6.0f, 11.0f);
            break;
    }

    juce::Path outline;
    // Turns the line drawing into a closed outline that can be filled, because the drawable below
    // has only a fill and no stroke.
    juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, p);

    // The double triangles are solid shapes already, so their path is filled as it is instead of
    // being stroked.
    if (which == 1 || which == 2)
        outline = p;

    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (outline);
    d->setFill (juce::Colours::black);
    return d;
}

// Gives a Value that writes to the sample's property with the sample's own undo manager. The casts
// are needed because the sample comes in as const while its state and its start value are used as
// non-const. The last argument, false, makes the tree report later changes to listeners
// asynchronously.
juce::Value sampleValue (const Sample& s, const juce::Identifier& id)
{
    return const_cast<Sample&> (s).state.getPropertyAsValue (id, const_cast<Sample&> (s).start.getUndoManager(), false);
}
} // namespace

SampleEditor::SampleEditor (Engine& engineToUse, EditorInterface& editorToUse, SamplerInterface& samplerToUse, const juce::String& viewId,
                            const juce::String& samplerPrefix, const juce::String& enginesPrefixToUse, juce::Colour colour)
    : waveformView (engineToUse, viewId, colour),
      playPositionOverlay (engineToUse, samplerToUse),
      overlay (engineToUse, waveformView, colour),
      chordRootButton (engineToUse, enginesPrefixToUse + "-Monopoly", {}),
      reverseButton (engineToUse, "reverse"),
      loopButton (engineToUse, "loop"),
      keyfollowButton (engineToUse, samplerPrefix + "-Keyfollow", {}),
      rootNoteButton (engineToUse, colour),
      warpBox (engineToUse, samplerPrefix + "-Warp_speed", samplerPrefix + "-Warp"),
      browserButton (engineToUse, colour),
      engine (engineToUse),
      editor (editorToUse),
      sampler (samplerToUse),
      enginesPrefix (enginesPrefixToUse),
      engineColour (colour)
{
    // The casts give the braced list a single element type, as two of the buttons are of a derived
    // class.
    for (auto* b : { static_cast<RoundedButton*> (&chordRootButton), &reverseButton, static_cast<RoundedButton*> (&keyfollowButton), &loopButton })
    {
        styleIconButton (*b, colour);
        addAndMakeVisible (*b);
        addFadingComp (b);
    }

    // Each icon is a temporary that is destroyed at the end of its statement, so the raw pointer
    // is good only during the call.
    chordRootButton.setIcon (lineIcon (0).get(), 8);
    reverseButton.setIcons (lineIcon (2).get(), 8, lineIcon (1).get(), 8);
    keyfollowButton.setIcon (lineIcon (3).get(), 8);
    loopButton.setIcon (lineIcon (4).get(), 8);
    chordRootButton.setTooltip ("Play Chord Root");
    chordRootButton.helpText = "When on, only the chord\xe2\x80\x99s root note plays";
    reverseButton.helpText = "Play the sample backwards";
    loopButton.helpText = "Turn on to loop the sample";
    keyfollowButton.helpText = "Turn on to follow notes. Turn off to keep pitch fixed";

    browserButton.helpText = "Browse samples";
    overlay.setHelpText ("Drag the flags to set where the sample plays and loops. Right-click for sample options");
    browser = std::make_unique<SampleBrowserLauncher> (engine, editor, sampler, colour, browserButton);
    browserButton.onClick = [this] { browser->toggle(); };
    addAndMakeVisible (browserButton);
    addFadingComp (&browserButton);

    // The order sets the stacking: waveform at the back, play cursor over it, overlay in front.
    // The overlay therefore gets the mouse first, and it passes events on to the waveform as a
    // mouse listener.
    addAndMakeVisible (waveformView);
    addAndMakeVisible (playPositionOverlay);
    addAndMakeVisible (overlay);
    addFadingComp (&waveformView);
    addFadingComp (&playPositionOverlay);
    addFadingComp (&overlay);

    // One row for each number slider: the member to fill, the ending of its parameter name after
    // samplerPrefix, the slider's style and its help text. Listening to the slider and its
    // children lets mouseEnter and mouseExit see the pointer on any part of it.
    struct SliderRow
    {
        std::unique_ptr<ParamNumberSlider>* slot;
        const char* suffix;
        int style;
        const char* help;
    };
    const SliderRow rows[] = {
        { &fadeInSlider, "-Attack", 0, "Set fade-in time" },
        { &fadeOutSlider, "-Decay", 0, "Set fade-out time" },
        { &crossfadeSlider, "-Cross_fade_amt", 0, "Crossfade loop edges to smooth clicks" },
        { &tuneSlider, "-Tune", 2, "Fine-tune in cents" },
        { &volumeSlider, "-Vol", 2, "Output volume of the sampler" },
    };

    for (const auto& row : rows)
    {
        *row.slot = std::make_unique<ParamNumberSlider> (engine, editor, samplerPrefix + row.suffix, colour, row.style);
        (*row.slot)->helpText = row.help;
        (*row.slot)->addMouseListener (this, true);
        addAndMakeVisible (row.slot->get());
        addFadingComp (row.slot->get());
    }

    // Stays hidden until setSample finds a looping sample or the loop toggle is switched on.
    crossfadeSlider->setVisible (false);

    rootNoteButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    rootNoteButton.onClick = [this] { openRootNotePicker(); };
    addAndMakeVisible (rootNoteButton);
    addFadingComp (&rootNoteButton);

    comboLook = std::make_unique<BRCParamComboBoxLNF> (&engine.getPropertyStorage());
    comboLook->setColour (juce::PopupMenu::highlightedTextColourId, colour);
    comboLook->popupLook.setColour (juce::PopupMenu::highlightedTextColourId, colour);
    warpBox.combo.setLookAndFeel (comboLook.get());
    warpBox.caption = "Warp";
    warpBox.accent = colour;
    warpBox.helpText = "Stretch or shrink speed";
    warpBox.onAlphaChanged();
    addAndMakeVisible (warpBox);
    addFadingComp (&warpBox);

    // The listeners belong to these Value objects and stay attached when setSample points them at
    // another sample, so they are added once here and removed once in the destructor.
    loopButton.getToggleStateValue().addListener (this);
    reverseButton.getToggleStateValue().addListener (this);

    sampler.addListener (this, false);
    engine.getSampleManager().addListener (this, false);

    // A sample that finished loading before this editor existed sends no further message to it, so
    // the first one is picked up here.
    if (sampler.getSampleStatus() == SamplerInterface::statusReady && ! sampler.getSamples().isEmpty())
        setSample (sampler.getSamples().getFirst());

    refreshState();
}

SampleEditor::~SampleEditor()
{
    // The picker sits in the main window rather than in this component, so it would stay open
    // after the editor is gone.
    if (pickerBox != nullptr)
        pickerBox->dismiss();

    // The combo box only borrows comboLook, so it is detached while both still exist.
    warpBox.combo.setLookAndFeel (nullptr);
    loopButton.getToggleStateValue().removeListener (this);
    reverseButton.getToggleStateValue().removeListener (this);
    // Only these three sliders get a value listener, in bindFadeSliders; tune and volume have none
    // to remove.
    for (auto* slider : { fadeInSlider.get(), fadeOutSlider.get(), crossfadeSlider.get() })
        slider->getValueObject().removeListener (this);
    sampler.removeListener (this);
    engine.getSampleManager().removeListener (this);
    sample = nullptr;
}

// The member is assigned first because juce::Value::referTo calls its listeners at once when the
// source changes: valueChanged runs inside the calls below and must already see the new sample. A
// null sample is handed to the three views too, and the fade sliders then fall back to values of
// their own.
void SampleEditor::setSample (Sample::Ptr newSample)
{
    sample = newSample;
    overlay.setSample (sample);
    playPositionOverlay.setSample (sample);
    waveformView.setSample (sample);

    bindFadeSliders();

    if (sample == nullptr)
        return;

    loopButton.getToggleStateValue().referTo (sampleValue (*sample, ids::loopEnabled));
    reverseButton.getToggleStateValue().referTo (sampleValue (*sample, ids::reversed));
    rootNoteButton.getValue().referTo (sampleValue (*sample, ids::rootNote));
    browserButton.setButtonText (sample->descriptor.name);
    crossfadeSlider->setVisible (sample->isLoopEnabled());
}

// Reads the name again even when the sample is the same one, so a changed descriptor shows on the
// browser button.
void SampleEditor::refreshState()
{
    const juce::ScopedLock sl (stateLock);
    overlay.setVisible (true);

    if (sampler.getSampleStatus() == SamplerInterface::statusEmpty)
        sample = nullptr;

    if (sample != nullptr)
        browserButton.setButtonText (sample->descriptor.name);
}

void SampleEditor::messageReceived (const Message& message)
{
    if (message.is ("SampleLoaded"))
    {
        // The message carries only the sample's id, so the object is looked up in the sampler. An
        // id that is not found drops the current sample, and the sample already shown is not bound
        // a second time.
        Sample::Ptr found (sampler.getSample (message.tree.getProperty ("objectID").toString()));

        if (found == nullptr)
            sample = nullptr;
        else if (found != sample)
            setSample (found);

        refreshState();
    }
    else if (message.is ("SampleRemoved") || message.is ("AvailableSamplesUpdated"))
    {
        refreshState();
    }
}

void SampleEditor::bindFadeSliders()
{
    const std::pair<ParamNumberSlider*, juce::Identifier> fades[] = {
        { fadeInSlider.get(), ids::attack }, { fadeOutSlider.get(), ids::decay }, { crossfadeSlider.get(), ids::loopCrossFade } };

    for (const auto& [slider, id] : fades)
    {
        // The listener is off while the value is pointed elsewhere; otherwise referTo would call
        // valueChanged, and with it followFadeValue, in the middle of the binding.
        slider->getValueObject().removeListener (this);

        if (sample == nullptr)
        {
            // A new Value holding the current number cuts the slider loose from the previous
            // sample's tree, so moving it no longer changes that sample.
            slider->getValueObject().referTo (juce::Value (slider->getValue()));
            continue;
        }

        // The parameter is what the sampler plays, so the sample takes its value when bound;
        // from then on the slider, the sample's fade and the parameter move together. The
        // parameter's own undo step covers a drag, so the sample's value records none.
        auto value = sample->state.getPropertyAsValue (id, nullptr, false);
        if (slider->isBound())
            value = slider->getValue();
        slider->getValueObject().referTo (value);
        slider->getValueObject().addListener (this);
    }
}

// Sends a sample's fade value to the parameter. It stops while the slider is itself being updated
// from the parameter, which would otherwise echo the change back. The parameter's getValue is
// normalised to 0..1, so it is converted to real units before the comparison, and differences up
// to 0.000001 count as equal so that rounding does not cause another write.
void SampleEditor::followFadeValue (ParamNumberSlider& slider, const juce::Value& value)
{
    auto* param = slider.getParam();
    if (param == nullptr || slider.updatingFromParameter)
        return;

    // A change of the sample's own value (not the slider's or the host's) reaches the sampler.
    const auto wanted = (float) (double) value.getValue();
    if (std::abs (param->convertFrom0to1 (param->getValue()) - wanted) > 1.0e-6f)
        param->setValueAndStore (wanted, ParamChangeSource::control);
}

void SampleEditor::valueChanged (juce::Value& v)
{
    // Values are matched by the source they refer to, since juce::Value hands its listeners a copy
    // of itself.
    for (auto* slider : { fadeInSlider.get(), fadeOutSlider.get(), crossfadeSlider.get() })
        if (v.refersToSameSourceAs (slider->getValueObject()))
        {
            followFadeValue (*slider, v);
            return;
        }

    if (v.refersToSameSourceAs (loopButton.getToggleStateValue()))
    {
        const bool on = (bool) v.getValue();
        auto& animator = juce::Desktop::getInstance().getAnimator();

        // The animator moves the control to the bounds it had when the fade began: before the
        // first layout those are empty, so the control only appears or goes.
        if (crossfadeSlider->getBounds().isEmpty())
            crossfadeSlider->setVisible (on);
        else if (on)
            animator.fadeIn (crossfadeSlider.get(), 100);
        else
            animator.fadeOut (crossfadeSlider.get(), 100);
    }
    else if (v.refersToSameSourceAs (reverseButton.getToggleStateValue()))
    {
        // The sample reverses its audio when its flag changes; redraw from the frames as they are.
        if (sample != nullptr)
        {
            // The flag goes to the sample before the view takes the sample again, so the waveform
            // is drawn from the updated audio.
            sample->setReversed ((bool) v.getValue());
            waveformView.setSample (sample);
        }
    }
}

bool SampleEditor::openRootNotePicker()
{
    // A parameter that cannot be found counts as an engine that is off.
    auto* on = engine.getParam (enginesPrefix + "-On");

    if (on == nullptr || on->get() != 1.0f || sample == nullptr)
        return false;

    auto* main = editor.getMainWindow();
    auto target = rootNoteButton.getBounds().translated (0, -4);

    // The picker is placed inside the main window, so the button's area is converted to that
    // window's coordinates. Without a main window it stays in this component's own.
    if (main != nullptr)
        target = main->getLocalArea (this, target);

    // The box may close after this editor has been deleted, so the callback reaches the editor
    // through a safe pointer.
    juce::Component::SafePointer<SampleEditor> safe (this);
    pickerBox = &RootNotePicker::launch (engine, sample, engineColour, target, main, [safe] {
        if (safe != nullptr)
            safe->pickerBox = nullptr;
    });
    return true;
}

// Hears the number sliders and their children as well as the panel itself. The flags set here make
// the overlay's paint draw the line of the matching fade.
void SampleEditor::mouseEnter (const juce::MouseEvent& event)
{
    const bool over = true;

    if (event.eventComponent == fadeInSlider.get() || fadeInSlider->isParentOf (event.eventComponent))
        overlay.showFadeIn = over, overlay.repaint();
    else if (event.eventComponent == fadeOutSlider.get() || fadeOutSlider->isParentOf (event.eventComponent))
        overlay.showFadeOut = over, overlay.repaint();
    else if (event.eventComponent == crossfadeSlider.get() || crossfadeSlider->isParentOf (event.eventComponent))
        overlay.showCrossfade = over, overlay.repaint();
}

void SampleEditor::mouseExit (const juce::MouseEvent& event)
{
    // Moving from a slider onto its own child also counts as an exit. isMouseOver (true) includes
    // the children, so the line stays until the pointer has left the whole control.
    auto leaves = [&event] (ParamNumberSlider& s) { return (event.eventComponent == &s || s.isParentOf (event.eventComponent)) && ! s.isMouseOver (true); };

    if (leaves (*fadeInSlider))
        overlay.showFadeIn = false;
    if (leaves (*fadeOutSlider))
        overlay.showFadeOut = false;
    if (leaves (*crossfadeSlider))
        overlay.showCrossfade = false;

    overlay.repaint();
}

void SampleEditor::resized()
{
    auto b = getLocalBounds();
    stripPath.clear();
    // Only the two bottom corners are rounded, as the strip closes the lower edge of the panel.
    stripPath.addRoundedRectangle ((float) b.getX(), (float) (b.getBottom() - 68), (float) b.getWidth(), 68.0f, 16.0f, 16.0f, false, false, true, true);

    auto strip = b.removeFromBottom (68);
    auto row = b.removeFromBottom (44);
    auto wave = b;

    // The overlay reaches 8 px into the control row. Its bounds must be set first, because that
    // makes it work out the wave area which the waveform and play cursor then share, moved into
    // this component's coordinates. In a panel of 700 x 300 the wave part is 188 high, the overlay
    // 700 x 196, and the shared area 680 x 186 at (10, 10).
    overlay.setBounds (wave.withHeight (wave.getHeight() + 8));
    const auto waveArea = overlay.getWaveArea().toNearestInt().translated (overlay.getX(), overlay.getY());
    waveformView.setBounds (waveArea);
    playPositionOverlay.setBounds (waveArea);

    // Control row: fixed columns pushed to the right end, 8 px apart, one 40 px row centred.
    // A fade of the X-Fade control still running ends first, or it would put the control back
    // where the fade began.
    if (auto& animator = juce::Desktop::getInstance().getAnimator(); animator.isAnimating (crossfadeSlider.get()))
        animator.cancelAnimation (crossfadeSlider.get(), true);

    {
        auto r = row.reduced (12, 0);
        const int widths[] = { 32, 32, 32, 32, 2, 58, 58, 66 };
        juce::Component* items[] = { &chordRootButton, &reverseButton, &keyfollowButton, &loopButton, nullptr,
                                     crossfadeSlider.get(), fadeInSlider.get(), fadeOutSlider.get() };
        // Seven gaps of 8 px plus column widths of 312 make 368, so in a panel 700 wide the row
        // runs from x = 320 to 688. The null entry is a 2 px spacer, and a hidden crossfade slider
        // keeps its column, so the others do not shift when looping changes.
        int total = 7 * 8;
        for (int w : widths)
            total += w;

        int x = r.getRight() - total;
        const int y = r.getCentreY() - 20;

        for (int i = 0; i < 8; ++i)
        {
            if (items[i] != nullptr)
            {
                // Toggles are 32 px high and sit 4 px down in the 40 px row; the sliders fill it.
                const int h = i < 4 ? 32 : 40;
                items[i]->setBounds (x, y + (40 - h) / 2, widths[i], h);
            }
            x += widths[i] + 8;
        }
    }

    // Strip: five columns spread apart.
    {
        auto r = strip.reduced (8);
        int widths[] = { 298, 80, 80, 68, 72 };
        juce::Component* items[] = { &browserButton, &rootNoteButton, tuneSlider.get(), &warpBox, volumeSlider.get() };
        int used = 0;
        for (int w : widths)
            used += w;

        // On an engine column narrower than the five columns and their gaps the last one, the
        // volume, ran past the panel's edge ("2.5 dB" showed as "2.5dl"): the browser button,
        // the one column whose text can be shortened, gives up what is missing.
        if (const int missing = used + 4 * 16 - r.getWidth(); missing > 0)
        {
            // The button keeps at least 120 px. With a panel of 600 the inner width is 584, but
            // the columns need 598 + 64 = 662: 78 px are missing, so the button shrinks to 220 and
            // the gaps come out at exactly 16.
            const int taken = juce::jmin (missing, widths[0] - 120);
            widths[0] -= taken;
            used -= taken;
        }

        // Spare width is shared by the four gaps: a panel of 700 leaves 684 - 598 = 86, which is
        // 21.5 each. x stays a float and is rounded for each item, so rounding errors do not add
        // up.
        const float gap = std::max (16.0f, (float) (r.getWidth() - used) / 4.0f);
        float x = (float) r.getX();

        for (int i = 0; i < 5; ++i)
        {
            items[i]->setBounds (juce::roundToInt (x), r.getY(), widths[i], r.getHeight());
            x += (float) widths[i] + gap;
        }

        rootNoteButton.setBounds (rootNoteButton.getBounds().expanded (0, 2));
    }
}

void SampleEditor::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillPath (stripPath);
    g.setColour (Palette::text.withAlpha (0.2f));
    // The thin divider takes its place from the volume slider's bounds, so it follows whatever
    // resized decides.
    const auto v = volumeSlider->getBounds();
    g.fillRect (v.getX() - 8, v.getY(), 1, v.getHeight());
}
} // namespace brc
