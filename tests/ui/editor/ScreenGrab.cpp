/*
 * Reads pixels off the X11 screen, waits until the picture is fit to use, measures it and saves it
 * as PNG. Screen captures go through grab(), which gives a null image when nothing could be read,
 * so callers test isValid() before looking at pixels. The waiting functions pump messages and grab
 * again until their conditions hold or time runs out, and hand back a last picture even then. An
 * editor has to be on the desktop before shootWhenShown() asks for its screen bounds.
 */
#include "ScreenGrab.h"

#include "support/TestSupport.h"
#include "ui/editor/PluginEditor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <set>

namespace orvelle::edtest
{
namespace
{
juce::Image grab (juce::Rectangle<int> area, bool withinTheScreen)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const int screen = DefaultScreen (display);

    // XGetImage on the root window raises an X error for an area that leaves the screen. Clipping
    // avoids that: on a screen 1280 px wide, an area at x 1000 with width 500 shrinks to 280.
    if (withinTheScreen)
        area = area.getIntersection ({ 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) });

    juce::Image image;

    if (! area.isEmpty())
    {
        XSync (display, False);

        if (auto* x = XGetImage (display, RootWindow (display, screen), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                 (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
        {
            // The image is not cleared, since the loops write every pixel.
            image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int px = 0; px < area.getWidth(); ++px)
                {
                    // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so
                    // 0xfcc400 becomes 252, 196, 0. The screen's pixel format must have this
                    // layout.
                    const auto v = XGetPixel (x, px, y);
                    pixels.setPixelColour (px, y, juce::Colour ((juce::uint8) ((v >> 16) & 0xff), (juce::uint8) ((v >> 8) & 0xff),
                                                                (juce::uint8) (v & 0xff)));
                }

            XDestroyImage (x);
        }
    }

    XCloseDisplay (display);
    return image;
}
} // namespace

// The image keeps the size asked for, so its pixels match the area one to one; the area must lie
// wholly on the screen.
juce::Image grabScreen (juce::Rectangle<int> area)
{
    return grab (area, false);
}

// The image can be smaller than the area, and its origin is the area's corner only if that corner
// is on the screen.
juce::Image grabScreenWithin (juce::Rectangle<int> area)
{
    return grab (area, true);
}

// Accepts a picture once two grabs 100 ms apart agree and ready, if given, approves it. The area
// is asked for again at each grab, as the component may move or resize. On a timeout settled is
// false and the result is one fresh, unchecked grab.
juce::Image grabSteady (const std::function<juce::Rectangle<int>()>& area, const std::function<bool (const juce::Image&)>& ready,
                        int timeoutMilliseconds, bool& settled)
{
    juce::Image image;

    settled = orvelle::test::pumpUntil ([&]
    {
        const auto first = grabScreenWithin (area());
        orvelle::test::runTimersFor (100);
        const auto second = grabScreenWithin (area());

        if (! first.isValid() || ! second.isValid() || first.getBounds() != second.getBounds())
            return false;

        // Compares every second pixel both ways, a quarter of them, so a change confined to odd
        // rows or columns goes unnoticed.
        for (int y = 0; y < first.getHeight(); y += 2)
            for (int x = 0; x < first.getWidth(); x += 2)
                if (first.getPixelAt (x, y) != second.getPixelAt (x, y))
                    return false;

        if (ready != nullptr && ! ready (second))
            return false;

        image = second;
        return true;
    }, timeoutMilliseconds);

    return settled ? image : grabScreenWithin (area());
}

int distinctColours (const juce::Image& image, juce::Rectangle<int> area, int limit)
{
    std::set<juce::uint32> seen;

    for (int y = area.getY(); y < area.getBottom() && (int) seen.size() < limit; y += 2)
        for (int x = area.getX(); x < area.getRight() && (int) seen.size() < limit; x += 2)
            seen.insert (image.getPixelAt (x, y).getARGB() & 0xfff0f0f0u);

    return (int) seen.size();
}

float shareNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int near = 0, all = 0;

    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2, ++all)
            near += orvelle::uitest::isNear (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;

    // An empty area has no samples and gives 0 instead of a division by zero.
    return all > 0 ? (float) near / (float) all : 0.0f;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // Without this the stream would append to an old picture.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

bool fillsFrame (const juce::Image& i)
{
    const auto black = [&] (int x, int y) { const auto p = i.getPixelAt (x, y); return p.getRed() + p.getGreen() + p.getBlue() < 6; };
    int dark = 0;
    for (int x = 0; x < i.getWidth(); x += 7)
        dark += black (x, i.getHeight() - 3) ? 1 : 0;
    for (int y = 0; y < i.getHeight(); y += 7)
        dark += black (i.getWidth() - 3, y) ? 1 : 0;
    return dark < 4;
}

void showInTheBottomRightCorner (juce::Component& editor)
{
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // An editor larger than the screen is held at 0 and runs over the right or bottom edge: 1520
    // px on a 1280 px screen would otherwise start at -240.
    editor.setTopLeftPosition (juce::jmax (0, screen.getRight() - editor.getWidth()), juce::jmax (0, screen.getBottom() - editor.getHeight()));
    editor.setVisible (true);
}

juce::Image shootWhenShown (juce::Component& editor, const juce::File& file, const ImageCheck& shows, const ShotWait& wait)
{
    const auto name = file.getFileNameWithoutExtension();
    EXPECT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); })) << name;

    for (int i = 0; i < wait.repaintsFirst; ++i)
    {
        editor.repaint();
        orvelle::test::runTimersFor (wait.firstMs);
    }

    // Taken once, after the animations and first repaints, so the editor must stay in place from
    // here on.
    const auto area = editor.getScreenBounds();
    juce::Image image;
    EXPECT_TRUE (orvelle::test::pumpUntil ([&]
    {
        // A negative everyTryMs grabs without repainting, 0 repaints and flushes messages, and a
        // positive value repaints and runs the timers that long.
        if (wait.everyTryMs >= 0)
        {
            editor.repaint();

            if (wait.everyTryMs == 0)
                orvelle::test::flushMessages();
            else
                orvelle::test::runTimersFor (wait.everyTryMs);
        }

        image = grabScreen (area);
        // Validity comes first because the other checks read pixels. The top bar is taken as the
        // upper eighth, 128 rows of 1024, and needs more than 8 shades.
        return image.isValid()
               && (! wait.topBarInk || distinctColours (image, area.withZeroOrigin().withHeight (area.getHeight() / 8)) > 8)
               && (! wait.wholeFrame || fillsFrame (image)) && (shows == nullptr || shows (image));
    })) << name;

    // Written even after a timeout, so the last picture can be looked at.
    EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
    return image;
}

// The returned check keeps the three functions, so whatever they refer to must outlive it.
ImageCheck whilePopupShows (std::function<juce::Component*()> find, std::function<void()> reopen,
                            std::function<bool (const juce::Image&, juce::Component&)> shows)
{
    return [find = std::move (find), reopen = std::move (reopen), shows = std::move (shows)] (const juce::Image& image)
    {
        auto* popup = find();

        if (popup == nullptr || ! popup->isShowing())
        {
            // Only a popup that is gone is reopened; one that exists but is not showing yet is
            // waited for. Either way this image is rejected, since a later one has to show the
            // popup.
            if (popup == nullptr)
                reopen();

            return false;
        }

        return shows (image, *popup);
    };
}

float largestZoom()
{
    const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    return brc::PluginEditor::limitZoomToArea (2.0f, work, 0, 0);
}

std::vector<std::pair<float, juce::String>> shotZooms()
{
    return { { 0.5f, "smallest" }, { 1.0f, "1" }, { largestZoom(), "largest" } };
}
} // namespace orvelle::edtest
