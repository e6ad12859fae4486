#include "ui/toolkit/popups/PopupComponentBetter.h"

namespace brc
{
PopupComponentBetter::PopupComponentBetter (juce::Component* ownerToUse) : owner (ownerToUse)
{
    setVisible (false);
}

PopupComponentBetter::~PopupComponentBetter()
{
    stopTimer();
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void PopupComponentBetter::show (bool animate)
{
    stopTimer();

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
