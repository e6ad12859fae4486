/*
 * Combines a radio-style wave button with an arrow button that owns the open or closed state of
 * the options popup. Opening and closing by press goes through the arrow's toggle: its onClick
 * shows or hides the popup, and the popup's onHide switches the toggle back. The popup closer is
 * active just while the popup is open. superSelected remembers the selection the arrow was last
 * tinted for, so a change can be noticed when painting.
 */
#include "ui/sampler/SuperSawOptionButton.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
std::unique_ptr<juce::Drawable> makeChevron()
{
    juce::Path p;
    // The points span x 8 to 24 and y 12 to 20, which centres the chevron on (16, 16).
    p.startNewSubPath (8.0f, 12.0f);
    p.lineTo (16.0f, 20.0f);
    p.lineTo (24.0f, 12.0f);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (p);
    d->setFill (juce::Colours::transparentBlack);
    d->setStrokeFill (juce::Colours::black);
    d->setStrokeType (juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // A 32 x 32 view box, so the chevron sits in the middle of the arrow's square.
    auto box = std::make_unique<juce::DrawableComposite>();
    box->setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, 32.0f, 32.0f));
    // The composite deletes its children, so ownership of the path passes to it here.
    box->addAndMakeVisible (d.release());
    return box;
}
} // namespace

SuperSawOptionButton::SuperSawOptionButton (Engine& engineToUse, EditorInterface* editorToUse, juce::Colour accentToUse,
                                            const juce::String& modulePrefix, int radioGroup)
    : WaveSelectorOptionButton (engineToUse, "Super", 5, accentToUse, radioGroup, 3.0f, "Turn on Super mode. Use dropdown to set details"),
      editor (editorToUse),
      optionsButton (engineToUse, {})
{
    superSelected = getToggleState();
    addListener (this);

    optionsButton.setButtonText ({});
    optionsButton.buttonStyle = 6;
    optionsButton.mainColour = arrowColour();
    optionsButton.secondColour = Palette::panel.withAlpha (1.0f);
    optionsButton.cornerRadius = 4.0f;
    optionsButton.pillShape = false;
    optionsButton.setPadding (2.0f, 2.0f);
    // The toggle flips before onClick runs, so onClick reads the new state: on means open, off
    // means close.
    optionsButton.setClickingTogglesState (true);
    auto chevron = makeChevron();
    optionsButton.setIcon (chevron.get());
    // The arrow's mouse events now reach this button's handlers too, which is why they compare
    // eventComponent.
    optionsButton.addMouseListener (this, true);
    addAndMakeVisible (optionsButton);

    optionsPopup = std::make_unique<SuperSawOptionsPopup> (engineToUse, editor, accent, modulePrefix);
    popupCloser = std::make_unique<SuperSawPopupCloser> (optionsPopup.get(), engineToUse);
    // A press on the arrow while the popup is open hides it on mouse down, and the click follows
    // on mouse up. Were the toggle switched off here as well, that click would switch it on again
    // and reopen the popup. After a press elsewhere no such click comes, so the toggle is reset
    // here.
    optionsPopup->onHide = [this]
    {
        popupCloser->setActive (false);
        // A press on the arrow switches it off by itself.
        if (optionsButton.isMouseOver (true))
            return;
        if (optionsButton.getToggleState())
            optionsButton.setToggleState (false, juce::sendNotification);
    };

    optionsButton.onClick = [this]
    {
        if (! optionsButton.getToggleState())
        {
            // Usually the closer has hidden it already, on the press itself.
            if (optionsPopup->isShown())
                optionsPopup->hide (true, false);
            return;
        }
        // The row may have been built before the main window existed; without one there is
        // nowhere to show the options.
        auto* window = editor != nullptr ? editor->getMainWindow() : nullptr;
        if (window == nullptr)
        {
            // Sent without notification, so this handler is not entered again.
            optionsButton.setToggleState (false, juce::dontSendNotification);
            return;
        }
        optionsPopup->setOwner (window);
        popupCloser->setActive (true);
        // Placed on each opening, since the button can move within the window without being
        // resized.
        placePopup();
        optionsPopup->show (true);
    };
}

