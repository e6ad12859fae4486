/*
 * Draws the left column of three page buttons, the name flag that slides between them, and the
 * logo button of the top bar. A click stores the page index and sends a change message; the change
 * callback reads the page back from storage and updates the buttons. Hovering a button places the
 * flag over it, and the flag passes its clicks on to that button. One timer drives both the colour
 * fade and the flag's slide, and advanceBy applies both. flaggedButton is set when the flag is
 * placed and cleared when it hides.
 */
#include "ui/editor/SideNavBar.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorIcons.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/PanelManager.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

#include <cmath>

namespace brc
{
namespace
{
// Colours of the icons that are off: white at alpha 0x99, which fades to alpha 0x66 while the
// PanelID::blob page is open.
const juce::Colour offWhite { 0x99ffffff };
const juce::Colour dimWhite { 0x66ffffff };
} // namespace

NavBarButton::NavBarButton (Engine& e, const juce::String& name) : juce::Button (name), engine (e)
{
}

// Fits the new path at once if the button has a size. In the SideNavBar constructor it has none
// yet, so the fit waits for the first layout.
void NavBarButton::setIcon (juce::Path newIcon, int newInset)
{
    icon = std::move (newIcon);
    inset = newInset;
    resized();
    repaint();
}

// Without repaintNow the colours are only stored and show at the next paint.
void NavBarButton::setColours (juce::Colour on, juce::Colour off, bool repaintNow)
{
    onColour = on;
    offColour = off;

    if (repaintNow)
        repaint();
}

void NavBarButton::resized()
{
    // A 48 x 48 button with inset 11 and xOffset -1 gives a 26 x 26 box at (10, 11). The jmax
    // calls keep the size from going negative when the button is smaller than its two insets.
    const juce::Rectangle<float> area ((float) (xOffset + inset), (float) inset, (float) juce::jmax (0, getWidth() - 2 * inset),
                                       (float) juce::jmax (0, getHeight() - 2 * inset));

    // The path itself is transformed, so each fit starts from the result of the last one. An empty
    // icon or box leaves it unchanged.
    if (! icon.isEmpty() && ! area.isEmpty())
        icon.applyTransform (icon.getTransformToScaleToFit (area, true, juce::Justification::centred));
}

void NavBarButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (getToggleState() ? onColour : offColour);
    g.fillPath (icon);
}

//==============================================================================
NavBarButtonFlag::NavBarButtonFlag (juce::Component* parent) : PopupComponentBetter (parent)
{
    font = getFont (20);
    font.setHeight (26.4f);
    setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Makes the flag look like the button it covers. The copied icon is already scaled for the button,
// so resized() refits it to the flag's own box even if the flag's bounds stay the same.
void NavBarButtonFlag::copyFrom (const NavBarButton& button)
{
    icon = button.icon;
    text = button.getName();
    inset = button.inset;
    xOffset = button.xOffset;
    resized();
    repaint();
}

// The flag lies over its button and takes the mouse there, so presses are handed on in the
// button's coordinates. With no target a press does nothing.
void NavBarButtonFlag::mouseDown (const juce::MouseEvent& e)
{
    if (target != nullptr)
        target->mouseDown (e.getEventRelativeTo (target));
}

void NavBarButtonFlag::mouseUp (const juce::MouseEvent& e)
{
    if (target != nullptr)
        target->mouseUp (e.getEventRelativeTo (target));
}

void NavBarButtonFlag::popupHidden()
{
    PopupComponentBetter::popupHidden();
    // A hidden flag must not keep pointing at a button; showFlagFor sets the target again.
    target = nullptr;
}

void NavBarButtonFlag::paint (juce::Graphics& g)
{
    juce::Path body;
    const auto b = getLocalBounds().toFloat();
    // The four flags are the top left, top right, bottom left and bottom right corners: only the
    // right side is rounded, the left side stays square.
    body.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), b.getHeight(), 16.0f, 16.0f, false, true, false, true);
    g.setColour (background);
    g.fillPath (body);
    g.setColour (foreground);
    g.fillPath (icon);
    // The text starts at x = 60, just right of the 48 px icon cell that begins at x = 8.
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (60, 0, juce::jmax (0, getWidth() - 60), getHeight()), juce::Justification::centred, false);
}

