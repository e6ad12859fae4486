/*
 * Turns JUCE button state into two animated positions, hover and toggle, and paints buttons from
 * them. State changes arrive in buttonStateChanged and valueChanged, which either restart a
 * position or snap it. A single timer advances both and asks for repaints, and the colour methods
 * read the positions again at each paint. Icons are child components, so resized() places them
 * while painting only tints them and sets their opacity. The tab-like button at the end instead
 * fades a child layer through JUCE's component animator and draws its text above its children.
 */
#include "ui/toolkit/controls/RoundedButton.h"

#include "core/Colours.h"
#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Walks from the component itself up through its parents, so the result depends on where it sits
// now. Callers must handle null, which is returned outside an editor.
EditorInterface* findEditor (juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<EditorInterface*> (c))
            return editor;

    return nullptr;
}

// p = 0 gives from and p = 1 gives to; lerp (B, A, 0.25) is B moved a quarter of the way to A.
juce::Colour lerp (juce::Colour from, juce::Colour to, float p)
{
    return from.interpolatedWith (to, p);
}
} // namespace

void showHelpTextFor (juce::Component& component, const juce::String& text)
{
    if (text.isEmpty())
        return;

    if (auto* editor = findEditor (component))
        editor->showHelpText (text.toRawUTF8(), true);
}

void hideHelpTextFor (juce::Component& component, const juce::String& text)
{
    // A component without help text leaves the bar alone instead of hiding whatever is shown
    // there.
    if (text.isEmpty())
        return;

    if (auto* editor = findEditor (component))
        editor->hideHelpText (true);
}

