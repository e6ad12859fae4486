#pragma once

#include "chords/Chord.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/*  Chord styles: the style record that the style library reads from its JSON files, and the
    engine that re-voices a chord progression with one. A style either holds, per chord family
    (minor, major, dominant, sus, diminished, other), a list of voicing recipes of which one is
    picked per chord, or a list of progression patterns, each a list of voicing steps applied
    chord by chord. The result depends only on the style, the variation index and each chord's
    position.

    Everything here is pure and may run on any thread; the functions allocate their results. */
namespace brc
{
/** The voicing steps of a progression pattern, with the numbers they are known by. */
enum class VoicingStep
{
    rootPosition = 1,
    firstInversion,
    secondInversion,
    drop2Voicing,
    drop3Voicing,
    spreadVoicing,
    closeVoicing,
    octaveUp,
    octaveDown,
    add9th,
    add9thAnd13th,
    addFullJazz,
    addFlat9,
    addSharp9,
    addSharp11,
    addFlat13,
    pattern251,
    pattern2516,
    pattern1625,
    pattern145,
    pattern6251,
    wide,
    wide9
};

/** The step of that exact (case-sensitive) name, or nothing. */
std::optional<VoicingStep> voicingStepFromName (const juce::String& name);

/** One voicing recipe; the members carry the names style files store them under. */
struct ChordStyleRecipe
{
    int inversion = 0;        ///< inversion steps upwards
    bool useClose = false;    ///< fold every note into the octave above the lowest
    bool useSpread = false;   ///< open the notes upwards in pairs (only without useClose)
    bool useDrop2 = false;
    bool useDrop3 = false;
    bool ensureSeventh = true;
    bool add9 = false;
    bool add13 = false;
    bool addFullJazz = false; ///< seventh, ninth and thirteenth (instead of add9 / add13)
    bool addFlat9 = false;
    bool addSharp9 = false;
    bool addSharp11 = false;
    bool addFlat13 = false;
    int octaveShift = 0;      ///< octaves every note moves

    bool operator== (const ChordStyleRecipe& other) const;
};

/** One style. Family lists are indexed by classifyChordSymbol's family (0 minor ... 5 other). */
struct ChordStyle
{
    static constexpr int numFamilies = 6;

    juce::String name;
    juce::String description;
    std::vector<ChordStyleRecipe> recipes[numFamilies];
    std::vector<std::vector<VoicingStep>> progressionPatterns; ///< never holds an empty pattern
};

namespace styleops
{
    /** When there are at least two notes, moves the first note of the list up an octave
        min(k, n) times (each time from the front to the back), then sorts ascending. */
    std::vector<int> raiseFirst (std::vector<int> pitches, int k);
    /** Every note into the octave above the lowest; sorted; repeats stay. */
    std::vector<int> close (std::vector<int> pitches);
    /** Sorted; the note at position j moves up 12 * (j / 2) semitones. */
    std::vector<int> spread (std::vector<int> pitches);
    /** Sorted; the second-highest (drop2, more than two notes) or third-highest (drop3, more
        than three notes) note an octave lower; sorted again. */
    std::vector<int> drop2 (std::vector<int> pitches);
    std::vector<int> drop3 (std::vector<int> pitches);
    /** Sorted; a minor seventh over the lowest note when a minor third is present, else a major
        one, raised above the highest note and put on top; nothing when a seventh is there. */
    std::vector<int> addSeventh (std::vector<int> pitches);
    /** Sorted; the tone lowest + 12 + t, raised above the highest note and put on top, unless
        its pitch class is present. */
    std::vector<int> addTone (std::vector<int> pitches, int t);
    /** Every note plus 12 * octaves, in the input's order; no range check. */
    std::vector<int> shiftNotesByOctaves (std::vector<int> pitches, int octaves);

    /** The recipe on a set of pitches (see the design notes): chords of five or more notes,
        or spanning 14 semitones or more, are only octave-shifted. */
    std::vector<int> applyRecipeToPitches (const std::vector<int>& pitches, const ChordStyleRecipe& recipe);

    /** The recipe on a chord: the voiced notes all at the chord's first onset (or its start),
        velocity 100, four beats long; the chord's display name; no root, no voicings. A chord
        without notes comes back unchanged. */
    Chord applyRecipe (const Chord& chord, const ChordStyleRecipe& recipe);

    /** The pitch operation of a non-progression step; other codes keep the pitches. */
    std::vector<int> voiceByCode (const std::vector<int>& pitches, int code);

    /** The fixed progression of a pattern step (17..21) in the key of the first note of the
        first chord: one seventh chord per degree, four beats each. Another code, or a first
        chord without notes, returns the chords unchanged. */
    juce::Array<Chord> progressionChords (const juce::Array<Chord>& chords, int code);

    /** A step on a list of chords: progression steps through progressionChords, every other
        code chord by chord through voiceByCode (chord i at beat 4 * i, four beats long). */
    juce::Array<Chord> applyPatternCode (const juce::Array<Chord>& chords, int code);

    /** The whole style on a progression: recipe mode chooses recipe
        (variation * 17 + 31 * i) mod size of the chord's family (by its display name), pattern
        mode applies pattern (variation mod count) step i mod length to chord i. One chord per
        input chord; an empty progression comes back unchanged. */
    juce::Array<Chord> applyStyleToProgression (const ChordStyle& style, const juce::Array<Chord>& progression,
                                                int variationIndex);
} // namespace styleops
} // namespace brc
