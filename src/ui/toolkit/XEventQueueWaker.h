#pragma once

#include <juce_events/juce_events.h>

/**
    Keeps X events from waiting unseen in Xlib's queue (Linux).

    JUCE reads its X connection when the connection's socket becomes readable. Some of its own
    calls on the message thread read the socket too (a paint checks for the server's
    "image shown" answers with XCheckTypedWindowEvent, a pointer query waits for its reply), and
    each of them moves every event that has arrived into Xlib's queue while taking out only what
    it looks for. The socket is then empty, so the message loop sees nothing to read, and the
    events left behind (a click, a typed key, a window manager's close request) wait until the
    server happens to send something else. An idle window can keep them for as long as it stays
    idle; a close request then goes unanswered.

    Every 50 ms this looks at Xlib's queue without touching the socket; when events wait there,
    it sends one empty client message to a window of the process, whose arrival makes the
    socket readable, so that JUCE's own reader takes the whole queue in order. The empty message
    itself is of a type JUCE ignores.

    One is enough for the process (every window of the process shares JUCE's one connection):
    the standalone app and each open plug-in editor hold it through `SharedXEventQueueWaker`,
    which makes it with the first holder and ends it with the last, so a host showing several
    editors runs one timer, and none runs while no editor is open.

    Does nothing on other platforms or without an X display. Thread: message thread (made,
    used and ended there only).
*/
class XEventQueueWaker : private juce::Timer
{
public:
    XEventQueueWaker();
    ~XEventQueueWaker() override;

    /** Looks at the queue once now (what the timer does); true when it sent a wake-up. */
    bool wakeIfEventsWait();

private:
    void timerCallback() override;

    unsigned long wakeAtom = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueWaker)
};

/** The process's one waker, while any holder of this lives. Make and drop on the message thread. */
using SharedXEventQueueWaker = juce::SharedResourcePointer<XEventQueueWaker>;