//==============================================================================
AnimatedButton::AnimatedButton (Engine& engineToUse, const juce::String& name)
    : juce::Button (name), engine (engineToUse)
{
    hover.duration = 0.1f;
    toggle.duration = 0.1f;
    hover.snap (false);
    toggle.snap (false);

    addListener (this);
    // Shares the button's own toggle value. Listening starts after referTo, because referTo
    // notifies listeners already attached, and that would use up the first-change snap during
    // construction.
    toggleSource.referTo (getToggleStateValue());
    toggleSource.addListener (this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

AnimatedButton::~AnimatedButton()
{
    // The timer stops first, so no tick can reach advanceAnimation while the values it advances
    // are being destroyed.
    stopTimer();
    toggleSource.removeListener (this);
    removeListener (this);
}

void AnimatedButton::mouseEnter (const juce::MouseEvent& e)
{
    // A string_view need not end in a null character, so the length is passed along.
    showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
    juce::Button::mouseEnter (e);
}

void AnimatedButton::mouseExit (const juce::MouseEvent& e)
{
    hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
    juce::Button::mouseExit (e);
}

void AnimatedButton::buttonStateChanged()
{
    // An owner may point the toggle state at another source (a sample's "loopEnabled"): the
    // toggle look follows the state there, from the change that brought it here on.
    if (! toggleSource.refersToSameSourceAs (getToggleStateValue()))
    {
        // The listener is off while the value is redirected, since referTo would notify it. The
        // call to valueChanged below then handles the switch exactly once.
        toggleSource.removeListener (this);
        toggleSource.referTo (getToggleStateValue());
        toggleSource.addListener (this);
        valueChanged (toggleSource);
    }

    // Pressed counts as hovered too, so pressing a button that already rests in its hovered look
    // changes nothing.
    const bool over = getState() != juce::Button::buttonNormal;

    if (hover.rising == over && hover.isResting())
        return;

    // Only a change that starts from the exact opposite end animates. If the pointer leaves when
    // hover has reached 0.4, the position is not 1, so hover snaps to 0 rather than running back.
    if (animateChanges && hover.position == (over ? 0.0f : 1.0f))
    {
        hover.restart (over);
        startAnimationTimer (50);
    }
    else
    {
        hover.snap (over);
    }

    repaint();
}

// The first notice only adopts the current state. After that, a change from rest animates, while
// one that arrives during a transition snaps to the new state.
void AnimatedButton::valueChanged (juce::Value&)
{
    const bool on = getToggleState();

    if (! toggleAttached)
    {
        toggleAttached = true;
        toggle.snap (on);
    }
    else if (animateChanges && toggle.isResting() && toggle.rising != on)
    {
        toggle.restart (on);
        startAnimationTimer (50);
    }
    else if (toggle.rising != on || ! toggle.isResting())
    {
        toggle.snap (on);
    }

    repaint();
    // Re-arms animation after each toggle notice, so an owner's animateChanges = false lasts only
    // until the next one. Hover changes obey the same flag.
    animateChanges = true;
}

void AnimatedButton::advanceAnimation()
{
    if (! hover.isResting())
        hover.advance (deltaSeconds);

    if (! toggle.isResting())
        toggle.advance (deltaSeconds);

    // Both values share the timer. Stopping when just one rests would freeze the other halfway.
    // The repaint below still draws the final positions.
    if (hover.isResting() && toggle.isResting())
        stopTimer();

    repaint();
}

// Detaches the listener so valueChanged cannot start a transition during the call, then snaps the
// value itself. A notice delivered later finds the toggle resting on the right side and merely
// repaints. Hover changes handled inside setToggleState snap as well, because animateChanges is
// off meanwhile.
void AnimatedButton::setToggleStateInstantly (bool state, juce::NotificationType notification)
{
    const bool wasAnimating = animateChanges;
    animateChanges = false;
    toggleSource.removeListener (this);
    setToggleState (state, notification);
    toggleSource.addListener (this);
    // Marks the first change as done, so the next one can animate.
    toggleAttached = true;
    toggle.snap (state);
    repaint();
    animateChanges = wasAnimating;
}

//==============================================================================
RoundedButton::RoundedButton (Engine& engineToUse, const juce::String& name)
    : AnimatedButton (engineToUse, name),
      font (getFont (15)),
      onContentColour (Palette::textDim), offContentColour (Palette::textDim),
      onFillColour (Palette::text.withAlpha (0.1f)), offFillColour (Palette::text.withAlpha (0.1f)),
      fadedColour (Palette::control),
      mainColour (Palette::textDim), secondColour (Palette::textDim), thirdColour (Palette::textDim)
{
}

RoundedButton::~RoundedButton() = default;

// The toggle position as the painting sees it: with invertToggleLook, 0.25 becomes 0.75. Code that
// tests getToggleState() directly is not inverted.
float RoundedButton::t() const noexcept
{
    return invertToggleLook ? 1.0f - toggle.position : toggle.position;
}

bool RoundedButton::toggleable() const
{
    return isToggleable() || getClickingTogglesState();
}

// In layout 0 the parts add up: with the default paddings and icon size, a 40 pixel text and an
// icon give 32 + 40 + 5 + 16 = 93, and a chevron adds 14 more. Layout 1 stacks icon and text, so
// the wider one counts. Other layouts return 0, meaning no ideal width.
int RoundedButton::getIdealWidth() const
{
    const auto w = font.getStringWidthFloat (getButtonText());

    if (iconLayout == 1)
        return juce::roundToInt (2.0f * paddingX + juce::jmax (w, iconSize));

    if (iconLayout == 0)
    {
        auto content = w;

        if (icon1.present)
            content += iconGap + iconSize;

        if (chevron.present)
            content += 8.0f + 4.0f + 2.0f;

        return juce::roundToInt (2.0f * paddingX + content);
    }

    return 0;
}

int RoundedButton::getIdealHeight() const
{
    const auto h = font.getHeight();

    if (iconLayout == 1)
        return juce::roundToInt (2.0f * paddingY + h + iconGap + iconSize);

    if (iconLayout == 0)
        return juce::roundToInt (2.0f * paddingY + (icon1.present ? juce::jmax (h, iconSize) : h));

    return 0;
}

juce::Rectangle<float> RoundedButton::getContentArea() const
{
    const auto b = getLocalBounds().toFloat();
    return { b.getX() + paddingX, b.getY() + paddingY, juce::jmax (0.0f, b.getWidth() - 2.0f * paddingX),
             juce::jmax (0.0f, b.getHeight() - 2.0f * paddingY) };
}

// With a text or chevron, layout 0 reserves a column of at most iconSize at one side, and layout 1
// a square at the top. With neither, or in another layout, the icon gets the whole content area.
juce::Rectangle<float> RoundedButton::getIconBounds() const
{
    const auto c = getContentArea();
    const bool hasText = getButtonText().isNotEmpty() || chevron.present;

    if (iconLayout == 1 && hasText)
        return { c.getCentreX() - iconSize * 0.5f, c.getY() + (juce::jmin (c.getHeight(), iconSize) - iconSize) * 0.5f,
                 iconSize, iconSize };

    if (iconLayout == 0 && hasText)
    {
        const auto w = juce::jmin (c.getWidth(), iconSize);
        return { iconOnRight ? c.getRight() - w : c.getX(), c.getY(), w, c.getHeight() };
    }

    return c;
}

// An empty slot passes through unchanged, so callers need not test it first.
void RoundedButton::clearIcon (IconSlot& slot)
{
    if (slot.drawable != nullptr && slot.drawable->get() != nullptr)
        removeChildComponent (slot.drawable->get());

    slot.drawable.reset();
    slot.present = false;
    slot.inset = 0;
}

// The drawable must not be null. The slot owns a copy, so the caller's drawable may go away
// afterwards.
void RoundedButton::attachIcon (IconSlot& slot, const juce::Drawable* drawable, int inset)
{
    slot.drawable = Drawable::create (drawable->createCopy());
    slot.drawable->setColour (mainColour);
    slot.present = true;
    slot.inset = inset;

    if (auto* inner = slot.drawable->get())
    {
        // The icon must let the mouse through, or it would take the hover and clicks meant for the
        // button under it.
        inner->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (inner);
    }
}

void RoundedButton::setIcon (const juce::Drawable* drawable, int inset)
{
    clearIcon (icon1);

    if (drawable == nullptr)
        return;

    attachIcon (icon1, drawable, inset);
    // A new icon has no position until resized() runs, and attaching it does not change the
    // button's size, so the layout is called by hand.
    resized();
}

void RoundedButton::setIcons (const juce::Drawable* onIcon, int onInset, const juce::Drawable* offIcon, int offInset)
{
    clearIcon (icon1);
    clearIcon (icon2);

    if (onIcon == nullptr || offIcon == nullptr)
        return;

    attachIcon (icon1, onIcon, onInset);
    attachIcon (icon2, offIcon, offInset);
    resized();
}

void RoundedButton::setShowDropdownArrow (bool show)
{
    if (show == chevron.present)
        return;

    if (! show)
    {
        clearIcon (chevron);
        return;
    }

    // The caret may be a local, because attachIcon copies it.
    auto caret = Icons::createDrawable (Icons::Svg::dropdownCaret);
    attachIcon (chevron, caret.get(), 0);
    resized();
}

// The switch works on h (hover) and tt (toggle look), both 0 to 1. Disabled buttons get a flat
// colour before it, except style 1, which keeps its hover blend.
juce::Colour RoundedButton::getFillColour() const
{
    const auto A = mainColour, B = secondColour;
    const auto h = hover.position;
    const auto tt = t();
    const bool on = getToggleState();
    const bool clickToggles = getClickingTogglesState();

    if (! isEnabled() && buttonStyle != 1)
        return buttonStyle == 12 ? juce::Colours::transparentBlack : Palette::control;

    switch (buttonStyle)
    {
        case 0: return lerp (A, A.withAlpha (0.2f), h);
        case 1: return lerp (A.withAlpha (0.0f), A, h);
        // A button that toggles on click is tinted by its toggle position, another by hover. The
        // opacity peaks at 0.2, so halfway it is 0.1.
        case 2: return A.withAlpha (0.2f * (clickToggles ? tt : h));
        case 3:
        // The toggle picks the hue but hover sets the opacity, so nothing shows until the pointer
        // is over the button.
        case 5: return lerp (B, A, tt).withAlpha (0.2f * h);
        case 4: return juce::Colours::transparentBlack;
        case 6:
        case 9:
        case 10:
        {
            const auto c = lerp (B, A, tt);
            // Hover darkens an on button and brightens an off one.
            return on ? c.darker (0.1f * h) : c.brighter (0.1f * h);
        }
        // Off, the body is a faint hover tint of A; as the toggle rises it becomes solid A.
        case 7: return lerp (A.withAlpha (0.2f * h), A, tt);
        case 8: return juce::Colours::transparentBlack;
        case 11: return lerp (A, fadedColour, alpha).withMultipliedAlpha (0.2f * h);
        // The on or off colour switches at once; only the opacity is animated, by hover.
        case 12: return (on ? onFillColour : offFillColour).withMultipliedAlpha (h);
        default: return Palette::accent;
    }
}

juce::Colour RoundedButton::getContentColour() const
{
    const auto A = mainColour, B = secondColour, C = thirdColour;
    const auto h = hover.position;
    const auto tt = t();
    const bool on = getToggleState();
    // Buttons that toggle on click take their content colour from the toggle, others from hover.
    const auto byClick = getClickingTogglesState() ? tt : h;
    juce::Colour c;

    if (! isEnabled())
        c = Palette::control.brighter (0.4f);
    else
        switch (buttonStyle)
        {
            case 0: c = lerp (B, A, h); break;
            case 1: c = lerp (Palette::textDim, Palette::text, h); break;
            case 2:
            case 3:
            case 8:
                // With three colours, an on button blends from C to A by toggle and an off button
                // from B to C by hover.
                c = threeColourContent ? (on ? lerp (C, A, tt) : lerp (B, C, h)) : lerp (B, A, byClick);
                break;
            case 4: c = lerp (B, A, byClick).brighter (0.9f * h); break;
            case 5: c = on ? lerp (B, C, h) : lerp (C, A, tt); break;
            case 6: c = lerp (A, B, tt); break;
            // When on, the content moves towards the background colour as the fill turns into
            // solid A, which keeps the two apart.
            case 7: c = on ? lerp (A, Palette::background, byClick) : lerp (B, A, byClick); break;
            case 9: c = lerp (Palette::text, Palette::background, tt); break;
            case 10: c = lerp (Palette::textDim, Palette::background, tt); break;
            case 11: c = lerp (B, A, juce::jmax (h, tt)); break;
            case 12: c = lerp (offContentColour, onContentColour, tt); break;
            default: c = Palette::textDim; break;
        }

    // The fade comes last, so it also applies to the disabled colour: alpha 0 keeps c and 1 gives
    // fadedColour.
    return lerp (c, fadedColour, alpha);
}

// JUCE's highlighted and down flags are ignored, since the animated hover position takes their
// place. The body is drawn first so the text lands on top.
void RoundedButton::paintButton (juce::Graphics& g, bool, bool)
{
    paintBackground (g);
    paintContent (g);
}

void RoundedButton::paintBackground (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat();
    // A pill's radius is half its height, so a 24 pixel high button gets 12.
    const auto radius = pillShape ? body.getHeight() * 0.5f : cornerRadius;

    if (buttonStyle != 4)
    {
        auto fillArea = body;

        if (insetFill && icon1.present)
            fillArea = fillArea.reduced ((float) icon1.inset);

        g.setColour (getFillColour());
        g.fillRoundedRectangle (fillArea, radius);
    }

    if (! isEnabled() && buttonStyle != 1)
        return;

    juce::Colour outline;
    bool drawOutline = false;
    const auto tt = t();

    if (buttonStyle == 1)
    {
        outline = isEnabled() ? mainColour : juce::Colours::white.withAlpha (0.6f);
        drawOutline = true;
    }
    else if (buttonStyle == 2 && toggleable())
    {
        // The outline's opacity is the hover position, so it appears only under the pointer; style
        // 7 below shows its outline permanently.
        outline = lerp (secondColour, mainColour, tt).withAlpha (hover.position);
        drawOutline = true;
    }
    else if (buttonStyle == 7 && toggleable())
    {
        outline = lerp (secondColour, mainColour, tt);
        drawOutline = true;
    }

    if (drawOutline)
    {
        const auto th = outlineThickness;
        g.setColour (outline);
        // A stroke is centred on its path, so the path moves in by half the thickness; otherwise
        // the outer half would be clipped at the bounds.
        g.drawRoundedRectangle (body.getX() + th * 0.5f, body.getY() + th * 0.5f, body.getWidth() - th,
                                body.getHeight() - th, radius, th);
    }
}

void RoundedButton::paintContent (juce::Graphics& g)
{
    const auto content = getContentColour();

    // Children are drawn after their parent's paint, so a tint set here shows in the same frame as
    // the text in that colour.
    for (auto* slot : { &chevron, &icon1, &icon2, &hoverIcon })
        if (slot->present && slot->drawable != nullptr)
            slot->drawable->setColour (content);

    const auto tt = t();

    if (icon2.present && icon1.drawable != nullptr && icon2.drawable != nullptr)
    {
        // Cross-fades the two state icons: at tt = 0.25 the on icon has opacity 0.25 and the off
        // icon 0.75.
        icon1.drawable->get()->setAlpha (tt);
        icon2.drawable->get()->setAlpha (1.0f - tt);
    }

    if (hoverIcon.present && icon1.drawable != nullptr && hoverIcon.drawable != nullptr)
    {
        // Runs after the state cross-fade, so with a hover icon present, hover alone decides the
        // first icon's opacity.
        icon1.drawable->get()->setAlpha (1.0f - hover.position);
        hoverIcon.drawable->get()->setAlpha (hover.position);
    }

    const auto label = getButtonText();

    if (label.isEmpty())
        return;

    auto area = getContentArea();
    auto justification = juce::Justification::centred;

    if (iconLayout == 0)
    {
        if (icon1.present)
        {
            // The cut is limited to the available width, so the text area never becomes negative.
            // With defaults, a 100 pixel area loses 21 to the icon and 14 to a chevron, leaving 65
            // for the text.
            const auto cut = juce::jmin (area.getWidth(), iconGap + iconSize);
            area.setWidth (area.getWidth() - cut);

            if (! iconOnRight)
                area.setX (area.getX() + cut);
        }

        if (chevron.present)
            area.setWidth (area.getWidth() - juce::jmin (area.getWidth(), chevronWidth + 6.0f));

        // With an icon but no chevron, the text is pushed to the right end of its area instead of
        // being centred.
        if (icon1.present && ! chevron.present)
            justification = juce::Justification::centredRight;
    }
    else if (iconLayout == 1)
    {
        // setTop keeps the bottom edge, so the icon's room comes off the top; the chevron's is
        // taken from the bottom below.
        if (icon1.present)
            area.setTop (area.getY() + juce::jmin (area.getHeight(), iconGap + iconSize));

        if (chevron.present)
            area.setHeight (area.getHeight() - juce::jmin (area.getHeight(), chevronHeight + 6.0f));
    }

    g.setColour (content);
    g.setFont (font);
    g.drawText (label, area, justification, true);
}

// Shrinks the area by the slot's inset on each side, then shifts it: a 16 pixel square with inset
// 2 leaves 12. The drawable is scaled to fit with its proportions kept.
void RoundedButton::placeIcon (IconSlot& slot, juce::Rectangle<float> area, juce::Point<float> offset)
{
    if (! slot.present || slot.drawable == nullptr || slot.drawable->get() == nullptr)
        return;

    const auto inset = (float) slot.inset;
    auto r = juce::Rectangle<float> (area.getX() + inset, area.getY() + inset, juce::jmax (0.0f, area.getWidth() - 2.0f * inset),
                                     juce::jmax (0.0f, area.getHeight() - 2.0f * inset));
    r = r.translated (offset.x, offset.y);

    // An empty target gives no usable scale, so the previous transform stays.
    if (! r.isEmpty())
        slot.drawable->get()->setTransformToFit (r, juce::RectanglePlacement::centred);
}

void RoundedButton::resized()
{
    // The three icons share one area, so cross-fading icons overlap; only their insets and offsets
    // differ.
    const auto iconArea = getIconBounds();
    placeIcon (icon1, iconArea, iconOffsets[0]);
    placeIcon (icon2, iconArea, iconOffsets[1]);
    placeIcon (hoverIcon, iconArea, iconOffsets[2]);

    if (! chevron.present)
        return;

    const auto c = getContentArea();
    juce::Rectangle<float> area;

    if (iconLayout == 1)
    {
        // h can turn negative when the content is under 2 pixels high. The jmax below makes it 0,
        // and placeIcon then skips the empty area.
        const auto h = juce::jmin (chevronHeight, c.getHeight() - 2.0f);
        area = { c.getX(), c.getBottom() - 2.0f - h, c.getWidth(), juce::jmax (0.0f, h) };
    }
    else if (iconLayout == 0)
    {
        if (icon1.present && iconOnRight)
        {
            // The chevron goes to the left of a right-hand icon: with the defaults its right edge
            // is 5 + 16 + 2 = 23 pixels inside the content edge.
            const auto right = c.getRight() - (iconGap + iconSize + 2.0f);
            const auto w = juce::jmax (0.0f, juce::jmin (chevronWidth, right - c.getX() - 4.0f));
            area = { right - w, c.getY(), w, c.getHeight() };
        }
        else
        {
            const auto w = juce::jmax (0.0f, juce::jmin (chevronWidth, c.getWidth() - 2.0f));
            // Without a right-hand icon it ends 2 pixels inside the content edge.
            area = { c.getRight() - 2.0f - w, c.getY(), w, c.getHeight() };
        }
    }
    else
    {
        area = c;
    }

    placeIcon (chevron, area, {});
}

//==============================================================================
FadingBackground::FadingBackground()
{
    // The layer covers the whole button, so it must let the mouse through.
    setInterceptsMouseClicks (false, false);
}

void FadingBackground::paint (juce::Graphics& g)
{
    juce::Path p;
    const auto b = getLocalBounds().toFloat();
    // A path is used because each corner can be rounded or square on its own.
    p.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), b.getHeight(), cornerRadius, cornerRadius, roundTopLeft,
                           roundTopRight, roundBottomLeft, roundBottomRight);
    g.setColour (colour);
    g.fillPath (p);
}

