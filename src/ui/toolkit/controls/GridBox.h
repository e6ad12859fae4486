#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The key-by-velocity grid behind the sample-mapping editor: one column per MIDI note (75 white
    keys of whiteKeyWidth pixels span notes 0..127), one row per 16 velocities. It sizes itself
    to whiteKeyWidth x 75 pixels wide; it takes no clicks itself but lets its children take them.
    Message thread only.
*/
class GridBox : public juce::Component,
                public juce::ActionBroadcaster
{
public:
    GridBox();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The x of note boundary i (0..128) for a grid of that width. */
    static int lineX (int i, int width) noexcept;

    /** The y of velocity boundary v (0, 16, ..., 128) for a grid of that height. */
    static int lineY (int velocity, int height) noexcept;

    int whiteKeyWidth = 30;
};
} // namespace brc
