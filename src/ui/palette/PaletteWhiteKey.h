#pragma once

#include "chords/ChordItem.h"
#include "ui/palette/KeyDrawerSlide.h"
#include "ui/toolkit/controls/FadingComp.h"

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
    A chord key of the palette keyboard: one white key holding the palette chord at chordIndex,
    played by a press on its body (the top 72 pixels) and released when the mouse lets go.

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
    released exactly once (also when the key loses its chord while held).

    Pointing at the key raises its glow (0 to 1 in 50 ms, and back when the pointer leaves),
    shows its help text, highlights its note on the keyboard legend and shows its chord on the
    chromatic keyboard of the keyboard area it sits in; leaving clears both (the chord stays
    while the menu is open).

    The fade amount (setFade, from the keyboard header's chord-mode dimming through the palette
    keyboard) dims the key to at most 20 % opacity and disables it at 1.

    Message thread only.
*/
class PaletteWhiteKey : public juce::Component,
                        public juce::TooltipClient,
                        private AnimationTimer
{
public:
    static constexpr int bodyHeight = 72;

    PaletteWhiteKey (Engine& engine, int note);
    ~PaletteWhiteKey() override;

    /** The keyboard area the key belongs to: the one linked with setKeyboard, else the one it
        sits in (null when none). */
    Keyboard* getKeyboardArea() const;
    void setKeyboard (Keyboard* keyboardArea) noexcept { linkedKeyboard = keyboardArea; }

    /** The hover glow, 0..1. */
    float getHoverValue() const noexcept { return hover.position; }

    /** The fade amount (0 full colour, 1 dimmed and disabled). */
    void setFade (float amount);
    float getFade() const noexcept { return fade; }

    /** The keyboard state's flags and source of the key's note (set by the keyboard's timer). */
    void setNoteFlags (bool primary, bool secondary, int source);
    bool hasPrimaryHighlight() const noexcept { return primaryHighlight; }
    bool hasSecondaryHighlight() const noexcept { return secondaryHighlight; }
    int getNoteSource() const noexcept { return noteSource; }

    /** Whether the key offers its menu and Ctrl-edit (preview keys do not). */
    virtual bool isEditable() const { return true; }

    /** Whether the key draws as sounding. */
    virtual bool isActive() const { return pressed || noteOn; }

    /** The palette chord this key plays (-1: none). A held key is released first. */
    void setChordIndex (int index);
    int getChordIndex() const noexcept { return chordIndex; }
    int getNote() const noexcept { return note; }
    bool isPressed() const noexcept { return pressed; }

    /** The key's own chord (setChord), else the palette's chord item at the key's index, or null. */
    ChordItem* getChord() const;

    /** Gives the key a chord of its own instead of a palette slot (preview keys). */
    void setChord (ChordItem* chord);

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

    /** The glow restarts at full and fades out (a glide left the key). */
    void startReleaseFade();

    /** Ends the chord this key sounds, if any (the key's release, without the mouse). */
    void releaseNow() { release(); }

    /** The drawer's slide (its amount: 0 closed, 1 out). */
    KeyDrawerSlide& getDrawerSlide() noexcept { return drawer; }

    /** Whether a point (key pixels) is in the drawer area, the bottom 24 pixels. */
    bool isInDrawerArea (juce::Point<int> point) const noexcept { return point.y > getHeight() - drawerHeight; }

    /** The tooltip at a point: "Edit chord" over the drawer of an editable key with a chord,
        otherwise none. getTooltip asks it at the pointer. */
    juce::String getTooltipAt (juce::Point<int> point) const;
    juce::String getTooltip() override { return getTooltipAt (getMouseXYRelative()); }

    /** The cursor at a point: normal on a disabled key, the pointing hand on a key with a
        chord and over the empty slot's drawer, normal elsewhere. getMouseCursor asks it at
        the pointer. */
    juce::MouseCursor::StandardCursorType getCursorAt (juce::Point<int> point) const;
    juce::MouseCursor getMouseCursor() override { return getCursorAt (getMouseXYRelative()); }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

protected:
    /** Plays the key's chord (a press that sounds). */
    virtual void startChord();
    /** Ends what startChord began. */
    virtual void endChord();

    Engine& engine;
    bool pressed = false;

private:
    void release();
    void advanceAnimation() override;
    void startHover (bool up);

    const int note;
    int chordIndex = -1;
    juce::ReferenceCountedObjectPtr<ChordItem> ownChord;
    Keyboard* linkedKeyboard = nullptr;
    AnimatedValue hover { 0.0f, false, 0, 0.05f };
    float fade = 0.0f;
    bool primaryHighlight = false, secondaryHighlight = false;
    int noteSource = 0;
    bool noteOn = false;
    bool emptySlot = false;
    bool menuOpen = false;
    bool hovered = false;
    bool pointerInDrawer = false;
    KeyDrawerSlide drawer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteWhiteKey)
};
} // namespace brc
