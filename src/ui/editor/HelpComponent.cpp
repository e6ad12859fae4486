/*
 * Puts a control's sentence into one label and keeps it there until a hide call, the timer, the
 * pointer watch or the tips setting takes it away. The watch is a global mouse listener,
 * registered when a sentence is shown with a component under the pointer; its events end in
 * checkPointer, which compares the component now under the pointer with the remembered owner.
 * tipsEnabled caches the stored setting and is refreshed by the storage's action message; while it
 * is false the show and hide calls return at once.
 */
#include "ui/editor/HelpComponent.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "ui/editor/EditorIcons.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace brc
{
HelpComponent::HelpComponent (Engine& e)
    : engine (e),
      helpButton (e, {}),
      menuLook (&e.getPropertyStorage())
{
    label.setJustificationType (juce::Justification::centredRight);
    label.setMinimumHorizontalScale (1.0f);
    // Clicks and hovering pass through the label, so it is never itself found as the component
    // under the pointer.
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, Palette::text);
    label.setFont (getFont (23));
    // Added hidden, so the first sentence takes the full show path below, fade included.
    addChildComponent (label);

    helpButton.buttonStyle = 12;
    helpButton.onContentColour = helpButton.offContentColour = juce::Colour (0x99ffffff);
    helpButton.pillShape = true;
    helpButton.setPadding (0, 0);
    questionIcon = createEditorDrawable (EditorIcon::question);
    helpButton.iconSize = 28.0f;
    helpButton.setIcon (questionIcon.get(), 0);
    addAndMakeVisible (helpButton);
    helpButton.onClick = [this] { showHelpMenu(); };

    auto& storage = engine.getPropertyStorage();
    tipsEnabled = (bool) storage.getValue (PropertyStorage::helpTipsEnabled, true);
    storage.addActionListener (this);
}

HelpComponent::~HelpComponent()
{
    // The desktop holds a plain pointer to pointerWatch, a member of this object, so it has to be
    // unregistered before the members go.
    stopWatchingPointer();
    engine.getPropertyStorage().removeActionListener (this);
    stopTimer();
}

void HelpComponent::watchPointer()
{
    sentenceOwner = componentUnderPointer ? componentUnderPointer()
                                          : juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    if (sentenceOwner == nullptr)
    {
        // With nothing under the pointer there is no owner to compare with, so this sentence stays
        // until a hide call, the timer or the tips setting ends it.
        stopWatchingPointer();
        return;
    }

    if (! watching)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (&pointerWatch);
        watching = true;
    }
}

void HelpComponent::stopWatchingPointer()
{
    sentenceOwner = nullptr;

    if (watching)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&pointerWatch);
        watching = false;
    }
}

void HelpComponent::PointerWatch::mouseExit (const juce::MouseEvent&)
{
    // The leave is told before the pointer's new component is known: look a turn later.
    juce::Component::SafePointer<HelpComponent> safe (&bar);
    // The bar may be deleted before the queued call runs, hence the SafePointer test.
    juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->checkPointer(); });
}

