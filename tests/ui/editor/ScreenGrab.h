#pragma once

// Pictures of the X screen for the tests that look at what OpenGL drew, and the suite those
// tests share: the editor in a window of its own at the screen's top left, grabbed once what the
// test needs to see is on screen.

#include "EditorTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <utility>
#include <vector>

namespace orvelle::edtest
{
/** The screen's pixels in the area (root window), opaque; invalid without a display. */
juce::Image grabScreen (juce::Rectangle<int> area);

/** The screen's pixels in the part of the area that lies on the screen, opaque; invalid when
    none does or without a display. */
juce::Image grabScreenWithin (juce::Rectangle<int> area);

/** What the screen shows in the area (looked up for every grab) once no frame is half drawn: two
    grabs 100 ms of the timers apart alike in every second pixel of every second row, the
    second showing what `ready` names when given. A bounded poll: on its timeout, one grab more
    and `settled` false. */
juce::Image grabSteady (const std::function<juce::Rectangle<int>()>& area, const std::function<bool (const juce::Image&)>& ready,
                        int timeoutMilliseconds, bool& settled);

/** How many distinct colours (4 bits a channel) a grid of every second pixel of the area
    holds, counting up to the limit. */
int distinctColours (const juce::Image& image, juce::Rectangle<int> area, int limit = 400);

/** The share of the area's pixels (every second one) within the tolerance of the colour. */
float shareNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance);

/** Writes the image as PNG, replacing the file; false when it could not be written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** Whether the frame fills the picture: a frame drawn at the zoom before leaves black where the
    window has grown, so no black run along the bottom row or the right column. */
bool fillsFrame (const juce::Image& image);

/** Puts the editor in a window of its own (a temporary one) in the primary display's bottom
    right corner, away from the small windows other tests on the display open at its top left
    (a shot reads the screen, whatever lies on top), and shows it. */
void showInTheBottomRightCorner (juce::Component& editor);

/** What the picture must show, checked on every grab. */
using ImageCheck = std::function<bool (const juce::Image&)>;

/** How a shot makes sure that the frame it grabs is drawn after the change it shows (the
    OpenGL context draws on its own thread; a frame drawn before may still be on screen). */
struct ShotWait
{
    /** Repaints before the first grab, each followed by stepping the timers for firstMs. */
    int repaintsFirst = 2;
    int firstMs = 250;
    /** When 0 or more, every grab repaints first, then steps the timers this long (0: delivers
        what is posted). */
    int everyTryMs = -1;
    /** The logo's ink in the top bar: the context has drawn. */
    bool topBarInk = true;
    /** The frame fills the picture (see fillsFrame). */
    bool wholeFrame = false;

    /** Repaints before every grab instead of twice before the first, with no check of its own. */
    static ShotWait repaintingEachTry (int milliseconds)
    {
        ShotWait w;
        w.repaintsFirst = 0;
        w.everyTryMs = milliseconds;
        w.topBarInk = false;
        return w;
    }

    ShotWait withoutTopBarInk() const
    {
        auto w = *this;
        w.topBarInk = false;
        return w;
    }
};

/** The component's area of the screen, once every animation has ended and a grab shows what
    `shows` names (a bounded poll), written to the file as PNG.

    A call-out box or a popup menu closes itself when the process loses the X keyboard focus,
    which another test's window on the shared Xvfb display can take at any moment. A check for
    such a popup therefore looks it up anew on every grab (through its SafePointer) and never
    holds a reference to it: see whilePopupShows. */
juce::Image shootWhenShown (juce::Component& editor, const juce::File& file, const ImageCheck& shows = {}, const ShotWait& wait = {});

/** A check for a shot of a call-out box or popup menu that may close itself (see
    shootWhenShown): `find` looks the popup up on every grab; when it is gone, `reopen` opens it
    again and the grab does not count; while it is not showing, no grab counts. */
ImageCheck whilePopupShows (std::function<juce::Component*()> find, std::function<void()> reopen,
                            std::function<bool (const juce::Image&, juce::Component&)> shows);

/** The largest zoom the primary display's work area allows. */
float largestZoom();

/** The smallest zoom, zoom 1 and the largest zoom, each with the label its pictures carry. */
std::vector<std::pair<float, juce::String>> shotZooms();

/** A suite whose tests grab the editor from the screen: each test takes its turn on the shared
    display, and its pictures go to one folder. */
template <typename Suite = EditorSuite>
class ShotSuite : public Suite
{
protected:
    explicit ShotSuite (juce::File folder) : shotsFolder (std::move (folder)) {}

    void SetUp() override
    {
        Suite::SetUp();
        this->takeTheScreen();
    }

    /** The editor, allowed to draw through OpenGL, in a window of its own at the screen's top
        left. */
    brc::PluginEditor& openOnScreen()
    {
        brc::PluginEditor::setOpenGLAllowed (true);
        auto& ed = this->openEditor();
        ed.addToDesktop (0);
        ed.setTopLeftPosition (0, 0);
        ed.setVisible (true);
        return ed;
    }

    /** The editor's area of the screen once it shows what `shows` names (see shootWhenShown),
        kept as <folder>/<name>.png. */
    juce::Image shoot (const juce::String& name, const ImageCheck& shows = {}, const ShotWait& wait = {})
    {
        return shootWhenShown (this->editor(), shotsFolder.getChildFile (name + ".png"), shows, wait);
    }

    /** A component's area in the grabbed picture. */
    juce::Rectangle<int> areaOf (juce::Component& c) { return this->editor().getLocalArea (&c, c.getLocalBounds()); }

    const juce::File shotsFolder;
};
} // namespace orvelle::edtest