SuperSawOptionButton::~SuperSawOptionButton()
{
    popupCloser->setActive (false);
    // onHide uses the arrow and the closer, so it is detached before the popup is hidden during
    // destruction.
    optionsPopup->onHide = nullptr;
    if (optionsPopup->isShown())
        optionsPopup->hide (false, false);
    optionsButton.removeMouseListener (this);
    removeListener (this);
}

juce::Colour SuperSawOptionButton::arrowColour() const
{
    // fade() can lower the alpha; the arrow keeps the faded hue but is made opaque.
    return fade (superSelected ? accent : Palette::textDim).withAlpha (1.0f);
}

void SuperSawOptionButton::updateArrow()
{
    optionsButton.mainColour = arrowColour();
    optionsButton.repaint();
}

void SuperSawOptionButton::buttonClicked (juce::Button*)
{
    superSelected = getToggleState();
    updateArrow();
}

void SuperSawOptionButton::onAlphaChanged()
{
    updateArrow();
    repaint();
}

void SuperSawOptionButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // A radio group switches buttons off without telling their listeners.
    if (getToggleState() != superSelected)
    {
        // Stored before the repaint request, so the next paint finds no difference and does not
        // ask again.
        superSelected = getToggleState();
        updateArrow();
    }
    WaveSelectorOptionButton::paintButton (g, over, down);
}

void SuperSawOptionButton::mouseDown (const juce::MouseEvent& e)
{
    // The arrow's events arrive here only for the hover look.
    if (e.eventComponent != this)
        return;

    WaveSelectorOptionButton::mouseDown (e);

    if (! textArea.contains (e.position))
        return;

    // Switching off with a notification runs onClick, which hides the popup. triggerClick()
    // delivers its click asynchronously, so the closer is not yet active while this same press is
    // still being handled.
    if (optionsButton.getToggleState())
        optionsButton.setToggleState (false, juce::sendNotification);
    else
        optionsButton.triggerClick();
}

void SuperSawOptionButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        WaveSelectorOptionButton::mouseUp (e);
}

void SuperSawOptionButton::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        WaveSelectorOptionButton::mouseDrag (e);
}

void SuperSawOptionButton::resized()
{
    WaveSelectorOptionButton::resized();

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::center;
    row.alignItems = juce::FlexBox::AlignItems::center;
    const auto nameFont = getFont (33);
    // An invisible item reserves the name's place in the row. With a 40 px name in a 100 px text
    // area, the row takes 40 + 4 + 14 = 58 px, so the name starts at 21 and the arrow at 65.
    juce::Component spacer;
    row.items.add (juce::FlexItem (spacer).withWidth (nameFont.getStringWidthFloat (getButtonText())).withHeight (textArea.getHeight()).withMargin ({ 0, 4, 0, 0 }));
    row.items.add (juce::FlexItem (optionsButton).withWidth (14.0f).withHeight (14.0f).withMargin ({ 1, 0, 0, 0 }));
    row.performLayout (textArea);
    // Narrowed to the name itself, which makes it the press zone that mouseDown() tests.
    textArea = spacer.getBounds().toFloat();

    placePopup();
}

void SuperSawOptionButton::placePopup()
{
    optionsPopup->setSize (SuperSawOptionsPopup::boxWidth, SuperSawOptionsPopup::boxHeight);
    auto* window = editor != nullptr ? editor->getMainWindow() : nullptr;
    // Coordinates can be converted only once this button is inside the window; until then the
    // popup keeps its position.
    if (window == nullptr || ! window->isParentOf (this))
        return;

    const auto b = window->getLocalArea (this, getLocalBounds());
    // For a button at x 300, 60 px wide with its bottom at 200, the popup goes to x 300 + 30 - 254
    // = 76 and y 204.
    optionsPopup->setTopLeftPosition (b.getX() + b.getWidth() / 2 - SuperSawOptionsPopup::boxWidth / 2, b.getBottom() + 4);
}
} // namespace brc
