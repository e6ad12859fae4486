// JUCE's X declarations come only with its X headers, asked for before the module header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XQueueProbe.h"

#include <X11/Xlib.h>

namespace orvelle::edtest::xqueue
{
namespace
{
::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

/** The second connection: a client of its own, as the window manager or the server's input is. */
::Display* senderDisplay()
{
    static ::Display* const display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

bool isAvailable()
{
    return senderDisplay() != nullptr && juce::XWindowSystem::getInstance()->getDisplay() != nullptr;
}

int eventsWaiting()
{
    auto* display = juceDisplay();

    if (display == nullptr)
        return 0;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}

void readArrivedEvents()
{
    if (auto* display = juceDisplay())
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
}

void sendClick (unsigned long window, juce::Point<int> at)
{
    auto* d = senderDisplay();

    if (d == nullptr)
        return;

    for (const int type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.window = (::Window) window;
        event.xbutton.root = DefaultRootWindow (d);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = at.x;
        event.xbutton.y = at.y;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent (d, (::Window) window, False, NoEventMask, &event);
    }

    XFlush (d);
}
} // namespace orvelle::edtest::xqueue
