/*
 * Puts a window with an OpenGL context on the display and brings pixels back from it, either out
 * of the frame buffer after a view has drawn or from the X server's picture of the screen. The
 * waiting methods pump the message loop and keep asking for repaints until their condition holds
 * or the timeout ends. The view's frame counter ties rendering to the test: the picture is stored
 * before the frame is counted, so a test that has seen the count rise can fetch that frame or a
 * later one.
 */
#include "GLHarness.h"

#include "UiTestSupport.h"
#include "support/TestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvelle::gltest
{
using namespace juce::gl;

juce::Image ReadbackView::getPicture() const
{
    // juce::Image is a shared handle, so a deep copy is made under the lock and the caller gets
    // pixels of its own.
    const std::lock_guard<std::mutex> lock (pictureLock);
    return picture.isValid() ? picture.createCopy() : juce::Image();
}

void ReadbackView::pictureDrawn (juce::Rectangle<int>)
{
    const auto area = getGLViewport();
    // The GL rectangle reaches one pixel below and one above the component: read the
    // component's own pixels.
    const int x = (int) std::floor (area.getX()), y = (int) std::floor (area.getY()) + 1;
    const int w = (int) std::ceil (area.getWidth()), h = (int) std::ceil (area.getHeight()) - 2;

    // A GL rectangle two pixels high or less leaves no rows; such a frame is not counted, so
    // renderFrames() on that view times out.
    if (w <= 0 || h <= 0)
        return;

    std::vector<juce::uint8> pixels ((size_t) (w * h * 4));
    // Rows must be exactly w * 4 bytes apart: with an alignment of 8 and an odd w, padding would
    // run past the vector.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    juce::Image image (juce::Image::ARGB, w, h, false);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
            {
                // glReadPixels delivers the bottom row first: with h = 30, image row 0 comes from
                // buffer row 29.
                const auto* p = pixels.data() + ((size_t) ((h - 1 - row) * w + column) * 4);
                data.setPixelColour (column, row, juce::Colour (p[0], p[1], p[2], (juce::uint8) 255));
            }
    }

    {
        const std::lock_guard<std::mutex> lock (pictureLock);
        picture = image;
    }

    ++frames;
}

GLWindow::GLWindow (int width, int height)
    : window (std::make_unique<juce::Component> ("GL test window")),
      manager (std::make_unique<brc::OpenGLUtil::ContextManager>())
{
    uitest::ignoreXErrors();
    window->setOpaque (true);
    window->setSize (width, height);
    manager->attachTo (*window);
}

GLWindow::~GLWindow()
{
    manager.reset(); // before the window and its views, as the editor does
    window->removeFromDesktop();
}

void GLWindow::addView (brc::OpenGLUtil::RenderView& view, juce::Rectangle<int> bounds)
{
    manager->addRenderView (&view);
    window->addAndMakeVisible (view);
    view.setBounds (bounds);
}

bool GLWindow::start()
{
    window->addToDesktop (0);
    window->setVisible (true);
    manager->startThreadedRendering();
    manager->getContext().triggerRepaint();
    return test::pumpUntil ([this]
                            {
                                manager->getContext().triggerRepaint();
                                return manager->isContextAlive(); },
                            10000);
}

bool GLWindow::renderFrames (ReadbackView& view, int count)
{
    // Counted from now: a view at 7 frames asked for 2 more is done at 9.
    const int target = view.getNumFrames() + count;
    return test::pumpUntil ([&]
                            {
                                manager->getContext().triggerRepaint();
                                return view.getNumFrames() >= target; },
                            10000);
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    juce::Image image;

    if (auto* ximage = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                  (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Read as 0xRRGGBB: 0x2060a0 gives red 0x20, green 0x60 and blue 0xa0.
                const auto value = XGetPixel (ximage, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff),
                                                           (juce::uint8) (value & 0xff)));
            }

        XDestroyImage (ximage);
    }

    XCloseDisplay (display);
    return image;
}

bool GLWindow::runFrame()
{
    // Shared with the job, which may still run after a timeout has ended this call.
    auto done = std::make_shared<std::atomic<bool>> (false);
    manager->queueJob ([done] (juce::OpenGLContext&) { done->store (true); });
    return test::pumpUntil ([&]
                            {
                                manager->getContext().triggerRepaint();
                                return done->load(); },
                            10000);
}
} // namespace orvelle::gltest
