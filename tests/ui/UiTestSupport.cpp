/*
 * Paints components into memory images, measures the pixels and sends hand-made mouse events, so
 * that tests can check drawing and clicks. A typical check renders with renderComponent or
 * paintImage and passes the image to countNear, countNotNear or inkBounds, which share isNear as
 * their colour test. EngineSuite keeps one processor for a whole suite, so parameter changes carry
 * over from one test to the next unless a test undoes them.
 */
#include "UiTestSupport.h"

#include "FocusSupport.h"

namespace orvelle::uitest
{
juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& fn, juce::Colour clear)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (clear);
    fn (g);
    return image;
}

juce::Image renderComponent (juce::Component& component, int width, int height, juce::Colour background)
{
    component.setBounds (0, 0, width, height);
    // The true argument makes JUCE ignore the component's own alpha, so a faded component is still
    // painted at full strength.
    return paintImage (width, height, [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); },
                       background);
}

juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position, bool down)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The event and its mouse-down share one position and time, so the drag distance is zero.
    return juce::MouseEvent (source, position,
                             down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1, false);
}

bool isNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    // Clipping keeps getPixelAt inside the image; an area wholly outside it counts 0.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance))
                ++n;

    return n;
}

int countNotNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Clipped before the subtraction, or pixels beyond the image would count as not near.
    area = area.getIntersection (image.getBounds());
    return area.getWidth() * area.getHeight() - countNear (image, area, colour, tolerance);
}

juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance)
{
    // The box starts inside out, so the first ink pixel sets all four edges; right stays -1 when
    // there is none.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! isNear (image.getPixelAt (x, y), background, tolerance))
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x);
                bottom = juce::jmax (bottom, y);
            }

    if (right < 0)
        return {};

    // right and bottom are the last ink pixels themselves, hence the + 1: a single pixel at (5, 7)
    // gives { 5, 7, 1, 1 }.
    return { left, top, right - left + 1, bottom - top + 1 };
}

bool holdWindowFocus (juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return false;

    // Taken back only when lost, so that two processes never keep snatching it from each other.
    // JUCE gives it on regaining the focus back to the component that had it.
    if (! peer->isFocused())
        peer->grabFocus();

    return peer->isFocused();
}

void click (juce::Component& component, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false);
    // Calls the handler directly, past JUCE's hit testing and mouse listeners, so no child under
    // the position is looked up.
    component.mouseDown (down);
    const juce::MouseEvent up (source, position, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                               &component, now, position, now, 1, false);
    component.mouseUp (up);
}

std::unique_ptr<PluginProcessor> EngineSuite::processor;

void EngineSuite::SetUpTestSuite()
{
    processor = std::make_unique<PluginProcessor> (false, brc::EngineOptions {});
}

void EngineSuite::TearDownTestSuite()
{
    // References obtained from engine() end here.
    processor = nullptr;
}

brc::Engine& EngineSuite::engine()
{
    return processor->getEngine();
}
} // namespace orvelle::uitest
