/*
 * Draws a module name and a caret whose colour follows an animated on-state, over a pill-shaped
 * child that fades with the pointer. setOn jumps or starts a timer, whose ticks advance the state
 * and repaint. Painting has two steps: paintButton hands the current colour to the pill, then
 * paintOverChildren draws text and caret above it, in boxes worked out from the present size and
 * text.
 */
#include "ui/fx/ModuleLabelButton.h"

#include "core/Colours.h"
#include "params/AudioParam.h"
#include "ui/fx/FXIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
    constexpr int textStyle = 24;
    constexpr float sideInset = 8.0f;
    constexpr float chevronMax = 12.0f;
} // namespace

ModuleLabelButtonBackground::ModuleLabelButtonBackground()
{
    // The pill covers the whole button, which would otherwise lose hover and clicks to it.
    setInterceptsMouseClicks (false, false);
}

void ModuleLabelButtonBackground::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.5f);
}

//==============================================================================
ModuleLabelButton::ModuleLabelButton (Engine& e, RoundedButton* power, ChoiceParam* nameParameter, juce::Colour c) :
    juce::Button ("default"), engine (e), powerButton (power), colour (c)
{
    onState.duration = 0.1f;
    onState.snap (false);

    if (nameParameter != nullptr)
        setButtonText (nameParameter->getChoices()[nameParameter->getIndex()]);

    background = std::make_unique<ModuleLabelButtonBackground>();
    // Added without being made visible, so the pill first appears when mouseEnter fades it in.
    addChildComponent (*background);

    chevron = brc::Drawable::create (FXIcons::createCaretDown());
    chevron->setColour (colour);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addListener (this);
}

ModuleLabelButton::~ModuleLabelButton()
{
    removeListener (this);
    // The desktop's animator is shared and outlives this button, so a fade still running is
    // dropped where it stands.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (background.get(), false);
}

void ModuleLabelButton::setOn (bool on, bool animate)
{
    if (animate)
    {
        onState.restart (on);
        // At 50 Hz the 0.1 s run takes about five ticks.
        startAnimationTimer (50);
    }
    else
    {
        // Ends a running animation first, so no later tick advances the snapped state.
        stopTimer();
        onState.snap (on);
    }

    repaint();
}

void ModuleLabelButton::advanceAnimation()
{
    onState.advance (deltaSeconds);

    // Tested after the advance, and the repaint follows either way, so the final position is drawn
    // too.
    if (onState.isResting())
        stopTimer();

    repaint();
}

juce::Colour ModuleLabelButton::getCurrentColour() const
{
    return Palette::control.interpolatedWith (colour, onState.position);
}

float ModuleLabelButton::getTextWidth() const
{
    return getFont (textStyle).getStringWidthFloat (getButtonText());
}

juce::Rectangle<float> ModuleLabelButton::getTextBox() const
{
    auto content = getLocalBounds().toFloat();
    // Inside the argument content is still untrimmed: a width of 100 gives x = 8 and width 84, an
    // inset of 8 on both sides.
    content = content.withTrimmedLeft (sideInset).withWidth (juce::jmax (0.0f, content.getWidth() - 2.0f * sideInset));
    const auto h = content.getHeight();
    return { content.getX(), content.getY(), juce::jmin (content.getWidth(), getTextWidth()), h - juce::jmin (h, 1.0f) };
}

juce::Rectangle<float> ModuleLabelButton::getChevronBox() const
{
    auto content = getLocalBounds().toFloat();
    content = content.withTrimmedLeft (sideInset).withWidth (juce::jmax (0.0f, content.getWidth() - 2.0f * sideInset));
    const auto remaining = content.getWidth() - getTextBox().getWidth();
    // The caret gets what the text leaves, up to 12 px: with 84 px of content, a 78 px text leaves
    // 6, and a text of 84 or more leaves 0, which paintOverChildren skips.
    const auto size = juce::jmax (0.0f, juce::jmin (remaining, chevronMax));
    return { content.getRight() - size, content.getY() + 1.0f, size, content.getHeight() };
}

void ModuleLabelButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    juce::Desktop::getInstance().getAnimator().fadeIn (background.get(), 100);
}

void ModuleLabelButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    juce::Desktop::getInstance().getAnimator().fadeOut (background.get(), 100);
}

void ModuleLabelButton::resized()
{
    background->setBounds (getLocalBounds());
}

void ModuleLabelButton::paintButton (juce::Graphics&, bool, bool)
{
    // The hover pill is a child; the text and caret go over it (paintOverChildren).
    const auto pill = getCurrentColour().withAlpha (0.2f);
    // The pill is not opaque, so repainting it also redraws this button; without the comparison
    // each paint would request another.
    if (background->colour != pill)
    {
        background->colour = pill;
        background->repaint();
    }
}

void ModuleLabelButton::paintOverChildren (juce::Graphics& g)
{
    const auto c = getCurrentColour();

    g.setColour (c);
    g.setFont (getFont (textStyle));
    g.drawText (getButtonText(), getTextBox(), juce::Justification::centredLeft, true);

    const auto box = getChevronBox();
    if (chevron && box.getWidth() > 0.0f)
    {
        chevron->setColour (c);
        chevron->get()->drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);
    }
}
} // namespace brc