FadingBorder::FadingBorder()
{
    setInterceptsMouseClicks (false, false);
}

void FadingBorder::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> ((float) getWidth() - thickness, 0.0f, thickness, (float) getHeight()));
}

//==============================================================================
IconTextButton::IconTextButton (const juce::String& name, const juce::Font& fontToUse, int mode)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted),
      font (fontToUse),
      textColour (Palette::textDim),
      hoverMode (mode)
{
    // JUCE would fill a toggled drawable button with this colour; a transparent one leaves the
    // look to the child layers.
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::white.withAlpha (0.0f));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Starts invisible, so the hover fade has something to raise.
    background.setAlpha (0.0f);
    addAndMakeVisible (background);
    addAndMakeVisible (border);
}

IconTextButton::~IconTextButton() = default;

// The icon is a square of the font height plus 1, followed by a 4 pixel gap: font height 14 and a
// 40 pixel text give 59.
float IconTextButton::getContentWidth() const
{
    const auto textWidth = font.getStringWidthFloat (getButtonText());
    return showIcon ? textWidth + font.getHeight() + 1.0f + 4.0f : textWidth;
}

juce::Rectangle<float> IconTextButton::getContentBounds() const
{
    const auto iconSide = showIcon ? font.getHeight() + 1.0f : 16.0f;
    return getLocalBounds().toFloat().withSizeKeepingCentre (getContentWidth(), iconSide);
}

