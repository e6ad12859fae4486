/*
 * Shows and hides a popup bubble, with one flag, shown, settling what happens when pointer events,
 * presses and the delay timer overlap. show sets the flag and stops the timer; hide clears it and
 * reaches hideNow either at once or through timerCallback. hideNow detaches the bubble from its
 * parent or the desktop before popupHidden and then onHide run, so the next show attaches it
 * again.
 */
#include "ui/toolkit/popups/PopupComponentBetter.h"

namespace brc
{
PopupComponentBetter::PopupComponentBetter (juce::Component* ownerToUse, juce::Component* reference) :
    owner (ownerToUse)
{
    setVisible (false);

    if (ownerToUse == nullptr && reference != nullptr)
        setTransform (juce::AffineTransform::scale (juce::Component::getApproximateScaleFactorForComponent (reference)));
}

PopupComponentBetter::~PopupComponentBetter()
{
    clickWatch.setActive (false);
    stopTimer();
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    else if (isOnDesktop())
        removeFromDesktop();
}

void PopupComponentBetter::setWatchingClicks (bool shouldWatch)
{
    clickWatch.setActive (shouldWatch);
}

void PopupComponentBetter::pressSeen (const juce::MouseEvent& e)
{
    auto* from = e.eventComponent;

    if (from == this || isParentOf (from))
        return;

    // A press can reach another component that lies within the bubble's screen rectangle; such a
    // press does not hide it.
    if (! getScreenBounds().contains (e.getScreenPosition()))
        hide (true, false);
}

void PopupComponentBetter::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        show (true);
}

void PopupComponentBetter::mouseExit (const juce::MouseEvent& e)
{
    // Moving onto one of the bubble's own children is no leaving.
    if (e.eventComponent == this && hideOnMouseExit && ! isMouseOver (true))
        hide (true, true);
}

void PopupComponentBetter::show (bool animate)
{
    stopTimer();

    // A show during a pending hide gets past this test, since hide has already cleared the flag:
    // onShow then runs again with no onHide in between.
    if (shown)
        return;

    shown = true;

    if (owner != nullptr)
    {
        if (getParentComponent() != owner.getComponent())
            owner->addChildComponent (this);
    }
    else if (! isOnDesktop())
    {
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
    }

    toFront (false);

    if (animate)
        juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeMs);
    else
    {
        setAlpha (1.0f);
        setVisible (true);
    }

    if (onShow)
        onShow();
}

void PopupComponentBetter::hide (bool animate, bool delayed)
{
    shown = false;
    animateHide = animate;

    if (delayed)
        startTimer (hideDelayMs);
    else
        hideNow();
}

void PopupComponentBetter::hideNow()
{
    stopTimer();

    // JUCE fades a proxy image and hides the component itself at once, so the bubble can leave its
    // parent below while the fade still runs.
    if (animateHide && isVisible())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMs);
    else
        setVisible (false);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    else if (isOnDesktop())
        removeFromDesktop();

    popupHidden();

    if (onHide)
        onHide();
}

void PopupComponentBetter::timerCallback()
{
    stopTimer();

    if (! shown)
        hideNow();
}
} // namespace brc
