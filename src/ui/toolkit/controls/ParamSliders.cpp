/*
 * Gives the parameter-bound slider its concrete forms: a rotary knob, a bar with a moving handle,
 * a number field dragged up and down, and a half disc for stereo width. The base class carries
 * values to and from the parameter; the code here adds layout, drawing, cursors and pop-up value
 * labels. The bar, number field and half disc store areas or paths in resized that paint reads
 * later, so a changed layout setting needs resized before a repaint. The bar's handle is a child
 * that hands its mouse events to the slider and runs its hover and press fades on its own timer.
 */
#include "ui/toolkit/controls/ParamSliders.h"

#include "BinaryData.h"

#include <cmath>
#include "core/Colours.h"
#include "core/EmbeddedTypefaces.h"
#include "core/Engine.h"
#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/MacroDot.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
namespace
{
// The cache is keyed by the data's address, so controls that load the same embedded picture share
// one decoded image.
juce::Image loadImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// valueToProportionOfLength is not const in juce, hence the cast; the call leaves the slider
// unchanged. It is virtual and takes in the range's skew, so the result is the position along the
// control: in an unskewed 0 to 100 range, 25 gives 0.25.
float proportionOf (const juce::Slider& slider)
{
    auto& s = const_cast<juce::Slider&> (slider);
    return (float) s.valueToProportionOfLength (s.getValue());
}

// Angles run clockwise from twelve o'clock. The arc goes from about 202 degrees round to about 518
// (158 in the next turn), roughly 317 degrees in all. The last argument stops a drag at either end
// instead of letting it wrap round.
void widenRotaryArc (juce::Slider& slider)
{
    const auto pi = juce::MathConstants<float>::pi;
    slider.setRotaryParameters (1.2f * pi - 0.25f, 2.8f * pi + 0.25f, true);
}
} // namespace

juce::MouseCursor getNumberFieldPressCursor()
{
    // Built at the first call and kept, so later presses reuse the same cursor.
    static const juce::MouseCursor cursor = []
    {
        // A 2-pixel light line with a dark rim, from the hot spot down, on a 28 x 28 canvas.
        juce::Image image (juce::Image::ARGB, 28, 28, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle ({ 12.0f, 4.0f, 4.0f, 20.0f }, 1.5f);
        g.setColour (juce::Colours::white);
        g.fillRect (13, 5, 2, 18);
        // The hot spot is the middle of the white line's top end: the line covers x 13 to 15 and
        // starts at y 5.
        return juce::MouseCursor (image, 14, 5);
    }();
    return cursor;
}

//==============================================================================
ControlHandle::ControlHandle (Engine& engineToUse, int handleId)
    : engine (engineToUse), centreColour (Palette::panel), ringColour (Palette::text), id (handleId)
{
    // Both fades start snapped to their off state, so the timer stays idle until the first hover
    // or press.
    hover.duration = 0.16f;
    press.duration = 0.16f;
    hover.snap (false);
    press.snap (false);
    setSize (size, size);
}

void ControlHandle::startHoverIn()
{
    hover.restart (true);
    startAnimationTimer (50);
}

void ControlHandle::startHoverOut()
{
    hover.restart (false);
    startAnimationTimer (50);
}

// Press and hover share one timer but keep separate positions, so a press during a hover fade does
// not restart that fade.
void ControlHandle::setPressed (bool pressed)
{
    press.restart (pressed);
    startAnimationTimer (50);
}

void ControlHandle::advanceAnimation()
{
    if (! hover.isResting())
        hover.advance (deltaSeconds);

    if (! press.isResting())
        press.advance (deltaSeconds);

    // The timer stops once both fades rest; stopping after just one would freeze the other
    // halfway. The repaint below still runs on this last tick, so the end state gets drawn.
    if (hover.isResting() && press.isResting())
        stopTimer();

    repaint();
}

void ControlHandle::mouseEnter (const juce::MouseEvent&)
{
    startHoverIn();
    showHelpTextFor (*this, helpText);
}

void ControlHandle::mouseExit (const juce::MouseEvent&)
{
    startHoverOut();
    hideHelpTextFor (*this, helpText);
}

// An area of 24 x 24 gives a body of 16 x 16, the size of the glow at rest, so the glow appears as
// it grows on hover.
juce::Rectangle<float> ControlHandle::getDrawBox() const
{
    return getArea().reduced (4.0f);
}

juce::Rectangle<float> ControlHandle::getArea() const
{
    const auto bounds = getLocalBounds().toFloat();

    if (! fixedSizeMode)
        return bounds;

    // In fixed-size mode the drawing keeps its size around the centre whatever the component's
    // bounds are, so the component can be larger than what it draws.
    return juce::Rectangle<float> (fixedSize.x, fixedSize.y).withCentre (bounds.getCentre());
}

void ControlHandle::paint (juce::Graphics& g)
{
    // The drawing box is the body: the handle's area less 4 px all round.
    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto box = getDrawBox();
    const auto width = box.getWidth();

    // Drawn first so that the body covers its middle. For a body 16 px wide the shadow is 28 px
    // wide and sits 3 px lower.
    if (drawShadow && shadowImage.isValid())
        g.drawImage (shadowImage, juce::Rectangle<float> (1.75f * width, 1.75f * width).withCentre (box.getCentre()).translated (0.0f, 0.1875f * width),
                     juce::RectanglePlacement::fillDestination);

    // A glow that grows from 16 to 24 px with the hover, the body, and a centre dot of 8 px
    // that closes while the handle is pressed.
    const auto glow = 16.0f + 8.0f * hover.position;
    g.setColour (fade (ringColour).withAlpha (0.2f));
    g.fillEllipse (juce::Rectangle<float> (glow, glow).withCentre (centre));
    g.setColour (fade (ringColour));
    g.fillEllipse (box);

    const auto dot = (1.0f - press.position) * 8.0f;

    if (dot > 0.0f)
    {
        g.setColour (centreColour);
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre));
    }
}

