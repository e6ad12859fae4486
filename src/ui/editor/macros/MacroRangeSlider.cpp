/*
 * Edits a range between 0 and 1 with two thumbs on a track, and marks the target parameter's
 * current value on it. The juce slider holds the two values and drags single thumbs; the thumb
 * components only display them and are placed from those values by placeThumbs. hoverState links
 * the mouse handlers: 0 is the start thumb, 1 the end thumb, 2 a drag of the whole range and 3
 * none. mouseDown chooses state 2, mouseDrag acts on it and mouseUp ends it.
 */
#include "ui/editor/macros/MacroRangeSlider.h"

#include "BinaryData.h"
#include "core/Colours.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/looks/Drawable.h"

namespace brc
{
MacroRangeSlider::MacroRangeSlider (Engine& e, EditorInterface& ed, AudioParam* macro, AudioParam* target)
    : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox),
      engine (e), editor (ed), startThumb (e), endThumb (e), macroParam (macro), targetParam (target),
      shadowImage (juce::ImageCache::getFromMemory (BinaryData::slider_shadow_3_slice_2x_png,
                                                    BinaryData::slider_shadow_3_slice_2x_pngSize))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSliderSnapsToMousePosition (false);
    setRange (0.0, 1.0, 0.0);
    // Follows setRange because the values are clamped to the range in force, and sends nothing, so
    // building the slider can't look like an edit.
    setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);

    for (auto* thumb : { &startThumb, &endThumb })
    {
        // Clicks pass through the thumbs to the slider, which is why their hover and pressed looks
        // are set by hand in the mouse handlers below.
        thumb->setInterceptsMouseClicks (false, false);
        thumb->drawShadow = true;
        thumb->shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
        thumb->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (thumb);
    }

    setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    placeThumbs();

    if (macroParam != nullptr)
        macroParam->addListener (this);
}

MacroRangeSlider::~MacroRangeSlider()
{
    // The listener goes first, so that no parameter callback can arrive after the pending update
    // is cancelled. The macro parameter must therefore outlive this slider.
    if (macroParam != nullptr)
        macroParam->removeListener (this);

    cancelPendingUpdate();
}

void MacroRangeSlider::handleAsyncUpdate()
{
    placeThumbs();
    repaint();
}

void MacroRangeSlider::placeThumbs()
{
    const int w = getWidth();
    const auto colour = Palette::text.interpolatedWith (Palette::control, alpha);
    const int box = ControlHandle::size + 10;
    const float xs[2] { thumbX (proportion (getMinValue()), w), thumbX (proportion (getMaxValue()), w) };
    ControlHandle* thumbs[2] { &startThumb, &endThumb };

    for (int i = 0; i < 2; ++i)
    {
        thumbs[i]->setSize (box, box);
        // The fixed height of 18 is the middle of the track that paint draws from 12 to 24, and of
        // the range bar from 16 to 20; these numbers must change together.
        thumbs[i]->setCentrePosition (juce::roundToInt (xs[i]), 18);
        thumbs[i]->centreColour = colour;
        thumbs[i]->repaint();
    }
}

void MacroRangeSlider::resized()
{
    juce::Slider::resized();
    placeThumbs();
}

void MacroRangeSlider::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (findColour (juce::Slider::backgroundColourId));

    // The track is inset by 8 px at each side; jmax keeps its width from going negative below 16
    // px.
    const juce::Rectangle<float> track (8.0f, 12.0f, (float) juce::jmax (0, w - 16), 12.0f);
    g.setColour (Palette::background);
    g.fillRoundedRectangle (track, 6.0f);
    drawThreeSliceImage (g, track.toNearestInt(), shadowImage);

    // A range whose start lies above its end draws from the smaller position.
    const float startX = thumbX (proportion (getMinValue()), w);
    const float endX = thumbX (proportion (getMaxValue()), w);
    g.setColour (MacroDropTarget::packSecondaryColourOrAccent (engine));
    g.fillRoundedRectangle (juce::jmin (startX, endX), 16.0f, std::abs (endX - startX), 4.0f, 2.0f);

    if (targetParam != nullptr)
    {
        const float v = juce::jlimit (0.0f, 1.0f, targetParam->getValue());
        g.setColour (MacroDropTarget::packColourOrAccent (engine));
        // The marker is 4 px wide and centred on the value: at a width of 216 and a value of 0.5
        // it covers 106 to 110, around 108.
        g.fillRect ((float) (w - 16) * v + 8.0f - 2.0f, 12.0f, 4.0f, 12.0f);
    }
}

