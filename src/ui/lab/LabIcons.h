#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/*  The Lab's icons: simple shapes of our own, drawn in black for recolouring. Message thread. */
namespace brc::labicons
{
std::unique_ptr<juce::Drawable> cross();        ///< a diagonal cross, 256-unit view box
std::unique_ptr<juce::Drawable> backArrow();    ///< a left-pointing arrow
std::unique_ptr<juce::Drawable> caret();        ///< a right-pointing caret
std::unique_ptr<juce::Drawable> pencil();
std::unique_ptr<juce::Drawable> musicNote();    ///< 32-unit view box
std::unique_ptr<juce::Drawable> sparkle();      ///< four-pointed
std::unique_ptr<juce::Drawable> quarterNote (juce::Colour colour); ///< 27 x 103, in that colour
std::unique_ptr<juce::Drawable> beamedNotes (juce::Colour colour); ///< a beamed pair, 102 x 130
std::unique_ptr<juce::Drawable> audioFile();
std::unique_ptr<juce::Drawable> questionMark(); ///< in a circle
std::unique_ptr<juce::Drawable> crossCircle();
std::unique_ptr<juce::Drawable> plusCircle();
std::unique_ptr<juce::Drawable> checkCircle();
std::unique_ptr<juce::Drawable> hand();
} // namespace brc::labicons
