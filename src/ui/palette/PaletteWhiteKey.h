#pragma once

#include "chords/ChordItem.h"
#include "ui/palette/PaletteKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class BrcKeyboardState;
class Engine;
class Keyboard;

/** Posts a palette keyboard event (kind, note, velocity 0-127) on channel 16 at sample position
    1 on the engine's UI event queue, for the audio thread. Message thread; waits for the queue's
    lock; no allocation. */
void postPaletteKeyEvent (Engine& engine, int kind, int note, int velocity);

/**
    A chord key of the palette keyboard: one white key (40 x 96) holding the palette chord at
    its index, played by a press on its body (the top 72 pixels) and released when the mouse
    lets go. Its slot number (index + 1) stands on the body.

    The bottom 24 pixels are its drawer: a press there opens the key's menu, "Delete" and
    "Edit" on a key with a chord, "New" on the first free key (the empty slot); Ctrl and a
    press on the body edits the chord. Pointed at, an editable key with a chord (or the empty
    slot) slides its drawer tab out under the body (150 ms after the pointer came, over
    150 ms) and back when the pointer leaves; the tab stays out while the menu is open. Over
    the drawer the tooltip reads "Edit chord".

    The press posts a note-on of kind 22 (the palette-key note, velocity 100, channel 16, sample
    position 1) on the engine's UI event queue; the chord manager turns it into the chord. The
    release posts the matching kind-23 note-off, and only after a press that sounded, so a
    release never ends a chord another key or a glissando holds, and every sounded press is
    released exactly once (also when the key loses its chord while held). Keys outside a
    keyboard area play nothing.

    The help text is "Play: " and the chord's label (transposed into the session key while the
    key lock is on, in the chord symbols' display form), with the drawer hint on editable keys.

    The fade amount (setFade, from the keyboard header's chord-mode dimming through the palette
    keyboard) dims the key to at most 20 % opacity and disables it at 1.

    Message thread only.
*/
class PaletteWhiteKey : public PaletteKey,
                        public juce::TooltipClient
{
public:
    static constexpr int bodyHeight = 72;
    static constexpr int drawerHeight = 24;

    PaletteWhiteKey (Engine& engine, Keyboard* keyboard, int note);
    ~PaletteWhiteKey() override;

    /** The keyboard area the key belongs to (the one linked, else the one it sits in). */
    Keyboard* getKeyboardArea() const { return getKeyboard(); }

    /** The keyboard state's flags and source of the key's note (set by the keyboard's timer). */
    void setNoteFlags (bool primary, bool secondary, int source);

    /** Whether the key offers its menu and Ctrl-edit (preview keys do not). */
    virtual bool isEditable() const { return true; }

    /** Whether the key draws as sounding: the engine plays its chord (setNoteOn, from the
        chord manager's active chord key) or its own press sounds. */
    virtual bool isActive() const { return pressed || isNoteOn(); }

    /** Gives the key the palette chord at that index (setChordItem), or none (clearChord) for
        -1. A held key is released first. */
    void setChordIndex (int index);
    void setChordItem (int index) { setChordIndex (index); }

    /** No chord, index -1, no help text, not the empty slot, not selected, drawer closed. */
    void clearChord();

    /** The key's own chord (setChord), else the palette's chord item at the key's index, or null. */
    ChordItem* getChord() const;

    /** Gives the key a chord of its own instead of a palette slot (preview keys). */
    void setChord (ChordItem* chord);

    /** Recomputes the help text from the chord's label (after the session key, the key lock or
        the chord changed). */
    void updateChordLabel();

    /** "Play: " + the chord's label (transposed while the key lock is on) and, on editable keys,
        the drawer hint; empty without a chord. */
    juce::String getHelpText() const;

    enum MenuItem { deleteItem = 1, editItem = 2, newItem = 3 };

    /** The first key without a chord, which offers "New" in its menu. */
    void setEmptySlot (bool isEmptySlot);
    bool isEmptySlot() const noexcept { return emptySlot; }

    /** Where the slot number stands: from that far down the body, at that type height (a key
        that shows its chord's name over its top gives the number the rest). */
    void setNumberPlace (float topInset, float fontHeight);

    /** The menu's items for the key as it is now (ids of MenuItem). */
    juce::Array<int> getMenuItems() const;

    /** Shows the key's menu beside the key (nothing for a key without items). */
    void showAndHandlePopupMenu() override;

    /** Carries out a menu pick (0: dismissed): "Delete" removes the chord from the palette
        (undoable) and has the palette keyboard release and reassign its keys, "Edit" asks
        onEdit, "New" appends a chord named "unknown" without notes (tempo 120, undoable), gives
        it to this key and asks onEdit. Message thread. */
    void handleMenuResult (int result);

    /** Asked to edit the palette chord at that index. */
    std::function<void (int)> onEdit;

    /** Ends the chord this key sounds, if any (the key's release, without the mouse). */
    void releaseNow() override { release(); }

    ChordItem* getHoverChord() const override { return getChord(); }
    void showEditDrawer() override;

    /** Whether a point (key pixels) is in the drawer area, the bottom 24 pixels. */
    bool isInDrawerArea (juce::Point<int> point) const override { return point.y > getHeight() - drawerHeight; }

    /** The tooltip at a point: "Edit chord" over the drawer of an editable key with a chord,
        otherwise none. getTooltip asks it at the pointer. */
    juce::String getTooltipAt (juce::Point<int> point) const;
    juce::String getTooltip() override { return getTooltipAt (getMouseXYRelative()); }

    /** The cursor at a point: normal on a disabled key, the pointing hand on a key with a
        chord and over the empty slot's drawer, normal elsewhere. getMouseCursor asks it at
        the pointer. */
    juce::MouseCursor::StandardCursorType getCursorAt (juce::Point<int> point) const;
    juce::MouseCursor getMouseCursor() override { return getCursorAt (getMouseXYRelative()); }

    juce::Colour getFillColour() const override;
    juce::Colour getHoverColour() const override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

protected:
    /** Plays the key's chord (a press that sounds). */
    virtual void startChord();
    /** Ends what startChord began. */
    virtual void endChord();

private:
    void release();

    juce::ReferenceCountedObjectPtr<ChordItem> ownChord;
    bool emptySlot = false;
    juce::Font numberFont;
    float numberTopInset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteWhiteKey)
};
} // namespace brc
