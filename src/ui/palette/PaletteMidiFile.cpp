/*
 * Turns the chords of a palette into a MIDI file and names the files used for dragging. Note names
 * are parsed into pitch classes, the palette's key and the session key give one transposition, and
 * each chord with notes is written into its own window of whole bars, one window after another.
 * The drag export runs this builder with the chords' own timing and then saves the result to the
 * temporary folder. Times are kept in beats and become ticks only when an event is added.
 */
#include "ui/palette/PaletteMidiFile.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/PaletteFiles.h"
#include "core/CheckedSave.h"
#include "core/Engine.h"
#include "library/PresetManager.h"

#include <algorithm>
#include <cmath>

namespace brc
{
namespace
{
constexpr int ticksPerQuarter = 960;
constexpr double beatsPerBar = 4.0;
constexpr double defaultLength = 0.25;
constexpr int defaultVelocity = 100;

// Rounds to the nearest tick, so a third of a beat becomes 320 and 0.25 beats become 240.
int ticksOf (double beats) { return static_cast<int> (std::llround (beats * ticksPerQuarter)); }
} // namespace

std::optional<NoteNameRoot> readNoteNameRoot (const juce::String& name)
{
    constexpr juce::juce_wchar sharpSign = 0x266f, flatSign = 0x266d;
    // An empty name yields the terminating zero here, which the range test below rejects; a
    // one-letter name likewise reads zero as its accidental.
    const auto letter = name[0];

    if (letter < 'A' || letter > 'G')
        return std::nullopt;

    static constexpr int letters[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    int pitch = letters[letter - 'A'];
    int length = 1;
    const auto accidental = name[1];

    if (accidental == '#' || accidental == sharpSign)
    {
        ++pitch;
        ++length;
    }
    else if (accidental == 'b' || accidental == flatSign)
    {
        --pitch;
        ++length;
    }

    // Adding 12 keeps the remainder from going negative: "Cb" is 0 - 1 + 12 = 11, and "B#" is 12 +
    // 12 = 24, which wraps to 0.
    return NoteNameRoot { (pitch + 12) % 12, length };
}

int pitchClassForNoteName (const juce::String& name)
{
    const auto text = name.trim();

    if (text.isEmpty())
        return 0;

    // Only the first letter is raised, because a lowercase "b" in second place is a flat: "bb"
    // becomes "Bb" and gives 10. Text after the root is ignored.
    const auto root = readNoteNameRoot (juce::String::charToString (juce::CharacterFunctions::toUpperCase (text[0]))
                                        + text.substring (1));
    return root.has_value() ? root->pitchClass : 0;
}

int paletteTransposition (int sessionKeyRoot, int paletteKeyPitchClass) noexcept
{
    // With both arguments in 0..11 one octave of correction is enough: session 11 and palette 2
    // give 9, then -3; session 0 and palette 7 give -7, then 5.
    int t = sessionKeyRoot - paletteKeyPitchClass;

    if (t > 6)
        t -= 12;

    if (t < -5)
        t += 12;

    return t;
}

void buildPaletteMidiFile (int sessionKeyRoot, juce::MidiFile& out, ChordPalette& palette, bool quantize,
                           bool uniformLength, int maxChords)
{
    out.clear();
    out.setTicksPerQuarterNote (ticksPerQuarter);

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    const auto transpose = paletteTransposition (sessionKeyRoot, pitchClassForNoteName (palette.paletteKey.get()));
    // A negative maxChords counts as 0, which leaves a track with just the time signature.
    const int numChords = std::min (std::max (maxChords, 0), palette.size());
    double chordStart = 0.0;

    for (int c = 0; c < numChords; ++c)
    {
        const auto* item = palette.getObject (c);

        if (item == nullptr)
            continue;

        const auto data = item->getPlaybackNotes();
        const auto& chord = data.chord;

        // A chord without notes takes no window, so the next one moves up into its place.
        if (chord.notes.isEmpty())
            continue;

        // The start and length arrays may be shorter than the note array; a note without an entry
        // starts at 0 and lasts a quarter of a beat.
        const auto startOf = [&] (int i) { return i < chord.noteStarts.size() ? chord.noteStarts[i] : 0.0; };
        const auto lengthOf = [&] (int i) { return i < chord.noteLengths.size() ? chord.noteLengths[i] : defaultLength; };

        double first = startOf (0), last = startOf (0) + lengthOf (0), longest = lengthOf (0);

        for (int i = 1; i < chord.notes.size(); ++i)
        {
            first = std::min (first, startOf (i));
            last = std::max (last, startOf (i) + lengthOf (i));
            longest = std::max (longest, lengthOf (i));
        }

        const double common = std::max (defaultLength, quantize ? beatsPerBar : longest);
        // The small subtraction keeps rounding noise from adding a bar: a span of 4.0000001 beats
        // still takes one bar, while 5 beats take two.
        const double bars = quantize ? 1.0
                                     : std::max (1.0, std::ceil (std::max (last - first, 0.0) / beatsPerBar - 0.000001));
        const double windowEnd = chordStart + beatsPerBar * bars;

        int rootIndex = 0;

        // The stored root counts only when that pitch is among the notes; otherwise the first note
        // takes its role.
        if (data.root.has_value() && chord.notes.contains (*data.root))
            rootIndex = chord.notes.indexOf (*data.root);

        const auto writeNote = [&] (int i, bool isRoot)
        {
            const int pitch = juce::jlimit (0, 127, chord.notes[i] + transpose);
            const int velocity = i < chord.velocities.size() ? juce::jlimit (1, 127, chord.velocities[i]) : defaultVelocity;
            // Subtracting the earliest start moves the chord to the beginning of its window:
            // starts 0.5 and 1.0 become 0 and 0.5 beats into it.
            const double start = quantize ? chordStart : chordStart + startOf (i) - first;
            const double length = (isRoot || uniformLength) ? common : lengthOf (i);
            const double end = std::min (windowEnd, start + length);

            if (!isRoot && !(start < end))
                return;

            track.addEvent (juce::MidiMessage::noteOn (1, pitch, static_cast<juce::uint8> (velocity)), ticksOf (start));
            track.addEvent (juce::MidiMessage::noteOff (1, pitch, static_cast<juce::uint8> (0)), ticksOf (end));
        };

        writeNote (rootIndex, true);

        for (int i = 0; i < chord.notes.size(); ++i)
            if (i != rootIndex)
                writeNote (i, false);

        chordStart = windowEnd;
    }

    // Events were added root first and chord by chord, not in time order. Sorting has to come
    // before the pairing, which looks forward from each note-on for its note-off.
    track.sort();
    track.updateMatchedPairs();
    out.addTrack (track);
}

void buildPaletteMidiFile (Engine& engine, juce::MidiFile& out, ChordPalette& palette, bool quantize,
                           bool uniformLength, int maxChords)
{
    buildPaletteMidiFile (engine.getPresetManager().getSessionKeyRoot(), out, palette, quantize, uniformLength,
                          maxChords);
}

juce::File writePaletteDragMidiFile (Engine& engine)
{
    auto& palette = engine.getChordManager().getPalette();
    juce::MidiFile midi;
    buildPaletteMidiFile (engine, midi, palette, false, false, 7);

    auto name = palette.paletteName.get();

    if (name.isEmpty())
        name = "exported_chords";

    auto stem = makeSafeFileName (name);

    if (stem.isEmpty()) // a name of nothing but symbols would give a hidden ".mid"
        stem = "exported_chords";

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (stem + ".mid");
    CheckedSave save (file);

    // The steps run in this order and stop at the first failure, so commit is reached only after
    // the whole MIDI file was written.
    if (save.failed() || !midi.writeTo (*save.createStream(), 1) || !save.commit())
        return {};

    return file;
}

juce::String paletteDragFileName (ChordPalette& palette)
{
    juce::StringArray names;

    // Looks at the first five places only: an unnamed chord there is left out, not replaced by the
    // sixth.
    for (int i = 0; i < std::min (5, palette.size()); ++i)
        if (const auto* item = palette.getObject (i))
            if (const auto n = item->chordName.get().trim(); n.isNotEmpty())
                names.add (n);

    juce::String name ("Chords");

    if (!names.isEmpty())
    {
        name << " - " << names.joinIntoString (", ");

        if (palette.size() > 5)
            name << ", ...";
    }

    return juce::File::createLegalFileName (name.replace ("#", "s")) + ".mid";
}
} // namespace brc
