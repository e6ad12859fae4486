// JUCE's X declarations (XWindowSystem, X11Symbols) come only with its X headers, which are
// asked for before the module header; this file includes nothing else of ours, so that the X
// macros (None, Bool, Status ...) meet no other code.
// (The flag means nothing on other platforms.)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/toolkit/XEventQueueWaker.h"

XEventQueueWaker::XEventQueueWaker()
{
   #if JUCE_LINUX || JUCE_BSD
    startTimer (50);
   #endif
}

XEventQueueWaker::~XEventQueueWaker()
{
    stopTimer();
}

void XEventQueueWaker::timerCallback()
{
    wakeIfEventsWait();
}

bool XEventQueueWaker::wakeIfEventsWait()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || system->getDisplay() == nullptr || juce::ComponentPeer::getNumPeers() == 0)
        return false;

    auto* display = system->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto window = (::Window) juce::ComponentPeer::getPeer (0)->getNativeHandle();

    if (window == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;

    // QueuedAlready counts what Xlib holds without reading or flushing the connection.
    if (x11->xEventsQueued (display, QueuedAlready) <= 0)
        return false;

    if (wakeAtom == 0)
        wakeAtom = (unsigned long) x11->xInternAtom (display, "ORVELLE_WAKE", False);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = (Atom) wakeAtom;
    event.xclient.format = 32;

    x11->xSendEvent (display, window, False, NoEventMask, &event);
    x11->xFlush (display);
    return true;
   #else
    return false;
   #endif
}
