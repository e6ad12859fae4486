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

    Glissando, over white and black keys alike: pressing a key plays it (the key posts its own
    note or switches its transformer); dragging onto another key hands the press over (the
    pressed key ends what it sounds, fades its glow, clears its legend highlight and closes its
    drawer) and plays each key the pointer reaches as the glide key (kind 18 note-on, the kind
    19 note-off of the previous glide key first, sample position 1; the chord manager turns a
    black key's note into its transformer switch); letting go ends the glide key. JUCE sends no
    mouse enter or exit while a button is held, so the keyboard tracks the key under the
    pointer and gives the keys it passes their enter and exit itself: each glows, shows its
    help text, highlights its legend key, and a chord key shows its chord on the chromatic
    keyboard. The pressed key stays the "released key" until 50 ms after the release (on the
    animation clock), so that its own late mouse exit changes nothing the glide left. Every
    note the keyboard started is ended exactly once, also when the keyboard goes away in the
    middle of a glide.

    Listens (posted) to the palette ("ChordItemAdded", "ChordItemRemoved", "ChordPaletteRebuilt",
    "ChordPaletteCleared"), to the chord manager ("OctaveChanged"), to the transformer settings
    ("TransformerConfigListRebuilt") and to the preset manager ("SessionKeyChanged",
    "KeyLockChanged": the chord keys' labels).

    Sends the action "show midi transformer dialog" when a black key's drawer asks for it, and a
    change message from releaseAllKeys. Lights the white key whose chord the engine plays (30
    times a second, from the chord manager's active chord key: the key lights whichever
    octave's note started the chord).

    Each black key also shows the engine's keyboard state of its note (held on any channel,
    the state's flags and source), and every key takes the keyboard's fade amount: the
    keyboard header registers the keyboard with its chord-mode dimming, so with chord mode off
    the keys are dimmed and take no presses.

    Message thread only.
*/
class ChordPaletteKeyboard : public juce::Component,
                             public juce::ChangeBroadcaster,
                             public juce::ActionBroadcaster,
                             public FadingComp,
                             private MessageListener,
                             private juce::Timer
{
public:
    static constexpr int numWhiteKeys = 7;
    static constexpr int numBlackKeys = 5;

    /** keyboard: the keyboard area the keys report to (null: the one the keyboard sits in). */
    explicit ChordPaletteKeyboard (Engine& engine, Keyboard* keyboard = nullptr);
    ~ChordPaletteKeyboard() override;

    /** Gives the white keys the palette's chords in order (slots past the palette get none, the
        first free key is the empty slot) and the black keys the transformer settings of their
        key (the same key or an octave away); the drawer is enabled for strum, arpeggiator and
        playlist, and the black key of the last transformer dialog asked for is selected. */
    void assignChordsToKeys();

    /** Closes every key's drawer and clears every selection, then sends a change message. */
    void releaseAllKeys();

    /** The white key of that slot (0..6). */
    PaletteWhiteKey& getWhiteKey (int slot) { return *whiteKeys[static_cast<size_t> (slot)]; }

    /** The black key of that slot (0..4). */
    PaletteBlackKey& getBlackKey (int slot) { return *blackKeys[static_cast<size_t> (slot)]; }

    /** The key with that note, white keys first, then black keys; null when none. */
    PaletteKey* findKeyForPitch (int note);

    /** Remembers the black key being edited, sends "show midi transformer dialog", posts
        "EditingTransformer" (with "pitch") on the chord manager and selects that key. */
    void showTransformerDialog (int pitch);
    int getEditingTransformerPitch() const noexcept { return editingTransformerPitch; }

    /** Asks the owner (the keyboard header) to edit the chord at that palette index. */
    std::function<void (int)> onEditChord;

    /** Glissando state: the key that got the press (until the glide leaves it), the key the
        glide sounds, the key under the pointer during the drag, and the pressed key after the
        glide left it (until 50 ms after the release). */
    PaletteKey* getMouseDownKey() const noexcept { return mouseDownKey; }
    PaletteKey* getGlideKey() const noexcept { return glideKey; }
    PaletteKey* getHoverKey() const noexcept { return hoverKey; }
    PaletteKey* getReleasedKey() const noexcept { return releasedKeyHandedOver ? releasedKey : nullptr; }

    /** Whether a button is held on the keyboard (from a press on a key to its release). */
    bool isButtonDown() const noexcept { return buttonDown; }

    /** Whether that key is the pressed key a glide left (its late mouse exit is ignored). */
    bool isReleasedKey (const PaletteKey& key) const noexcept { return releasedKeyHandedOver && releasedKey == &key; }

    /** The wait that forgets the released key after the release (tests step it). */
    ClockDelay& getReleasedKeyClear() noexcept { return releasedKeyClear; }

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
    PaletteKey* keyAt (juce::Point<int> position);
    void endGlide();
    template <typename Fn> void forEachKey (Fn&& fn);

    Engine& engine;
    Keyboard* keyboard;
    std::array<std::unique_ptr<PaletteWhiteKey>, numWhiteKeys> whiteKeys;
    std::array<std::unique_ptr<PaletteBlackKey>, numBlackKeys> blackKeys;
    int editingTransformerPitch = -1;
    PaletteKey* mouseDownKey = nullptr;
    PaletteKey* glideKey = nullptr;
    PaletteKey* hoverKey = nullptr;
    PaletteKey* releasedKey = nullptr;
    bool releasedKeyHandedOver = false;
    bool buttonDown = false;
    int glideNote = -1; // the note the glide key started, ended whatever the key does later
    ClockDelay releasedKeyClear;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPaletteKeyboard)
};
} // namespace brc
