// The X screen's pixels, read back with Xlib: what the OpenGL-painted editor really shows (a
// component snapshot paints in software and leaves the OpenGL layer out).

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvelle::uitest
{
// Returns a null image when no display can be opened, when the area lies wholly off the screen or
// when the server gives no pixels. The image may be smaller than the area asked for, since it is
// clipped.
juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const int screen = DefaultScreen (display);
    // XGetImage fails with an X error for a rectangle that reaches past the root window, so the
    // area is cut to the screen first.
    const auto clipped = area.getIntersection ({ 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) });
    juce::Image image;

    if (! clipped.isEmpty())
    {
        XSync (display, False);

        if (auto* x = XGetImage (display, RootWindow (display, screen), clipped.getX(), clipped.getY(),
                                 (unsigned int) clipped.getWidth(), (unsigned int) clipped.getHeight(), AllPlanes, ZPixmap))
        {
            image = juce::Image (juce::Image::RGB, clipped.getWidth(), clipped.getHeight(), false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int j = 0; j < clipped.getHeight(); ++j)
                for (int i = 0; i < clipped.getWidth(); ++i)
                {
                    // The pixel is read as red, green and blue bytes from high to low: 0x336699
                    // gives 0x33, 0x66 and 0x99.
                    const auto p = XGetPixel (x, i, j);
                    pixels.setPixelColour (i, j, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                               (juce::uint8) (p & 0xff)));
                }

            XDestroyImage (x);
        }
    }

    XCloseDisplay (display);
    return image;
}
} // namespace orvelle::uitest

