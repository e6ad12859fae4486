#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

    /** Lit while the engine plays this key's chord, whichever note started it (set by the
        keyboard's display timer). Repaints when the state changes. */
    void setNoteOn (bool isOn);
    bool isNoteOn() const noexcept { return noteOn; }

    /** Ends the chord this key sounds, if any (the key's release, without the mouse). */
    void releaseNow() { release(); }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void release();

    Engine& engine;
    const int note;
    int chordIndex = -1;
    bool pressed = false;
    bool noteOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteWhiteKey)
};
} // namespace brc
