#pragma once

#include "ui/toolkit/popups/GlobalPressListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    A bubble laid over its owner component (or on the desktop without one): show fades it in
    over 100 ms (or makes it visible), hide clears "shown" and either hides at once or after a
    300 ms delay, so a pointer moving from a control to its bubble does not flicker it. A hide
    that is overtaken by another show before the delay ends does nothing.

    The pointer entering the bubble shows it (cancelling a pending hide); leaving it (for
    somewhere outside it) hides it after the delay while hideOnMouseExit is set. While watching
    clicks, a press anywhere outside the bubble hides it at once. Popups that open and close on
    clicks of their own clear hideOnMouseExit. Without an owner the bubble lives on the desktop,
    scaled like the reference component given to the constructor.

    Message thread only.
*/
class PopupComponentBetter : public juce::Component,
                             protected juce::Timer
{
public:
    explicit PopupComponentBetter (juce::Component* owner = nullptr, juce::Component* referenceComponent = nullptr);
    ~PopupComponentBetter() override;

    void setOwner (juce::Component* newOwner) noexcept { owner = newOwner; }
    juce::Component* getOwner() const noexcept { return owner; }

    void show (bool animate);
    void hide (bool animate, bool delayed);
    void hideNow();

    bool isShown() const noexcept { return shown; }

    /** Starts (true) or stops (false) hiding the bubble on any press outside it. */
    void setWatchingClicks (bool shouldWatch);
    bool isWatchingClicks() const noexcept { return clickWatch.isActive(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Called after the popup left its parent (derived popups tidy up here). */
    virtual void popupHidden() {}

    std::function<void()> onShow;
    std::function<void()> onHide;
    bool hideOnMouseExit = true;

    static constexpr int hideDelayMs = 300;
    static constexpr int fadeMs = 100;

protected:
    void timerCallback() override;

    /** A press anywhere, heard while watching clicks: one from another component outside the
        bubble hides it at once. */
    void pressSeen (const juce::MouseEvent&);

private:
    struct ClickWatch : GlobalPressListener
    {
        explicit ClickWatch (PopupComponentBetter& p) : popup (p) {}
        void mouseDown (const juce::MouseEvent& e) override { popup.pressSeen (e); }
        PopupComponentBetter& popup;
    };

    ClickWatch clickWatch { *this };

    juce::Component::SafePointer<juce::Component> owner;
    bool shown = false;
    bool animateHide = true;
};
} // namespace brc