//==============================================================================
ParamKnob::ParamKnob (Engine& e, EditorInterface& ed, const juce::String& paramId, const juce::Colour& accentColour,
                      Style knobStyle)
    : ParamControlBase (e, ed, paramId, accentColour),
      style (knobStyle),
      shadowImage (loadImage (BinaryData::knob_shadow_png, BinaryData::knob_shadow_pngSize))
{
    // Both sideways and up-and-down drags turn the knob.
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setColour (juce::Slider::backgroundColourId, Palette::panel);
    widenRotaryArc (*this);

    valueLabel.setJustificationType (juce::Justification::centred);
    // The label's text editor exists only while it is open, so its justification and border are
    // set each time it appears.
    valueLabel.onEditorShow = [this]
    {
        if (auto* editorField = valueLabel.getCurrentTextEditor())
        {
            editorField->setJustification (juce::Justification::centred);
            editorField->setBorder (juce::BorderSize<int> (0, 4, 0, 4));
        }
    };

    // Styles 0 and 1 have no value label on hover. Anchor 0 moves the macro dot to the left corner
    // from the base's default on the right.
    showValueLabelOnHover = style >= 2;
    dotAnchor = 0;
}

// Adds a log line only; the base writes the value right after this returns.
void ParamKnob::beforeForwardingUserChange()
{
    if (auto* p = getParam())
        juce::Logger::writeToLog ("ParamKnob::sliderValueChanged: " + p->getParameterID());
}

// Style 1 keeps 42 px whatever the width; the other styles fill the width, so their height beyond
// that is left for the caption.
float ParamKnob::getDiameter() const
{
    return style == 1 ? 42.0f : (float) getWidth();
}

// Style 0 scales as 5/24 of the width (48 px gives 10), style 1 is fixed to match its fixed
// diameter, and the rest use a ninth (54 px gives 6).
float ParamKnob::getRingThickness() const
{
    const auto w = (float) getWidth();

    if (style == 0)
        return w * 5.0f / 24.0f;

    if (style == 1)
        return 4.5f;

    return w / 9.0f;
}

// The square is centred across and starts at the top edge when there is enough height. With less
// height than the diameter it is shifted up by half the shortfall: 40 px of height for a 60 px
// knob puts its top at -10.
juce::Rectangle<float> ParamKnob::getKnobSquare() const
{
    const auto d = getDiameter();
    const auto b = getLocalBounds().toFloat();
    const auto strip = juce::jmin (b.getHeight(), d);
    return { b.getX() + (b.getWidth() - d) / 2.0f, b.getY() + (strip - d) / 2.0f, d, d };
}

// Interpolates between the two arc ends, so a proportion of 0.5 gives 2 pi, straight up.
float ParamKnob::getValueAngle() const
{
    const auto rotary = getRotaryParameters();
    return rotary.startAngleRadians
           + (rotary.endAngleRadians - rotary.startAngleRadians) * proportionOf (*this);
}

void ParamKnob::paint (juce::Graphics& g)
{
    paintKnob (g);

    // The macro drop brackets frame the knob's square, over everything else.
    paintDropHighlight (g, getKnobSquare().toNearestInt(), 10);
}

