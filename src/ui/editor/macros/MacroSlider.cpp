/*
 * Keeps a slider's minimum and maximum as the source of truth and mirrors them onto two child
 * handles and a painted bar. Value, size and alpha changes run placeThumbs(), while paint() hands
 * the same proportions to drawLinearSlider(). The mouse handlers share hoverState: mouseMove()
 * picks a thumb, mouseDown() may switch to a bar drag, and mouseDrag() and mouseUp() act on that
 * choice. Parameter changes take a separate path, where audioParamChanged() only posts an async
 * update and handleAsyncUpdate() redraws.
 */
#include "ui/editor/macros/MacroSlider.h"

#include "BinaryData.h"
#include "core/Colours.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
MacroSlider::MacroSlider (Engine& e, EditorInterface& ed, AudioParam* macro, AudioParam* target)
    : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox),
      engine (e), editor (ed), startThumb (e), endThumb (e), macroParam (macro), targetParam (target),
      shadowImage (juce::ImageCache::getFromMemory (BinaryData::slider_shadow_3_slice_2x_png,
                                                    BinaryData::slider_shadow_3_slice_2x_pngSize))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSliderSnapsToMousePosition (false);
    setRange (0.0, 1.0, 0.0);
    // Must follow setRange(), because values are clamped to the range in force. Without a
    // notification valueChanged() does not run, hence the explicit placeThumbs() below.
    setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);

    for (auto* thumb : { &startThumb, &endThumb })
    {
        // The handles let clicks fall through to the slider, which therefore has to hit-test their
        // bounds itself in mouseMove().
        thumb->setInterceptsMouseClicks (false, false);
        thumb->fixedSizeMode = true;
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

MacroSlider::~MacroSlider()
{
    // Stop listening first, then cancel: in the other order a change arriving in between could
    // post a fresh update to an object being destroyed.
    if (macroParam != nullptr)
        macroParam->removeListener (this);

    cancelPendingUpdate();
}

void MacroSlider::handleAsyncUpdate()
{
    // Several posted changes may merge into one call. Nothing is lost, because paint() reads the
    // target's value afresh.
    placeThumbs();
    repaint();
}

void MacroSlider::placeThumbs()
{
    const int w = getWidth();
    const auto colour = Palette::text.interpolatedWith (Palette::control, alpha);
    const int box = ControlHandle::size + 10;
    // At width 224 a proportion of 0.25 gives 12 + 0.25 * 200 = 62. drawLinearSlider() uses the
    // same formula for the bar ends, so change both together or the bar detaches from the thumbs.
    const float xs[2] { thumbX (proportion (getMinValue()), w), thumbX (proportion (getMaxValue()), w) };
    ControlHandle* thumbs[2] { &startThumb, &endThumb };

    for (int i = 0; i < 2; ++i)
    {
        thumbs[i]->setSize (box, box);
        // 18 is the vertical middle of the track, which spans y 12 to 24.
        thumbs[i]->setCentrePosition (juce::roundToInt (xs[i]), 18);
        thumbs[i]->centreColour = colour;
        thumbs[i]->repaint();
    }
}

void MacroSlider::resized()
{
    juce::Slider::resized();
    placeThumbs();
}

void MacroSlider::paint (juce::Graphics& g)
{
    // A range whose start lies above its end draws from the smaller position; without a target
    // the thumb line has nothing to show.
    const auto pack = targetParam != nullptr ? MacroDropTarget::packColourOrAccent (engine) : juce::Colours::transparentBlack;
    // Read at paint time and clamped, so an out-of-range value cannot push the marker off the
    // track.
    const float thumb = targetParam != nullptr ? juce::jlimit (0.0f, 1.0f, targetParam->getValue()) : 0.0f;
    const auto minPos = (float) proportion (getMinValue()), maxPos = (float) proportion (getMaxValue());
    drawnMaxPosition = maxPos;
    drawLinearSlider (g, 0, 0, getWidth(), getHeight(), maxPos, minPos, maxPos, getSliderStyle(), *this, shadowImage, thumb,
                      pack, MacroDropTarget::packSecondaryColourOrAccent (engine));
}

void MacroSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float minPosition, float maxPosition, juce::Slider::SliderStyle style,
                                    juce::Slider& slider, const juce::Image& trackImage, float thumbValue,
                                    juce::Colour packColour, juce::Colour packSecondary)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::TwoValueHorizontal
        && style != juce::Slider::ThreeValueHorizontal)
        return;

    if (style == juce::Slider::LinearHorizontal)
    {
        const auto f = getFont (14);
        // The text row and the 28 px beneath it are centred as one block. Only this row follows x,
        // y and height; the track, bar and marker ignore them.
        const auto T = f.getHeight() + 28.0f;
        const juce::Rectangle<float> row ((float) x, (float) y + ((float) height - T) * 0.5f, (float) width, f.getHeight());
        const bool down = slider.isMouseButtonDown (false);
        g.setColour (down && slider.isEnabled() ? juce::Colours::white : Palette::textDim);
        g.setFont (f);
        g.drawText (slider.getName(), row, juce::Justification::left, true);

        if (down)
            g.drawText (slider.getTextFromValue (slider.getValue()), row, juce::Justification::right, true);
    }

    const juce::Rectangle<float> track (8.0f, 12.0f, juce::jmax (0.0f, (float) width - 16.0f), 12.0f);
    g.setColour (Palette::background);
    g.fillRoundedRectangle (track, 6.0f);
    drawThreeSliceImage (g, track.toNearestInt(), trackImage);

    const auto L = (float) width - 24.0f;
    float from = 0.0f, to = 0.0f;

    if (style == juce::Slider::LinearHorizontal)
    {
        to = L * position + 12.0f;
        // Normally 0. When the width is below 24, L is negative and `to` can be too; taking the
        // smaller keeps the bar's width from going negative.
        from = juce::jmin (to, 0.0f);
    }
    else
    {
        from = L * minPosition + 12.0f;
        to = L * maxPosition + 12.0f;

        // Besides a reversed range this covers tiny widths: at width 20, L is -4, so proportions 0
        // and 1 land at 12 and 8.
        if (from > to)
            std::swap (from, to);
    }

    g.setColour (packSecondary);
    g.fillRoundedRectangle ({ from, 16.0f, to - from, 4.0f }, 2.0f);
    g.setColour (packColour);
    // The + 6 centres the 4 px line on its value: at width 216 and value 0.5 it starts at 106 and
    // its centre is 108. Its centre travels from 8 to width - 8, the track's ends, not the 12 px
    // inset of the thumbs.
    g.fillRect (juce::Rectangle<float> (((float) width - 16.0f) * thumbValue + 6.0f, 12.0f, 4.0f, 12.0f));
}

