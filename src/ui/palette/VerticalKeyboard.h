#pragma once

#include "ui/palette/PianoRoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    The keys beside the palette editor's roll, facing right: pitches 21..108, 108 at the top,
    placed as the roll places its rows (white keys 16 px long, black keys 0.58 of that), scrolled
    with the roll so that each key stands beside its row. White keys span the whole width, black
    keys 0.6 of it over them; every C has an accent strip at its left edge and its name in the
    program's octave naming (keyboardNoteName, "C3" for 60) in 13 px type right of the black keys. A wheel turn scrolls the roll (onWheel).

    Message thread only.
*/
class VerticalKeyboard : public juce::Component
{
public:
    explicit VerticalKeyboard (const PianoRoll& roll);

    /** The roll's view offset in pixels (the keyboard draws row r at rowTop - offset). */
    void setScrollOffset (int pixels);
    int getScrollOffset() const noexcept { return scrollOffset; }

    /** The pitch beside a height of the keyboard (21..108). */
    int pitchAt (float y) const noexcept;

    /** The label of a C key ("C" and the octave, 60 is C3); empty for other pitches. Any thread. */
    static juce::String keyLabel (int pitch);

    static bool isBlackKey (int pitch) noexcept;

    /** Vertical wheel delta (already tripled) for the roll's view. */
    std::function<void (float deltaY)> onWheel;

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    const PianoRoll& roll;
    int scrollOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalKeyboard)
};
} // namespace brc
