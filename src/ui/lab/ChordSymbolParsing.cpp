/*
 * Typed chord text becomes chord records here, by splitting, parsing and naming. A comma-separated
 * list is cut into pieces, and each piece is split again at a slash into a chord part and a bass
 * part. The chord part goes to the music-theory dictionary first and to the marker-based quality
 * parser only when the dictionary gives no name or no intervals. The notes are then completed with
 * the bass, sorted, given timing and named from their pitches or from the typed text. Failure
 * travels as a chord without notes, which the list parser drops and the refusal list collects, so
 * both must split and test alike.
 */
#include "ui/lab/ChordSymbolParsing.h"

#include "chords/ChordNoteLists.h"
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryInterval.h"
#include "theory/TheoryNote.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brc
{
namespace
{
// The sign is given as UTF-8 bytes through CharPointer_UTF8 because juce::String expects plain
// ASCII from an ordinary char pointer. The static is built once, on first use.
const juce::String& halfDiminishedSign()
{
    static const juce::String sign (juce::CharPointer_UTF8 ("\xc3\xb8")); // ø
    return sign;
}

const juce::String& degreeSign()
{
    static const juce::String sign (juce::CharPointer_UTF8 ("\xc2\xb0")); // °
    return sign;
}

const juce::String& deltaSign()
{
    static const juce::String sign (juce::CharPointer_UTF8 ("\xce\x94")); // Δ
    return sign;
}

/** Floor of a / b for a positive b. */
int floorDivide (int a, int b)
{
    // Rounds toward minus infinity: -1 over 12 gives -1, where integer division would give 0.
    return static_cast<int> (std::floor (static_cast<double> (a) / static_cast<double> (b)));
}

/** An "m" of the quality that is neither part of "maj" nor of "omit". */
bool hasMinorM (const juce::String& quality)
{
    // Looks at each lower-case "m" in turn. In "maj7omit5" both are skipped, so the result is
    // false; in "m7" the first one counts. The test is case-sensitive, so the "M" of "M7" is never
    // taken for minor.
    for (int i = quality.indexOfChar ('m'); i >= 0; i = quality.indexOfChar (i + 1, 'm'))
    {
        if (quality.substring (i, i + 3) == "maj")
            continue;

        if (i >= 1 && quality.substring (i - 1, i + 3) == "omit")
            continue;

        return true;
    }

    return false;
}

/** Whether a quality text is made only of the words and signs the quality parser reads
    ("maj", "m", "sus4", "add9", "#11", "ø", ...): anything else ("lah" of "blah") is no chord. */
bool isQualityText (const juce::String& quality)
{
    // Longer words stand before their own beginnings ("maj" before "ma", "min" before "mi"). The
    // first match wins, so the other order would leave a "j" or "n" behind that no sign covers,
    // and the text would be refused.
    static const char* const words[] = { "omit", "maj", "min", "dim", "aug", "alt", "sus", "add", "ma", "mi", "no" };
    // Parentheses are missing from the signs because the fallback parser strips them before it
    // asks.
    const juce::String signs = juce::String ("mM-+#b^, 0123456789") + degreeSign() + halfDiminishedSign() + deltaSign();

    for (int i = 0; i < quality.length();)
    {
        bool matched = false;

        for (const auto* word : words)
        {
            const int n = (int) std::strlen (word);

            if (quality.substring (i, i + n).equalsIgnoreCase (word))
            {
                i += n;
                matched = true;
                break;
            }
        }

        if (matched)
            continue;

        if (! signs.containsChar (quality[i]))
            return false;

        ++i;
    }

    // Empty text gets here too, so a bare root letter passes as a chord.
    return true;
}

/** The root of a symbol as typed: its letter (upper case) and the "#" and "b" right after it;
    empty when it does not start with a note letter. */
juce::String typedRoot (const juce::String& symbol)
{
    const auto text = symbol.trim();

    if (text.isEmpty() || juce::String ("ABCDEFG").indexOfChar (juce::CharacterFunctions::toUpperCase (text[0])) < 0)
        return {};

    int end = 1;

    // Takes two accidentals at most: "Bb7" gives "Bb", and the "7" ends the scan.
    while (end < text.length() && (text[end] == '#' || text[end] == 'b') && end < 3)
        ++end;

    return juce::String::charToString (juce::CharacterFunctions::toUpperCase (text[0])) + text.substring (1, end);
}

// Declared ahead of its definition because the spelling helper below needs it.
std::optional<int> pitchClassOf (const juce::String& noteText);

/** The detected name with the typed root's spelling when both name one pitch class ("D#maj7"
    for "Ebmaj7" reads "Ebmaj7"); else the detected name. */
juce::String withTypedRootSpelling (const juce::String& detected, const juce::String& typed)
{
    const auto root = typedRoot (typed);
    const auto detectedRoot = typedRoot (detected);

    if (root.isEmpty() || detectedRoot.isEmpty() || root == detectedRoot)
        return detected;

    const auto a = pitchClassOf (root), b = pitchClassOf (detectedRoot);
    // The has_value test matters: two empty optionals compare equal, and without it two unreadable
    // roots would count as the same pitch.
    return a.has_value() && a == b ? root + detected.substring (detectedRoot.length()) : detected;
}

Chord failedChord()
{
    return {};
}

std::optional<int> pitchClassOf (const juce::String& noteText)
{
    const auto note = theory::parseNote (noteText.toStdString());

    if (note.name.empty())
        return std::nullopt;

    return note.chroma;
}
} // namespace

// Turns the quality into semitone steps above the root, one chord degree after another, and adds
// the root at the end. For "G7alt" the root is 67 and the steps are 0, 4, 7, 10, 13 and 18, which
// gives 67, 71, 74, 77, 80, 85.
juce::Array<int> parseChordSymbolFallback (ChordStyleLoader&, const juce::String& chordPart)
{
    // With the parentheses gone, "C7(b9)" reads as "C7b9", so markers such as "m7b5" are found
    // across them.
    const auto text = chordPart.removeCharacters ("()").trim();

    if (text.isEmpty())
        return {};

    int root = 0;

    switch (juce::CharacterFunctions::toUpperCase (text[0]))
    {
        case 'C': root = 60; break;
        case 'D': root = 62; break;
        case 'E': root = 64; break;
        case 'F': root = 65; break;
        case 'G': root = 67; break;
        case 'A': root = 69; break;
        case 'B': root = 71; break;
        default: return {};
    }

    int qualityStart = 1;

    // The accidental shifts the root without wrapping the octave, so "Cb" is 59 and "B#" is 72.
    if (text.length() >= 2 && text[1] == '#')
    {
        ++root;
        qualityStart = 2;
    }
    else if (text.length() >= 2 && text[1] == 'b')
    {
        --root;
        qualityStart = 2;
    }

    const auto q = text.substring (qualityStart);

    if (! isQualityText (q))
        return {};

    // Markers match anywhere and by exact case, which keeps "M7" and "m7" apart.
    const auto has = [&q] (const char* marker) { return q.contains (marker); };

    const bool minor = has ("min") || has ("-") || hasMinorM (q);
    const bool diminished = has ("dim") || q.contains (degreeSign());
    const bool halfDiminished = q.contains (halfDiminishedSign()) || has ("m7b5") || (has ("m7") && has ("b5"));
    const bool augmented = has ("aug") || has ("+");
    const bool altered = has ("alt");

    juce::Array<int> steps;
    steps.add (0);

    if (minor || diminished || halfDiminished)
        steps.add (3);
    else if (! has ("sus"))
        steps.add (4);

    if (diminished || halfDiminished)
        steps.add (6);
    else if (has ("b5"))
        steps.add (6);
    else if (augmented || has ("#5"))
        steps.add (8);
    else if (! (has ("omit5") || has ("no5")))
        steps.add (7);

    // The major seventh has to be tested before the plain "7", since "maj7" contains a "7" as
    // well.
    if (halfDiminished)
        steps.add (10);
    else if (has ("maj7") || has ("M7") || q.contains (deltaSign()) || has ("^7"))
        steps.add (11);
    else if (has ("7") || has ("13") || has ("11") || has ("9") || altered)
        steps.add (10);

    if (has ("6") && ! has ("13"))
        steps.add (9);

    if (has ("9") || has ("13") || altered)
    {
        // One ninth at most is added. A "b9" wins over everything, and "alt" means the flat ninth
        // unless "#9" is written out.
        if (has ("b9"))
            steps.add (13);
        else if (altered && ! has ("#9"))
            steps.add (13);
        else if (has ("#9"))
            steps.add (15);
        else
            steps.add (14);
    }

    if (has ("11"))
    {
        // "omit11" contains "11" too, so it has to be ruled out here.
        if (has ("#11"))
            steps.add (18);
        else if (! has ("omit11"))
            steps.add (17);
    }

    if (has ("13"))
        steps.add (has ("b13") || altered ? 20 : 21);

    if (altered)
        steps.add (18);

    // A suspension replaces the third, including a minor third added above. "C7sus4" ends as 60,
    // 65, 67, 70.
    if (has ("sus2") || has ("sus4") || has ("sus"))
    {
        steps.removeAllInstancesOf (3);
        steps.removeAllInstancesOf (4);
        steps.add (has ("sus2") ? 2 : 5);
    }

    juce::Array<int> notes;

    // A step can occur twice, such as 18 from both "#11" and "alt"; the repeat is dropped here.
    // The steps are not in ascending order either, hence the sort.
    for (auto step : steps)
        notes.addIfNotAlreadyThere (root + step);

    notes.sort();
    return notes;
}

// The bass is split off first because the dictionary and the fallback see the chord part alone. A
// bass text that names no note adds nothing, yet the chord still succeeds under its typed name.
Chord parseChordSymbolToChord (ChordStyleLoader& styles, const juce::String& symbol, double startBeat)
{
    const auto trimmed = symbol.trim();
    auto chordPart = trimmed;
    juce::String bassPart;

    if (const auto slash = trimmed.indexOfChar ('/'); slash >= 0)
    {
        chordPart = trimmed.substring (0, slash).trim();
        bassPart = trimmed.substring (slash + 1).trim();
    }

    juce::Array<int> notes;
    const auto record = theory::parseChordSymbol (chordPart.toStdString());

    if (! record.name.empty() && ! record.set.intervals.empty())
    {
        // Intervals without a tonic have no pitch to stand on, so this fails at once and does not
        // try the fallback.
        if (! record.tonic.has_value() || record.tonic->empty())
            return failedChord();

        const auto tonic = theory::parseNote (*record.tonic);

        if (tonic.name.empty())
            return failedChord();

        const int root = 60 + tonic.chroma;

        for (const auto& intervalName : record.set.intervals)
        {
            const auto interval = theory::parseInterval (intervalName);

            if (! interval.name.empty())
                notes.add (root + interval.semitones);
        }
    }
    else
    {
        notes = parseChordSymbolFallback (styles, chordPart);
    }

    if (notes.isEmpty())
        return failedChord();

    if (bassPart.isNotEmpty())
    {
        if (const auto bassClass = pitchClassOf (bassPart))
        {
            // Read before the bass goes in, so that the bass is placed relative to the chord's own
            // first note.
            const int first = notes.getFirst();
            int bass = 60 + *bassClass;

            // Drops the bass by whole octaves until it is at least 3 semitones below the first
            // note. For "Dm7/A" 69 against 62 gives 9 / 12 = 0, so one octave down to 57; for
            // "C/B" 71 against 60 gives 13 / 12 = 1, so two octaves down to 47.
            if (bass > first - 3)
                bass -= 12 * (floorDivide (bass - first + 2, 12) + 1);

            if (bass < first - 24)
                bass += 12 * (floorDivide (first - 25 - bass, 12) + 1);

            notes.insert (0, bass);
        }
    }

    notes.sort();

    Chord chord;
    chord.notes = notes;
    chord.startBeat = startBeat;
    chord.endBeat = startBeat + 4.0;

    // These arrays run parallel to the notes and need one entry per note.
    for (int i = 0; i < notes.size(); ++i)
    {
        chord.noteStarts.add (0.0);
        chord.velocities.add (100);
        chord.noteLengths.add (4.0);
    }

    if (bassPart.isNotEmpty())
    {
        chord.name = symbol;
    }
    else
    {
        chord.name = detectChordSymbol (notes);

        if (chord.name.isEmpty())
            chord.name = symbol;
        else
            chord.name = withTypedRootSpelling (chord.name, chordPart);
    }

    return chord;
}

// The limit of seven counts pieces before empty ones are skipped, so ",,C" uses up three of them.
juce::Array<Chord> parseChordList (ChordStyleLoader& styles, const juce::String& text)
{
    juce::Array<Chord> chords;
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return chords;

    juce::StringArray pieces;
    pieces.addTokens (trimmed, ",", {});

    for (int i = 0; i < juce::jmin (7, pieces.size()); ++i)
    {
        const auto piece = pieces[i].trim();

        if (piece.isEmpty())
            continue;

        // The start beat follows the number of chords kept so far, not the piece's position: when
        // the middle one of three pieces is refused, the other two start at beats 0 and 4.
        auto chord = parseChordSymbolToChord (styles, piece, 4.0 * chords.size());

        if (chord.hasNotes())
            chords.add (std::move (chord));
    }

    return chords;
}
// Splits, limits and tests as parseChordList does; a change to one must be made in the other, or
// the page would name the wrong pieces. The start beat is 0 because only the presence of notes
// counts.
juce::StringArray unparsedChordPieces (ChordStyleLoader& styles, const juce::String& text)
{
    juce::StringArray refused;
    juce::StringArray pieces;
    pieces.addTokens (text.trim(), ",", {});

    for (int i = 0; i < juce::jmin (7, pieces.size()); ++i)
        if (const auto piece = pieces[i].trim(); piece.isNotEmpty() && ! parseChordSymbolToChord (styles, piece, 0.0).hasNotes())
            refused.add (piece);

    return refused;
}
} // namespace brc
