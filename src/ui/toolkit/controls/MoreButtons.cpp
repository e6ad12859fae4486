/*
 * Draws and animates the toolkit's remaining push buttons: a painted text button, an icon button
 * with a fading round background, and the sample-recording button. The text button works out its
 * look afresh on each paint from its kind, toggle state and pointer state. The icon button hands
 * its fade to the desktop animator, while the recording button runs its own timer. In the
 * recording button a state number and a hover flag pass through one method that picks the icon,
 * the text and the tint. The timer then moves the alpha values, and painting applies them to the
 * child components.
 */
#include "ui/toolkit/controls/MoreButtons.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// The recording glyph: a ring (black), a dot (red) and a white core, so each state can recolour
// the three parts.
constexpr const char* recordSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
    "<circle cx=\"12\" cy=\"12\" r=\"10\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/>"
    "<circle cx=\"12\" cy=\"12\" r=\"6\" fill=\"#e63226\"/><circle cx=\"12\" cy=\"12\" r=\"2\" fill=\"#ffffff\"/></svg>";

// Has to equal the dot colour written in recordSvg, because replaceColour swaps exact matches
// only. Changing one without the other would leave the dot in its original colour in all three
// icons.
const juce::Colour red { 0xffe63226 };
} // namespace

//==============================================================================
Button::Button (const juce::String& name, float extraValue, int buttonKind)
    : juce::Button (name), kind (buttonKind), font (getFont (14)), extra (extraValue)
{
    // Stored on the component itself, these win over colours from a LookAndFeel. A caller restyles
    // one button by calling setColour after construction.
    const std::pair<int, juce::Colour> defaults[] = { { fillOnColourId, juce::Colours::white },
                                                       { fillOffColourId, juce::Colour (0xff808080) },
                                                       { outlineOnColourId, juce::Colours::black },
                                                       { outlineOffColourId, juce::Colours::black },
                                                       { textOnColourId, juce::Colours::black },
                                                       { textOffColourId, juce::Colours::black } };

    for (const auto& [id, colour] : defaults)
        if (! isColourSpecified (id))
            setColour (id, colour);

    // Starts just big enough for the name on one line; an owner that lays the button out replaces
    // this size.
    setSize (font.getStringWidth (name), juce::roundToInt (font.getHeight()));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Button::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A button that doesn't toggle counts as on here, so it uses the three "on" colours even
    // though its toggle state is false.
    const bool offLook = getClickingTogglesState() && ! getToggleState();
    auto fill = findColour (offLook ? fillOffColourId : fillOnColourId);
    auto outline = findColour (offLook ? outlineOffColourId : outlineOnColourId);
    auto textColour = findColour (offLook ? textOffColourId : textOnColourId);

    // The text-only kinds ignore the text colour ids. They test the toggle state directly, so a
    // kind 3 button that doesn't toggle is drawn in textDim.
    if (kind == 3 || kind == 5)
        textColour = getToggleState() ? Palette::accent : Palette::textDim;
    else if (kind == 4)
        textColour = Palette::accent;

    // A pressed button is normally highlighted too, so the press has to be tested first for its
    // stronger brightening to show.
    if (down)
    {
        fill = fill.brighter (0.13f);
        outline = outline.brighter (0.13f);
        textColour = textColour.brighter (0.8f);
    }
    else if (highlighted)
    {
        fill = fill.brighter (0.1f);
        outline = outline.brighter (0.1f);
        textColour = textColour.brighter (0.5f);
    }

    const auto b = getLocalBounds().toFloat();
    // Pulled in by half a pixel so the 1 px outline, centred on the path, stays inside the bounds.
    // At width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100. The clamp stops
    // a button narrower than 1 px from getting a negative size.
    const juce::Rectangle<float> r (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                    juce::jmax (0.0f, b.getHeight() - 1.0f));

    if (kind == 0 || kind == 1)
    {
        const auto corner = kind == 0 ? 2.0f : 16.0f;
        g.setColour (fill);
        g.fillRoundedRectangle (r, corner);
        g.setColour (outline);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }
    else if (kind == 2)
    {
        g.setColour (fill);
        g.fillEllipse (r);
        g.setColour (outline);
        g.drawEllipse (r, 1.0f);
    }

    g.setColour (textColour);
    g.setFont (font);
    // Long text wraps to two lines at most and may be squeezed to half its width before it is cut
    // off.
    g.drawFittedText (getButtonText(), getLocalBounds(),
                      kind == 4 || kind == 5 ? juce::Justification::centredLeft : juce::Justification::centred, 2, 0.5f);
}

