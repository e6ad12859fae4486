#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace brc
{
class ChordPalette;
class Engine;

/** The root at the start of a note or chord name: its pitch class and the characters it takes. */
struct NoteNameRoot
{
    int pitchClass;
    int length;
};

/** The root a name starts with: a capital letter A-G and at most one accidental ("#", "b",
    "♯", "♭") right after it; nothing when the name does not start with such a letter. Any
    thread. */
std::optional<NoteNameRoot> readNoteNameRoot (const juce::String& name);

/** The sharp or flat pitch class of a note name: "C" 0 ... "B" 11, with one accidental ("#",
    "b", "♯", "♭") after the letter, spaces around it and the letter's case ignored; an
    unknown name counts as C (0). Any thread. */
int pitchClassForNoteName (const juce::String& name);

/** The semitones a palette written in paletteKey moves to sound in sessionKey, folded into
    -5..+6 (7..11 become -5..-1, -11..-6 become 1..6). Any thread. */
int paletteTransposition (int sessionKeyRoot, int paletteKeyPitchClass) noexcept;

/**
    Fills `out` with a one-track Standard MIDI File of the palette's first maxChords chords:
    960 ticks per quarter note, a 4/4 time signature at tick 0, no tempo event, notes on
    channel 1 transposed from the palette's key into the session key.

    Each chord takes a window of whole bars (one bar when quantize is on, else as many as its
    notes span) that the chords follow one another in; the chord's root note is written first.
    With quantize every note starts at the bar start and the common length is the bar; with
    uniformLength every note lasts the common length (else its own length); notes are cut at
    the window's end and dropped when nothing is left of them (the root never is).

    Message thread (reads the palette's trees); allocates.
*/
void buildPaletteMidiFile (int sessionKeyRoot, juce::MidiFile& out, ChordPalette& palette, bool quantize,
                           bool uniformLength, int maxChords);

/** The same with the engine's session key. Message thread; allocates. */
void buildPaletteMidiFile (Engine& engine, juce::MidiFile& out, ChordPalette& palette, bool quantize,
                           bool uniformLength, int maxChords);

/**
    The keyboard header's drag file: the current palette's first 7 chords (timing kept) written
    to the system temporary folder as its safe palette name plus ".mid" ("exported_chords.mid"
    for a palette without a name), replacing an older file of that name. Returns the file, or
    an empty juce::File when it could not be written. Message thread; writes a file.
*/
juce::File writePaletteDragMidiFile (Engine& engine);

/**
    The drag name of a palette for the drag sources: "Chords", then " - " and the non-empty
    names of the first five chords joined with ", " (", ..." when there are more than five),
    every "#" written "s", made a legal file name, plus ".mid". Message thread.
*/
juce::String paletteDragFileName (ChordPalette& palette);
} // namespace brc
