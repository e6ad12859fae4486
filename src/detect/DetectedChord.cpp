/*
 * Turns raw chord records into named chords and sorts chord symbols into voicing classes. On the
 * main path convertDetectedChords parses the pitch text, asks detectChordSymbol for a name and
 * turns to fallbackName when that stays empty. The number of pitches parsed sets the length that
 * the per-note arrays must have. The functions keep no state between calls, so the records can be
 * converted in one pass, each on its own.
 */
#include "detect/DetectedChord.h"

#include "theory/TheoryChordDetection.h"
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace brc
{
namespace
{
bool isTrimmedSpace (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

juce::Array<int> parsePitchList (const juce::String& pitchText)
{
    juce::Array<int> pitches;
    juce::StringArray pieces;
    pieces.addTokens (pitchText, ",", {});

    for (auto piece : pieces)
    {
        int start = 0, end = piece.length();
        while (start < end && isTrimmedSpace (piece[start]))
            ++start;
        while (end > start && isTrimmedSpace (piece[end - 1]))
            --end;
        piece = piece.substring (start, end);
        if (piece.isEmpty())
            continue;

        // A standard string-to-integer reading: optional sign, then leading digits; a piece
        // without digits or beyond the integer range is skipped.
        const auto text = piece.toStdString();
        // strtol reports overflow through errno but never resets it, so an ERANGE left from an
        // earlier call would make a good piece look unreadable.
        errno = 0;
        char* stop = nullptr;
        const long value = std::strtol (text.c_str(), &stop, 10);
        // Where long has 64 bits, 3000000000 converts without ERANGE, so the int limits are tested
        // as well. Text after the digits is allowed: "60x" gives 60.
        if (stop == text.c_str() || errno == ERANGE
            || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            continue;
        pitches.add (static_cast<int> (value));
    }
    return pitches;
}

juce::String fallbackName (const juce::Array<int>& pitches, int root)
{
    // The root alone would read as its major chord ("C" for C E F# G, "G#" beside "G#M"): the
    // root's name is followed by the chord's other notes, upwards from the root.
    auto name = juce::MidiMessage::getMidiNoteName (root, true, false, 4);
    if (name.isEmpty())
        return name;

    // Indexed by semitones above the root, with octaves folded away. The remainder is shifted by
    // 12 because % keeps the sign: pitch 60 over root 64 gives -4, then 8, which is the C above E.
    bool present[12] {};
    for (auto p : pitches)
        present[((p - root) % 12 + 12) % 12] = true;

    juce::StringArray others;
    // Starting at 1 leaves out the root's own class, so doubled roots add nothing to the brackets.
    for (int interval = 1; interval < 12; ++interval)
        if (present[interval])
            others.add (juce::MidiMessage::getMidiNoteName ((root % 12 + 12) % 12 + interval, true, false, 4));
    return others.isEmpty() ? name : name + "(" + others.joinIntoString (" ") + ")";
}

juce::String pitchSetKey (const juce::Array<int>& pitches)
{
    auto sorted = pitches;
    // Order does not affect the key, but repeated pitches do: 67, 60, 60 gives "60, 60, 67", which
    // differs from "60, 67".
    sorted.sort();
    juce::StringArray parts;
    for (auto p : sorted)
        parts.add (juce::String (p));
    return parts.joinIntoString (", ");
}

juce::String detectChordSymbol (const std::vector<int>& midiPitches)
{
    if (midiPitches.empty())
        return {};

    const auto names = chordDetectionNoteNames (juce::Array<int> (midiPitches.data(), static_cast<int> (midiPitches.size())));
    juce::String nameLine;
    for (const auto& n : names)
        nameLine << juce::String (n) << " ";

    juce::Logger::writeToLog ("=== detectChordSymbol DEBUG ===");
    juce::Logger::writeToLog ("MIDI pitches: " + juce::String (static_cast<int> (midiPitches.size())));
    juce::Logger::writeToLog ("Note names for the chord dictionary: " + nameLine);

    const auto candidates = names.empty() ? std::vector<std::string>() : theory::detectChordNames (names);
    juce::Logger::writeToLog ("Chord dictionary returned " + juce::String (static_cast<int> (candidates.size())) + " results");
    for (size_t i = 0; i < candidates.size(); ++i)
        juce::Logger::writeToLog ("  Result[" + juce::String (static_cast<int> (i)) + "]: " + juce::String (candidates[i]));

    if (candidates.empty())
    {
        juce::Logger::writeToLog ("x No chord detected - returning empty");
        return {};
    }
    return juce::String (candidates.front());
}

std::optional<int> detectChordRootPitch (const juce::Array<int>& midiPitches)
{
    if (midiPitches.isEmpty())
        return std::nullopt;

    // Ascending order makes the first match below the lowest one. For 52, 55, 60 with tonic C, the
    // classes are 4, 7 and 0, so the result is 60 and not the bass note 52.
    std::vector<int> sorted (midiPitches.begin(), midiPitches.end());
    std::sort (sorted.begin(), sorted.end());

    const auto candidates = chordSymbolCandidates (midiPitches);
    if (candidates.empty())
        return std::nullopt;

    const auto chord = theory::parseChordSymbol (candidates.front());
    if (chord.set.empty || ! chord.tonic.has_value())
        return std::nullopt;

    const auto tonic = theory::parseNote (*chord.tonic);
    if (tonic.isEmpty)
        return std::nullopt;

    for (auto p : sorted)
        if (((p % 12) + 12) % 12 == tonic.chroma)
            return p;
    return std::nullopt;
}

int classifyChordSymbol (const juce::String& symbol)
{
    // The case of "m" and "M" carries the chord's quality ("CM7" is major, "Cm7" minor), so the
    // symbol is split into tonic and suffix before anything is lower-cased.
    auto text = symbol.trim();
    // The bass after the slash has no say in the class: "Am/G" is judged as "Am".
    if (text.containsChar ('/'))
        text = text.upToFirstOccurrenceOf ("/", false, false);

    if (text.isEmpty())
        return 5;

    int start = 0;
    // Only a capital A to G counts as a tonic, together with the accidentals that follow it: "Bb7"
    // leaves the suffix "7". A text that starts otherwise is judged whole.
    if (juce::String ("ABCDEFG").containsChar (text[0]))
    {
        start = 1;
        while (start < text.length())
        {
            const auto c = text[start];
            if (c == '#' || c == 'b' || c == 0x266f || c == 0x266d)
                ++start;
            else
                break;
        }
    }

    const auto suffix = text.substring (start);
    const auto lower = suffix.toLowerCase();

    // The order of the tests decides mixed symbols. "C7sus4" is caught here before its 7 could
    // make it dominant, and "Cm7b5" is caught by the next test before its "m" could make it minor.
    if (lower.contains ("sus"))
        return 3;
    if (lower.contains ("dim") || suffix.contains (juce::CharPointer_UTF8 ("\xc2\xb0"))
        || suffix.contains (juce::CharPointer_UTF8 ("\xc3\xb8")) || lower.contains ("m7b5"))
        return 4;

    // "ma" counts only when it stands alone or a digit follows: "Cma7" is major, while in "Cmadd9"
    // the third character is "d", so it falls through to the minor test. This test comes before
    // the dominant one, or the 7 in "CM7" would decide.
    const bool startsMaj = lower.startsWith ("maj") || suffix.startsWith (juce::CharPointer_UTF8 ("\xce\x94"))
                           || (suffix.startsWith ("M") && !lower.startsWith ("min"))
                           || (lower.startsWith ("ma") && (suffix.length() == 2 || juce::CharacterFunctions::isDigit (suffix[2])));
    if (startsMaj)
        return 1;

    if (suffix.startsWith ("m") || suffix.startsWith ("-") || lower.startsWith ("min"))
        return 0;

    // Added tones ("add9") do not make a dominant chord.
    auto extensions = lower;
    // "C7add13" is reduced to "7" and stays dominant, while "Cadd9" is reduced to nothing and
    // reaches the major test below, which looks at the unreduced text.
    for (const auto* added : { "add13", "add11", "add9", "add4", "add2" })
        extensions = extensions.replace (added, "");

    if (extensions.contains ("7") || extensions.contains ("9") || extensions.contains ("11") || extensions.contains ("13"))
        return 2;

    if (suffix.isEmpty() || lower.startsWith ("add") || lower.startsWith ("6") || lower.startsWith ("2"))
        return 1;

    return 5;
}

juce::Array<Chord> convertDetectedChords (const juce::Array<ChordInfo>& detected)
{
    juce::Array<Chord> result;

    for (const auto& info : detected)
    {
        const auto pitches = parsePitchList (info.pitchList);
        if (pitches.isEmpty())
            continue;

        const int count = pitches.size();

        juce::Array<double> lengths;
        // Differences are taken only when both arrays match the parsed pitches. A skipped piece
        // breaks the match: "60, x, 67" with three starts and three ends leaves count at 2, so
        // both notes get a length of 0.25 beats and, further down, a start of 0.0.
        if (info.noteStarts.size() == count && info.noteEnds.size() == count)
        {
            for (int i = 0; i < count; ++i)
            {
                const double d = info.noteEnds[i] - info.noteStarts[i];
                lengths.add (d > 0.0 ? d : 0.0);
            }
        }
        else
        {
            lengths.insertMultiple (0, 0.25, count);
        }

        auto name = detectChordSymbol (std::vector<int> (pitches.begin(), pitches.end()));
        if (name.isEmpty())
        {
            // Without a known root the lowest pitch stands in, for the name only. A root of -1, or
            // pitches that give no intervals from the root, lead to "Unknown".
            int root = info.rootPitch.has_value() ? *info.rootPitch
                                                  : *std::min_element (pitches.begin(), pitches.end());
            if (root != -1 && ! getIntervalsFromRoot (pitches, root).isEmpty())
                name = fallbackName (pitches, root);
            else
                name = "Unknown";
            juce::Logger::writeToLog ("Chord symbol could not be derived. Using fallback: " + name);
        }

        auto velocities = info.velocities;
        if (velocities.size() != count)
        {
            velocities.clearQuick();
            velocities.insertMultiple (0, 100, count);
        }

        auto startOffsets = info.noteStarts;
        if (startOffsets.size() != count)
        {
            startOffsets.clearQuick();
            startOffsets.insertMultiple (0, 0.0, count);
        }

        Chord chord;
        chord.notes = pitches;
        chord.name = name;
        chord.startBeat = info.startBeat;
        chord.endBeat = info.endBeat;
        chord.noteStarts = std::move (startOffsets);
        chord.velocities = std::move (velocities);
        chord.noteLengths = std::move (lengths);
        // Stays empty when the record had no root; the lowest pitch used for the fallback name is
        // not stored.
        chord.root = info.rootPitch;
        result.add (std::move (chord));
    }
    return result;
}
} // namespace brc
