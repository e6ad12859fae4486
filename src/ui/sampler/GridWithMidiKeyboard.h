#pragma once

#include "ui/sampler/EngineMidiKeyboard.h"
#include "ui/toolkit/controls/GridBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The mapping grid's scrolled body: the key-by-velocity plane above a horizontal keyboard of
    all 128 notes whose keys sit under the plane's note columns (both 75 white keys wide). The
    keyboard takes the bottom min(64, height) pixels at its full key width; the plane gets the
    keyboard's key width and the rest of the height. The keyboard plays into the engine and
    lights the engine's held keys (EngineMidiKeyboard). Message thread only.
*/
class GridWithMidiKeyboard : public juce::Component
{
public:
    /** engine may be null (the keyboard then plays nothing). */
    explicit GridWithMidiKeyboard (Engine* engine);

    GridBox& getPlane() noexcept { return plane; }
    EngineMidiKeyboard& getKeyboard() noexcept { return keyboard; }

    static constexpr int keyWidth = 30;
    static constexpr int maxKeyboardHeight = 64;

    void resized() override;

private:
    GridBox plane;
    EngineMidiKeyboard keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridWithMidiKeyboard)
};
} // namespace brc
