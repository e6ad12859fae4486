#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class ChordItem;
class Engine;

/** Posts a palette keyboard event (kind, note, velocity 0-127) on channel 16 at sample position
    1 on the engine's UI event queue, for the audio thread. Message thread; waits for the queue's
    lock; no allocation. */
void postPaletteKeyEvent (Engine& engine, int kind, int note, int velocity);

/**
    A chord key of the palette keyboard: one white key holding the palette chord at chordIndex,
    played by a press on its body (the top 72 pixels) and released when the mouse lets go.

    The bottom 24 pixels are its drawer: a press there opens the key's menu, "Delete" and
    "Edit" on a key with a chord, "New" on the first free key (the empty slot); Ctrl and a
    press on the body edits the chord. The drawer's three dots show while the pointer is over
    the key or the menu is open.

    The press posts a note-on of kind 22 (the palette-key note, velocity 100, channel 16, sample
    position 1) on the engine's UI event queue; the chord manager turns it into the chord. The
    release posts the matching kind-23 note-off, and only after a press that sounded, so a
    release never ends a chord another key or a glissando holds, and every sounded press is
    released exactly once (also when the key loses its chord while held).

    Message thread only.
*/
class PaletteWhiteKey : public juce::Component
{
public:
    static constexpr int bodyHeight = 72;

    PaletteWhiteKey (Engine& engine, int note);
    ~PaletteWhiteKey() override;

    /** The palette chord this key plays (-1: none). A held key is released first. */
    void setChordIndex (int index);
    int getChordIndex() const noexcept { return chordIndex; }
    int getNote() const noexcept { return note; }
    bool isPressed() const noexcept { return pressed; }

    /** The palette's chord item at the key's index, or null. */
    ChordItem* getChord() const;

    /** "Play: " + the chord's label (transposed while the key lock is on); empty without a
        chord. */
    juce::String getHelpText() const;

    static constexpr int drawerHeight = 24;
    enum MenuItem { deleteItem = 1, editItem = 2, newItem = 3 };

    /** The first key without a chord, which offers "New" in its menu. */
    void setEmptySlot (bool isEmptySlot);
    bool isEmptySlot() const noexcept { return emptySlot; }

    /** The menu's items for the key as it is now (ids of MenuItem). */
    juce::Array<int> getMenuItems() const;

    /** Carries out a menu pick (0: dismissed): "Delete" removes the chord from the palette
        (undoable), "Edit" asks onEdit, "New" appends a chord named "unknown" without notes
        (tempo 120, undoable), gives it to this key and asks onEdit. Message thread. */
    void handleMenuResult (int result);
    bool isMenuOpen() const noexcept { return menuOpen; }

    /** Asked to edit the palette chord at that index. */
    std::function<void (int)> onEdit;

    /** Lit while the engine plays this key's chord, whichever note started it (set by the
        keyboard's display timer). Repaints when the state changes. */
    void setNoteOn (bool isOn);
    bool isNoteOn() const noexcept { return noteOn; }

    /** Ends the chord this key sounds, if any (the key's release, without the mouse). */
    void releaseNow() { release(); }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void release();

    Engine& engine;
    const int note;
    int chordIndex = -1;
    bool pressed = false;
    bool noteOn = false;
    bool emptySlot = false;
    bool menuOpen = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteWhiteKey)
};
} // namespace brc