void ParamKnob::paintKnob (juce::Graphics& g)
{
    const auto square = getKnobSquare();
    const auto d = getDiameter();
    const auto t = getRingThickness();
    const auto rotary = getRotaryParameters();
    const auto start = rotary.startAngleRadians, end = rotary.endAngleRadians;
    const auto angle = getValueAngle();

    // The arc's centre is cut to whole pixels: a 45 px knob at x 0 gets its centre at 22, not
    // 22.5.
    const auto cx = (float) (int) square.getX() + (float) ((int) d / 2);
    const auto cy = (float) (int) square.getY() + (float) ((int) d / 2);
    // A stroke lies half on each side of its path, so the radius is pulled in by half the
    // thickness. With d = 42 and t = 4.5 the path has radius 18.75 and the outer edge lands on 21.
    const auto r = d / 2.0f - t / 2.0f;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, start, end, true);
    g.setColour (Palette::background.withAlpha (isHoveredOrEditing() ? 1.0f : 0.7f));
    g.strokePath (track, stroke);

    // At the minimum the angle equals the start and there is no arc to draw.
    if (angle > start)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, r, r, 0.0f, start, angle, true);
        g.setColour (blended (accent));
        g.strokePath (arc, stroke);
    }

    // Style 0 is just the ring; the cap, pointer and caption below belong to the other styles.
    if (style == 0)
        return;

    // The cap fills the hole in the ring and shrinks to nothing if the ring takes up the whole
    // diameter. With d = 54 and t = 6 it is 42 px, which makes the shadow 57 px; the shadow shares
    // the cap's top edge, so the extra 15 px show below it.
    const auto c = juce::jmax (d - 2.0f * t, 0.0f);
    const juce::Rectangle<float> cap (square.getX() + t, square.getY() + t, c, c);

    if (shadowImage.isValid())
    {
        const auto side = 1.3571428f * c;
        g.drawImage (shadowImage, { cap.getCentreX() - side / 2.0f, cap.getY(), side, side },
                     juce::RectanglePlacement::fillDestination);
    }

    g.setColour (Palette::control);
    g.fillEllipse (cap);
    g.setColour (juce::Colour (0xff505052));
    g.drawEllipse (cap.reduced (1.0f), 2.0f);

    // The 4 px dot is placed at twelve o'clock, a third of the cap's size above the centre, then
    // rotated about that centre. This works because the rotation and the arc measure their angles
    // alike.
    juce::Path pointer;
    pointer.addEllipse (cap.getCentreX() - 2.0f, cap.getCentreY() - 2.0f - c / 3.0f, 4.0f, 4.0f);
    g.setColour (blended (accent));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle, cap.getCentreX(), cap.getCentreY()));

    if (hideName)
        return;

    // In style 2, a knob of 54 x 80 has its caption line from y 62 to y 74.
    const int gap = style == 1 ? 6 : (style == 3 || style == 4 ? 10 : 8);
    auto rest = getLocalBounds().toFloat();
    rest.removeFromTop (juce::jmin (rest.getHeight(), d));
    rest.removeFromTop (juce::jmin (rest.getHeight(), (float) gap));
    const auto line = rest.removeFromTop (juce::jmin (rest.getHeight(), 12.0f));
    g.setColour (blended (isHoveredOrEditing() ? Palette::text : Palette::textDim));
    g.setFont (getFont (33, compactFonts));
    // A caption wider than the knob is narrowed a little rather than cut.
    g.drawFittedText (getCaption(), line.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

void ParamKnob::resized()
{
    if (! hideName && showValueLabelOnHover)
    {
        auto b = getLocalBounds();
        // The label takes up to 19 px at the bottom edge, and less when the control is shorter
        // than that.
        valueLabel.setBounds (b.removeFromBottom (juce::jmin (19, b.getHeight())));
    }

    // The sensitivity is the drag distance for the full range, here twice the width: 108 px for a
    // knob of 54. It has to be positive, so a knob that has no size yet is skipped.
    if (getWidth() > 0 && getHeight() > 0)
        setMouseDragSensitivity (2 * getWidth());

    positionMacroDot();
}

//==============================================================================
juce::Slider::SliderLayout ParamSlider::CustomLAF::getSliderLayout (juce::Slider&)
{
    // juce works out slider positions from this rectangle, so handing it trackArea keeps its
    // mapping in step with the drawn track. trackArea must therefore be set before
    // juce::Slider::resized asks for the layout.
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = owner.trackArea.toNearestInt();
    return layout;
}

ParamSlider::ParamSlider (Engine& e, EditorInterface& ed, const juce::String& paramId, const juce::Colour& accentColour)
    : ParamControlBase (e, ed, paramId, accentColour),
      handle (e),
      shadowImage (loadImage (BinaryData::slider_shadow_3_slice_2x_png, BinaryData::slider_shadow_3_slice_2x_pngSize))
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A press on the track does not make the value jump; drags move it relative to where it was,
    // at the rate that resized sets.
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    valueLabel.setJustificationType (juce::Justification::centredRight);
    valueLabel.onEditorShow = [this]
    {
        if (auto* field = valueLabel.getCurrentTextEditor())
        {
            field->setJustification (juce::Justification::centredRight);
            field->setBorder (juce::BorderSize<int> (0, 4, 0, 4));
        }
    };

    handle.drawShadow = true;
    handle.shadowImage = loadImage (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    handle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The handle is a child and so receives the presses made on it. Listening to it lets the
    // slider handle them as its own drags.
    handle.addMouseListener (this, false);
    handle.setSize (ControlHandle::size, ControlHandle::size);
    addAndMakeVisible (handle);

    valueUpdatedFromParameter();
    setLookAndFeel (&look);
    addFadingComp (&handle);
}

// The look is a member and is destroyed before the juce::Slider base, so it has to be detached
// here while it still exists.
ParamSlider::~ParamSlider()
{
    valueBubble = nullptr;
    setLookAndFeel (nullptr);
}

// Call this before the first hover, since the placement is copied into the bubble once, when it is
// made. 0 means no bubble.
void ParamSlider::showValueBubbleOnHover (int placement)
{
    bubblePlacement = placement;
}

// Returns at once when a bubble exists, so mouseEnter can call it every time. An unbound slider
// never gets one.
void ParamSlider::makeValueBubble()
{
    // Made at the first hover: the panels are built before the editor hands out its main window.
    if (valueBubble != nullptr || bubblePlacement == 0 || ! isBound() || editor.getMainWindow() == nullptr)
        return;

    valueBubble = std::make_unique<PopupValueLabel> (engine, paramID, editor.getMainWindow());
    valueBubble->placement = bubblePlacement;
    valueBubble->label.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    valueBubble->label.setColour (juce::CaretComponent::caretColourId, accent);
    valueBubble->label.setColour (juce::Label::outlineWhenEditingColourId, accent);

    if (valueBubble->attachment != nullptr)
        valueBubble->attachment->sendInitialUpdate();
}

// Once there is a bubble, the value is shown and typed there, so its hover and editor count in
// place of the built-in label's.
bool ParamSlider::isHoveredOrEditing() const
{
    if (valueBubble == nullptr)
        return ParamControlBase::isHoveredOrEditing();

    return isMouseButtonDown (true) || valueBubble->isMouseOver (true) || valueBubble->label.isBeingEdited();
}

void ParamSlider::mouseEnter (const juce::MouseEvent& e)
{
    ParamControlBase::mouseEnter (e);
    makeValueBubble();

    // The handle's enter events arrive here as well; the isShown test keeps a move between bar and
    // handle from starting the bubble again.
    if (valueBubble != nullptr && ! valueBubble->isShown())
    {
        // Placed first: the fade-in keeps the bounds the bubble has when it starts.
        if (valueBubble->getParentComponent() == nullptr && valueBubble->hostParent != nullptr)
            valueBubble->hostParent->addChildComponent (*valueBubble);

        valueBubble->positionNextTo (*this, 6);
        valueBubble->show();
    }
}

void ParamSlider::mouseExit (const juce::MouseEvent& e)
{
    // Passing from the bar to the handle also sends an exit. The test includes children, so the
    // bubble stays while the pointer is still on either.
    if (valueBubble != nullptr && valueBubble->isShown() && ! isMouseOverOrDragging (true))
        valueBubble->mouseExit (e);

    ParamControlBase::mouseExit (e);
}

// The horizontal bar spans the whole component, although the track is inset by 12 px at each end.
// At a width of 200 the track runs from 12 to 188 and the bar from 0 to 200. The vertical bar is
// just as long as its track.
juce::Rectangle<float> ParamSlider::getBarBounds() const
{
    if (isHorizontal())
    {
        const auto L = (float) getWidth();
        return { trackArea.getX() + (trackArea.getWidth() - L) / 2.0f, trackArea.getY() + (trackArea.getHeight() - 12.0f) / 2.0f,
                 L, 12.0f };
    }

    return { trackArea.getCentreX() - 6.0f, trackArea.getY(), 12.0f, trackArea.getHeight() };
}

// The fill lies inside the bar with a margin at both ends. For a horizontal bar 200 px long the
// travel is 190 px from x 5, so p = 0.25 ends at 52.5. With fillFromCentre it runs from 52.5 to
// 100 instead; min and abs let it grow to either side.
juce::Rectangle<float> ParamSlider::getFillBounds() const
{
    const auto bar = getBarBounds();
    const auto p = proportion();

    if (isHorizontal())
    {
        const auto L = bar.getWidth();
        const auto start = bar.getX() + 5.0f;
        const auto pos = start + p * (L - 10.0f);
        const auto from = fillFromCentre ? start + 0.5f * (L - 10.0f) : start;
        return { juce::jmin (from, pos), bar.getY() + 4.0f, std::abs (pos - from), 4.0f };
    }

    // Here y grows downwards, so the position is measured up from the bottom: a bar of 100 px
    // starting at y 0 has its bottom at 96, and p = 0.5 gives 50.
    const auto L = bar.getHeight();
    const auto bottom = bar.getY() + 4.0f + (L - 8.0f);
    const auto pos = bottom - p * (L - 8.0f);
    const auto from = fillFromCentre ? bottom - 0.5f * (L - 8.0f) : bottom;
    return { bar.getX() + 4.0f, juce::jmin (from, pos), 4.0f, std::abs (from - pos) };
}

void ParamSlider::valueUpdatedFromParameter()
{
    const auto p = proportion();

    if (getSliderStyle() == juce::Slider::LinearHorizontal)
        handle.setCentrePosition ((int) (trackArea.getX() + p * trackArea.getWidth()), (int) trackArea.getCentreY());
    else if (getSliderStyle() == juce::Slider::LinearVertical)
        handle.setCentrePosition ((int) trackArea.getCentreX(), (int) (trackArea.getBottom() - p * trackArea.getHeight()));
}

void ParamSlider::resized()
{
    const auto b = getLocalBounds();

    if (getSliderStyle() == juce::Slider::LinearVertical)
    {
        if (hideName)
            trackArea = b.toFloat().reduced (0.0f, 12.0f);
        else
        {
            // Three rows hold the caption, track and value. The grid sets the value label's bounds
            // itself, while the empty items just yield rectangles. At a height of 200 the middle
            // row is 160 px and the track runs from y 32 to 168.
            juce::Grid grid;
            grid.templateColumns = { juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
            grid.templateRows = { juce::Grid::TrackInfo (juce::Grid::Px (20)), juce::Grid::TrackInfo (juce::Grid::Fr (1)),
                                  juce::Grid::TrackInfo (juce::Grid::Px (20)) };
            grid.justifyContent = juce::Grid::JustifyContent::center;
            grid.items = { juce::GridItem(), juce::GridItem(), juce::GridItem (valueLabel) };
            grid.performLayout (b);
            nameBounds = grid.items[0].currentBounds;
            trackArea = grid.items[1].currentBounds.reduced (0.0f, 12.0f);
        }

        valueLabel.setJustificationType (juce::Justification::centred);
    }
    else
    {
        if (hideName)
            trackArea = b.toFloat().withTrimmedLeft (12.0f).withWidth (juce::jmax (0.0f, (float) b.getWidth() - 24.0f));
        else
        {
            // The caption and value share the top row 3 to 2, and the last item spans both columns
            // for the track. In a slider of 200 x 60 the caption gets 120 px, the value 80, and
            // the two rows are centred from y 8.
            juce::Grid grid;
            grid.templateColumns = { juce::Grid::TrackInfo (juce::Grid::Fr (3)), juce::Grid::TrackInfo (juce::Grid::Fr (2)) };
            grid.templateRows = { juce::Grid::TrackInfo (juce::Grid::Px (20)), juce::Grid::TrackInfo (juce::Grid::Px (24)) };
            grid.alignContent = juce::Grid::AlignContent::center;
            grid.items = { juce::GridItem().withArea (1, 1), juce::GridItem (valueLabel).withArea (1, 2),
                           juce::GridItem().withArea (2, 1, 3, 3) };
            grid.performLayout (b);
            nameBounds = grid.items[0].currentBounds;
            const auto row = grid.items[2].currentBounds;
            trackArea = row.withTrimmedLeft (12.0f).withWidth (juce::jmax (0.0f, row.getWidth() - 24.0f));
        }

        valueLabel.setJustificationType (juce::Justification::right);
    }

    // Matching the sensitivity to the track's length makes the handle keep pace with the pointer.
    // A length under one pixel is cut to 0, so it is raised to 1.
    if (trackArea.getWidth() > 0.0f && trackArea.getHeight() > 0.0f)
        setMouseDragSensitivity (juce::jmax (1, (int) (isHorizontal() ? trackArea.getWidth() : trackArea.getHeight())));

    // These calls come after the layout because the handle's place and the layout that
    // juce::Slider::resized asks the look for both come from trackArea.
    valueUpdatedFromParameter();
    positionMacroDot();
    juce::Slider::resized();
}

void ParamSlider::paint (juce::Graphics& g)
{
    const auto style = getSliderStyle();

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        const auto bar = getBarBounds();
        g.setColour (Palette::background);
        g.fillRoundedRectangle (bar, 6.0f);

        if (style == juce::Slider::LinearHorizontal && shadowImage.isValid())
        {
            g.setColour (juce::Colours::white);
            drawThreeSliceImage (g, bar.toNearestInt(), shadowImage);
        }

        const auto fill = getFillBounds();

        // With fillFromCentre the fill has no length at the midpoint, and at the minimum it has
        // none otherwise, so nothing is drawn.
        if (fill.getWidth() > 0.0f && fill.getHeight() > 0.0f)
        {
            g.setColour (blended (accent));
            g.fillRoundedRectangle (fill, 2.0f);
        }
    }

    if (! hideName)
    {
        g.setColour (blended (isMouseButtonDown (true) ? Palette::text : Palette::textDim));
        g.setFont (getFont (33, compactFonts));
        g.drawText (getCaption(), nameBounds,
                    style == juce::Slider::LinearHorizontal ? juce::Justification::centredLeft : juce::Justification::centred,
                    false);
    }

    paintDropHighlight (g, getLocalBounds(), 10);
}

// Events that come through the handle carry positions relative to the handle, and juce's slider
// code needs them relative to the slider. Other events pass through unchanged. The cast is there
// because getEventRelativeTo takes a non-const component.
juce::MouseEvent ParamSlider::fromHandle (const juce::MouseEvent& e) const
{
    return e.eventComponent == &handle ? e.getEventRelativeTo (const_cast<ParamSlider*> (this)) : e;
}

// Does what the base's mouseDown does, but on the converted event.
void ParamSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto event = fromHandle (e);
    juce::Slider::mouseDown (event);

    if (event.mods.isRightButtonDown() || event.mods.isCtrlDown())
        showParamPopMenu();
}