void NavBarButtonFlag::resized()
{
    // The icon sits in a 48 px cell, centred vertically. In a flag 56 px high, inset 11 gives a 26
    // px square 15 px from the top.
    const float side = (float) juce::jmax (0, 48 - 2 * inset);
    const juce::Rectangle<float> area ((float) (8 + inset + xOffset), (float) ((getHeight() - 48) / 2 + inset), side, side);

    if (! icon.isEmpty() && ! area.isEmpty())
        icon.applyTransform (icon.getTransformToScaleToFit (area, true, juce::Justification::centred));
}

//==============================================================================
SideNavBar::SideNavBar (Engine& e, EditorInterface& ed, PanelManager& p) : engine (e), editor (ed), panels (p)
{
    panels.addChangeListener (this);

    const char* names[] = { "Sound Design", "Blob", "Settings" };
    const EditorIcon icons[] = { EditorIcon::navSoundDesign, EditorIcon::navBlob, EditorIcon::navSettings };
    const int insets[] = { 11, 6, 10 };

    for (int i = 0; i < 3; ++i)
    {
        auto button = std::make_unique<NavBarButton> (engine, names[i]);
        // The first icon is drawn one pixel further left than the others.
        button->xOffset = i == 0 ? -1 : 0;
        button->setIcon (createEditorOutline (icons[i]), insets[i]);
        button->setClickingTogglesState (true);
        // A shared radio group keeps one button on at a time: switching one on switches the others
        // off.
        button->setRadioGroupId (1238);
        addAndMakeVisible (*button);
        auto* raw = button.get();
        // The lambda is stored in the button it points to, so raw stays valid for as long as the
        // lambda exists.
        button->onClick = [this, raw, i] { selectPanel (raw, i); };
        // The bar hears the buttons' enter and exit events here, and later the flag's too;
        // mouseEnter tells them apart by eventComponent.
        button->addMouseListener (this, false);
        buttons[(size_t) i] = std::move (button);
    }

    flag = std::make_unique<NavBarButtonFlag> (editor.getMainWindow());
    flag->addMouseListener (this, false);
    flag->onHide = [this] { flaggedButton = nullptr; };

    // The flag is a hidden child of the main window, not of this bar, so that it can reach past
    // the bar's edge. The bar still owns it through the unique_ptr.
    if (auto* mainWindow = editor.getMainWindow())
        mainWindow->addChildComponent (*flag);

    previousPage = currentPage;
    engine.getPresetManager().addPresetStateListener (this);
    // Needs the flag and all three buttons, as it writes colours into each of them.
    readColours();
    buttons[0]->setToggleState (true, juce::dontSendNotification);
    resized();
}

SideNavBar::~SideNavBar()
{
    stopTimer();
    engine.getPresetManager().removePresetStateListener (this);
    panels.removeChangeListener (this);

    if (flag != nullptr)
        flag->removeMouseListener (this);

    for (auto& b : buttons)
        b->removeMouseListener (this);
}

// Takes the colours from the current pack. The flag's background is the pack colour with 57 % of
// its saturation and 36 % of its brightness, so the icon and text in the full pack colour stand
// out against it.
void SideNavBar::readColours()
{
    packColour = MacroDropTarget::packColourOrAccent (engine);
    secondaryColour = engine.getCurrentPackSecondaryColour();
    derivedColour = packColour.withMultipliedSaturation (0.57f).withMultipliedBrightness (0.36f);
    flag->foreground = packColour;
    flag->background = derivedColour;
    flag->repaint();

    for (auto& b : buttons)
        b->setColours (packColour, offWhite, false);
}

void SideNavBar::presetStateReplaced (juce::ValueTree&)
{
    readColours();
}

void SideNavBar::selectPanel (NavBarButton* button, int index)
{
    // Switching radio buttons can also report a click for the button that goes off. Only the one
    // that is now on may store its page.
    if (button == nullptr || ! button->getToggleState())
        return;

    panels.panelsSettings.setProperty ("openedPanelID", index, nullptr);
    // Stored before the message goes out, because changeListenerCallback takes the page from this
    // storage and not from the message.
    engine.getPropertyStorage().setValue (PropertyStorage::openPanel, index);
    panels.sendChangeMessage();
}

void SideNavBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // previousPage still holds the old page during updateSelection, which compares the two to
    // choose the fade; it is brought up to date only afterwards.
    currentPage = EditorSettings::readOpenPanel (engine.getPropertyStorage(), PanelID::soundDesign);
    updateSelection();
    previousPage = currentPage;
}

