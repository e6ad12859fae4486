/*
 * Draws and drives several slider controls, leaving value handling, dragging and notification to
 * juce::Slider. Painting starts from the value's proportion of the slider's length, which is
 * mapped onto rectangles that resized() has usually worked out beforehand. Some controls keep a
 * child component in step with their own state: a handle that passes its mouse events up, or a
 * text label that replaces the drawn number while the user types. The parameter-bound slider
 * writes to its parameter in sliderValueChanged() and hears outside changes through a
 * ParamUiBridge, whose updates are set silently so that they don't turn into new writes. The
 * metered slider instead polls atomics on an animation timer and repaints from the copies it took.
 */
#include "ui/toolkit/controls/PlainSliders.h"

#include "BinaryData.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "ui/toolkit/popups/ParamPopMenu.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>
#include <cstring>

namespace brc
{
namespace
{
// Gives the value's position along the slider from 0 to 1, with any skew of the range applied, so
// painting agrees with how dragging maps pixels to values.
float proportionOf (const juce::Slider& slider)
{
    // The cast is needed because JUCE declares valueToProportionOfLength() non-const, while the
    // callers include const methods.
    auto& s = const_cast<juce::Slider&> (slider);
    return (float) s.valueToProportionOfLength (s.getValue());
}
} // namespace

//==============================================================================
SimpleSlider::SimpleSlider (Engine& e, const juce::Colour& accentColour)
    : engine (e), handle (e), accent (accentColour)
{
    setRepaintsOnMouseActivity (true);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // With snapping off, a press doesn't move the value to the pointer. Drags are relative, and
    // resized() sets how many pixels cover the full range.
    setSliderSnapsToMousePosition (false);
    setOpaque (false);
    addListener (this);

    handle.drawShadow = true;
    handle.shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    handle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The handle is a child lying over the slider, so it receives the mouse events there.
    // Listening to it lets a drag that starts on the handle move the slider; fromHandle() then
    // corrects the coordinates.
    handle.addMouseListener (this, false);
    handle.setSize (ControlHandle::size, ControlHandle::size);
    addAndMakeVisible (handle);
    engine.getMacroManager().addListener (this, false);
    updateHandle();
}

// Undoes the registration made with the engine's macro manager, which would otherwise be left
// holding a pointer to a deleted slider.
SimpleSlider::~SimpleSlider()
{
    engine.getMacroManager().removeListener (this);
    removeListener (this);
}

// Centres the handle on the track at the current proportion. A horizontal track starting at x = 12
// and 176 wide puts it at x = 56 for a proportion of 0.25. The vertical case measures up from the
// bottom because y grows downwards. Other slider styles leave the handle where it is.
void SimpleSlider::updateHandle()
{
    const auto p = proportionOf (*this);

    if (getSliderStyle() == juce::Slider::LinearHorizontal)
        handle.setCentrePosition ((int) (trackArea.getX() + p * trackArea.getWidth()), (int) trackArea.getCentreY());
    else if (getSliderStyle() == juce::Slider::LinearVertical)
        handle.setCentrePosition ((int) trackArea.getCentreX(), (int) (trackArea.getBottom() - p * trackArea.getHeight()));
}

// Works out captionArea and trackArea, which painting and handle placement read. The grids hold
// items without components and serve only to compute rectangles. The handle is moved last because
// it depends on the new trackArea.
void SimpleSlider::resized()
{
    const auto b = getLocalBounds();

    if (hideCaption)
    {
        // Without a caption the track takes the whole area less 12 px on each side; jmax stops a
        // very small component from producing a negative size.
        const auto f = b.toFloat();
        trackArea = { f.getX() + 12.0f, f.getY() + 12.0f, juce::jmax (0.0f, f.getWidth() - 24.0f),
                      juce::jmax (0.0f, f.getHeight() - 24.0f) };
    }
    else if (getSliderStyle() == juce::Slider::LinearVertical)
    {
        juce::Grid grid;
        grid.templateColumns = { juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
        // The empty bottom row mirrors the caption row, which keeps the track vertically centred.
        // At a height of 200 the middle row is 160 high, and trimming 12 px from both ends leaves
        // a track from y = 32 to y = 168.
        grid.templateRows = { juce::Grid::TrackInfo (juce::Grid::Px (20)), juce::Grid::TrackInfo (juce::Grid::Fr (1)),
                              juce::Grid::TrackInfo (juce::Grid::Px (20)) };
        grid.justifyContent = juce::Grid::JustifyContent::center;
        grid.items = { juce::GridItem(), juce::GridItem(), juce::GridItem() };
        grid.performLayout (b);
        captionArea = grid.items[0].currentBounds;
        trackArea = grid.items[1].currentBounds.reduced (0.0f, 12.0f);
    }
    else
    {
        juce::Grid grid;
        grid.templateColumns = { juce::Grid::TrackInfo (juce::Grid::Fr (2)), juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
        grid.templateRows = { juce::Grid::TrackInfo (juce::Grid::Px (20)), juce::Grid::TrackInfo (juce::Grid::Px (24)) };
        grid.alignContent = juce::Grid::AlignContent::center;
        // The third item covers row 2 across both columns, so the track gets the full width while
        // the caption gets two thirds of the row above. At a width of 200 the track runs from x =
        // 12 to x = 188.
        grid.items = { juce::GridItem().withArea (1, 1), juce::GridItem().withArea (1, 2),
                       juce::GridItem().withArea (2, 1, 3, 3) };
        grid.performLayout (b);
        captionArea = grid.items[0].currentBounds;
        const auto row = grid.items[2].currentBounds;
        trackArea = row.withTrimmedLeft (12.0f).withWidth (juce::jmax (0.0f, row.getWidth() - 24.0f));
    }

    // Setting the drag distance to the track length makes the handle keep pace with the pointer:
    // on a 176 px track, 44 px of drag is a quarter of the range. JUCE needs a distance above
    // zero, hence the size test and the lower limit of 1.
    if (trackArea.getWidth() > 0.0f && trackArea.getHeight() > 0.0f)
        setMouseDragSensitivity (juce::jmax (1, (int) (isHorizontal() ? trackArea.getWidth() : trackArea.getHeight())));

    updateHandle();
}

// Returns the coloured part of the bar, inset inside the 12 px background that paint() draws. Both
// methods repeat the same bar geometry, so a change to one has to be made in the other.
juce::Rectangle<float> SimpleSlider::getFillBounds() const
{
    const auto p = proportionOf (*this);

    if (isHorizontal())
    {
        // The horizontal bar spans the component's width rather than the track's. With a width of
        // 200 and a track from 12 to 188, barX is 0, and at 0.5 the fill starts at 5 and is 95
        // wide, ending at x = 100, where the handle is centred.
        const auto L = (float) getWidth();
        const auto barX = trackArea.getX() + (trackArea.getWidth() - L) / 2.0f;
        const auto barY = trackArea.getY() + (trackArea.getHeight() - 12.0f) / 2.0f;
        return { barX + 5.0f, barY + 4.0f, juce::jmax (0.0f, p * (L - 10.0f)), 4.0f };
    }

    const auto L = trackArea.getHeight();
    const auto barX = trackArea.getCentreX() - 6.0f;
    // The fill grows upwards from 4 px above the track's end. For a track from y = 32 to y = 168,
    // bottom is 164, and a proportion of 0.25 gives a top edge of 132.
    const auto bottom = trackArea.getY() + 4.0f + (L - 8.0f);
    const auto pos = bottom - p * (L - 8.0f);
    return { barX + 4.0f, pos, 4.0f, juce::jmax (0.0f, bottom - pos) };
}

void SimpleSlider::paint (juce::Graphics& g)
{
    if (isHorizontal())
    {
        const auto L = (float) getWidth();
        g.setColour (Palette::background);
        g.fillRoundedRectangle ({ trackArea.getX() + (trackArea.getWidth() - L) / 2.0f,
                                  trackArea.getY() + (trackArea.getHeight() - 12.0f) / 2.0f, L, 12.0f }, 6.0f);
    }
    else
    {
        g.setColour (Palette::background);
        g.fillRoundedRectangle ({ trackArea.getCentreX() - 6.0f, trackArea.getY(), 12.0f, trackArea.getHeight() }, 6.0f);
    }

    const auto fill = getFillBounds();

    if (fill.getWidth() > 0.0f && fill.getHeight() > 0.0f)
    {
        g.setColour (fade (accent));
        g.fillRoundedRectangle (fill, 2.0f);
    }

    if (! hideCaption)
    {
        // Passing true counts presses on child components too, so the caption also lights while
        // the handle is being dragged.
        g.setColour (fade (isMouseButtonDown (true) ? Palette::text : Palette::textDim));
        g.setFont (getFont (14));
        g.drawText (caption, captionArea, isHorizontal() ? juce::Justification::centredLeft : juce::Justification::centred,
                    false);
    }
}

// Converts an event that arrived through the handle into the slider's coordinates and passes
// others through as they are. Without it, positions would be relative to the handle, which itself
// moves during the drag.
juce::MouseEvent SimpleSlider::fromHandle (const juce::MouseEvent& e) const
{
    return e.eventComponent == &handle ? e.getEventRelativeTo (const_cast<SimpleSlider*> (this)) : e;
}

void SimpleSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto event = fromHandle (e);

    // A slider without a paramMenu shows no menu. After the menu is opened the press still goes on
    // to the base class.
    if (paramMenu != nullptr && (event.mods.isRightButtonDown() || event.mods.isCtrlDown()))
    {
        paramMenu->update();
        paramMenu->showFor (getTopLevelComponent());
    }

    juce::Slider::mouseDown (event);
}
void SimpleSlider::mouseDrag (const juce::MouseEvent& e) { juce::Slider::mouseDrag (fromHandle (e)); }
void SimpleSlider::mouseUp (const juce::MouseEvent& e) { juce::Slider::mouseUp (fromHandle (e)); }

void SimpleSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void SimpleSlider::mouseExit (const juce::MouseEvent& e)
{
    // The help text stays up if the pointer leaves while a button is held on the slider or its
    // handle, as can happen when it crosses from one to the other during a drag.
    juce::Slider::mouseExit (e);

    if (! isMouseButtonDown (true))
        hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void SimpleSlider::onAlphaChanged()
{
    // The handle is a component that paints itself, so it needs its own copy of the alpha;
    // repainting the slider alone would leave it at the old one.
    handle.alpha = alpha;
    handle.onAlphaChanged();
    repaint();
}

//==============================================================================
SimpleKnob::SimpleKnob (int knobSize)
    : size (knobSize),
      shadowImage (juce::ImageCache::getFromMemory (BinaryData::knob_shadow_png, BinaryData::knob_shadow_pngSize))
{
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xffd3d3d3));
    // Size codes up to 1 give 56 px, 2 gives 72 px and anything else 104 px.
    const int side = size <= 1 ? 56 : (size == 2 ? 72 : 104);
    setSize (side, side);

    // A full sweep takes twice the knob's side, for instance 112 px of drag at 56 px. Size 0 keeps
    // JUCE's default distance.
    if (size != 0)
        setMouseDragSensitivity (2 * side);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    const auto pi = juce::MathConstants<float>::pi;
    // Angles run clockwise from the top. The two ends lie evenly around 2 pi, so a half-way value
    // points straight up, and the whole sweep is about 5.53 radians, or 317 degrees. The last
    // argument stops the knob at its ends instead of letting it wrap round.
    setRotaryParameters (1.2f * pi - 0.25f, 2.8f * pi + 0.25f, true);
}

// Layers the knob from back to front: full arc, value arc, shadow, body, then the pointer dot.
// Size 0 stops after the arcs, which are drawn thicker in that case.
void SimpleKnob::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto w = b.getWidth(), h = b.getHeight(), m = juce::jmin (w, h);
    const auto cx = b.getX() + w / 2.0f, cy = b.getY() + m / 2.0f;
    const auto r = w * (size == 0 ? 0.15f : 0.1f);
    const auto rotary = getRotaryParameters();
    const auto a0 = rotary.startAngleRadians, a1 = rotary.endAngleRadians;
    const auto a = a0 + proportionOf (*this) * (a1 - a0);
    const juce::PathStrokeType stroke (r);