// The handle moves while it is dragged, so positions relative to it would not show how far the
// pointer has gone. Down, drag and up all use the slider's coordinates.
void ParamSlider::mouseDrag (const juce::MouseEvent& e)
{
    juce::Slider::mouseDrag (fromHandle (e));
}

void ParamSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (fromHandle (e));
}

//==============================================================================
ParamNumberSlider::ParamNumberSlider (Engine& e, EditorInterface& ed, const juce::String& paramId,
                                      juce::Colour accentColour, Style sliderStyle)
    : ParamControlBase (e, ed, paramId, accentColour), style (sliderStyle)
{
    // The linear style is used for its drag behaviour; paint draws text and no track.
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderSnapsToMousePosition (false);
    // A full sweep takes 120 px in style 0 and 150 px in styles 1 to 3. Any other style keeps
    // juce's default.
    if (style >= 0 && style <= 3)
        setMouseDragSensitivity (style == 0 ? 120 : 150);

    // Kept in enabledCursor as well, since enablementChanged and mouseUp restore the cursor from
    // there.
    enabledCursor = juce::MouseCursor::UpDownResizeCursor;
    setMouseCursor (enabledCursor);
    highlightOnEditorOverlay = true;
    showValueLabelOnHover = false;

    if (auto* p = getParam())
    {
        // The drawn and typed text use the parameter's own formatting. Its text calls work on 0 to
        // 1 values while the slider holds plain ones, hence a conversion each way. The lambdas
        // hold the parameter's raw pointer, so it must outlive the slider.
        textFromValueFunction = [p] (double v) { return p->getText (p->convertTo0to1 ((float) v), 0); };
        valueFromTextFunction = [p] (const juce::String& text)
        { return (double) p->convertFrom0to1 (p->getValueForText (text)); };
    }

    auto font = getValueFont (style, compactFonts);

    // Except in style 0 the text field uses 70 % of the drawn value's height.
    if (style != 0)
        font.setHeight (font.getHeight() * 0.7f);

    valueLabel.setFont (font);
    valueLabel.setJustificationType (juce::Justification::centredLeft);
    valueLabel.onEditorShow = [this]
    {
        if (auto* field = valueLabel.getCurrentTextEditor())
            field->setBorder (juce::BorderSize<int> (0, 4, 0, 4));
    };
    // Undoes showTextEntry: the drawn value returns and the label is hidden again.
    valueLabel.onEditorHide = [this]
    {
        showText = true;
        repaint();
        valueLabel.setVisible (false);
    };
}