void MacroSlider::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    const bool inStart = startThumb.getBounds().contains (p);
    const bool inEnd = endThumb.getBounds().contains (p);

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

    // Tested after the start thumb, so where the two overlap the end thumb is the one left in
    // hoverState.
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

void MacroSlider::mouseEnter (const juce::MouseEvent& e)
{
    // helpText is a view that owns no characters, so the text assigned to it must outlive the
    // slider.
    if (! helpText.empty())
        editor.showHelpText (helpText, true);

    juce::Slider::mouseEnter (e);
}

void MacroSlider::mouseExit (const juce::MouseEvent& e)
{
    if (hoverState == 0 || hoverState == 1)
    {
        auto& thumb = hoverState == 0 ? startThumb : endThumb;
        thumb.setPressed (false);
        thumb.startHoverOut();
    }

    hoverState = 3;

    // Counts children and a running drag as still over, so the help text stays while the user is
    // dragging.
    if (! isMouseOverOrDragging (true) && ! helpText.empty())
        editor.hideHelpText (true);

    juce::Slider::mouseExit (e);
}

void MacroSlider::mouseDown (const juce::MouseEvent& e)
{
    if (hoverState == 0 || hoverState == 1)
        (hoverState == 0 ? startThumb : endThumb).setPressed (true);

    const auto x = e.getEventRelativeTo (this).position.x;

    // Strictly between the handles' facing edges, so touching or crossed thumbs leave no bar to
    // grab. Returning early keeps the base class from starting a thumb drag of its own for this
    // press.
    if (x > (float) startThumb.getRight() && x < (float) endThumb.getX())
    {
        hoverState = 2;
        dragStartProportions[0] = proportion (getMinValue());
        dragStartProportions[1] = proportion (getMaxValue());
        return;
    }

    juce::Slider::mouseDown (e);
}

void MacroSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (hoverState != 2)
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    const auto usable = (double) juce::jmax (1, getWidth() - startThumb.getWidth());
    // The offset is measured from the press and added to the saved proportions, not accumulated.
    // With 200 usable px, 0.2 to 0.5 dragged 120 px right gives 0.8 and 1.0 (clamped from 1.1);
    // dragging back restores 0.2 to 0.5. The minimum of 1 avoids dividing by zero.
    const auto d = (double) e.getDistanceFromDragStartX() / usable;
    const auto start = juce::jlimit (0.0, 1.0, dragStartProportions[0] + d);
    const auto end = juce::jlimit (0.0, 1.0, dragStartProportions[1] + d);
    setMinAndMaxValues (range.convertFrom0to1 (start), range.convertFrom0to1 (end), juce::sendNotificationAsync);
}

void MacroSlider::mouseUp (const juce::MouseEvent& e)
{
    // A thumb stays hovered after release, but a bar drag must return to 3, or the next drag would
    // move the bar again from old start proportions.
    if (hoverState == 0 || hoverState == 1)
        (hoverState == 0 ? startThumb : endThumb).setPressed (false);
    else if (hoverState == 2)
        hoverState = 3;

    juce::Slider::mouseUp (e);
}
} // namespace brc