    juce::Path track, value;
    // The radius is that of the stroke's centre line, so half the stroke falls on either side. At
    // a width of 56 the stroke is 5.6 px and the radius 25.2, which makes the ring reach from 22.4
    // to 28: it meets the body inside and the component's edge outside.
    track.addCentredArc (cx, cy, w / 2.0f - r / 2.0f, w / 2.0f - r / 2.0f, 0.0f, a0, a1, true);
    g.setColour (juce::Colour (0xffd3d3d3));
    g.strokePath (track, stroke);
    value.addCentredArc (cx, cy, w / 2.0f - r / 2.0f, w / 2.0f - r / 2.0f, 0.0f, a0, a, true);
    g.setColour (juce::Colour (0xff555555));
    g.strokePath (value, stroke);

    if (size == 0)
        return;

    const juce::Rectangle<float> body (b.getX() + r, b.getY() + r, juce::jmax (w - 2.0f * r, 0.0f), juce::jmax (m - 2.0f * r, 0.0f));

    // The shadow is centred on the body but starts at its top, so the extra height falls below. A
    // 44.8 px body gets a 60.8 px image, reaching 8 px past each side and 16 px past the bottom.
    if (shadowImage.isValid())
        g.drawImage (shadowImage, { body.getCentreX() - 0.6785714f * body.getWidth(), body.getY(),
                                    1.3571428f * body.getWidth(), 1.3571428f * body.getHeight() },
                     juce::RectanglePlacement::stretchToFit);