// A variant outside 0 to 3 gets juce's default font.
juce::Font ParamNumberSlider::getValueFont (int sizeVariant, bool flag)
{
    switch (sizeVariant)
    {
        case 0: return getFont (32, flag);
        case 1: return getFont (31, flag);
        case 2: return getFont (30, flag);
        case 3: return getFont (17, flag);
        default: return {};
    }
}

juce::Font ParamNumberSlider::getUnitFont (int sizeVariant, bool flag)
{
    const int set = flag ? 1 : 0;

    if (sizeVariant == 3)
        return juce::Font (EmbeddedTypefaces::getSemiBold (set)).withHeight (48.0f);

    return juce::Font (EmbeddedTypefaces::getBook (set)).withHeight (18.0f);
}

// "-8.0 dB" becomes "-8.0" and "dB". Text without a space, such as "Off", gives an empty unit,
// because StringArray returns an empty string for an index past its end. Words after the second
// are dropped.
std::pair<juce::String, juce::String> ParamNumberSlider::splitValueText (const juce::String& text)
{
    const auto words = juce::StringArray::fromTokens (text, " ", "");
    return { words[0], words[1] };
}

juce::Font ParamNumberSlider::getNumberFont() const
{
    return getValueFont (style, compactFonts);
}

void ParamNumberSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    repaint(); // the caption lights while pressed

    // The order of the tests matters: Shift wins over Ctrl, so Shift with Ctrl opens text entry.
    // Style 3 has no text entry and opens its menu with Ctrl alone; a plain right press there does
    // nothing more.
    if (e.mods.isShiftDown() && style != 3)
        showTextEntry();
    else if (e.mods.isCtrlDown() || (e.mods.isRightButtonDown() && style != 3))
        showParamPopMenu();
    else if (! e.mods.isRightButtonDown())
        setMouseCursor (getNumberFieldPressCursor());
}

