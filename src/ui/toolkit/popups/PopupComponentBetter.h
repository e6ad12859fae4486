#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    A bubble laid over its owner component (or on the desktop without one): show fades it in
    over 100 ms (or makes it visible), hide clears "shown" and either hides at once or after a
    300 ms delay, so a pointer moving from a control to its bubble does not flicker it. A hide
    that is overtaken by another show before the delay ends does nothing.

    Message thread only.
*/
class PopupComponentBetter : public juce::Component,
                             private juce::Timer
{
public:
    explicit PopupComponentBetter (juce::Component* owner = nullptr);
    ~PopupComponentBetter() override;

    void setOwner (juce::Component* newOwner) noexcept { owner = newOwner; }
    juce::Component* getOwner() const noexcept { return owner; }

    void show (bool animate);
    void hide (bool animate, bool delayed);
    void hideNow();

    bool isShown() const noexcept { return shown; }

    /** Called after the popup left its parent (derived popups tidy up here). */
    virtual void popupHidden() {}

    std::function<void()> onShow;
    std::function<void()> onHide;

    static constexpr int hideDelayMs = 300;
    static constexpr int fadeMs = 100;

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> owner;
    bool shown = false;
    bool animateHide = true;
};
} // namespace brc
