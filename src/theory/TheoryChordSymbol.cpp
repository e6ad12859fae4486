#include "theory/TheoryChordSymbol.h"

#include "theory/TheoryInterval.h"
#include "theory/TheoryNote.h"

#include <algorithm>

namespace brc::theory
{
namespace
{
// The same interval an octave higher: "1P" becomes "8P", "3M" becomes "10M".
std::string raisedByOctave (const std::string& interval)
{
    const auto parsed = parseInterval (interval);

    if (parsed.isEmpty || parsed.number < 0)
        return interval;

    return std::to_string (static_cast<long long> (parsed.number) + 7) + parsed.quality;
}
} // namespace

const TheoryChord& emptyChord()
{
    static const TheoryChord empty;
    return empty;
}

ChordSymbolTokens tokenizeChordSymbol (std::string_view symbol)
{
    auto tokens = tokenizeNoteName (symbol);
    ChordSymbolTokens result;
    std::string typeSource;

    if (tokens.letter.empty())
    {
        // Leading accidentals and digits are not part of the type: "m7" gives "m7", "7" gives "".
        typeSource = std::move (tokens.rest);
    }
    else if (tokens.letter == "A" && tokens.rest == "ug")
    {
        typeSource = "aug";
    }
    else
    {
        result.tonic = tokens.letter + tokens.accidentals;
        typeSource = tokens.octave + tokens.rest;
    }

    const auto slash = typeSource.find ('/');

    if (slash != std::string::npos)
    {
        const auto after = tokenizeNoteName (std::string_view (typeSource).substr (slash + 1));

        if (! after.letter.empty() && after.octave.empty() && after.rest.empty())
        {
            result.type = typeSource.substr (0, slash);
            result.bass = after.letter + after.accidentals;
            return result;
        }
    }

    result.type = std::move (typeSource);
    return result;
}

TheoryChord buildChord (std::string_view typeText, std::string_view tonicText, std::string_view bassText)
{
    const auto type = findChordType (typeText);
    const auto tonicNote = parseNote (tonicText);
    const auto bassNote = parseNote (bassText);

    if (type.set.empty || (! tonicText.empty() && tonicNote.isEmpty) || (! bassText.empty() && bassNote.isEmpty))
        return emptyChord();

    const auto bassInterval = noteDistance (tonicNote.pitchClassName, bassNote.pitchClassName);
    const auto& typeIntervals = type.set.intervals;
    const auto bassPosition = bassInterval.empty() ? typeIntervals.end()
                                                   : std::find (typeIntervals.begin(), typeIntervals.end(), bassInterval);

    const bool hasRoot = bassPosition != typeIntervals.end();
    const auto rootName = hasRoot ? bassNote.pitchClassName : std::string();
    // The degree is kept as a plain number (0 when the bass is no chord tone): a disengaged
    // optional's payload is never written, and the optimiser may read it while testing the
    // pair below, which memory checkers then report as a jump on an uninitialised value.
    const int rootDegree = hasRoot ? static_cast<int> (bassPosition - typeIntervals.begin()) + 1 : 0;
    const bool hasBass = ! bassNote.pitchClassName.empty() && bassNote.pitchClassName != tonicNote.pitchClassName;

    auto intervals = typeIntervals;

    if (hasRoot)
    {
        // The tones below the bass move up an octave, so that the bass comes first.
        for (int i = 1; i < rootDegree; ++i)
        {
            intervals.push_back (raisedByOctave (intervals.front()));
            intervals.erase (intervals.begin());
        }
    }
    else if (hasBass && ! bassInterval.empty())
    {
        // A bass that is no chord tone sounds an octave below its place above the tonic.
        const auto below = subtractIntervals (bassInterval, "8P");

        if (! below.empty())
            intervals.insert (intervals.begin(), below);
    }

    std::vector<std::string> notes;

    if (! tonicNote.isEmpty)
        for (const auto& interval : intervals)
            notes.push_back (transposeNote (tonicNote.pitchClassName, interval));

    std::string typeSymbol;

    if (std::find (type.symbols.begin(), type.symbols.end(), typeText) != type.symbols.end())
        typeSymbol.assign (typeText);
    else if (! type.symbols.empty())
        typeSymbol = type.symbols.front();

    std::string symbolSuffix;
    std::string nameSuffix;

    if (rootDegree > 1)
    {
        symbolSuffix = "/" + rootName;
        nameSuffix = " over " + rootName;
    }
    else if (hasBass)
    {
        symbolSuffix = "/" + bassNote.pitchClassName;
        nameSuffix = " over " + bassNote.pitchClassName;
    }

    TheoryChord chord;
    static_cast<ChordType&> (chord) = type;
    chord.set.empty = false;
    chord.set.intervals = std::move (intervals);
    chord.name = (tonicText.empty() ? std::string() : tonicNote.pitchClassName + " ") + type.name + nameSuffix;

    if (! tonicNote.isEmpty)
        chord.tonic = tonicNote.pitchClassName;

    chord.type = type.name;
    chord.root = rootName;
    chord.bass = hasBass ? bassNote.pitchClassName : std::string();
    if (hasRoot)
        chord.rootDegree = rootDegree;

    chord.symbol = tonicNote.pitchClassName + typeSymbol + symbolSuffix;
    chord.notes = std::move (notes);
    return chord;
}

TheoryChord parseChordSymbol (std::string_view symbol)
{
    if (symbol.empty())
        return emptyChord();

    // No key of the dictionary holds a line break, and such a text would otherwise tokenise
    // like the empty text, which names the major triad.
    if (! tokenizeNoteName (symbol).matched)
        return emptyChord();

    const auto tokens = tokenizeChordSymbol (symbol);
    auto chord = buildChord (tokens.type, tokens.tonic, tokens.bass);

    // The note pattern takes some type symbols apart ("6/9" without a tonic); try the whole text.
    if (chord.set.empty)
        return buildChord (symbol, {}, {});

    return chord;
}

ChordType findChordType (std::string_view key)
{
    const auto& index = chordTypeDictionary().chordTypeIndex;
    const auto found = index.find (std::string (key));
    return found != index.end() ? found->second : noChordType();
}

std::vector<ChordType> allChordTypes()
{
    return chordTypeDictionary().chordTypes;
}

std::vector<std::string> chordTypeNames()
{
    std::vector<std::string> names;

    for (const auto& type : chordTypeDictionary().chordTypes)
        if (! type.name.empty())
            names.push_back (type.name);

    return names;
}

std::vector<std::string> chordTypeSymbols()
{
    std::vector<std::string> symbols;

    for (const auto& type : chordTypeDictionary().chordTypes)
        if (! type.symbols.empty())
            symbols.push_back (type.symbols.front());

    return symbols;
}
} // namespace brc::theory
