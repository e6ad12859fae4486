#pragma once

#include "chords/TransformerConfig.h"
#include "core/Message.h"
#include "ui/palette/PaletteKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;

/**
    A transformer key of the palette keyboard: one black key (40 x 64 px) whose round body
    (the circle 0, 24, 40, 40) switches the transformer whose settings carry this key, and whose
    strip above the body (y 0..24, only while the drawer is enabled) asks for that transformer's
    dialog. The drawer's tab slides up out of the body 150 ms after the pointer came (over
    150 ms) and back when it leaves, unless the key is selected (its dialog is open).

    Playing. The two performance keys (pitch class 8: reverse, 10: key ramp) sound only while
    held. The other keys latch: a press turns their transformer on, a second press turns it off;
    in momentary mode (the chord manager's) the release turns it off instead. The key lights as
    the chord manager announces activations, so what it shows is what plays.

    Listens (posted) to the chord manager: "TransformerActivated", "TransformerDeactivated",
    "PerformanceTransformerActivated", "PerformanceTransformerDeactivated",
    "EditingTransformer", "CloseTransformerEditor", "TransformerUpdated".

    Message thread only.
*/
class PaletteBlackKey : public PaletteKey,
                        private MessageListener
{
public:
    static constexpr int drawerHeight = 24;
    static constexpr int bodySize = 40;

    PaletteBlackKey (Engine& engine, Keyboard* keyboard, int note, const juce::String& helpText);
    ~PaletteBlackKey() override;

    /** The transformer shown and switched (null: none). Takes the icon and help text of its
        type; a type outside 0..4 keeps the previous ones. */
    void setTransformerConfig (TransformerConfig* config);
    TransformerConfig* getTransformerConfig() const noexcept { return config.get(); }

    /** Takes the icon and texts of the stored config's type again. */
    void refreshTransformerInfo();

    /** Drawer closed, not selected; lit when the transformer player's active black key is this
        key. */
    void resetState();

    void setDrawerEnabled (bool enabled) noexcept { setEditDrawerEnabled (enabled); }
    bool isTransformerActive() const noexcept { return transformerActive; }
    const juce::String& getHelpText() const noexcept { return helpText; }

    /** The keyboard state of the key's note (set by the keyboard's timer): held on any channel,
        its two flags and the kind of the event that pressed it. A held note tints the body
        with the accent colour while its transformer is not on. */
    void setNoteState (bool held, bool primary, bool secondary, int source);

    /** 3 (reverse) for pitch class 8, 4 (key ramp) for 10, else -1. */
    static int performanceKindFor (int note) noexcept;

    /** Called with the key's note when the drawer strip is pressed. */
    std::function<void (int)> onDrawerPressed;

    /** Ends what the key's press switched on and would switch off on its release (a press
        handed over to a glide, a key that goes away while held). */
    void releaseNow() override { endPress(); }

    bool isInDrawerArea (juce::Point<int> point) const override { return point.y <= drawerHeight; }

    juce::Colour getFillColour() const override;
    juce::Colour getHoverColour() const override;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void messageReceived (const Message& message) override;
    void setActive (bool active);
    void endPress();
    int configType() const;

    juce::ReferenceCountedObjectPtr<TransformerConfig> config;
    juce::Path icon;
    float iconSize = 18.0f;
    float iconOffsetX = 0.0f;
    bool transformerActive = false;
    bool pointerOver = false;
    bool bodyPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteBlackKey)
};
} // namespace brc
