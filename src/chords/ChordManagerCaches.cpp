/*
 * Keeps two sets of chords in ValueTree caches, one for detected chords and one for chords entered
 * as text. Both save methods empty their tree, set its properties and let a shared helper append
 * the chords as nested note items. Only the detected set is turned back into Chord objects here;
 * the text getters return just the input and its two indices. Writes pass no undo manager, so they
 * cannot be undone.
 */
#include "chords/ChordManager.h"

#include "core/Identifiers.h"

namespace brc
{
namespace
{
// Appends without clearing, so callers must empty the cache first or old chords stay in front of
// the new ones.
void writeChordItems (juce::ValueTree& cache, const juce::Array<Chord>& chords, double tempo)
{
    for (const auto& chord : chords)
    {
        juce::ValueTree item (ids::CHORD_ITEM);
        item.setProperty (ids::chord_name, chord.getDisplayName(), nullptr);
        item.setProperty (ids::tempo, static_cast<float> (tempo), nullptr);

        juce::ValueTree noteList (ids::NOTE_LIST);

        // The notes array sets the count and the parallel arrays may be shorter: with three notes
        // and two velocities, the third note gets velocity 100.
        for (int i = 0; i < chord.notes.size(); ++i)
        {
            const int pitch = chord.notes[i];
            juce::ValueTree note (ids::NOTE);
            note.setProperty (ids::midi, pitch, nullptr);
            note.setProperty (ids::velocity, i < chord.velocities.size() ? chord.velocities[i] : 100, nullptr);
            note.setProperty (ids::start_time_in_beats, i < chord.noteStarts.size() ? chord.noteStarts[i] : 0.0, nullptr);
            note.setProperty (ids::duration_in_beats, i < chord.noteLengths.size() ? chord.noteLengths[i] : 1.0, nullptr);
            // The first note is flagged as well as the stated root, so 60, 64, 67 with root 67
            // flags both 60 and 67. Reading keeps the last flag and gets 67; with no root set it
            // gets 60.
            note.setProperty (ids::is_root, i == 0 || (chord.root.has_value() && *chord.root == pitch), nullptr);
            noteList.appendChild (note, nullptr);
        }

        item.appendChild (noteList, nullptr);
        cache.appendChild (item, nullptr);
    }
}
} // namespace

//==============================================================================
bool ChordManager::hasDetectedChords() const
{
    return detectedChordsCache.getNumChildren() > 0;
}

juce::Array<Chord> ChordManager::getDetectedChords() const
{
    juce::Array<Chord> chords;

    for (const auto& item : detectedChordsCache)
    {
        if (! item.hasType (ids::CHORD_ITEM))
            continue;

        const auto noteList = item.getChildWithName (ids::NOTE_LIST);

        // A missing note list gives an invalid tree, whose own lookup is invalid too, so one test
        // covers both cases.
        if (! noteList.getChildWithName (ids::NOTE).isValid())
            continue;

        Chord chord;
        chord.name = item.getProperty (ids::chord_name, juce::String()).toString();

        for (const auto& note : noteList)
        {
            if (! note.hasType (ids::NOTE))
                continue;

            const int pitch = note.getProperty (ids::midi, 60);
            chord.notes.add (pitch);
            chord.velocities.add (note.getProperty (ids::velocity, 100));
            chord.noteStarts.add (note.getProperty (ids::start_time_in_beats, 0.0));
            chord.noteLengths.add (note.getProperty (ids::duration_in_beats, 1.0));

            if (static_cast<bool> (note.getProperty (ids::is_root, false)))
                chord.root = pitch;
        }

        chord.startBeat = chord.noteStarts.getFirst();
        chord.endBeat = chord.startBeat;

        // The note that ends last decides: starts 0, 0, 0.5 with lengths 1, 2, 1 give an end beat
        // of 2.
        for (int i = 0; i < chord.notes.size(); ++i)
            chord.endBeat = juce::jmax (chord.endBeat, chord.noteStarts[i] + chord.noteLengths[i]);

        chords.add (std::move (chord));
    }

    return chords;
}

juce::String ChordManager::getDetectedChordsSourceFile() const
{
    return detectedChordsCache.getProperty (ids::detected_chords_source_file, juce::String()).toString();
}

void ChordManager::saveDetectedChordsCache (const juce::Array<Chord>& chords, const juce::String& sourceFile)
{
    detectedChordsCache.removeAllChildren (nullptr);
    detectedChordsCache.setProperty (ids::detected_chords_source_file, sourceFile, nullptr);
    writeChordItems (detectedChordsCache, chords, getTempo());
}

void ChordManager::clearDetectedChordsCache()
{
    detectedChordsCache.removeAllChildren (nullptr);
    detectedChordsCache.removeProperty (ids::detected_chords_source_file, nullptr);
}

//==============================================================================
bool ChordManager::hasTextChordsCache() const
{
    // Tests properties, not children, because a save sets them even for an empty chord list; text
    // that gave no chords still counts as cached.
    return textChordsCache.getNumProperties() > 0;
}

juce::String ChordManager::getTextChordsInput() const
{
    return textChordsCache.getProperty (ids::text_chords_input, juce::String()).toString();
}

int ChordManager::getTextChordsStyleIndex() const
{
    // The fallback of -1 keeps "nothing saved" apart from a saved index of 0.
    return textChordsCache.getProperty (ids::text_chords_style_index, -1);
}

int ChordManager::getTextChordsVariationIndex() const
{
    return textChordsCache.getProperty (ids::text_chords_variation_index, 0);
}

void ChordManager::saveTextChordsCache (const juce::Array<Chord>& chords, const juce::String& text, int styleIndex,
                                        int variation)
{
    textChordsCache.removeAllChildren (nullptr);
    textChordsCache.setProperty (ids::text_chords_input, text, nullptr);
    textChordsCache.setProperty (ids::text_chords_style_index, styleIndex, nullptr);
    textChordsCache.setProperty (ids::text_chords_variation_index, variation, nullptr);
    writeChordItems (textChordsCache, chords, getTempo());
}

void ChordManager::clearTextChordsCache()
{
    textChordsCache.removeAllChildren (nullptr);
    // The properties must go too, since hasTextChordsCache looks at them alone.
    textChordsCache.removeAllProperties (nullptr);
}
} // namespace brc
