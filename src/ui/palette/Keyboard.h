#pragma once

#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/ChromaticKeyboard.h"
#include "ui/palette/ChromaticKeyboardViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;
class KeyboardLegend;

/**
    The keyboard area: the palette keyboard on the left and, beside it, the chromatic keyboard
    in its page-scrolling viewport (one part to three of the width inside 12 px margins). The
    chromatic keyboard is laid out wider than the viewport, 48 m + 1960 px with
    m = (width - 1144) / 28, so that the viewport shows three octaves and scrolls four pages.

    It also routes the keys' requests to highlight a note on the keyboard legend, once a legend
    has linked itself (setLegend); until then they are ignored.

    Message thread only.
*/
class Keyboard : public juce::Component
{
public:
    explicit Keyboard (Engine& engine);
    ~Keyboard() override;

    ChordPaletteKeyboard& getPaletteKeyboard() noexcept { return paletteKeyboard; }
    ChromaticKeyboard& getChromaticKeyboard() noexcept { return chromaticKeyboard; }
    ChromaticKeyboardViewport& getViewport() noexcept { return viewport; }

    /** The legend that mirrors these keys (null unlinks). */
    void setLegend (KeyboardLegend* newLegend) noexcept { legend = newLegend; }
    KeyboardLegend* getLegend() const noexcept { return legend; }

    /** Highlights (or clears) the legend key of a note. Without force a note whose palette key
        is under the mouse keeps its highlight: the palette key owns it then. */
    void setLegendKeyHighlight (int note, bool highlighted, bool force);

    void resized() override;

    /** Whether a key counts as under the mouse: while a button is held on the palette keyboard,
        the key its glide tracks under the pointer, else the one JUCE reports. Tests replace it. */
    std::function<bool (juce::Component&)> isUnderMouse = [this] (juce::Component& c)
    {
        if (paletteKeyboard.isButtonDown())
            return paletteKeyboard.getHoverKey() == &c;

        return c.isMouseOver (true);
    };

private:
    Engine& engine;
    ChordPaletteKeyboard paletteKeyboard { engine, this };
    ChromaticKeyboard chromaticKeyboard { engine, this };
    ChromaticKeyboardViewport viewport { engine, chromaticKeyboard };
    KeyboardLegend* legend = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
};
} // namespace brc