// Overrides where JUCE puts the image: a square at the left end of the centred content, less the
// inset on each side.
juce::Rectangle<float> IconTextButton::getImageBounds() const
{
    const auto content = getContentBounds();
    const auto side = font.getHeight() + 1.0f;
    const auto i = (float) inset;
    return { content.getX() + i, content.getCentreY() - side * 0.5f + i, juce::jmax (0.0f, side - 2.0f * i),
             juce::jmax (0.0f, side - 2.0f * i) };
}

void IconTextButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseEnter (e);

    // Fades only the opacity to 1 in 100 ms, keeping the bounds. In other modes the pointer leaves
    // the layer alone.
    if (hoverMode == 0)
        juce::Desktop::getInstance().getAnimator().animateComponent (&background, background.getBounds(), 1.0f, 100,
                                                                     false, 0.5, 1.0);
}

void IconTextButton::mouseExit (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseExit (e);

    // The fade starts from the current opacity, so leaving early causes no jump.
    if (hoverMode == 0)
        juce::Desktop::getInstance().getAnimator().animateComponent (&background, background.getBounds(), 0.0f, 100,
                                                                     false, 0.5, 1.0);
}

// The toggled colour wins over the hover colour, and the fade applies to whichever was chosen.
juce::Colour IconTextButton::getCurrentTextColour() const
{
    juce::Colour c = textColour;

    if (getToggleState())
        c = toggledTextColour;
    else if (isMouseOver (true))
        c = hoverTextColour;

    return fade (c);
}

// The background layer is a child, so text drawn in the normal paint would end up beneath it.
void IconTextButton::paintOverChildren (juce::Graphics& g)
{
    g.setColour (getCurrentTextColour());
    g.setFont (font);

    if (! showIcon)
    {
        g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto content = getContentBounds();
    const auto textWidth = juce::jmin (content.getWidth(), font.getStringWidthFloat (getButtonText()));
    // The text takes the right end of the content: for 59 pixels with a 40 pixel text it starts at
    // 19, just past the icon and its gap.
    g.drawText (getButtonText(), content.withLeft (content.getRight() - textWidth), juce::Justification::centredRight,
                false);
}

void IconTextButton::resized()
{
    // The base class places the image through getImageBounds; the two layers then follow the new
    // size.
    juce::DrawableButton::resized();
    background.setBounds (getLocalBounds());
    border.setBounds (getLocalBounds());
}
} // namespace brc