void SideNavBar::startAnimations()
{
    // Both times are reset before the timer starts at 50 ticks a second, one every 20 ms.
    startTime = lastTickTime = nowMilliseconds();
    startTimerHz (50);
}

void SideNavBar::updateSelection()
{
    flag->foreground = packColour;
    flag->background = derivedColour;
    flag->repaint();

    // A stored page outside 0 to 2 has no button here and leaves the selection as it was.
    if (currentPage >= 0 && currentPage <= 2)
    {
        // No notification: a click message from here would run selectPanel, which would store the
        // page and send another change message.
        buttons[(size_t) currentPage]->setToggleState (true, juce::dontSendNotification);

        if (currentPage == PanelID::blob)
        {
            // No page change, so no fade: the value is snapped, and a step of zero seconds hands
            // the colours to the buttons.
            if (previousPage == PanelID::blob)
            {
                colourAnimation.snap (true);
                advanceBy (0.0);
            }
            else
            {
                colourAnimation.position = 0.0f;
                colourAnimation.rising = true;
                startAnimations();
            }
        }
        else if (previousPage == PanelID::blob)
        {
            // Leaving the page runs the fade backwards, from dimWhite to offWhite. Changes between
            // the other two pages start no fade.
            colourAnimation.position = 1.0f;
            colourAnimation.rising = false;
            startAnimations();
        }
    }

    resized();
}

void SideNavBar::advanceAnimation()
{
    advanceBy (deltaSeconds);
}

// One step of both animations. The values move first and are applied afterwards, so the tick that
// brings them to rest still shows their end state.
void SideNavBar::advanceBy (double seconds)
{
    for (auto* v : { &colourAnimation, &slideAnimation })
        if (! v->isResting())
            v->advance (seconds);

    // The timer is shared, so it may stop only when neither the fade nor the slide is still
    // running.
    if (colourAnimation.isResting() && slideAnimation.isResting())
        stopTimer();

    const auto off = offWhite.interpolatedWith (dimWhite, colourAnimation.position);

    for (auto& b : buttons)
        b->setColours (packColour, off, true);

    if (flaggedButton != nullptr)
    {
        const float v = juce::jlimit (0.0f, 1.0f, slideAnimation.position);
        // Smoothstep: slow at both ends. At v = 0.25, t is 2.5 * 0.0625 = 0.156, so an edge going
        // from 10 to 110 stands at 25. Equal ends return a unchanged, with no rounding.
        const float t = (3.0f - 2.0f * v) * v * v;
        auto mix = [t] (int a, int b) { return a == b ? a : (int) ((float) a + (float) (b - a) * t); };
        flag->setBounds (mix (flagStart.getX(), flagEnd.getX()), mix (flagStart.getY(), flagEnd.getY()),
                         mix (flagStart.getWidth(), flagEnd.getWidth()), mix (flagStart.getHeight(), flagEnd.getHeight()));
    }

    bool overAny = flag->isMouseOver (false);

    for (auto& b : buttons)
        overAny = overAny || b->isMouseOver (false);

    // Brings the flag back if it is not shown while the pointer is over it or a button.
    if (overAny && ! flag->isShown())
        flag->show (true);

    resized();
    repaint();
}

void SideNavBar::mouseEnter (const juce::MouseEvent& e)
{
    // Entering the bar itself or the flag must not move the flag; only a nav button does.
    if (e.eventComponent == this || e.eventComponent == flag.get())
        return;

    if (auto* button = dynamic_cast<NavBarButton*> (e.eventComponent))
        showFlagFor (button);
}

void SideNavBar::mouseExit (const juce::MouseEvent&)
{
    // Moving from a button onto the flag above it also sends an exit, so the flag hides only when
    // the pointer is over neither the flag nor a button.
    bool overAny = flag->isMouseOver (false);

    for (auto& b : buttons)
        overAny = overAny || b->isMouseOver (false);

    if (! overAny)
        flag->hide (true, true);
}