void MacroRangeSlider::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    const bool inStart = startThumb.getBounds().contains (p);
    const bool inEnd = endThumb.getBounds().contains (p);

    // Leaving a thumb is handled before entering one, and hoverState keeps a fade from restarting
    // on each move over the same thumb.
    if (! inStart && hoverState == 0)
    {
        startThumb.startHoverOut();
        hoverState = 3;
    }
    else if (inStart && hoverState != 0)
    {
        startThumb.startHoverIn();
        hoverState = 0;
    }

    if (! inEnd && hoverState == 1)
    {
        endThumb.startHoverOut();
        hoverState = 3;
    }
    else if (inEnd && hoverState != 1)
    {
        endThumb.startHoverIn();
        hoverState = 1;
    }

    juce::Slider::mouseMove (e);
}

void MacroRangeSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (! helpText.empty())
        editor.showHelpText (helpText, true);

    juce::Slider::mouseEnter (e);
}

void MacroRangeSlider::mouseExit (const juce::MouseEvent& e)
{
    if (hoverState == 0 || hoverState == 1)
    {
        auto& thumb = hoverState == 0 ? startThumb : endThumb;
        thumb.setPressed (false);
        thumb.startHoverOut();
    }

    hoverState = 3;

    // Checks children too, so the help text stays while the pointer is over a thumb or a drag is
    // going on.
    if (! isMouseOverOrDragging (true) && ! helpText.empty())
        editor.hideHelpText (true);

    juce::Slider::mouseExit (e);
}

void MacroRangeSlider::mouseDown (const juce::MouseEvent& e)
{
    if (hoverState == 0 || hoverState == 1)
        (hoverState == 0 ? startThumb : endThumb).setPressed (true);

    const auto x = e.getEventRelativeTo (this).position.x;

    // Only a press strictly between the thumbs' facing edges grabs the whole range. When the
    // thumbs touch, overlap or are reversed there is no such place, and the press goes to the juce
    // slider. The early return keeps that slider from picking up a single thumb.
    if (x > (float) startThumb.getRight() && x < (float) endThumb.getX())
    {
        hoverState = 2;
        dragStartProportions[0] = proportion (getMinValue());
        dragStartProportions[1] = proportion (getMaxValue());
        return;
    }

    juce::Slider::mouseDown (e);
}

void MacroRangeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (hoverState != 2)
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    // The usable travel is the width less one thumb, and at least 1 to avoid dividing by zero.
    // With 200 px of travel, a 50 px drag moves 0.2..0.6 to 0.45..0.85.
    const auto usable = (double) juce::jmax (1, getWidth() - startThumb.getWidth());
    const auto d = (double) e.getDistanceFromDragStartX() / usable;
    // Each end is clamped on its own, so pushing against a limit narrows the range: 0.2..0.6 moved
    // by 0.6 gives 0.8..1. Offsets count from the values at the press, so dragging back within the
    // same gesture restores the width.
    const auto start = juce::jlimit (0.0, 1.0, dragStartProportions[0] + d);
    const auto end = juce::jlimit (0.0, 1.0, dragStartProportions[1] + d);
    setMinAndMaxValues (range.convertFrom0to1 (start), range.convertFrom0to1 (end), juce::sendNotificationAsync);
}

void MacroRangeSlider::mouseUp (const juce::MouseEvent& e)
{
    if (hoverState == 0 || hoverState == 1)
        (hoverState == 0 ? startThumb : endThumb).setPressed (false);
    else if (hoverState == 2)
        hoverState = 3;

    juce::Slider::mouseUp (e);
}
} // namespace brc