void ParamNumberSlider::showTextEntry()
{
    if (! isBound())
        return;

    // The drawn value is hidden so that it does not show behind the text field; onEditorHide
    // brings it back.
    showText = false;
    repaint();
    valueLabel.setVisible (true);
    valueLabel.showEditor();
}

void ParamNumberSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Passing true throws away whatever was typed, so the half-typed text cannot compete with the
    // default value that juce's double-click sets below.
    if (valueLabel.isBeingEdited())
        valueLabel.hideEditor (true);

    showText = true;
    repaint();
    valueLabel.setVisible (false);
    juce::Slider::mouseDoubleClick (e);
}

void ParamNumberSlider::setCaptionLayout (bool shouldDrawCaption)
{
    // Both calls are needed: resized works out the areas for the new setting, and paint tests the
    // flag itself.
    captionLayout = shouldDrawCaption;
    resized();
    repaint();
}

void ParamNumberSlider::resized()
{
    const auto b = getLocalBounds().toFloat();
    const auto valueFont = getValueFont (style, compactFonts);

    // The empty iconArea also tells getMacroDotAnchor to fall back to the base's corner position.
    if (style == 3 || ! captionLayout)
    {
        valueArea = b;
        captionArea = iconArea = {};
    }
    else
    {
        const auto captionFont = getFont (33, compactFonts);
        // The caption, gap and value form one block centred in the height. With a height of 40, a
        // caption of 12, a gap of 1 and a value of 18, it starts at 4.5. In a field that is too
        // short the start goes above the top edge and the block overflows equally at both ends.
        const float c = captionFont.getHeight(), d = valueFont.getHeight(), gap = style == 2 ? 3.0f : 1.0f;
        const float top = (b.getHeight() - (gap + c + d)) / 2.0f + b.getY();
        const float l = captionFont.getStringWidthFloat (getCaption());
        captionArea = { b.getX(), top, l, c };
        iconArea = { b.getX() + l + 2.0f, top, juce::jmax (0.0f, b.getWidth() - l - 2.0f), c };
        valueArea = { b.getX(), top + c + gap, b.getWidth(), d };
    }

    // The label's font can be smaller than the drawn one, so the label is centred on the value's
    // middle line rather than aligned with its top.
    const float labelHeight = valueLabel.getFont().getHeight();
    valueLabel.setBounds (juce::Rectangle<float> (valueArea.getX(), valueArea.getCentreY() - labelHeight / 2.0f,
                                                  valueArea.getWidth(), labelHeight).toNearestInt());
    positionMacroDot();
}

juce::Point<int> ParamNumberSlider::getMacroDotAnchor() const
{
    // Beside the caption.
    if (style == 3 || iconArea.isEmpty())
        return ParamControlBase::getMacroDotAnchor();

    // A caption of 30 px in a field 100 px wide leaves x 32 to 100, so the dot is centred at 74.
    return juce::Point<float> (iconArea.getCentreX() + 8.0f, iconArea.getCentreY()).roundToInt();
}

void ParamNumberSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    // Puts back the cursor that mouseDown swapped for the press cursor, or the normal one if the
    // field was disabled in the meantime.
    setMouseCursor (isEnabled() ? enabledCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

juce::Rectangle<int> ParamNumberSlider::getDropHighlightArea (juce::Component* relativeTo)
{
    if (relativeTo == nullptr)
        return {};

    // The result is in the other component's coordinates and slightly larger than the field, so
    // the brackets stand clear of the text.
    return relativeTo->getLocalArea (this, getLocalBounds().expanded (4, 2));
}

void ParamNumberSlider::paint (juce::Graphics& g)
{
    // The drop brackets are the main window overlay's (highlightOnEditorOverlay).
    const bool lit = (alwaysHighlighted || isMouseButtonDown (false)) && isEnabled();

    if (style != 3 && captionLayout)
    {
        g.setColour (blended (lit ? Palette::text : Palette::textDim));
        g.setFont (getFont (33, compactFonts));
        // A caption wider than the field is narrowed a little rather than cut, and keeps clear of
        // the field's last few pixels so that it never runs into the caption of a field beside it.
        const auto room = (float) getWidth() - captionArea.getX() - captionClearance;

        if (captionArea.getWidth() <= room)
            g.drawText (getCaption(), captionArea, juce::Justification::centredLeft, false);
        else
            g.drawFittedText (getCaption(), captionArea.withWidth (juce::jmax (0.0f, room)).toNearestInt(),
                              juce::Justification::centredLeft, 1, 0.8f);
    }

    // Unbound, the slider's own text would be juce's "0.0000000" for a value no parameter has.
    if (! showText || ! isBound())
        return;

    const auto valueFont = getValueFont (style, compactFonts);
    // Custom text is split in the same way, so its first word is drawn as the number and its
    // second as the unit.
    const auto [number, unit] = splitValueText (useCustomText ? customText : getTextFromValue (getValue()));
    g.setColour (blended (accent));
    g.setFont (valueFont);

    // A value wider than its field (the embedded faces are wider than the design's: "-8.0 dB"
    // in a 72 px field lost its unit) is narrowed to fit, number and unit alike, so the unit
    // always shows (narrowed to no less than 60 % of its width).
    const auto fitted = [this] (const juce::Font& font, float needed)
    {
        const float room = valueArea.getWidth();
        // Text needing 90 px in a 72 px field is scaled to 0.8. At 180 px the ratio of 0.4 is
        // raised to 0.6, so the text is still wider than the field.
        return needed > room && needed > 0.0f ? font.withHorizontalScale (font.getHorizontalScale() * juce::jmax (0.6f, room / needed)) : font;
    };

    if (style == 0)
    {
        const auto text = unit.isEmpty() ? number : number + " " + unit;
        g.setFont (fitted (valueFont, valueFont.getStringWidthFloat (text)));
        g.drawText (text, valueArea.toNearestInt(), juce::Justification::topLeft, false);
    }
    else if (style == 1 || style == 2)
    {
        const auto unitFont = getUnitFont (style, compactFonts);
        // The width covers the number, a 2 px gap and the unit, and both fonts are fitted against
        // this one total, so they are narrowed by the same factor.
        const float needed = valueFont.getStringWidthFloat (number) + (unit.isEmpty() ? 0.0f : 2.0f + unitFont.getStringWidthFloat (unit));
        const auto numberFont = fitted (valueFont, needed);
        const auto smallFont = fitted (unitFont, needed);
        g.setFont (numberFont);
        g.drawText (number, valueArea, juce::Justification::centredLeft, false);
        // Measured in the narrowed font, so the unit starts 2 px after the number as it is really
        // drawn.
        const float width = numberFont.getStringWidthFloat (number);
        const float raise = style == 1 ? 1.0f : 4.0f;
        g.setFont (smallFont);
        g.drawText (unit, juce::Rectangle<float> (valueArea.getX() + width + 2.0f, valueArea.getY() - raise,
                                                  juce::jmax (0.0f, valueArea.getWidth() - width - 2.0f), valueArea.getHeight()),
                    juce::Justification::bottomLeft, false);
    }
    else if (style == 3)
    {
        // The number is centred, so the unit's start is worked out from half the space left over.
        // In an area 300 px wide with a number of 100 px, the number ends at 200 and the unit
        // starts at 212. No narrowing is applied in this style.
        g.drawText (number, valueArea, juce::Justification::centred, false);
        const float width = valueFont.getStringWidthFloat (number);
        g.setFont (getUnitFont (style, compactFonts));
        g.drawText (unit, juce::Rectangle<float> ((valueArea.getWidth() - width) / 2.0f + valueArea.getX() + width + 12.0f,
                                                  valueArea.getY() - 18.0f, width, valueArea.getHeight()),
                    juce::Justification::bottomLeft, false);
    }
}

//==============================================================================
StereoParamControl::StereoParamControl (Engine& e, EditorInterface& ed, const juce::String& paramId)
    : ParamControlBase (e, ed, paramId, Palette::accent)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderSnapsToMousePosition (false);
    setMouseDragSensitivity (90);
    enabledCursor = juce::MouseCursor::UpDownResizeCursor;
    setMouseCursor (enabledCursor);
    helpText = "Widen stereo while keeping bass in mono";
    valueLabel.valueToText = [] (float v) { return widthText (v); };

    if (isBound())
    {
        // The base constructor built the label before valueToText was set, so its text is written
        // again with the percent format.
        valueLabel.setText (valueLabel.getDisplayText ((float) getValue()), juce::dontSendNotification);
        popupLabel = std::make_unique<PopupValueLabel> (e, paramId, ed.getMainWindow());
        popupLabel->placement = 2;

        if (popupLabel->attachment != nullptr)
        {
            // Set before the initial update so that the first text shown already uses the percent
            // format.
            popupLabel->attachment->valueToText = [] (float v) { return widthText (v); };
            popupLabel->attachment->sendInitialUpdate();
        }
    }
}

StereoParamControl::~StereoParamControl()
{
    popupLabel = nullptr;
}