void HelpComponent::checkPointer()
{
    // A pending delayed hide takes precedence: while the timer runs the pointer may wander off,
    // and timerCallback ends the sentence.
    if (! watching || ! label.isVisible() || isTimerRunning())
        return;

    auto source = juce::Desktop::getInstance().getMainMouseSource();

    // A drag or a held button keeps its sentence, as do the owner's own children (its value
    // field, its handle) and a value being typed into it.
    if (source.isDragging() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    auto* owner = sentenceOwner.getComponent();
    auto* under = componentUnderPointer ? componentUnderPointer() : source.getComponentUnderMouse();

    // An owner deleted meanwhile reads as null, as does a pointer outside the window; either one
    // fails this test and lets the sentence be hidden.
    if (owner != nullptr && under != nullptr && (under == owner || owner->isParentOf (under)))
        return;

    if (owner != nullptr && owner->hasKeyboardFocus (true))
        return;

    hideHelpText (true);
}

void HelpComponent::showHelpText (const juce::String& text, bool animate)
{
    if (! tipsEnabled)
        return;

    // Cancels the delayed hide of an earlier sentence, which would otherwise cut the new one
    // short.
    stopTimer();

    if (text.isEmpty())
        return;

    label.setText (text, juce::dontSendNotification);
    watchPointer();

    // A sentence already on screen has its text swapped in place, with no second fade.
    if (label.isVisible())
        return;

    if (animate)
    {
        label.setAlpha (0.0f);
        juce::Desktop::getInstance().getAnimator().fadeIn (&label, 100);
    }
    else
    {
        label.setVisible (true);
        label.setAlpha (1.0f);
    }
}

void HelpComponent::hideHelpText (bool animate)
{
    if (! tipsEnabled)
        return;

    stopTimer();
    stopWatchingPointer();

    // fadeOut makes the label invisible at once and fades a snapshot of it, so a sentence shown
    // during the fade is treated as a fresh one.
    if (animate)
        juce::Desktop::getInstance().getAnimator().fadeOut (&label, 100);
    else
        label.setVisible (false);
}

void HelpComponent::hideHelpTextAfter (int milliseconds, bool animate)
{
    if (! tipsEnabled)
        return;

    // The timer carries no arguments, so the choice of fading waits in fadeOnHide. A new call
    // restarts the countdown, and zero or a negative delay becomes 1 ms.
    fadeOnHide = animate;
    startTimer (juce::jmax (1, milliseconds));
}

void HelpComponent::timerCallback()
{
    // Makes the repeating juce timer fire once per request.
    stopTimer();

    if (tipsEnabled)
    {
        stopWatchingPointer();

        if (fadeOnHide)
            juce::Desktop::getInstance().getAnimator().fadeOut (&label, 100);
        else
            label.setVisible (false);
    }
}

void HelpComponent::actionListenerCallback (const juce::String& message)
{
    if (message != PropertyStorage::getKeyName (PropertyStorage::helpTipsEnabled))
        return;

    const bool on = (bool) engine.getPropertyStorage().getValue (PropertyStorage::helpTipsEnabled, true);

    if (on == tipsEnabled)
        return;

    if (! on)
    {
        // The sentence showing would otherwise stay until tips come back on.
        stopTimer();
        stopWatchingPointer();
        label.setVisible (false);
    }

    tipsEnabled = on;
}

void HelpComponent::setShowsHelpButton (bool show)
{
    if (show == showsHelpButton)
        return;

    showsHelpButton = show;
    helpButton.setVisible (show);
    label.setBorderSize (show ? juce::BorderSize<int> (1, 5, 1, 5) : juce::BorderSize<int> (1, 5, 1, 0));
    // The bar's own size has not changed, so juce would not call this by itself.
    resized();
}

void HelpComponent::resized()
{
    const auto inset = juce::Rectangle<int> (12, 12, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 24));
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    if (showsHelpButton)
    {
        box.items.add (juce::FlexItem (label).withFlex (1.0f).withAlignSelf (juce::FlexItem::AlignSelf::stretch)
                           .withMargin (juce::FlexItem::Margin (0, 8, 0, 0)));
        box.items.add (juce::FlexItem (helpButton).withWidth (28).withHeight (28).withMargin (juce::FlexItem::Margin (0, 0, 1, 0)));
        // The extra pixel lets the button pass the inset by one: in a bar 400 wide the inset ends
        // at 388, the button spans 361 to 389 and the label gets 377 - 28 - 8 = 341.
        box.performLayout (inset.withWidth (inset.getWidth() + 1));
    }
    else
    {
        box.items.add (juce::FlexItem (label).withFlex (1.0f).withAlignSelf (juce::FlexItem::AlignSelf::stretch));
        // Without the button the label runs to the bar's right edge, 12 to 400 in the same
        // example.
        box.performLayout (inset.withRight (getWidth()));
    }
}

void HelpComponent::showHelpMenu()
{
    auto menu = HelpMenu::build (tipsEnabled, &menuLook);
    const auto screen = getScreenBounds();
    // Moves the target area right by 67.4 % of the bar's width and keeps its size: 269 pixels for
    // a bar 400 wide.
    const auto area = screen.withX (screen.getX() + (int) ((float) getWidth() * 0.674f));
    juce::Component::SafePointer<HelpComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&helpButton).withTargetScreenArea (area)
                            .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards),
                        [safe] (int result)
                        {
                            if (safe != nullptr)
                                HelpMenu::handleResult (result, safe->engine.getPropertyStorage());
                        });
}
} // namespace brc