void SideNavBar::showFlagFor (NavBarButton* button)
{
    if (button == nullptr)
        return;

    flag->copyFrom (*button);
    flag->target = button;
    // 96 px are added to the text width for the icon cell and the margins.
    const int width = (int) std::ceil (flag->font.getStringWidthFloat (button->getName()) + 96.0f);
    // Centred on the button and 56 px high: a button 48 px high at y = 100 gives a flag from 96 to
    // 152.
    juce::Rectangle<int> rect (0, button->getY() + button->getHeight() / 2 - 28, width, 56);

    // The rectangle is in the bar's coordinates, but the flag's bounds are relative to its own
    // parent.
    if (auto* parent = flag->getParentComponent())
        rect = parent->getLocalArea (this, rect);

    // A flag that is already out slides from its last target to the new one; otherwise it appears
    // in place.
    if (flaggedButton != nullptr)
    {
        flagStart = flagEnd;
        flagEnd = rect;
        slideAnimation.position = 0.0f;
        slideAnimation.rising = true;
        startAnimations();
    }
    else
    {
        flagStart = flagEnd = rect;
        flag->setBounds (rect);
        flag->show (true);
    }

    flaggedButton = button;
}

void SideNavBar::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    box.items.add (juce::FlexItem (*buttons[0]).withWidth (48).withHeight (48).withMargin (juce::FlexItem::Margin (0, 0, 4, 0)));
    box.items.add (juce::FlexItem (*buttons[1]).withWidth (48).withHeight (48));
    // The two page buttons are centred as a pair and Settings is pinned 16 px above the bottom. At
    // a height of 600 they stand at y = 250, 302 and 536.
    box.performLayout (juce::Rectangle<int> (0, 16, getWidth(), juce::jmax (0, getHeight() - 32)));
    buttons[2]->setBounds (0, getHeight() - 64, getWidth(), 48);
}

//==============================================================================
OrvelleLogoButton::OrvelleLogoButton (Engine& e) : AnimatedButton (e, {})
{
    logo = Drawable::create (createEditorDrawable (EditorIcon::logo));
    arrow = Drawable::create (createEditorDrawable (EditorIcon::arrowUpRight));
    logo->setColour (Palette::text);
    arrow->setColour (Palette::text);

    // The logo links to the installed guide; without one it is only the logo (no hand, no
    // link arrow).
    linksToGuide = HelpMenu::isGuideAvailable();

    setMouseCursor (linksToGuide ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    onClick = [this] { if (linksToGuide) HelpMenu::openGuide(); };
}

void OrvelleLogoButton::resized()
{
    const float a = arrowSize;
    const auto b = getLocalBounds().toFloat();
    // The logo gives up arrowSize in width and height to leave the upper right corner to the
    // arrow. At 176 x 76 it gets 162 x 62 at (0, 7).
    logoArea = { b.getX(), b.getY() + a / 2.0f, juce::jmax (0.0f, b.getWidth() - a), juce::jmax (0.0f, b.getHeight() - a) };
    largeArrowArea = { b.getRight() - a - 2.0f, b.getY() + 6.0f, a, a };
    // The start of the arrow's path is a 2 x 2 spot whose centre lies 14 px left of and 14 px
    // below that of the large arrow, so the arrow grows along a 45 degree diagonal.
    smallArrowArea = { largeArrowArea.getX() + 6.0f - a, largeArrowArea.getY() + 6.0f + a, juce::jmax (0.0f, a - 12.0f),
                       juce::jmax (0.0f, a - 12.0f) };
}

void OrvelleLogoButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto colour = highlighted ? Palette::text.darker (0.2f) : Palette::text;
    logo->setColour (colour);
    arrow->setColour (colour);
    logo->get()->drawWithin (g, logoArea, juce::RectanglePlacement::centred, 1.0f);
    const float h = hover.position;
    // Blends position and size by the hover value. In a 176 x 76 button, h = 0.5 gives an 8 x 8
    // arrow at (156, 16), halfway between (152, 26) and (160, 6).
    const juce::Rectangle<float> area (smallArrowArea.getX() + (largeArrowArea.getX() - smallArrowArea.getX()) * h,
                                       smallArrowArea.getY() + (largeArrowArea.getY() - smallArrowArea.getY()) * h,
                                       smallArrowArea.getWidth() + (largeArrowArea.getWidth() - smallArrowArea.getWidth()) * h,
                                       smallArrowArea.getHeight() + (largeArrowArea.getHeight() - smallArrowArea.getHeight()) * h);

    // The arrow grows out of a point: at rest there is nothing to draw (the 2 x 2 spot would
    // sit as a speck on the word mark).
    if (linksToGuide && h > 0.0f && ! area.isEmpty())
        arrow->get()->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace brc
