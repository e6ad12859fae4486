#pragma once

#include "theory/TheoryChordTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brc::theory
{
/** The three texts of a split chord symbol. */
struct ChordSymbolTokens
{
    std::string tonic;  ///< pitch-class name of the tonic (letter and accidentals), or empty
    std::string type;   ///< chord-type text to look up ("maj7", "6/9", "major seventh"), possibly empty
    std::string bass;   ///< pitch-class name of a bass note given after "/", or empty
};

/** A chord built from a chord type, a tonic and a bass. The chord type's fields are copied from
    the dictionary, except that set.intervals holds the chord's intervals after the bass
    adjustment and name holds the readable chord name. A default-constructed record is the
    empty chord: callers test set.empty. */
struct TheoryChord : ChordType
{
    std::optional<std::string> tonic;   ///< pitch-class name of the tonic; absent without one
    std::string type;                   ///< the chord type's full name ("major seventh"), may be empty
    std::string root;                   ///< the bass when it is a chord tone, else empty
    std::string bass;                   ///< the bass when one is given and differs from the tonic
    std::optional<int> rootDegree;      ///< 1-based position of the bass among the type's intervals
    std::string symbol;                 ///< normalised symbol, e.g. "Cmaj7/E"
    std::vector<std::string> notes;     ///< pitch-class names in interval order; empty without tonic
};

/** The shared empty chord. Any thread. */
const TheoryChord& emptyChord();

/** Splits a symbol into tonic, type and bass using the text alone: "Cmaj7/E" gives "C", "maj7",
    "E"; "C6/9" keeps "6/9" as the type; "Aug" is the augmented type without tonic. A text that
    fits no note pattern (a line break after its first word) gives empty tokens.
    Any thread; allocates. */
ChordSymbolTokens tokenizeChordSymbol (std::string_view symbol);

/** Builds the chord of a type text (full name, symbol or chroma), a tonic and a bass (either may
    be empty). A bass that is a chord tone rotates the intervals so that it comes first
    (Cmaj7/E: 3M 5P 7M 8P); any other bass is put an octave below (C/D: -7m 1P 3M 5P).
    Unknown types, tonics or basses give the empty chord. Any thread; allocates. */
TheoryChord buildChord (std::string_view typeText, std::string_view tonicText = {}, std::string_view bassText = {});

/** The chord of a symbol such as "Cmaj7", "F#m7b5", "Bb7/D" or "6/9"; the empty chord when the
    symbol is not understood. Never throws, whatever the text. Any thread; allocates. */
TheoryChord parseChordSymbol (std::string_view symbol);

/** A copy of the chord type stored under a key (full name, symbol or chroma; byte-exact and
    case-sensitive), else a copy of noChordType(). Any thread; allocates. */
ChordType findChordType (std::string_view key);

/** Copies of all chord types in dictionary order. Any thread; allocates. */
std::vector<ChordType> allChordTypes();

/** The full names of all chord types that have one, in dictionary order. Any thread; allocates. */
std::vector<std::string> chordTypeNames();

/** The first symbol of every chord type, in dictionary order. Any thread; allocates. */
std::vector<std::string> chordTypeSymbols();
} // namespace brc::theory
