#pragma once

#include "core/Message.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/palette/PaletteBlackKey.h"
#include "ui/palette/PaletteWhiteKey.h"

#include <array>
#include <functional>
#include <memory>

namespace brc
{
class Engine;

/**
    The palette keyboard: seven white chord keys on the notes of the palette octave
    (octave x 12 + 24 plus 0, 2, 4, 5, 7, 9, 11), holding the palette's first seven chords in
    order, spread over the whole width in the bottom 96 pixels (40 x 96 each), and five black
    transformer keys (plus 1, 3, 6, 8, 10; 40 x 64 each, centred between their white keys and
    ending 2 pixels above them) holding the transformer settings of their key.

    Glissando: pressing a key plays it (the key posts its own note); dragging onto another key
    releases the pressed key and plays the key under the pointer as the glide key (kind 18
    note-on, kind 19 note-off of the previous glide key first); letting go ends the glide key.
    Every note the keyboard started is ended exactly once, also when the keyboard goes away in
    the middle of a glide.

    Listens (posted) to the palette ("ChordItemAdded", "ChordItemRemoved", "ChordPaletteRebuilt",
    "ChordPaletteCleared"), to the chord manager ("OctaveChanged") and to the transformer settings
    ("TransformerConfigListRebuilt").

    Sends the action "show midi transformer dialog" when a black key's drawer asks for it.
    Lights the white key whose chord the engine plays (30 times a second, from the chord
    manager's active chord key: the key lights whichever octave's note started the chord).

    Each black key also shows the engine's keyboard state of its note (held on any channel,
    the state's flags and source), and every key takes the keyboard's fade amount: the
    keyboard header registers the keyboard with its chord-mode dimming, so with chord mode off
    the keys are dimmed and take no presses.

    Message thread only.
*/
class ChordPaletteKeyboard : public juce::Component,
                             public juce::ActionBroadcaster,
                             public FadingComp,
                             private MessageListener,
                             private juce::Timer
{
public:
    static constexpr int numWhiteKeys = 7;
    static constexpr int numBlackKeys = 5;

    explicit ChordPaletteKeyboard (Engine& engine);
    ~ChordPaletteKeyboard() override;

    /** Gives the white keys the palette's chords in order (slots past the palette get none) and
        the black keys the transformer settings of their key (the same key or an octave away);
        the drawer is enabled for strum, arpeggiator and playlist. */
    void assignChordsToKeys();

    /** The white key of that slot (0..6). */
    PaletteWhiteKey& getWhiteKey (int slot) { return *whiteKeys[static_cast<size_t> (slot)]; }

    /** The black key of that slot (0..4). */
    PaletteBlackKey& getBlackKey (int slot) { return *blackKeys[static_cast<size_t> (slot)]; }

    /** The white key with that note, or null. */
    PaletteWhiteKey* findKeyForPitch (int note);

    /** The key with that note, white keys first, then black keys; null when none. */
    juce::Component* findAnyKeyForPitch (int note);

    /** Remembers the black key being edited, sends "show midi transformer dialog", posts
        "EditingTransformer" (with "pitch") on the chord manager and selects that key. */
    void showTransformerDialog (int pitch);
    int getEditingTransformerPitch() const noexcept { return editingTransformerPitch; }

    /** Asks the owner (the keyboard header) to edit the chord at that palette index. */
    std::function<void (int)> onEditChord;

    /** Hands the fade amount to every key. */
    void onAlphaChanged() override;

    /** One display tick (the timer's). */
    void refreshDisplay() { timerCallback(); }

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void messageReceived (const Message& message) override;
    void timerCallback() override;
    void renumberKeys();
    void makeBlackKey (size_t slot, int note);
    PaletteWhiteKey* keyAt (juce::Point<int> position);
    void endGlide();

    Engine& engine;
    std::array<std::unique_ptr<PaletteWhiteKey>, numWhiteKeys> whiteKeys;
    std::array<std::unique_ptr<PaletteBlackKey>, numBlackKeys> blackKeys;
    int editingTransformerPitch = -1;
    PaletteWhiteKey* mouseDownKey = nullptr;
    PaletteWhiteKey* glideKey = nullptr;
    int glideNote = -1; // the note the glide key started, ended whatever the key does later

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPaletteKeyboard)
};
} // namespace brc