double StereoParamControl::proportionOfLengthToValue (double p)
{
    return juce::Slider::proportionOfLengthToValue (1.0 - p);
}

double StereoParamControl::valueToProportionOfLength (double value)
{
    return 1.0 - juce::Slider::valueToProportionOfLength (value);
}

juce::String StereoParamControl::widthText (float value)
{
    // Only exactly zero reads "Off"; 0.004 is rounded and reads "0 %".
    if (value == 0.0f)
        return "Off";

    if (value == 1.0f)
        return "100 %";

    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

void StereoParamControl::resized()
{
    // The popup is placed against this control but is not laid out with it, so a resize has to
    // move it too.
    if (popupLabel != nullptr && editor.getMainWindow() != nullptr)
        popupLabel->positionNextTo (*this, 6);

    auto r = (float) juce::jmin (getWidth(), getHeight());

    if (showTitle)
        r -= getFont (33, compactFonts).getHeight() + (float) gap;

    r = juce::jmax (0.0f, r);
    const auto cx = (float) getWidth() / 2.0f, bottom = (float) getHeight();
    const auto pi = juce::MathConstants<float>::pi;
    discPath.clear();
    // The arc runs from nine o'clock over the top to three o'clock around the middle of the bottom
    // edge, and closing it adds the flat base. Without a title, a control of 120 x 60 gets a
    // radius of 60 around (60, 60).
    discPath.addCentredArc (cx, bottom, r, r, 0.0f, 1.5f * pi, 2.5f * pi, true);
    discPath.closeSubPath();
    positionMacroDot();
}

void StereoParamControl::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();

    if (showTitle)
    {
        const auto font = getFont (33, compactFonts);
        g.setColour (blended (isHoveredOrEditing() ? Palette::text : Palette::textDim));
        g.setFont (font);
        g.drawText (title, area.removeFromTop (juce::jmin (area.getHeight(), font.getHeight())), juce::Justification::centred, false);
        area.removeFromTop (juce::jmin (area.getHeight(), (float) gap));
    }

    const auto p = proportion();
    // Must match the radius worked out in resized: the disc's path comes from there and the wedge
    // is built here, so a difference would let the two drift apart.
    auto r = (float) juce::jmin (getWidth(), getHeight());

    if (showTitle)
        r -= getFont (33, compactFonts).getHeight() + (float) gap;

    r = juce::jmax (0.0f, r);
    const auto cx = (float) getWidth() / 2.0f, bottom = (float) getHeight();
    const auto pi = juce::MathConstants<float>::pi;

    g.setColour (Palette::control);
    g.fillPath (discPath);

    if (p > 0.0f)
    {
        juce::Path wedge;
        // The wedge opens evenly to both sides of the vertical: p = 1 covers the whole half disc,
        // and p = 0.5 runs from 1.75 pi to 2.25 pi. At 0 it would have no width, so a line is
        // drawn instead.
        wedge.addPieSegment (cx - r, bottom - r, 2.0f * r, 2.0f * r, 1.5f * pi + (1.0f - p) * pi / 2.0f,
                             2.5f * pi - (1.0f - p) * pi / 2.0f, 0.0f);
        g.setColour (blended (accent));
        g.fillPath (wedge);
    }
    else
    {
        g.setColour (isMouseButtonDown() ? Palette::text : Palette::textDim);
        g.drawLine (cx, bottom - r, cx, bottom + r);
    }

    paintDropHighlight (g, getLocalBounds(), 10);
}

bool StereoParamControl::isHoveredOrEditing() const
{
    // Unlike the base, this counts presses on the control itself and not on its children, and
    // looks at the popup instead of the value label. Unbound, there is no popup and a press is all
    // that counts.
    if (isMouseButtonDown (false))
        return true;

    if (popupLabel == nullptr)
        return false;

    return popupLabel->isMouseOver (true) || popupLabel->label.isBeingEdited();
}

void StereoParamControl::setAccentColour (juce::Colour colour)
{
    accent = colour;

    if (popupLabel != nullptr)
    {
        // The popup's label keeps its own copies of the accent under these three ids, so changing
        // the member alone would leave its outline and caret in the old colour.
        popupLabel->label.setColour (juce::TextEditor::focusedOutlineColourId, colour);
        popupLabel->label.setColour (juce::CaretComponent::caretColourId, colour);
        popupLabel->label.setColour (juce::Label::outlineWhenEditingColourId, colour);
    }

    repaint();
}

void StereoParamControl::parameterChanged (float plainValue, int source)
{
    // The base goes first, so the slider already holds the new value when a presetBinding change
    // makes the popup's attachment send its initial update again.
    ParamControlBase::parameterChanged (plainValue, source);

    if (source == ParamChangeSource::presetBinding && popupLabel != nullptr && popupLabel->attachment != nullptr)
        popupLabel->attachment->sendInitialUpdate();
}

void StereoParamControl::mouseEnter (const juce::MouseEvent& e)
{
    ParamControlBase::mouseEnter (e);

    if (popupLabel != nullptr && editor.getMainWindow() != nullptr)
    {
        popupLabel->show();
        popupLabel->positionNextTo (*this, 6);
    }
}

void StereoParamControl::mouseExit (const juce::MouseEvent& e)
{
    // The popup hears of the exit before the base does, because the base returns early while the
    // control still counts as hovered or edited.
    if (popupLabel != nullptr && popupLabel->isShown())
        popupLabel->mouseExit (e);

    ParamControlBase::mouseExit (e);
}
} // namespace brc