    g.setColour (juce::Colour (0xffd3d3d3));
    g.fillEllipse (body);
    g.setColour (juce::Colour (0xff555555));
    g.drawEllipse (body.reduced (2.0f), 2.0f);

    juce::Path dot;
    // The dot is built at the 12 o'clock position, above the centre by 15% of the body's width,
    // and then rotated about the centre by the same angle that ends the value arc, which keeps the
    // two aligned.
    dot.addEllipse (body.getCentreX() - 7.5f, body.getCentreY() - 7.5f - 0.15f * body.getWidth(), 15.0f, 15.0f);
    g.setColour (juce::Colours::black);
    g.fillPath (dot, juce::AffineTransform::rotation (a, body.getCentreX(), body.getCentreY()));

    g.setFont (12.0f);
    // The text goes into whatever height is left below the knob's square. At the square size set
    // in the constructor that height is zero.
    g.drawText ("Param", juce::Rectangle<float> (b.getX(), b.getY() + m, w, juce::jmax (0.0f, h - m)),
                juce::Justification::centred, false);
}

void SimpleKnob::mouseUp (const juce::MouseEvent& e)
{
    // The base class goes first so that the slider has finished its drag by the time the callback
    // runs.
    juce::Slider::mouseUp (e);

    if (onMouseUp)
        onMouseUp();
}

