#pragma once

#include "core/Message.h"
#include "ui/palette/PaletteWhiteKey.h"

#include <array>
#include <memory>

namespace brc
{
class Engine;

/**
    The palette keyboard's chord keys: seven white keys on the notes of the palette octave
    (octave x 12 + 24 plus 0, 2, 4, 5, 7, 9, 11), holding the palette's first seven chords in
    order, spread over the whole width in the bottom 96 pixels (40 x 96 each).

    Glissando: pressing a key plays it (the key posts its own note); dragging onto another key
    releases the pressed key and plays the key under the pointer as the glide key (kind 18
    note-on, kind 19 note-off of the previous glide key first); letting go ends the glide key.
    Every note the keyboard started is ended exactly once, also when the keyboard goes away in
    the middle of a glide.

    Listens (posted) to the palette ("ChordItemAdded", "ChordItemRemoved", "ChordPaletteRebuilt",
    "ChordPaletteCleared") and to the chord manager ("OctaveChanged").

    Message thread only.
*/
class ChordPaletteKeyboard : public juce::Component,
                             private MessageListener
{
public:
    static constexpr int numWhiteKeys = 7;

    explicit ChordPaletteKeyboard (Engine& engine);
    ~ChordPaletteKeyboard() override;

    /** Gives the white keys the palette's chords in order (slots past the palette get none). */
    void assignChordsToKeys();

    /** The white key of that slot (0..6). */
    PaletteWhiteKey& getWhiteKey (int slot) { return *whiteKeys[static_cast<size_t> (slot)]; }

    /** The white key with that note, or null. */
    PaletteWhiteKey* findKeyForPitch (int note);

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void messageReceived (const Message& message) override;
    void renumberKeys();
    PaletteWhiteKey* keyAt (juce::Point<int> position);
    void endGlide();

    Engine& engine;
    std::array<std::unique_ptr<PaletteWhiteKey>, numWhiteKeys> whiteKeys;
    PaletteWhiteKey* mouseDownKey = nullptr;
    PaletteWhiteKey* glideKey = nullptr;
    int glideNote = -1; // the note the glide key started, ended whatever the key does later

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPaletteKeyboard)
};
} // namespace brc
