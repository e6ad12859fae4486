#pragma once

namespace orvelle::test
{
/** Gives this test process an X server of its own (Xvfb on a free display number, a screen of
    the given size such as "1920x1080x24") and points DISPLAY at it; true when it did. The first
    call starts the server, later calls answer with what the first one did. The server ends with
    the process, even when the process crashes.

    Tests that open windows, popups and menus, move the pointer or photograph the screen would
    otherwise share one display with every test process ctest runs at the same time: a window of
    another process takes the keyboard focus, and JUCE closes call-out boxes and menus of a
    process that lost it; a window maps over the one about to be photographed; a key typed for
    one window lands in another's. Setting ORVELLE_TEST_SHARED_DISPLAY keeps the display the
    process was given, as does a machine without Xvfb. Call it before anything connects to X. */
bool usePrivateXServer (const char* screenSize);
} // namespace orvelle::test