//==============================================================================
namespace
{
// Two chevrons, up and down: the number field's hint that it is dragged vertically.
const char* const upDownChevronsSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256">)"
    R"(<path fill="none" stroke="#000000" stroke-width="24" stroke-linecap="round" stroke-linejoin="round" )"
    R"(d="M72 96 L128 40 L184 96 M72 160 L128 216 L184 160"/></svg>)";

std::unique_ptr<Drawable> createUpDownChevrons()
{
    auto drawable = Drawable::create (juce::Drawable::createFromImageData (upDownChevronsSvg, std::strlen (upDownChevronsSvg)));
    drawable->setColour (Palette::textDim);
    return drawable;
}
} // namespace

// Sets up a field that shows its number as drawn text and is dragged vertically, with a hidden
// label that serves only for typing. The label's callbacks capture this, which works because the
// label is a member and goes away with the slider.
NumberSlider::NumberSlider (Engine& e, juce::uint32 argb, int sliderStyle)
    : engine (e), valueLabel (e, false), colour (argb), style (sliderStyle), font (getFont (14)),
      icon (createUpDownChevrons())
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    auto labelFont = getValueFont (style, compactFonts);

    if (style != 0)
        labelFont.setHeight (labelFont.getHeight() * 0.7f);

    setMouseDragSensitivity (style == 0 ? 120 : 150);
    valueLabel.setFont (labelFont);
    valueLabel.setJustificationType (juce::Justification::bottomLeft);
    valueLabel.setBorderSize ({});
    // Editing starts on a single click, not on a double click, and losing focus commits the typed
    // text rather than discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.textColour = colour;
    valueLabel.setColour (juce::Label::textColourId, colour);
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    valueLabel.setColour (juce::CaretComponent::caretColourId, colour);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, colour);
    valueLabel.onEditorHide = [this]
    {
        // Closing the editor reverses what showTextEntry() did: the drawn number returns and the
        // label is hidden.
        showText = true;
        repaint();
        valueLabel.setVisible (false);
    };
    valueLabel.onEditorShow = [this]
    {
        if (auto* field = valueLabel.getCurrentTextEditor())
            field->setBorder (juce::BorderSize<int> (0, 4, 0, 4));
    };
    valueLabel.textToValue = [this] (const juce::String& text)
    {
        // Returns the value the slider accepted rather than the one typed, since setValue()
        // applies the range and interval. With a range of 0 to 10, text that reads as 12 returns
        // 10. The synchronous notification lets listeners see the change before the label gets its
        // answer.
        const auto v = getValueFromText (text);
        setValue (v, juce::sendNotificationSync);
        return (float) getValue();
    };
    valueLabel.valueToText = [this] (float v) { return getTextFromValue ((double) v); };
    // Adds the label without showing it, as the number is painted by the slider until text entry
    // begins.
    addChildComponent (valueLabel);
    addListener (this);
}

