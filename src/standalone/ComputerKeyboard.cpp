/*
 * Plays notes from the computer keyboard by comparing the current state of its keys with what it
 * remembers, not by following single key events. Each key remembers the note it started, and a
 * shared set of held notes stops two keys from sounding the same one. A key whose note was
 * forgotten stays mute until it is let go.
 */
#include "standalone/ComputerKeyboard.h"

ComputerKeyboard::ComputerKeyboard (KeyStateReader reader)
    : keyStateReader (std::move (reader))
{
    for (int i = 0; i < numNoteKeys; ++i)
        keyPresses[(size_t) i] = juce::KeyPress (noteKeys[i]);

    // -1 marks a key without a note, since 0 is a valid note number.
    startedNotes.fill (-1);
}

bool ComputerKeyboard::isDown (const juce::KeyPress& key) const
{
    return keyStateReader ? keyStateReader (key) : key.isCurrentlyDown();
}

void ComputerKeyboard::stepOctave (int delta)
{
    const auto next = keyboardOctave + delta;

    // A step past either limit is dropped, leaving the octave as it was.
    if (next >= lowestKeyboardOctave && next <= highestKeyboardOctave)
        keyboardOctave = next;
}

bool ComputerKeyboard::keyStateChanged (NoteTarget& target)
{
    const auto octaveDown = isDown (octaveDownKey);
    const auto octaveUp = isDown (octaveUpKey);

    // One step per press: the key-state changes of other keys while v or b is held do not
    // count again.
    if (octaveDown && ! octaveDownWasDown)
        stepOctave (-1);

    if (octaveUp && ! octaveUpWasDown)
        stepOctave (1);

    octaveDownWasDown = octaveDown;
    octaveUpWasDown = octaveUp;

    if (octaveDown || octaveUp)
        return true;

    if (! target.canPlayNotes())
        return false;

    // At the initial keyboard octave, a palette octave of 3 gives 60; one step up gives 72.
    const auto baseNote = (target.getChordPaletteOctave() + keyboardOctave - initialKeyboardOctave) * 12 + 24;
    auto used = false;

    for (size_t i = 0; i < (size_t) numNoteKeys; ++i)
    {
        auto& started = startedNotes[i];

        if (isDown (keyPresses[i]))
        {
            if (started >= 0 || waitingForRelease[i])
            {
                used = true;
                continue;
            }

            const auto note = baseNote + (int) i;

            if (note < 0 || note > 127)
                continue;

            used = true;

            // Another key may already sound this note (after an octave step); it keeps it.
            if (notesHeld[note])
                continue;

            notesHeld.setBit (note);
            // Kept per key so that the release ends the note that was started, even if the octave
            // has changed meanwhile.
            started = note;
            target.noteOn (note);
        }
        else if (waitingForRelease[i])
        {
            // The note was already forgotten, so this release sends no noteOff and only frees the
            // key.
            waitingForRelease[i] = false;
            used = true;
        }
        else if (started >= 0)
        {
            notesHeld.clearBit (started);
            target.noteOff (started);
            started = -1;
            used = true;
        }
    }

    return used;
}

// Keys still held are not marked as waiting, so the next keyStateChanged can start them again.
void ComputerKeyboard::releaseAllNotes (NoteTarget& target)
{
    for (auto& started : startedNotes)
    {
        if (started >= 0)
        {
            target.noteOff (started);
            started = -1;
        }
    }

    notesHeld.clear();
}

void ComputerKeyboard::forgetAllNotes()
{
    // Must run before startedNotes is reset. Keeping earlier marks lets a second call in a row
    // leave held keys muted.
    for (size_t i = 0; i < (size_t) numNoteKeys; ++i)
        waitingForRelease[i] = waitingForRelease[i] || startedNotes[i] >= 0;

    startedNotes.fill (-1);
    notesHeld.clear();
}
