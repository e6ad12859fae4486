#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    A mouse listener that hears every press on the desktop while it is active: the base of the
    popups' closers, which close their popup when a press lands outside it. It stops listening
    when it goes. Message thread only.
*/
class GlobalPressListener : public juce::MouseListener
{
public:
    ~GlobalPressListener() override { setActive (false); }

    /** Registers (true) or removes (false) the listener as the desktop's global mouse listener. */
    void setActive (bool shouldBeActive)
    {
        if (shouldBeActive == active)
            return;

        active = shouldBeActive;
        if (active)
            juce::Desktop::getInstance().addGlobalMouseListener (this);
        else
            juce::Desktop::getInstance().removeGlobalMouseListener (this);
    }

    bool isActive() const noexcept { return active; }

private:
    bool active = false;
};
} // namespace brc