NumberSlider::~NumberSlider()
{
    removeListener (this);
}

// Only variants 0 and 1 have a font of their own. Others get a default font, which still supplies
// a height to resized(), while paint() draws no number for them.
juce::Font NumberSlider::getValueFont (int sizeVariant, bool flag)
{
    if (sizeVariant == 0)
        return getFont (32, flag);

    if (sizeVariant == 1)
        return getFont (30, flag);

    return {};
}

void NumberSlider::setSuffix (const juce::String& text)
{
    // A flag is kept apart from the string so that a suffix explicitly set to empty still replaces
    // the unit found in the value text.
    hasSuffix = true;
    suffix = text;
    // The suffix has to be in place before the label text is built, because JUCE's default text
    // conversion appends it.
    setTextValueSuffix (" " + text);
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    repaint();
}

void NumberSlider::setCaption (const juce::String& text)
{
    caption = text;
    resized();
    repaint();
}

// Splits the formatted value so that paint() can draw number and unit in different fonts. A suffix
// given to setSuffix() takes precedence over the unit in the text.
std::pair<juce::String, juce::String> NumberSlider::getNumberAndUnit() const
{
    auto& self = const_cast<NumberSlider&> (*this);
    auto [number, unit] = ParamNumberSlider::splitValueText (self.getTextFromValue (getValue()));

    if (hasSuffix)
        unit = suffix;

    return { number, unit };
}

void NumberSlider::sliderValueChanged (juce::Slider*)
{
    // Keeps the hidden label current. No notification is sent, so updating the text isn't taken
    // for an entry by the user.
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    valueLabel.repaint();
    repaint();
}

