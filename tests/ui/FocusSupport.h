#pragma once

// Keeping the X keyboard focus in a UI test (its own header: few tests need it).

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvelle::uitest
{
/** Makes sure the window of the component (on the desktop) holds the X keyboard focus, taking it
    back when another window took it, and says whether it holds it. All UI test processes of a run
    share one display, and a window another test raises takes the focus from this process: JUCE
    then drops its focused component (and closes call-out boxes and menus). For tests that check
    where the keyboard focus goes; call it inside the wait for the check. */
bool holdWindowFocus (juce::Component& component);
} // namespace orvelle::uitest
