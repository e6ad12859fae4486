#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/**
    Playing notes from the computer keyboard: the letters "sedrfgyhujikl" are one octave and a
    note of a piano keyboard (s d f g h j k l the white keys C to C, e r y u i the black keys),
    and "v" and "b" move the keyboard down and up by an octave.

    The lowest note is C of the chord palette's octave (base note = octave x 12 + 24, so 60 for
    the default octave 3), shifted by the keyboard octave: that starts at 2, each press of v
    lowers it and each press of b raises it by one, within 0 to 9 (a step that would leave the
    range is dropped). Notes outside 0 to 127 are not played.

    A key counts as down only while none of Shift, Ctrl and Alt is held, and it is recognised by
    the character it types on the current layout (juce::KeyPress::isCurrentlyDown). Each key
    remembers the note it started, so its release ends exactly that note even after the octave
    moved. While v or b is down, no note starts or stops.

    Thread: message thread. No allocation after construction.
*/
class ComputerKeyboard
{
public:
    /** Where the notes go. */
    struct NoteTarget
    {
        virtual ~NoteTarget() = default;

        /** False while notes cannot be played (no engine yet): the change is then not used. */
        virtual bool canPlayNotes() = 0;

        /** The chord palette's octave (application setting "chordPaletteOctave"). */
        virtual int getChordPaletteOctave() = 0;

        virtual void noteOn (int noteNumber) = 0;
        virtual void noteOff (int noteNumber) = 0;
    };

    /** Tells whether a key is down now. The default asks the operating system. */
    using KeyStateReader = std::function<bool (const juce::KeyPress&)>;

    static constexpr const char* noteKeys = "sedrfgyhujikl";
    static constexpr int numNoteKeys = 13;
    static constexpr int initialKeyboardOctave = 2;
    static constexpr int lowestKeyboardOctave = 0;
    static constexpr int highestKeyboardOctave = 9;

    explicit ComputerKeyboard (KeyStateReader reader = {});

    /** Reads the keys after a key went down or up and starts and ends notes to match. Returns
        whether the change was used (an octave key is down, or a note started, was already
        held or ended). */
    bool keyStateChanged (NoteTarget& target);

    /** Ends every held note (note-offs to the target) and forgets them: for when the window
        loses the keyboard, which would otherwise never see the keys go up. */
    void releaseAllNotes (NoteTarget& target);

    /** Forgets every held note without sending note-offs: for when the target that played them
        is gone. A key still down then starts nothing until it has gone up (its key repeats
        would otherwise start it on the new target, which then never sees it end where the
        old one did). */
    void forgetAllNotes();

    /** The notes sounding from the keyboard now, as a set of note numbers. */
    const juce::BigInteger& getNotesHeld() const noexcept { return notesHeld; }

    int getKeyboardOctave() const noexcept { return keyboardOctave; }

    const juce::KeyPress& getOctaveDownKey() const noexcept { return octaveDownKey; }
    const juce::KeyPress& getOctaveUpKey() const noexcept { return octaveUpKey; }

private:
    bool isDown (const juce::KeyPress& key) const;
    void stepOctave (int delta);

    KeyStateReader keyStateReader;
    juce::BigInteger notesHeld;

    // Parallel arrays, in ascending note order: the key (its index is its offset from the base
    // note) and the note it started.
    std::array<juce::KeyPress, numNoteKeys> keyPresses;
    std::array<int, numNoteKeys> startedNotes {};
    std::array<bool, numNoteKeys> waitingForRelease {};

    const juce::KeyPress octaveDownKey { 'v' };
    const juce::KeyPress octaveUpKey { 'b' };
    bool octaveDownWasDown = false;
    bool octaveUpWasDown = false;
    int keyboardOctave = initialKeyboardOctave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComputerKeyboard)
};