//==============================================================================
IconButtonBackground::IconButtonBackground() : colour (Palette::panel)
{
    // Lets the pointer through to the button beneath. Otherwise the background would take the
    // hover and the clicks for itself.
    setInterceptsMouseClicks (false, false);
}

void IconButtonBackground::paint (juce::Graphics& g)
{
    g.setColour (colour.withAlpha (0.5f));
    g.fillEllipse (getLocalBounds().toFloat());
}

IconButtonWithHover::IconButtonWithHover (Engine& e, const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted), engine (e)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (background);
    // Child order is paint order, so the background has to lie behind the icon drawable.
    background.toBack();
}

void IconButtonWithHover::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    // The target bounds are the current ones, so only the alpha changes. mouseExit runs the same
    // animation towards 0, and an exit during the fade-in continues from the alpha reached so far.
    juce::Desktop::getInstance().getAnimator().animateComponent (&background, background.getBounds(), 1.0f, 100, false,
                                                                 0.5, 1.0);
    showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void IconButtonWithHover::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    juce::Desktop::getInstance().getAnimator().animateComponent (&background, background.getBounds(), 0.0f, 100, false,
                                                                 0.5, 1.0);
    hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void IconButtonWithHover::resized()
{
    juce::DrawableButton::resized();
    background.setBounds (getLocalBounds());
    // Begins transparent; mouseEnter is what raises the alpha. The order is set again below
    // because the base class handles its image children as well.
    background.setAlpha (0.0f);
    background.toBack();
}

//==============================================================================
RecordButton::RecordButton (Engine& e, const juce::String& name, std::function<void()> onMessageToUse)
    : juce::Button (name), engine (e), onMessage (std::move (onMessageToUse))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    background.colour = red;
    background.insetMode = 0;
    background.setAlpha (0.0f);
    addAndMakeVisible (background);

    // Builds one recoloured copy of the glyph. The replacements run in sequence, so a later one
    // also hits parts an earlier one has just painted. In the recording icon the ring turns red
    // first and then matches the dot's replacement, which is harmless because that replaces red
    // with red.
    const auto make = [] (juce::Colour ring, juce::Colour dot, juce::Colour core)
    {
        auto d = juce::Drawable::createFromImageData (recordSvg, strlen (recordSvg));
        d->replaceColour (juce::Colours::black, ring);
        d->replaceColour (red, dot);
        d->replaceColour (juce::Colours::white, core);
        return d;
    };

    idleIcon = make (Palette::control, red, juce::Colours::transparentBlack);
    waitingIcon = make (Palette::accent, Palette::accent, juce::Colour (0x33fcc400));
    recordingIcon = make (red, red, juce::Colour (0x33e63226));

    for (auto* icon : { idleIcon.get(), waitingIcon.get(), recordingIcon.get() })
    {
        // Icons and label ignore the mouse, so the whole surface acts as one button. The icons are
        // added hidden, and setState shows the one that fits.
        icon->setInterceptsMouseClicks (false, false);
        addChildComponent (icon);
    }

    hover.duration = 0.1f;
    hover.snap (false);
    label.setFont (getFont (3));
    label.setColour (juce::Label::textColourId, Palette::text);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    // Comes last because it touches all three icons and the label.
    setState (false);
}

RecordButton::~RecordButton()
{
    // Ends the ticks before the members that advanceAnimation uses are destroyed.
    stopTimer();
}