void NumberSlider::resized()
{
    const auto b = getLocalBounds().toFloat();
    // A field without a caption (its owner labels it) gives the caption row's room to the number.
    const bool captionRow = caption.isNotEmpty() || showIcon;
    // Caption row, gap and number are centred as one block. With a caption 14 px high, a gap of 1
    // and a number 32 px high in a 60 px field, the block is 47 px and top is 6.5. A field without
    // caption and icon drops the row and the gap, leaving the number centred alone.
    const float a = captionRow ? font.getHeight() : 0.0f, d = getValueFont (style, compactFonts).getHeight();
    const float e = ! captionRow ? 0.0f : (style == 1 ? 3.0f : 1.0f);
    const float top = (b.getHeight() - (e + a + d)) / 2.0f + b.getY();
    const float captionWidth = (float) (int) font.getStringWidthFloat (caption);

    captionArea = { b.getX(), top, captionWidth, a };
    iconArea = { b.getX() + captionWidth + 6.0f, top, 8.0f, a };
    valueArea = { b.getX(), top + a + e, b.getWidth(), d };
    valueLabel.setBounds (valueArea.toNearestInt());
}

void NumberSlider::paint (juce::Graphics& g)
{
    const bool lit = isMouseButtonDown (false) && isEnabled();
    const auto captionColour = fade (lit ? Palette::text : Palette::textDim);

    if (caption.isNotEmpty())
    {
        g.setColour (captionColour);
        g.setFont (font);
        g.drawText (caption, captionArea, juce::Justification::centredLeft, false);
    }

    if (showIcon && icon != nullptr && icon->get() != nullptr)
    {
        icon->setColour (captionColour);
        icon->get()->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
    }

    // While the label is being edited showText is false, which prevents the number from being
    // drawn underneath the editor.
    if (! showText || (style != 0 && style != 1))
        return;

    const auto [number, unit] = getNumberAndUnit();
    const auto valueFont = getValueFont (style, compactFonts);
    g.setColour (fade (colour));
    g.setFont (valueFont);

    if (style == 0)
    {
        g.drawText (unit.isEmpty() ? number : number + " " + unit, valueArea.toNearestInt(), juce::Justification::topLeft,
                    false);
        return;
    }

    g.drawText (number, valueArea, juce::Justification::centredLeft, false);
    // The unit follows the measured number: one 40 px wide puts the unit 42 px from the area's
    // left edge. Its rectangle is raised by 4 px and aligned to the bottom, and its width is held
    // at zero or more when the number fills the field.
    const float width = valueFont.getStringWidthFloat (number);
    g.setFont (ParamNumberSlider::getUnitFont (1, compactFonts));
    g.drawText (unit, juce::Rectangle<float> (valueArea.getX() + width + 2.0f, valueArea.getY() - 4.0f,
                                              juce::jmax (0.0f, valueArea.getWidth() - width - 2.0f), valueArea.getHeight()),
                juce::Justification::bottomLeft, false);
}

// Opens the label over the number for typing. The text is refreshed first so that the editor
// starts from the current value, and the label is made visible before its editor is shown.
void NumberSlider::showTextEntry()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    showText = false;
    repaint();
    valueLabel.setVisible (true);
    valueLabel.showEditor();
}

void NumberSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    repaint(); // the caption lights while pressed

    if (e.mods.isShiftDown())
        showTextEntry();
    else if (! e.mods.isCtrlDown() && ! e.mods.isRightButtonDown())
        setMouseCursor (getNumberFieldPressCursor());
}

void NumberSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void NumberSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Passing true discards what was typed, so a half-finished entry can't change the value before
    // the base class handles the double click.
    if (valueLabel.isBeingEdited())
        valueLabel.hideEditor (true);

    // Repeated here because the label's hide callback runs only if an editor was open.
    showText = true;
    repaint();
    valueLabel.setVisible (false);
    juce::Slider::mouseDoubleClick (e);
}

void NumberSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    if (! helpText.empty())
        showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));

    // The layout depends on caption, showIcon, style and compactFonts. Laying out again here picks
    // up a change to one of them that wasn't followed by resized().
    resized();

    if (onHoverChanged)
        onHoverChanged (true);
}

void NumberSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    // Moving onto the label also counts as leaving the slider, so the help text is kept while the
    // label is hovered or edited, or a button is held. The hover callback below isn't subject to
    // this test and reports false on each exit.
    const bool busy = isMouseButtonDown (true) || valueLabel.isMouseOver (true) || valueLabel.isBeingEdited();

    if (! busy && ! helpText.empty())
        hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));

    if (onHoverChanged)
        onHoverChanged (false);
}

