#pragma once

#include "chords/ChordItem.h"
#include "ui/palette/Key.h"
#include "ui/palette/KeyDrawerSlide.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <memory>

namespace brc
{
class ChordPaletteKeyboard;

/**
    What the chord keys and the transformer keys of the palette keyboard share: selection, the
    edit drawer and its slide, the release of a sounded press, and the hover behaviour that ties
    a key to the keyboard area: pointing at it highlights its note on the legend (always, the
    key owns that highlight), slides its drawer out and shows its chord on the chromatic
    keyboard; leaving undoes them unless the key's menu is open or the key is selected (the
    drawer then stays).

    The palette keyboard sends the same enter and exit to the keys a glissando passes over (JUCE
    sends none while a button is held), and hands the press over when the glide leaves the
    pressed key: the key then ends what it sounds (releaseNow), fades out and hides its drawer,
    and its late mouse exit (sent only after the release) changes nothing.

    Message thread only.
*/
class PaletteKey : public Key
{
public:
    PaletteKey (Engine& engine, Keyboard* keyboard, int note);
    ~PaletteKey() override;

    /** Gives the key another note (the palette octave changed): a held press is released
        first. */
    void renumber (int newNote);

    /** The palette index of the key's chord (-1: none). */
    int getChordIndex() const noexcept { return chordIndex; }

    bool isSelected() const noexcept { return selected; }
    bool isPressed() const noexcept { return pressed; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    void setEditDrawerEnabled (bool enabled) noexcept { drawerEnabled = enabled; }
    bool isDrawerEnabled() const noexcept { return drawerEnabled; }

    /** The drawer's slide (its amount: 0 closed, 1 out). */
    KeyDrawerSlide& getDrawerSlide() noexcept { return drawer; }

    /** Asks for the drawer (it opens after 150 ms when the key still wants it) / closes it. */
    virtual void showEditDrawer() { drawer.show(); }
    virtual void hideEditDrawer() { drawer.hide(); }

    /** Selected keys keep their drawer; sets the glow at once (1 selected, 0 not). */
    virtual void setSelected (bool shouldBeSelected);

    /** The key's menu (none here). */
    virtual void showAndHandlePopupMenu() {}

    /** The chord the chromatic keyboard shows while the key is pointed at (none here). */
    virtual ChordItem* getHoverChord() const { return nullptr; }

    /** Ends what the key's press sounds, if anything (a press handed over to a glide, a key
        that goes away while held). */
    virtual void releaseNow() {}

    /** The look of the key's menu (made on first use with the engine's settings store). */
    BRCPopupLNF& getMenuLook();

    /** The palette keyboard the key sits in, or null. */
    ChordPaletteKeyboard* getPaletteKeyboard() const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

protected:
    bool isExitHeldByKeyboard() const override;

    /** Whether a point (key pixels) is in the drawer strip. */
    virtual bool isInDrawerArea (juce::Point<int>) const { return false; }

    int chordIndex = -1;
    bool selected = false;
    bool pressed = false;
    bool drawerEnabled = true;
    bool menuOpen = false;
    bool pointerInDrawer = false;
    KeyDrawerSlide drawer;
    std::unique_ptr<BRCPopupLNF> menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteKey)
};
} // namespace brc
