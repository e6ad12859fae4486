#pragma once

// Probes shared by the tests of the drawn responses and waves: where a red stroke lies in a
// column of a rendered image, and synthetic mouse events for dragging handles.

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvelle::uitest
{
/** The centre row (pixel units, row r spanning r..r+1) of the stroke in a column, weighted by
    the red of the opaque pure-red pixels (red over 200, green under 80); -1 when the column has
    none. The displays under test draw their curve in 0xffff0000. */
inline float strokeRow (const juce::Image& image, int x)
{
    double sum = 0, weight = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto c = image.getPixelAt (x, y);
        if (c.getRed() > 200 && c.getGreen() < 80)
        {
            sum += (y + 0.5) * c.getRed();
            weight += c.getRed();
        }
    }
    return weight > 0 ? (float) (sum / weight) : -1.0f;
}

/** A mouse event at the local position of the target, now, with the click count and modifier
    flags (0 for none, as on a release or a hover). */
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, int clicks = 1,
                                 int modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (modifiers), 1.0f, 0.0f, 0.0f,
             0.0f, 0.0f, &target, &target, now, position, now, clicks, false };
}
} // namespace orvelle::uitest