void NumberSlider::onAlphaChanged()
{
    // The label draws with its own colours, so it needs the faded colour handed to it, whereas
    // paint() fades the slider's colours as it goes.
    valueLabel.textColour = fade (colour);
    valueLabel.setColour (juce::Label::textColourId, fade (colour));
    repaint();
}

//==============================================================================
ReverseSlider::ReverseSlider (Engine& e, const juce::String& paramId)
    : engine (e), param (e.getParam (paramId))
{
    if (param == nullptr)
        return;

    const auto& r = param->getNormalisableRange();
    setNormalisableRange (juce::NormalisableRange<double> (r.start, r.end, r.interval, r.skew, false));
    // The parameter's value runs from 0 to 1 and the slider holds plain units, hence the
    // conversion. It is set silently and before the listener is added, so opening the control
    // doesn't write to the parameter.
    setValue ((double) param->convertFrom0to1 (param->getValue()), juce::dontSendNotification);
    addListener (this);
    bridge = std::make_unique<ParamUiBridge> (param, [this] (float v, int source)
    {
        // Changes tagged with this control's source are skipped, as they are the echo of
        // sliderValueChanged(). Others are applied without notification, or they would be written
        // back to the parameter under the wrong source.
        if (source != ParamChangeSource::reverseSlider)
            setValue ((double) v, juce::dontSendNotification);
    });
}

ReverseSlider::~ReverseSlider()
{
    // The bridge goes first, which unregisters it from the parameter, so no change can call into a
    // slider that is being torn down.
    bridge = nullptr;
    removeListener (this);
}

juce::String ReverseSlider::getTextFromValue (double value)
{
    if (param == nullptr)
        return juce::Slider::getTextFromValue (value);

    // The parameter formats a normalised value, so the plain one is converted first: on a linear
    // range of 0 to 200, 50 becomes 0.25. The limits keep the result within 0 to 1.
    const auto n = (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (value));
    return param->getText (n, getNumDecimalPlacesToDisplay()) + " " + param->getLabel();
}

double ReverseSlider::getValueFromText (const juce::String& text)
{
    if (param == nullptr)
        return juce::Slider::getValueFromText (text);

    // Reverses getTextFromValue(): the parameter reads the text as a normalised value, which is
    // clamped and mapped back to plain units.
    const auto n = juce::jlimit (0.0, 1.0, (double) param->getValueForText (text));
    return proportionOfLengthToValue (n);
}

void ReverseSlider::resetToDefault()
{
    if (param == nullptr)
        return;

    // The write arrives asynchronously as an undo step of its own (the sliders of a band, reset
    // together, share it) rather than joining whatever edit came before.
    engine.getUndoManager().beginNewTransaction ("Param Slider Drag");
    // The default is normalised too and needs converting. If the slider already holds it,
    // setValue() changes nothing and no write follows.
    setValue ((double) param->convertFrom0to1 (param->getDefaultValue()), juce::sendNotificationAsync);
}

// Writes the slider's plain value to the parameter. During a drag the write falls inside the
// gesture opened by sliderDragStarted(), so the host sees one gesture for the whole movement.
void ReverseSlider::sliderValueChanged (juce::Slider*)
{
    if (param == nullptr)
        return;

    // A change outside a drag (a reset) is a complete gesture for the host by itself.
    if (! dragging)
        param->beginChangeGesture();

    param->setValueAndStore ((float) getValue(), ParamChangeSource::reverseSlider);

    if (! dragging)
        param->endChangeGesture();
}

void ReverseSlider::sliderDragStarted (juce::Slider*)
{
    if (param == nullptr)
        return;

    // Set for the length of the drag, so that sliderValueChanged() doesn't open a second gesture
    // inside this one.
    dragging = true;
    engine.getUndoManager().beginNewTransaction ("Param Slider Drag");
    param->beginChangeGesture();
}

void ReverseSlider::sliderDragEnded (juce::Slider*)
{
    if (param == nullptr)
        return;

    dragging = false;
    param->endChangeGesture();
}