void RecordButton::setRecordState (int newState)
{
    // Values outside 0 to 3 are clamped, so -1 becomes idle and 7 becomes 3. The stored hover flag
    // is passed on so that a recording starting under a resting pointer reads "Cancel" at once.
    state = juce::jlimit (0, 3, newState);
    setState (hovered);
}

// Rebuilds the visible look from state and the given hover flag. It doesn't store the flag; the
// mouse handlers do that. All icons are hidden first, so exactly one is visible afterwards.
void RecordButton::setState (bool hoveredNow)
{
    for (auto* icon : { idleIcon.get(), waitingIcon.get(), recordingIcon.get() })
        icon->setVisible (false);

    label.setAlpha (1.0f);

    switch (state)
    {
        case 1:
            waitingIcon->setVisible (true);
            label.setText ("Waiting...", juce::dontSendNotification);
            // The pulse restarts at 0.7 and rising whenever this case runs, which includes the
            // pointer entering or leaving while waiting. The abs undoes a step left negative by an
            // earlier pulse.
            pulse = 0.7f;
            pulseStep = std::abs (pulseStep);
            startAnimationTimer (50);
            background.colour = Palette::accent.withAlpha (0.2f);
            break;
        case 2:
            recordingIcon->setVisible (true);
            label.setText (hoveredNow ? "Cancel" : "Recording...", juce::dontSendNotification);
            break;
        default:
            idleIcon->setVisible (true);
            label.setText ("Sample", juce::dontSendNotification);
            // State 3 shares the idle look but gets a fully transparent tint.
            background.colour = red.withAlpha (state == 0 ? 0.2f : 0.0f);
            break;
    }

    repaint();
}

void RecordButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);

    // State 3 starts no hover fade, though the help text still appears.
    if (state != 3)
    {
        hover.rising = true;
        startAnimationTimer (50);
    }

    showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
    hovered = true;
    setState (true);
}

void RecordButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    // Runs in every state, so a fade that began before a switch to state 3 still returns to rest.
    hover.rising = false;
    startAnimationTimer (50);
    hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
    hovered = false;
    setState (false);
}

void RecordButton::advanceAnimation()
{
    if (! hover.isResting())
        hover.advance (deltaSeconds);

    // The timer may stop only when the fade is done and nothing pulses. Stopping it in state 1
    // would freeze the pulse.
    if (hover.isResting() && (state == 0 || state == 3))
        stopTimer();

    if (state == 1)
    {
        // Turns the pulse round at either limit before stepping, so the step just below already
        // leads back inside. Having reached 1.0 or slightly more, it next falls by 0.03.
        if (pulse >= 1.0f || pulse <= 0.2f)
            pulseStep = -pulseStep;

        pulse += pulseStep;
        background.setAlpha (pulse);
    }

    repaint();
}

void RecordButton::paintButton (juce::Graphics&, bool, bool)
{
    label.setColour (juce::Label::textColourId, Palette::control.interpolatedWith (Palette::text, hover.position));

    // While waiting, the alpha belongs to the pulse in advanceAnimation, and writing it here would
    // overwrite that. In state 0 it follows the hover fade, and in states 2 and 3 it stays at 0.
    if (state != 1)
        background.setAlpha (state == 2 || state == 3 ? 0.0f : hover.position);
}

void RecordButton::resized()
{
    label.setBounds (32, 0, 80, getHeight());
    background.setBounds (getLocalBounds());

    // Centres a 20 px icon vertically: at height 40 it starts at y = 10. It spans x = 6 to 26,
    // leaving 6 px before the label at 32.
    for (auto* icon : { idleIcon.get(), waitingIcon.get(), recordingIcon.get() })
        icon->setTransformToFit (juce::Rectangle<float> (6.0f, (float) (getHeight() - 20) / 2.0f, 20.0f, 20.0f),
                                 juce::RectanglePlacement::centred);
}

void RecordButton::messageReceived (const Message&)
{
    // The message content is ignored and an empty callback is allowed.
    if (onMessage)
        onMessage();
}
} // namespace brc
