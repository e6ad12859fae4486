#include "ui/palette/MidiPaletteImporter.h"

#include "chords/ChordGroovesList.h"
#include "chords/ChordItem.h"
#include "chords/ChordPalette.h"
#include "chords/MidiFileName.h"
#include "chords/MidiList.h"
#include "detect/DetectedChord.h"
#include "detect/chords/KeyDetection.h"
#include "detect/chords/NoteListChords.h"

namespace brc
{
MidiPaletteImporter::MidiPaletteImporter (const juce::String& filePath) :
    path (filePath),
    fileName (juce::File (filePath).getFileName())
{
}

MidiImportResult MidiPaletteImporter::importInto (ChordPalette& palette, ChordGroovesList& grooves)
{
    const auto hints = parseMidiFileName (fileName);
    auto name = juce::File (path).getFileNameWithoutExtension();

    if (name.isEmpty())
        name = "Untitled Chords";

    std::optional<double> fileTempo;
    juce::String error;
    const auto list = MidiList::fromMidiFile (juce::File (path), fileTempo, &error);

    if (list == nullptr)
        return { 0, name, error.isNotEmpty() ? error : juce::String ("Failed to read or parse the MIDI file.") };

    const auto byRoots = list->extractChordsByRootNotes();

    if (byRoots.errorMessage.isNotEmpty())
        return { 0, name, byRoots.errorMessage };

    const auto found = byRoots.chords.isEmpty() ? list->extractChordsByOverlap() : byRoots.chords;

    if (found.isEmpty())
        return { 0, name, {} };

    juce::Array<Chord> chords;

    for (const auto& chord : convertDetectedChords (found))
        if (!chord.notes.isEmpty())
            chords.add (chord);

    if (chords.isEmpty())
        return { 0, name, {} };

    // Everything is read: from here on the palette is replaced.
    palette.clear();

    palette.paletteName.setValue (name, palette.getUndoManager());

    int key = 0, mode = 1;

    if (hints.key.has_value() && hints.mode.has_value())
    {
        key = *hints.key;
        mode = *hints.mode;
    }
    else
    {
        const auto detected = KeyDetection::detectKey (*list);

        if (!detected.isValid())
        {
            key = hints.key.value_or (0);
            mode = hints.mode.value_or (1);
        }
        else
        {
            key = hints.key.value_or (detected.tonic);
            mode = hints.mode.value_or (detected.mode == 1 ? 2 : 1);
        }
    }

    palette.setPaletteKey (key);
    palette.setMode (mode);

    const auto tempo = static_cast<float> (hints.tempo.value_or (120));
    int added = 0;

    for (const auto& chord : chords)
    {
        if (added >= maxChords)
            break;

        if (ChordItem::createFromChord (palette, chord, tempo) == nullptr)
            continue;

        grooves.addGrooveFromTimes (chord.noteStarts);
        ++added;
    }

    return { added, name, {} };
}
} // namespace brc
