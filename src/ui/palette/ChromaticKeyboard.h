#pragma once

#include "chords/ChordItem.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brc
{
class Engine;

/**
    One key of the chromatic keyboard: a press posts its own note-on (kind 16, velocity 100,
    channel 16, sample position 0), the release the matching note-off (kind 17), once per press.
    A white key is a rounded bar 72 px high (presses below it play nothing) with the octave name
    under every C ("C3" for note 60); a black key is a 40 px circle at its bottom (presses
    outside the circle play nothing).

    Shows whether its note sounds (accent; cyan for a highlighted note or kind 26, slate for
    kind 29; notes the palette keys play, kinds 18, 22 and 24, do not light it), whether a shown
    chord marks it, and with "quantizeNotesToScale" on, keys outside the session scale at 30 %.
    Pointing at it raises its glow (50 ms), shows "Play a note" in the help bar and highlights
    its note on the keyboard legend.

    Message thread only.
*/
class ChromaticKey : public juce::Component,
                     private AnimationTimer
{
public:
    ChromaticKey (Engine& engine, int note);
    ~ChromaticKey() override;

    int getNote() const noexcept { return note; }
    bool isBlack() const noexcept;
    bool isPressed() const noexcept { return pressed; }

    void setNoteOn (bool on) { setFlag (noteOn, on); }
    void setMarked (bool on) { setFlag (marked, on); }
    void setInScale (bool on) { setFlag (inScale, on); }
    void setPrimaryHighlight (bool on) { setFlag (primaryHighlight, on); }
    void setSecondaryHighlight (bool on) { setFlag (secondaryHighlight, on); }
    void setNoteSource (int source);
    bool hasPrimaryHighlight() const noexcept { return primaryHighlight; }
    int getNoteSource() const noexcept { return noteSource; }

    /** The body's colour now (before the scale dimming's outline). */
    juce::Colour getBodyColour() const;
    float getHoverValue() const noexcept { return hover.position; }

    /** "C<octave>" under a C (middle C, note 60, is C3); empty for the other notes. */
    juce::String getOctaveLabel() const;
    bool isNoteOn() const noexcept { return noteOn; }
    bool isMarked() const noexcept { return marked; }
    bool isInScale() const noexcept { return inScale; }

    /** Ends this key's own note now, if it sounds (the press handed over to a glide). */
    void releaseNow();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    static constexpr int whiteBodyHeight = 72;
    static constexpr int blackBodySize = 40;

    /** Whether a press at that local point plays the key. */
    bool isInPlayingArea (juce::Point<float> position) const;

private:
    void setFlag (bool& flag, bool on);
    void advanceAnimation() override;

    Engine& engine;
    const int note;
    bool pressed = false;
    bool noteOn = false, marked = false, inScale = false;
    bool primaryHighlight = false, secondaryHighlight = false;
    int noteSource = 0;
    AnimatedValue hover { 0.0f, false, 0, 0.05f };
};

/**
    The playable keyboard of the keyboard area: 49 white and 35 black keys for MIDI notes 24..107
    (white keys 40 x 96 spread over the width in the bottom 96 px, black keys 40 x 64 centred over
    the gap of their white neighbours, 2 px above them).

    Glissando: dragging from the pressed key onto another ends the pressed key's note and plays
    each key in turn as the glide note (kind 16 on, 17 off, sample position 1); the release ends
    the glide note. A 30 Hz display tick lights sounding keys (not those held only by kind-24
    events), marks the notes of the shown chord (moved into the session key when asked, only in
    chord mode) and, while "quantizeNotesToScale" is on, the notes of the session scale.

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

    explicit ChromaticKeyboard (Engine& engine);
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

    /** Whether the key sounds as the glissando's glide note (its exit keeps the highlight). */
    bool isGlideKey (const ChromaticKey& key) const noexcept { return glideNote >= 0 && key.getNote() == glideNote; }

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
    juce::Value quantizeValue, scaleValue, keyValue;
    std::array<std::unique_ptr<ChromaticKey>, numKeys> keys;
    juce::ReferenceCountedObjectPtr<ChordItem> shownChord;
    bool transposeShownChord = true;
    ChromaticKey* pressedKey = nullptr;
    int glideNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromaticKeyboard)
};
} // namespace brc
