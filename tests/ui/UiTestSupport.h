#pragma once

// Shared helpers of the toolkit tests: painting into images, probing pixels, and one engine per
// test suite for the classes that take one.

#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvelle::uitest
{
/** An opaque image of that size, cleared to the colour, painted by fn. */
juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& fn,
                        juce::Colour clear = juce::Colours::black);

/** The component at that size (bounds set), painted with its children into an image over the
    background colour. */
juce::Image renderComponent (juce::Component& component, int width, int height,
                             juce::Colour background = juce::Colours::black);

/** True when the two colours' channels differ by at most tolerance (alpha ignored). */
bool isNear (juce::Colour a, juce::Colour b, int tolerance = 6);

/** How many pixels of the area are near the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6);

/** How many pixels of the area differ from the colour by more than the tolerance. */
int countNotNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6);

/** The bounding box of the pixels that are not near the background (empty when none). */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance = 24);

/** A mouse event on the component at the position (in its own coordinates), one click at this
    moment, with the left button held when `down`. */
juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position, bool down);

/** Keeps X errors of a server without a window manager from ending the process. */
void ignoreXErrors();

/** Sends a synthetic left click at the local position. */
void click (juce::Component& component, juce::Point<float> position);

/** A test suite with one engine, made once for the suite. */
class EngineSuite : public testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static brc::Engine& engine();

private:
    static std::unique_ptr<PluginProcessor> processor;
};
} // namespace orvelle::uitest
