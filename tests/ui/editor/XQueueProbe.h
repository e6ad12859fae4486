#pragma once

// What JUCE's X connection holds, and X events sent to one of its windows from a second
// connection, as the server sends a real click. X's own headers stay inside XQueueProbe.cpp: its
// macros (None, Bool, Status ...) would meet the editor's code here.

#include <juce_graphics/juce_graphics.h>

namespace orvelle::edtest::xqueue
{
/** False without an X display (the tests were not run under xvfb-run). */
bool isAvailable();

/** The events that JUCE's connection has read and not handed on yet (Xlib's queue). */
int eventsWaiting();

/** Reads every event that has arrived on JUCE's connection into Xlib's queue and takes none
    out, as JUCE's own paint check and round trips do. Runs no message. */
void readArrivedEvents();

/** A left click (press and release) at the point, in the window's own pixels, sent from a
    second connection. */
void sendClick (unsigned long window, juce::Point<int> at);
} // namespace orvelle::edtest::xqueue
