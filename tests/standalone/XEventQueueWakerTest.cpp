// Google Test first: X's macros (None, Bool ...) would break its headers. JUCE's X declarations
// come only with its X headers, asked for before the module header.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "standalone/StandaloneTestSupport.h"
#include "ui/toolkit/XEventQueueWaker.h"
#include "support/TestSupport.h"

namespace
{
using standalonetest::XTestDisplay;

class ClosableWindow : public juce::DocumentWindow
{
public:
    ClosableWindow() : juce::DocumentWindow ("queue", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setBounds (40, 40, 200, 120);
        setVisible (true);
    }

    void closeButtonPressed() override { closeAsked = true; }

    bool closeAsked = false;
};

int eventsInXlibsQueue (::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}

/** Shows an idle window and sends it a close request that lands in Xlib's queue: JUCE's paint
    check does what the sync does here, reading every event that has arrived into the queue. No
    message runs meanwhile, so JUCE's reader cannot take it first. (The queue may hold events
    already: JUCE's own calls leave some there in every process.) */
void leaveACloseRequestInXlibsQueue (ClosableWindow& window, ::Display*& display)
{
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); }));
    orvelle::test::flushMessages();

    display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const auto handle = (unsigned long) window.getPeer()->getNativeHandle();

    const auto before = eventsInXlibsQueue (display);
    XTestDisplay::get().sendCloseRequest (handle);
    ASSERT_TRUE (orvelle::test::pollWithoutMessages ([&]
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync (display, False);
        }
        return eventsInXlibsQueue (display) > before;
    }, 10000)) << "the request arrives on JUCE's connection";
    EXPECT_FALSE (window.closeAsked);
}

// A close request that one of JUCE's own round trips read off the socket lies in Xlib's queue,
// and the socket is empty: the message loop alone never sees it. The waker hands it on.
TEST (XEventQueueWaker, ACloseRequestLeftInXlibsQueueReachesTheWindow)
{
    ASSERT_TRUE (XTestDisplay::get().isAvailable()) << "needs an X display: run the tests under xvfb-run";

    ClosableWindow window;
    ::Display* display = nullptr;
    leaveACloseRequestInXlibsQueue (window, display);
    if (HasFatalFailure())
        return;

    XEventQueueWaker waker;
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return window.closeAsked; })) << "the request waits in Xlib's queue";
    EXPECT_EQ (eventsInXlibsQueue (display), 0);
}

// A plug-in editor inside a host meets the same reader: while any editor of the process is open,
// the process's one waker runs (closing one of two editors leaves it running for the other), and
// a close request left in the queue reaches its window. The request goes to an idle window
// beside the editors, which stay off the desktop: a window that paints gets the server's answers
// to its paints, whose arrival lets JUCE's reader take the queue too, and would hide the fault.
TEST (XEventQueueWaker, WhileAPlugInEditorIsOpenARequestLeftInXlibsQueueReachesItsWindow)
{
    ASSERT_TRUE (XTestDisplay::get().isAvailable()) << "needs an X display: run the tests under xvfb-run";

    PluginProcessor first (false, brc::EngineOptions {});
    PluginProcessor second (false, brc::EngineOptions {});
    std::unique_ptr<juce::AudioProcessorEditor> firstEditor (first.createEditorIfNeeded());
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second.createEditorIfNeeded());
    ASSERT_NE (firstEditor, nullptr);
    ASSERT_NE (secondEditor, nullptr);
    first.editorBeingDeleted (firstEditor.get());
    firstEditor = nullptr;

    ClosableWindow window;
    ::Display* display = nullptr;
    leaveACloseRequestInXlibsQueue (window, display);
    if (HasFatalFailure())
        return;

    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return window.closeAsked; })) << "the request waits in Xlib's queue";

    second.editorBeingDeleted (secondEditor.get());
    secondEditor = nullptr;
}
} // namespace
