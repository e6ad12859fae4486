#pragma once

#include "chords/ChordItem.h"
#include "ui/palette/Key.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brc
{
class Engine;

/**
    One key of the chromatic keyboard: a white key is a rounded bar 72 px high (presses below it
    play nothing) with the octave name under every C ("C3" for note 60, the keyboards' octave
    numbering); a black key is a 40 px circle at its bottom (presses outside the circle play
    nothing). A press in the playing area posts the key's note-on (kind 16, velocity 100,
    channel 16, sample position 0) and the release the matching note-off (kind 17), once per
    press that sounded.

    Shows whether its note sounds (accent; cyan for a highlighted note or kind 26, slate for
    kind 29; notes the palette keys play, kinds 18, 22 and 24, do not light it), whether a shown
    chord marks it, and with "quantizeNotesToScale" on, keys outside the session scale at 30 %.
    Pointing at it raises its glow (50 ms), shows "Play a note" in the help bar and highlights
    its note on the keyboard legend (Key).

    Message thread only.
*/
class ChromaticKey : public Key
{
public:
    ChromaticKey (Engine& engine, Keyboard* keyboard, int note);
    ~ChromaticKey() override;

    bool isBlack() const noexcept;
    bool isPressed() const noexcept { return pressed; }

    /** The body's colour now (before the scale dimming's outline). */
    juce::Colour getBodyColour() const;

    /** "C<octave>" under a C (keyboardNoteName: note 60 is C3); empty for the other notes. */
    juce::String getOctaveLabel() const;

    /** Ends this key's own note now, if it sounds (the press handed over to a glide). */
    void releaseNow();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    static constexpr int whiteBodyHeight = 72;
    static constexpr int blackBodySize = 40;

    /** Whether a press at that local point plays the key. */
    bool isInPlayingArea (juce::Point<float> position) const;

protected:
    bool isExitHeldByKeyboard() const override;

private:
    bool pressed = false;
};

/**
    The playable keyboard of the keyboard area: 49 white and 35 black keys for MIDI notes 24..107
    (white keys 40 x 96 spread over the width in the bottom 96 px, black keys 40 x 64 centred over
    the gap of their white neighbours, 2 px above them).

    Glissando: dragging from the pressed key onto another hands the press over: the pressed key
    ends its note, fades its glow out and clears its legend highlight, and each key the pointer
    reaches plays in turn as the glide note (kind 16 on, 17 off, sample position 1); the release
    ends the glide note. The pressed key stays the "released key" until 50 ms after the mouse
    up (on the animation clock), so that its late mouse exit, which JUCE sends only once the
    button is up, changes nothing the glide set.

    A 30 Hz display tick lights sounding keys (not those held only by kind-24 events), marks the
    notes of the shown chord (moved into the session key when asked, only in chord mode) and,
    while "quantizeNotesToScale" is on, the notes of the session scale.

    Message thread only.
*/
class ChromaticKeyboard : public juce::Component,
                          private juce::Timer,
                          private juce::Value::Listener
{
public:
    static constexpr int lowestNote = 24;
    static constexpr int highestNote = 107;
    static constexpr int numKeys = highestNote - lowestNote + 1;

    /** keyboard: the keyboard area the keys report to (null: the one the keyboard sits in). */
    explicit ChromaticKeyboard (Engine& engine, Keyboard* keyboard = nullptr);
    ~ChromaticKeyboard() override;

    ChromaticKey& getKey (int note) { return *keys[static_cast<size_t> (note - lowestNote)]; }

    /** The chord whose notes are marked (null clears), moved to the session key when asked. */
    void showChord (ChordItem* chord, bool transposeToSessionKey);

    ChordItem* getShownChord() const noexcept { return shownChord.get(); }
    bool isTransposingShownChord() const noexcept { return transposeShownChord; }

    /** Marks the keys of the session scale, or none when quantize is off. */
    void updateScaleMarks (bool quantize);

    /** One display tick (the timer's). */
    void refreshDisplay() { timerCallback(); }

    /** The key the glissando sounds now, the key that got the press (until the drag leaves it)
        and the pressed key after the drag left it (until 50 ms after the release). */
    Key* getGlideKey() const noexcept { return glideKey; }
    Key* getPressedKey() const noexcept { return pressedKey; }
    Key* getReleasedKey() const noexcept { return releasedKey; }

    /** The wait that forgets the released key after the release (tests step it). */
    ClockDelay& getReleasedKeyClear() noexcept { return releasedKeyClear; }

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void valueChanged (juce::Value&) override;
    ChromaticKey* keyAt (juce::Point<int> position);
    void endGlide();

    Engine& engine;
    Keyboard* keyboard;
    juce::Value quantizeValue, scaleValue, keyValue;
    std::array<std::unique_ptr<ChromaticKey>, numKeys> keys;
    juce::ReferenceCountedObjectPtr<ChordItem> shownChord;
    bool transposeShownChord = true;
    Key* glideKey = nullptr;
    Key* pressedKey = nullptr;
    Key* releasedKey = nullptr;
    int glideNote = -1; // the note the glide key started
    ClockDelay releasedKeyClear;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromaticKeyboard)
};
} // namespace brc