//==============================================================================
OTTCompParamSlider::OTTCompParamSlider (Engine& e, EditorInterface& ed, const juce::String& paramId,
                                        const juce::Colour& accentColour)
    : ParamControlBase (e, ed, paramId, accentColour)
{
    setSliderStyle (juce::Slider::LinearBar);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderSnapsToMousePosition (false);
    setMouseCursor (enabledCursor);
    startAnimationTimer (50);
}

OTTCompParamSlider::~OTTCompParamSlider()
{
    // Stops the timer before the members go away, so no tick reaches a partly destroyed slider.
    AnimationTimer::stopTimer();
}

// Stores both members or resets both: a non-null meters therefore implies a valid bandIndex, which
// advanceAnimation() relies on when indexing. Only the pointer is kept, so the meters must stay
// alive until they are replaced or the slider is gone.
void OTTCompParamSlider::setMeters (const CompressorBandMeters* newMeters, int band)
{
    const bool valid = newMeters != nullptr && band >= 0 && band < CompressorBandMeters::numBands;
    meters = valid ? newMeters : nullptr;
    bandIndex = valid ? band : -1;
}

void OTTCompParamSlider::advanceAnimation()
{
    if (meters != nullptr)
    {
        const auto lo = getMinimum(), hi = getMaximum();
        // Readings are limited to the slider's range before conversion, which keeps both markers
        // within 0 to 1. The two relaxed loads are independent, so they may come from different
        // updates of the meters.
        const auto bandState = juce::jlimit (lo, hi, (double) meters->state[(size_t) bandIndex].load (std::memory_order_relaxed));
        const auto bandReading = juce::jlimit (lo, hi, (double) meters->reading[(size_t) bandIndex].load (std::memory_order_relaxed));
        meterMarker = (float) valueToProportionOfLength (bandState);
        meterBar = (float) valueToProportionOfLength (bandReading);
    }

    repaint();
}

void OTTCompParamSlider::resized()
{
    // One full-range drag equals the bar's length. A zero size, as before the first layout, is
    // skipped because JUCE requires a positive distance.
    if (getSliderStyle() == juce::Slider::LinearBar && getWidth() != 0)
        setMouseDragSensitivity (getWidth());
    else if (getSliderStyle() == juce::Slider::LinearBarVertical && getHeight() != 0)
        setMouseDragSensitivity (getHeight());

    positionMacroDot();
}

void OTTCompParamSlider::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto p = proportionOf (*this);
    const auto hw = (float) handleWidth;
    // The handle's left edge travels over the width less the handle, so it stays inside the bar.
    // With a width of 200, a 10 px handle and a proportion of 0.5, t is 95: accent fills 0 to 95,
    // the handle 95 to 105 and green the rest.
    const auto t = juce::jmax (0.0f, (W - hw) * p);

    g.setColour (blended (accent));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, t, H));
    auto handleColour = Palette::control;

    if (isMouseButtonDown() && isEnabled())
        handleColour = handleColour.brighter (0.2f);

    g.setColour (blended (handleColour));
    g.fillRect (juce::Rectangle<float> (t, 0.0f, hw, H));
    g.setColour (blended (Palette::green));
    g.fillRect (juce::Rectangle<float> (t + hw, 0.0f, juce::jmax (0.0f, W - t - hw), H));
    g.setColour (blended (Palette::accent));
    // The bar is anchored on the left and shortens as the reading rises: at a meterBar of 0.25 it
    // covers 75% of the width.
    g.fillRect (juce::Rectangle<float> (0.0f, (H - 8.0f) / 2.0f, juce::jmax (0.0f, W * (1.0f - meterBar)), 8.0f));
    g.setColour (blended (Palette::text));
    // Scaling by the width less 6 px keeps the whole 6 px marker visible at both ends.
    g.fillRect (juce::Rectangle<float> (juce::jmax (0.0f, (W - 6.0f) * meterMarker), (H - 16.0f) / 2.0f, 6.0f, 16.0f));
}
} // namespace brc
