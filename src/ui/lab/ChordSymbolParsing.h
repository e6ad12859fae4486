#pragma once

#include "chords/Chord.h"

#include <juce_core/juce_core.h>

/*  Chord symbols typed by the user ("Cmaj7", "Dm7/A", "F#m7b5", "G7alt") turned into chord
    records around middle C. The chord dictionary of the music-theory library is asked first; the
    spellings it does not know (parentheses, "alt", "ø", "Δ", "omit5" ...) go through a quality
    parser of our own. Failures are chords without notes (Chord::notes empty), never errors.
    All functions are pure: any thread; they allocate. The style loader is taken so that every
    caller passes the same context; none of them reads it. */
namespace brc
{
class ChordStyleLoader;

/** One symbol with an optional "/bass". A successful parse gives the notes ascending (roots
    in 60..71 from the dictionary, 59..72 from the fallback; the bass 3 to 14 semitones below
    the root), startBeat and endBeat = startBeat + 4, onset 0, velocity 100 and length 4 beats
    for every note, no root. The name is the symbol as typed when it has a bass, else the
    detected symbol of the notes with the root spelt as typed ("Ebmaj7", not "D#maj7"; the
    typed text when no symbol is found). A failed parse gives
    the empty chord (no notes, empty name, beats 0). */
Chord parseChordSymbolToChord (ChordStyleLoader& styles, const juce::String& symbol, double startBeat);

/** The quality parser: a root letter (any case), an optional "#" or "b", and markers found
    anywhere in the rest (minor, dim, half-diminished, aug, alt, sixths, sevenths, ninths,
    elevenths, thirteenths, sus). Sorted MIDI notes without repeats; empty when the text does
    not start with a note letter, or when the rest holds anything but the words and signs of a
    quality ("blah" is no B chord). */
juce::Array<int> parseChordSymbolFallback (ChordStyleLoader& styles, const juce::String& chordPart);

/** Comma-separated symbols: the first seven pieces (empty ones count) are parsed; the chords
    with notes are kept, placed one bar (4 beats) apart without gaps. */
juce::Array<Chord> parseChordList (ChordStyleLoader& styles, const juce::String& text);

/** The pieces parseChordList leaves out for being no chord (of its first seven, trimmed; empty
    pieces are not named), in their order, so that a page can say which text it refused. */
juce::StringArray unparsedChordPieces (ChordStyleLoader& styles, const juce::String& text);
} // namespace brc
