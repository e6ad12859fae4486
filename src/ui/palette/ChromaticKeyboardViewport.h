#pragma once

#include "ui/palette/PageSnapPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class ChromaticKeyboard;
class Engine;

/**
    The scrolling window onto the chromatic keyboard. It scrolls in whole pages (one octave
    each, 0..4) with a snapping animation, and its position is the UI settings tree's
    "keyboardViewportFirstOctave" (2 on a fresh engine), so every view of that property (the
    keyboard legend) scrolls with it and it follows every other writer. Horizontal wheel
    gestures drag it and snap to the nearest page (a fast flick to the next page in its
    direction) when the gesture ends; vertical wheel movement does not scroll it. No scroll
    bars.

    Message thread only.
*/
class ChromaticKeyboardViewport : public juce::Viewport,
                                  private juce::ValueTree::Listener
{
public:
    static constexpr int numPages = 4;

    ChromaticKeyboardViewport (Engine& engine, ChromaticKeyboard& keyboard);
    ~ChromaticKeyboardViewport() override;

    /** Moves to the stored page at once, without animation (after a layout). */
    void restoreFromSettings();

    /** The scroll position in pages (0..4). */
    double getPagePosition() const noexcept { return position.getPosition(); }

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    void positionChanged (double newPosition);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    Engine& engine;
    juce::ValueTree settings;
    PageSnapPosition position { 0.0, static_cast<double> (numPages) };
    bool wheelScrolling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromaticKeyboardViewport)
};
} // namespace brc
