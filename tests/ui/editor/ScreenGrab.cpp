#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>

namespace orvelle::edtest
{
juce::Image grabScreen (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    juce::Image image;

    if (auto* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                             (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto v = XGetPixel (x, px, y);
                pixels.setPixelColour (px, y, juce::Colour ((juce::uint8) ((v >> 16) & 0xff), (juce::uint8) ((v >> 8) & 0xff),
                                                            (juce::uint8) (v & 0xff)));
            }

        XDestroyImage (x);
    }

    XCloseDisplay (display);
    return image;
}

int distinctColours (const juce::Image& image, juce::Rectangle<int> area, int limit)
{
    std::set<juce::uint32> seen;

    for (int y = area.getY(); y < area.getBottom() && (int) seen.size() < limit; y += 2)
        for (int x = area.getX(); x < area.getRight() && (int) seen.size() < limit; x += 2)
            seen.insert (image.getPixelAt (x, y).getARGB() & 0xfff0f0f0u);

    return (int) seen.size();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace orvelle::edtest
