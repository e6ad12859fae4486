/*
 * Turns typed chord text into symbols and chords, stretches a few chords into a whole progression
 * and writes the status and suggestion lines. unifySeparators makes the commas at which
 * splitSpacedChords cuts; wherever a symbol is parsed, a result without notes means it is no
 * chord. expandSeedChords takes the key from the first seed, has buildStyleProgression fill a
 * template in that key and lets mergeSeedChordWithTemplate put the seeds' roots over its first
 * chords. The functions share no changing state; the templates are constant tables.
 */
#include "ui/lab/ChordSequence.h"

#include "chords/ChordStyleLoader.h"
#include "chords/ScaleModeNames.h"
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryNote.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/lab/ChordSymbolParsing.h"

#include <algorithm>
#include <array>
#include <vector>

namespace brc::chordtext
{
namespace
{
/** A chord type text with its quality letters spelt out, for matching typed names: "M" becomes
    "maj" and "m" "min" ("m" is minor, "M" major), "ma"/"maj" and "mi"/"min" become "maj" and
    "min" in any case, and the rest is folded to lower case. So "Am9" never matches the major
    "M9b5", while "AM9", "Amaj9" and "AMaj9" all match "maj9". An "m" before "add" is a minor
    "m" ("madd9"), and every text is spelt out the same way, so "dim" stays comparable. */
juce::String qualityKey (const juce::String& type)
{
    juce::String key;
    const int length = type.length();

    for (int i = 0; i < length; ++i)
    {
        const auto c = type[i];

        if (c == 'm' || c == 'M')
        {
            const auto next = juce::CharacterFunctions::toLowerCase (i + 1 < length ? type[i + 1] : 0);
            const auto after = juce::CharacterFunctions::toLowerCase (i + 2 < length ? type[i + 2] : 0);
            const bool add = type.substring (i + 1, i + 4).equalsIgnoreCase ("add");

            if (next == 'a' && ! add)
            {
                key << "maj";
                // The loop's own step passes the "m"; this passes the "a" and, if there, the "j",
                // so "ma9" and "maj9" both give "maj9".
                i += after == 'j' ? 2 : 1;
                continue;
            }

            if (next == 'i')
            {
                key << "min";
                i += after == 'n' ? 2 : 1;
                continue;
            }

            // Only here does case decide, since "ma" and "mi" have been dealt with. "madd9"
            // arrives here too, because of the add test, and becomes "minadd9".
            key << (c == 'm' ? "min" : "maj");
            continue;
        }

        key << juce::String::charToString (juce::CharacterFunctions::toLowerCase (c));
    }

    return key;
}

// One chord of a template: a Roman numeral counted from the key, and the text put behind the note
// name to make a symbol.
struct TemplateStep
{
    const char* degree;
    const char* quality;
};

using Progression = std::vector<TemplateStep>;

const std::array<Progression, 3>& minorTemplates()
{
    // Built on the first call and kept, so the reference returned stays valid.
    // romanNumeralToSemitones ignores case, so "ii" and "II" are the same degree and the quality
    // text alone makes a chord minor.
    static const std::array<Progression, 3> table {
        Progression { { "i", "m11" }, { "bVII", "maj7(#11)" }, { "bVI", "maj7" }, { "ii", "m7b5" }, { "V", "13sus" }, { "i", "m9" } },
        Progression { { "i", "m9" }, { "bIII", "maj7" }, { "ii", "m7b5" }, { "V", "9sus" }, { "i", "m11" } },
        Progression { { "i", "m9" }, { "bII", "maj7(#11)" }, { "bVII", "m9" }, { "V", "7alt" }, { "i", "m11" } },
    };
    return table;
}

const std::array<Progression, 3>& majorTemplates()
{
    static const std::array<Progression, 3> table {
        Progression { { "I", "maj9" }, { "V", "9" }, { "IV", "maj9" }, { "IV", "m9" }, { "bVII", "7" }, { "bVI", "maj7" }, { "VI", "m9" } },
        Progression { { "VI", "m9" }, { "III", "7" }, { "IV", "maj9" }, { "IV", "m9" }, { "bVII", "7" }, { "bVI", "maj9" }, { "I", "maj9" } },
        Progression { { "I", "maj9" }, { "V", "m7" }, { "II", "m7" }, { "IV", "maj7" }, { "IV", "m7" }, { "V", "9sus4" }, { "I", "maj9" } },
    };
    return table;
}

int pitchClass (int note)
{
    // In C++ the remainder of a negative number is not positive: -1 stays -1, and adding 12 makes
    // it 11.
    return ((note % 12) + 12) % 12;
}
} // namespace

void trace (const juce::String& message)
{
    juce::Logger::writeToLog ("[ChordsViaText] " + message);
}

juce::String unifySeparators (const juce::String& text)
{
    auto result = text;

    // Order matters: " - " goes before its two halves, or "C - F" would become "C ,F". A hyphen
    // with no space on either side, as in "C-7", is kept.
    for (const auto& separator : { juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")),
                                   juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")),
                                   juce::String (" - "), juce::String ("- "), juce::String (" -"),
                                   juce::String ("|"), juce::String (";") })
        result = result.replace (separator, ",");

    while (result.contains ("  "))
        result = result.replace ("  ", " ");

    return result;
}

juce::String splitSpacedChords (ChordStyleLoader& styles, const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", {});
    juce::StringArray result;

    for (const auto& piece : pieces)
    {
        juce::StringArray words;
        words.addTokens (piece.trim(), " \t", {});
        words.removeEmptyStrings();

        // A piece is cut at its spaces only if it has at least two words and each one parses as a
        // chord, as "C Am F" becomes "C,Am,F"; otherwise it goes back unchanged.
        bool allChords = words.size() > 1;

        for (const auto& word : words)
            allChords = allChords && parseChordSymbolToChord (styles, word, 0.0).hasNotes();

        if (allChords)
            result.addArray (words);
        else
            result.add (piece);
    }

    return result.joinIntoString (",");
}

// Cuts by position, without checking that the first letter names a note: "Bb7" gives "Bb" and "7".
// A lone root gives an empty second part, which mergeSeedChordWithTemplate takes as unusable.
std::pair<juce::String, juce::String> splitChordSymbol (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return {};

    const int rootLength = trimmed.length() >= 2 && (trimmed[1] == '#' || trimmed[1] == 'b') ? 2 : 1;
    return { trimmed.substring (0, rootLength), trimmed.substring (rootLength) };
}

// The first note's start wins; startBeat serves only when no note starts are stored.
double seedStartBeat (const Chord& chord)
{
    return chord.noteStarts.isEmpty() ? chord.startBeat : chord.noteStarts.getFirst();
}

// Parses each chord whose name has a slash again from that name, and lowers its first note where
// the bass differs from the one named. Chords without a slash, with nothing on one side of it, or
// whose name gives no notes stay as they are.
void normalizeSlashChords (ChordStyleLoader& styles, juce::Array<Chord>& chords)
{
    trace ("normalizeSlashChords: " + juce::String (chords.size()) + " chords");

    for (int i = 0; i < chords.size(); ++i)
    {
        const auto name = chords.getReference (i).getDisplayName().trim();

        if (! name.containsChar ('/'))
            continue;

        trace ("  Slash[" + juce::String (i) + "]: " + name);

        const auto slash = name.indexOfChar ('/');
        const auto chordText = name.substring (0, slash).trim();
        const auto bassText = name.substring (slash + 1).trim();

        if (chordText.isEmpty() || bassText.isEmpty())
            continue;

        const double position = seedStartBeat (chords.getReference (i));
        auto reparsed = parseChordSymbolToChord (styles, name, position);

        if (! reparsed.hasNotes())
            continue;

        const auto bassNote = theory::parseNote (bassText.toStdString());

        // The first note is taken for the lowest. When the text after the slash yields no note
        // name, the chord keeps the bass it was parsed with.
        if (! bassNote.name.empty() && bassNote.chroma != pitchClass (reparsed.notes.getFirst()))
        {
            const int lowest = reparsed.notes.getFirst();
            trace ("    Bass mismatch: want PC" + juce::String (bassNote.chroma) + " got PC"
                   + juce::String (pitchClass (lowest)));

            // Twelve neighbouring notes hold every pitch class, so a chroma of 0 to 11 is met
            // within 11 steps. With a lowest note of 60 and E (4) wanted, 60 - 8 = 52 is the first
            // hit, and it takes the place of 60.
            for (int down = 1; down <= 24; ++down)
            {
                if (pitchClass (lowest - down) != bassNote.chroma)
                    continue;

                const int adjusted = lowest - down;
                trace ("    Adjusted: " + juce::String (lowest) + " -> " + juce::String (adjusted));

                auto notes = reparsed.notes;
                notes.set (0, adjusted);
                notes.sort();

                Chord rebuilt;
                rebuilt.notes = notes;
                rebuilt.name = reparsed.name;
                rebuilt.startBeat = position;
                rebuilt.endBeat = position + 4.0;

                // noteStarts, velocities and noteLengths run parallel to notes, so each gets one
                // entry per note.
                for (int n = 0; n < notes.size(); ++n)
                {
                    rebuilt.noteStarts.add (position);
                    rebuilt.velocities.add (100);
                    rebuilt.noteLengths.add (4.0);
                }

                reparsed = std::move (rebuilt);
                break;
            }
        }

        // Happens even when the bass already matched: only the name and start position of the old
        // entry carry over.
        chords.set (i, reparsed);
    }
}

// The key is simply the root of the first seed; C stands in when there is no seed or no name. The
// root is not checked here: buildStyleProgression returns nothing for one that is no note.
juce::String inferKeyRootFromFirstChord (const juce::Array<Chord>& seeds)
{
    trace ("inferKeyRootFromFirstChord");

    if (seeds.isEmpty())
    {
        trace ("  Empty -> C");
        return "C";
    }

    const auto symbol = seeds.getReference (0).getDisplayName().trim();

    if (symbol.isEmpty())
    {
        trace ("  Empty symbol -> C");
        return "C";
    }

    const auto root = splitChordSymbol (symbol).first;

    if (root.isEmpty())
    {
        trace ("  Empty root -> C");
        return "C";
    }

    trace ("  Root: " + root);
    return root;
}

// Keeps the seed's root and takes the template's quality and place in time: seed "Dm7" over
// template "G9" at beat 4 becomes "D9" at beat 4. If a part is empty or the merged symbol does not
// parse, the seed comes back with its own timing.
Chord mergeSeedChordWithTemplate (ChordStyleLoader& styles, const Chord& seed, const Chord& templateChord)
{
    trace ("mergeSeedChordWithTemplate: " + seed.getDisplayName() + " + " + templateChord.getDisplayName());

    const auto seedRoot = splitChordSymbol (seed.getDisplayName()).first;
    const auto templateQuality = splitChordSymbol (templateChord.getDisplayName()).second;

    if (seedRoot.isEmpty() || templateQuality.isEmpty())
    {
        trace ("  Invalid -> seed");
        return seed;
    }

    const auto merged = seedRoot + templateQuality;
    trace ("  Merged: " + merged);

    auto chord = parseChordSymbolToChord (styles, merged, seedStartBeat (templateChord));

    if (chord.hasNotes())
        return chord;

    trace ("  Invalid parse -> seed");
    return seed;
}

juce::Array<Chord> expandSeedChords (ChordStyleLoader& styles, const juce::Array<Chord>& seeds,
                                     const juce::String& styleName, int variation)
{
    trace ("=== expandSeedChords START ===");
    trace ("Seeds=" + juce::String (seeds.size()) + " style=" + styleName + " progVar=" + juce::String (variation));

    if (seeds.isEmpty())
    {
        trace ("=== expandSeedChords END (empty) ===");
        return seeds;
    }

    const auto keyRoot = inferKeyRootFromFirstChord (seeds);
    const auto firstName = seeds.getReference (0).getDisplayName().toLowerCase();
    // A name with "dim", or with an "m" but no "maj" once lower-cased, makes the key minor: "Am9"
    // does, "Cmaj7" and "G7" do not.
    const bool minor = firstName.contains ("dim") || ! (firstName.contains ("maj") || ! firstName.containsChar ('m'));
    trace ("  Key: " + keyRoot + (minor ? " minor" : " major"));

    auto progression = buildStyleProgression (styles, keyRoot, minor, styleName, variation);
    trace ("  Base progression: " + juce::String (progression.size()) + " chords");

    if (progression.isEmpty())
    {
        trace ("=== expandSeedChords END (no progression) ===");
        return seeds;
    }

    // The result has the progression's length: three seeds over seven chords touch the first three
    // and leave four as built, and seeds beyond the last chord do not enter it.
    const int merged = juce::jmin (progression.size(), seeds.size());
    trace ("  Merging " + juce::String (merged) + " seeds");

    for (int i = 0; i < merged; ++i)
        progression.set (i, mergeSeedChordWithTemplate (styles, seeds.getReference (i), progression.getReference (i)));

    trace ("=== expandSeedChords END ===");
    return progression;
}

int romanNumeralToSemitones (const juce::String& text)
{
    auto rest = text.trim();
    int accidentals = 0;

    while (rest.startsWithChar ('b') || rest.startsWithChar ('#'))
    {
        accidentals += rest.startsWithChar ('b') ? -1 : 1;
        rest = rest.substring (1);
    }

    const auto numeral = rest.toLowerCase();
    // Stays 0 for "i" and for a numeral not in the list.
    int value = 0;

    if (numeral == "ii")
        value = 2;
    else if (numeral == "iii")
        value = 4;
    else if (numeral == "iv")
        value = 5;
    else if (numeral == "v")
        value = 7;
    else if (numeral == "vi")
        value = 9;
    else if (numeral == "vii")
        value = 11;

    // "bVII" is 11 - 1 = 10; a flat first degree is -1, which the added 12 turns into 11.
    return (((value + accidentals) % 12) + 12) % 12;
}

// Reads the letter and one sign and ignores what follows; -1 means the text does not start with a
// note letter.
int pitchClassOfNoteName (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return -1;

    int value = -1;

    switch (juce::CharacterFunctions::toUpperCase (trimmed[0]))
    {
        case 'C': value = 0; break;
        case 'D': value = 2; break;
        case 'E': value = 4; break;
        case 'F': value = 5; break;
        case 'G': value = 7; break;
        case 'A': value = 9; break;
        case 'B': value = 11; break;
        default: return -1;
    }

    if (trimmed[1] == '#')
        return (value + 1) % 12;

    // Adding 11 lowers by one without going negative: "Bb" is (11 + 11) % 12 = 10.
    if (trimmed[1] == 'b')
        return (value + 11) % 12;

    return value;
}

juce::Array<Chord> buildStyleProgression (ChordStyleLoader& styles, const juce::String& keyRoot, bool minor,
                                          const juce::String& styleName, int variation)
{
    juce::Array<Chord> chords;
    const int key = pitchClassOfNoteName (keyRoot);

    if (key < 0)
        return chords;

    // The major templates serve only expansionStyleName in a major key; each other combination of
    // style and mode uses the minor ones.
    const auto& table = styleName == expansionStyleName && ! minor ? majorTemplates() : minorTemplates();

    // An index outside the table falls back to the first template.
    if (variation < 0 || variation >= static_cast<int> (table.size()))
        variation = 0;

    const auto& steps = table[static_cast<size_t> (variation)];

    for (size_t j = 0; j < steps.size(); ++j)
    {
        const int degree = romanNumeralToSemitones (steps[j].degree);
        // Transposes the degree: "bVI" in A is (8 + 9) % 12 + 60 = 65, an F, and the quality
        // "maj7" goes behind its name.
        const auto symbol = pitchClassName ((degree + key) % 12 + 60) + steps[j].quality;
        // The beat comes from the step's index, not from the number of chords so far, so a step
        // that does not parse leaves its four beats empty instead of pulling the rest forward.
        auto chord = parseChordSymbolToChord (styles, symbol, 4.0 * static_cast<double> (j));

        if (chord.hasNotes())
            chords.add (std::move (chord));
    }

    return chords;
}

juce::String getStyleDescription (const juce::String& styleName)
{
    struct Entry
    {
        const char* name;
        const char* description;
    };

    static const Entry table[] {
        { "NeoSoul", "Rich, sophisticated voicings with extended harmonies and tight intervals" },
        { "RnB", "Smooth, wide voicings with lush 9ths and warm major 7th chords" },
        { "LoFi", "Mellow, jazzy drop-2 voicings with soft 7ths and 9ths" },
        { "Gospel", "Full, powerful chords with doubled notes and complex upper extensions" },
        { "House", "Open, bright voicings with suspended chords and clean major 7ths" },
        { "Pop", "Tight, friendly voicings with add9 chords and accessible harmonies" },
        { "Velmora", "Tight, midrange m9 & maj9 with gentle 9sus, slightly opened by Drop2" },
        { "Pelanti", "Modern R&B I\xe2\x86\x94IV language: smooth maj9/min9 with soft 9sus turnarounds" },
        { "Wide", "Notes are spread with alternating wide9" },
        { "Tamsori", "Warm add6/add9, soft Lydian colors, no harsh tensions - Studio Tamsori-style lofi chords" },
    };

    // Names are compared exactly, case included; an unknown style gives empty text.
    for (const auto& entry : table)
        if (styleName == entry.name)
            return juce::String (juce::CharPointer_UTF8 (entry.description));

    return {};
}

// Seeds named "C" and "Am" with the style "Pop" read "Parsed 2 chords: Cmaj, Amin [Pop style
// applied]" after the tick, followed by the refused texts in quotes, if there are some. With no
// seeds the refused texts alone are reported, or a plain failure if there are none.
juce::String statusText (const juce::Array<Chord>& seeds, const juce::String& selectedStyle, const juce::StringArray& refused)
{
    const auto cross = juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x97"));
    juce::StringArray quoted;

    for (const auto& piece : refused)
        quoted.add ("\"" + piece + "\"");

    const auto notAChord = cross + " Not a chord: " + quoted.joinIntoString (", ");

    if (seeds.isEmpty())
        return refused.isEmpty() ? cross + " No valid chords parsed" : notAChord;

    juce::StringArray names;

    for (const auto& chord : seeds)
        names.add (normalizeChordDisplayName (chord.getDisplayName()));

    auto text = juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")) + " Parsed " + juce::String (seeds.size())
                + " chord" + (seeds.size() > 1 ? "s" : "") + ": " + names.joinIntoString (", ");

    if (selectedStyle.isNotEmpty())
        text += " [" + selectedStyle + " style applied]";

    if (! refused.isEmpty())
        text += "  " + notAChord;

    return text;
}

juce::StringArray suggestChordNames (const ChordStyleLoader& styles, const juce::String& prefix, int maxCount)
{
    juce::StringArray result;

    if (prefix.isEmpty())
    {
        result.addArray ({ "C", "Cm", "F", "G", "Am", "C7", "G7", "Cmaj7" });
        return result;
    }

    const auto tokens = theory::tokenizeChordSymbol (prefix.toStdString());

    if (! tokens.tonic.empty())
    {
        const auto note = theory::parseNote (tokens.tonic);

        if (! note.name.empty())
        {
            const auto name = juce::String::fromUTF8 (note.name.c_str());

            // An empty type would match every symbol in the dictionary, so a bare root gets fixed
            // endings instead.
            if (tokens.type.empty())
            {
                for (const char* suffix : { "", "m", "7", "maj7", "m7", "6", "9", "sus4" })
                    if (result.size() < maxCount)
                        result.add (name + suffix);

                return result;
            }

            // The dictionary's symbols whose spelt-out quality starts with the typed one, the
            // closest (shortest) first, then in the dictionary's order; a typed bass stays on
            // every suggestion ("Dm/F", "Dm7/F").
            const auto typed = qualityKey (juce::String::fromUTF8 (tokens.type.c_str()));
            const auto bass = tokens.bass.empty() ? juce::String() : "/" + juce::String::fromUTF8 (tokens.bass.c_str());
            // Each match carries the length of its spelt-out key, not of the symbol, so "M7" and
            // "maj7" both count as 4.
            std::vector<std::pair<int, juce::String>> matches;

            for (const auto& symbol : styles.getChordSymbols())
            {
                // The typed bass is appended later, so a symbol with its own slash would end up
                // with two.
                if (bass.isNotEmpty() && symbol.containsChar ('/'))
                    continue;

                if (const auto key = qualityKey (symbol); key.startsWith (typed))
                    matches.emplace_back (key.length(), symbol);
            }

            std::stable_sort (matches.begin(), matches.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

            for (const auto& match : matches)
                if (result.size() < maxCount)
                    result.add (name + match.second + bass);

            // Returns even when nothing matched: after a readable root, an unknown quality gives
            // no suggestions rather than other roots.
            return result;
        }
    }

    // Reached only when no note could be read from the start of the prefix; each spelling that
    // begins with it, in either case, adds three names.
    for (const auto& noteName : ChordStyleLoader::getNoteSpellings())
    {
        if (! noteName.startsWithIgnoreCase (prefix))
            continue;

        result.add (noteName);
        result.add (noteName + "m");
        result.add (noteName + "7");

        // Tested after three names are added, so a limit of 8 can stop at nine; suggestionsText
        // cuts the list to eight.
        if (result.size() >= maxCount)
            break;
    }

    return result;
}

juce::String suggestionsText (const ChordStyleLoader& styles, const juce::String& editorText)
{
    const auto unified = unifySeparators (editorText);
    const auto comma = unified.lastIndexOfChar (',');
    auto typed = (comma >= 0 ? unified.substring (comma + 1) : unified).trim();

    // Only the word being typed counts: "C, Dm7 G" gives "Dm7 G" after the comma and then "G".
    if (const auto space = typed.lastIndexOfChar (' '); space >= 0)
        typed = typed.substring (space + 1);

    if (typed.isEmpty())
        return "Suggestions: Type a chord name...";

    const auto suggestions = suggestChordNames (styles, typed, 8);

    if (suggestions.isEmpty())
        return "Suggestions: No matches found";

    juce::StringArray shown;

    for (int i = 0; i < juce::jmin (8, suggestions.size()); ++i)
        shown.add (suggestions[i]);

    return "Suggestions: " + shown.joinIntoString (", ");
}
} // namespace brc::chordtext
