/*
 * Keeps one chord node: its plain notes, a copy of the original notes, an optional transformed
 * list and alternative voicings. Inversion, random voicing and style leave the plain notes alone;
 * they store their parameters in the node, from which the transformed list is rebuilt and then
 * used for playback. applyStyleVariation and setChord instead rewrite the plain notes and drop the
 * transformed list. The constructor completes a node that lacks any of these parts without leaving
 * undo steps, while later edits of the node go through the undo manager.
 */
#include "chords/ChordItem.h"

#include "chords/ChordNoteLists.h"
#include "chords/ChordPalette.h"
#include "chords/ChordStyleLoader.h"
#include "chords/ChordTrees.h"
#include "chords/StyleVoicing.h"
#include "chords/VoicingTransforms.h"
#include "core/Identifiers.h"
#include "theory/TheoryNote.h"

#include <algorithm>
#include <limits>

namespace brc
{
namespace
{
juce::ValueTree childOf (juce::ValueTree node, const juce::Identifier& type)
{
    // Runs in the constructor's initialiser list, so the child exists before the list object that
    // wraps it is built.
    return getOrCreateChild (node, type);
}

void writeAppliedDefaults (juce::ValueTree& node, juce::UndoManager* undo)
{
    // Type 0 means no transformation; with it set, playback uses the plain notes even if a
    // transformed list is still present.
    node.setProperty (ids::applied_transformation_type, 0, undo);
    node.setProperty (ids::applied_style_name, juce::String(), undo);
    node.setProperty (ids::applied_style_variation_index, 0, undo);
    node.setProperty (ids::applied_inversion_amount, 0, undo);
    node.setProperty (ids::applied_random_seed, 0, undo);
}

void copyNoteChildren (const juce::ValueTree& from, juce::ValueTree& to, juce::UndoManager* undo)
{
    // A tree node can have only one parent, so the children are copied rather than moved out of
    // their list.
    for (const auto& child : from)
        to.appendChild (child.createCopy(), undo);
}
} // namespace

ChordItem::ChordItem (juce::ValueTree stateToUse, ChordStyleLoader& loader, juce::UndoManager* undo)
    : state (stateToUse),
      notes (childOf (stateToUse, ids::NOTE_LIST)),
      voicings (childOf (stateToUse, ids::VOICINGS_LIST)),
      styleLoader (loader),
      undoManager (undo)
{
    // These bindings have no undo manager. Undoable changes are therefore written with
    // state.setProperty, and the cached values follow the node.
    chordName.referTo (state, ids::chord_name, nullptr, juce::String());
    tempo.referTo (state, ids::tempo, nullptr, 120.0f);
    appliedTransformationType.referTo (state, ids::applied_transformation_type, nullptr, 0);
    appliedStyleName.referTo (state, ids::applied_style_name, nullptr, juce::String());
    appliedStyleVariationIndex.referTo (state, ids::applied_style_variation_index, nullptr, 0);
    appliedInversionAmount.referTo (state, ids::applied_inversion_amount, nullptr, 0);
    appliedRandomSeed.referTo (state, ids::applied_random_seed, nullptr, 0);

    const auto& noteObjects = notes.getObjects();

    // A chord with notes but no marked root gets its first note as root. This comes before the
    // original list is copied below, so the copy carries the mark as well.
    if (!noteObjects.isEmpty()
        && std::none_of (noteObjects.begin(), noteObjects.end(), [] (NoteItem* n) { return n->isRoot.get(); }))
        setRootNote (0);

    if (!state.hasProperty (ids::applied_transformation_type))
        writeAppliedDefaults (state, nullptr);

    // The original notes are kept apart because applyStyleVariation overwrites the plain list; by
    // starting from this copy, repeated variations do not build on one another.
    if (!state.getChildWithName (ids::ORIGINAL_NOTE_LIST).isValid())
    {
        juce::ValueTree original (ids::ORIGINAL_NOTE_LIST);
        copyNoteChildren (notes.parent, original, nullptr);
        state.appendChild (original, nullptr);
    }

    // Completing a node on load is no edit of the user's: no undo step.
    if (appliedTransformationType.get() != 0 && !state.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid())
        rebuildTransformedNotes (nullptr);
}

bool ChordItem::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::CHORD_ITEM);
}

//==============================================================================
ChordItem* ChordItem::createFromChord (ChordPalette& palette, const Chord& chord, float tempoToUse)
{
    juce::Array<ChordNote> chordNotes;
    bool rootTaken = false;

    for (int i = 0; i < chord.notes.size(); ++i)
    {
        ChordNote note;
        note.midi = chord.notes[i];
        note.velocity = i < chord.velocities.size() ? chord.velocities[i] : 100;
        note.startBeat = i < chord.noteStarts.size() ? chord.noteStarts[i] : 0.0;
        note.lengthBeats = i < chord.noteLengths.size() ? chord.noteLengths[i] : 0.25;
        // Only the first note that matches the root is marked: 60 64 60 with root 60 marks the
        // first 60 alone.
        note.isRoot = !rootTaken && chord.root.has_value() && note.midi == *chord.root;
        rootTaken = rootTaken || note.isRoot;
        chordNotes.add (note);
    }

    // The display name fills in for an empty name, so a nameless chord is stored under its
    // detected symbol where there is one.
    return palette.createChordItem (chord.getDisplayName(), chordNotes, tempoToUse);
}

ChordNoteData ChordItem::getNotes() const
{
    ChordNoteData data;
    auto& chord = data.chord;

    for (auto* note : notes.getObjects())
    {
        if (note == nullptr)
            continue;

        // The four arrays grow together, so one index describes the same note in each of them.
        chord.notes.add (note->midi.get());
        chord.noteStarts.add (note->startTimeInBeats.get());
        chord.velocities.add (note->velocity.get());
        chord.noteLengths.add (note->durationInBeats.get());

        // If several notes are marked, the last one decides the root.
        if (note->isRoot.get())
            chord.root = note->midi.get();
    }

    chord.name = chordName.get();

    for (auto* entry : voicings.getObjects())
    {
        // Voicings without notes are left out here, whereas copyNoteList returns them as empty
        // arrays.
        if (entry == nullptr || entry->notes.size() == 0)
            continue;

        juce::Array<int> voicing;

        for (auto* note : entry->notes.getObjects())
            voicing.add (note->midi.get());

        chord.voicings.add (voicing);
    }

    data.root = chord.root;
    return data;
}

ChordNoteData ChordItem::getPlaybackNotes() const
{
    const auto transformed = state.getChildWithName (ids::TRANSFORMED_NOTE_LIST);

    // Both conditions matter: a type without its list, or a list left beside type 0, falls back to
    // the plain notes.
    if (appliedTransformationType.get() != 0 && transformed.isValid())
        return chordFromNoteList (transformed, chordName.get());

    return getNotes();
}

ChordNoteNumbers ChordItem::copyNoteList() const
{
    ChordNoteNumbers numbers;
    numbers.notes = collectNoteListMidi (state.getChildWithName (ids::NOTE_LIST));
    numbers.transformedNotes = collectNoteListMidi (state.getChildWithName (ids::TRANSFORMED_NOTE_LIST));

    for (auto* entry : voicings.getObjects())
    {
        if (entry == nullptr)
            continue;

        juce::Array<int> voicing;

        for (auto* note : entry->notes.getObjects())
            voicing.add (note->midi.get());

        numbers.voicings.add (voicing);
    }

    return numbers;
}

void ChordItem::setRootNote (int index)
{
    const auto& noteObjects = notes.getObjects();

    // An index outside the list changes nothing, so the present root mark stays.
    if (index < 0 || index >= noteObjects.size())
        return;

    // juce::CachedValue writes only when the value differs or the property is missing.
    for (int i = 0; i < noteObjects.size(); ++i)
        if (i != index)
            noteObjects[i]->isRoot = false;

    noteObjects[index]->isRoot = true;
}

ChordNoteData ChordItem::transformedNotes() const
{
    // Starts from the plain notes each time, not from the last result, so changing an inversion
    // from 1 to 2 gives two steps and not three.
    const auto plain = getNotes();

    switch (appliedTransformationType.get())
    {
        case 2:
            return applyInversionVoicing (plain, appliedInversionAmount.get());
        case 3:
            // The qualifier is needed because the member function of the same name hides the free
            // one.
            return brc::applyRandomVoicing (plain, appliedRandomSeed.get());
        case 1:
            return applyVoicingStyle (state, plain, appliedStyleName.get(), appliedStyleVariationIndex.get(), styleLoader,
                                      voiceFromTriad);
        // An unknown type gives the plain notes, which rebuildTransformedNotes then stores as the
        // transformed list.
        default:
            return plain;
    }
}

void ChordItem::rebuildTransformedNotes (juce::UndoManager* undo)
{
    auto existing = state.getChildWithName (ids::TRANSFORMED_NOTE_LIST);

    if (appliedTransformationType.get() == 0)
    {
        if (existing.isValid())
            state.removeChild (existing, undo);

        return;
    }

    const auto result = transformedNotes();
    const auto& chord = result.chord;
    // Built detached and without undo; only removing the old list and attaching this one are
    // recorded, so listeners on the node see a finished list.
    juce::ValueTree list (ids::TRANSFORMED_NOTE_LIST);

    for (int i = 0; i < chord.notes.size(); ++i)
    {
        ChordNote note;
        note.midi = chord.notes[i];
        note.startBeat = i < chord.noteStarts.size() ? chord.noteStarts[i] : 0.0;
        note.velocity = i < chord.velocities.size() ? chord.velocities[i] : 100;
        note.lengthBeats = i < chord.noteLengths.size() ? chord.noteLengths[i] : 0.25;
        // Marks every note at the root's pitch, so a doubled root carries the mark twice, unlike
        // in createFromChord.
        note.isRoot = result.root.has_value() && note.midi == *result.root;
        appendNoteNode (list, note, nullptr);
    }

    if (existing.isValid())
        state.removeChild (existing, undo);

    state.appendChild (list, undo);
}

void ChordItem::updateTransformedNotes()
{
    rebuildTransformedNotes (undoManager);
}

void ChordItem::clearAppliedStyle()
{
    // Sets the type to 0 first, which makes the update below remove the transformed list instead
    // of building a new one.
    writeAppliedDefaults (state, undoManager);
    updateTransformedNotes();
}

void ChordItem::writeApplied (int type, const juce::String& styleName, int variation, int inversion, int seed)
{
    // The kind comes first, then its own parameter, then the others (listeners see the
    // parameter that matters before the ones that are cleared).
    state.setProperty (ids::applied_transformation_type, type, undoManager);

    if (type == 2)
        state.setProperty (ids::applied_inversion_amount, inversion, undoManager);
    else if (type == 3)
        state.setProperty (ids::applied_random_seed, seed, undoManager);

    state.setProperty (ids::applied_style_name, styleName, undoManager);
    state.setProperty (ids::applied_style_variation_index, variation, undoManager);

    if (type != 2)
        state.setProperty (ids::applied_inversion_amount, inversion, undoManager);

    if (type != 3)
        state.setProperty (ids::applied_random_seed, seed, undoManager);

    // Has to come last, since the rebuild reads the type and its parameters back from the node.
    updateTransformedNotes();
}

void ChordItem::applyInversion (int amount)
{
    writeApplied (2, {}, 0, amount, 0);
}

void ChordItem::applyRandomVoicing (int seed)
{
    writeApplied (3, {}, 0, 0, seed);
}

void ChordItem::applyStyle (const juce::String& styleName, int variationIndex, bool fromTriad)
{
    // Set before writeApplied, because the rebuild at its end already reads this flag in
    // transformedNotes.
    voiceFromTriad = fromTriad;
    writeApplied (1, styleName, variationIndex, 0, 0);
}

void ChordItem::applyStyle (const juce::String& styleName, bool fromTriad)
{
    // Applying the style already in use moves on to its next variation: stored index 2 becomes 3.
    // Another style, or another kind of transformation before, starts at 0.
    const bool same = appliedTransformationType.get() == 1 && appliedStyleName.get() == styleName;
    // The stored index may be anything a file held: the next one after the largest is the first.
    const int index = appliedStyleVariationIndex.get();
    applyStyle (styleName, same && index < std::numeric_limits<int>::max() ? index + 1 : 0, fromTriad);
}

// Draws a random inversion and a rhythm pattern and writes the result into the plain note list
// itself. The seed fixes the outcome for the same notes and patterns as long as the order of the
// draws stays: inversion first, then pattern.
void ChordItem::applyStyleVariation (int seed, const std::vector<NotePattern>& patterns)
{
    auto noteList = state.getChildWithName (ids::NOTE_LIST);

    if (!noteList.isValid())
        return;

    auto source = state.getChildWithName (ids::ORIGINAL_NOTE_LIST);

    if (!source.isValid())
        source = noteList;

    const auto numbers = collectChordNoteNumbers (source);

    // Nothing has been written up to this point, so a chord without notes is left as it was.
    if (numbers.notes.isEmpty())
        return;

    juce::Random random (static_cast<juce::int64> (seed));
    const auto inverted = brc::applyInversion (numbers.notes, randomInversionSteps (random), nullptr);
    const std::vector<int> pitches (inverted.begin(), inverted.end());
    std::vector<ChordNoteEvent> events;

    if (!patterns.empty())
    {
        const auto distinct = static_cast<int> (sortAndRemoveDuplicates (pitches).size());
        std::vector<double> weights;
        double sum = 0.0;

        for (const auto& pattern : patterns)
        {
            // Favours patterns whose row count is near the number of distinct pitches. For 4
            // pitches, 4 rows weigh 1, 5 rows 0.5, 3 or 6 rows a third, and other counts 0.
            const int d = pattern.rowCount - distinct;
            const double w = d == 0 ? 1.0 : d == 1 ? 0.5 : (d == 2 || d == -1) ? 1.0 / 3.0 : 0.0;
            weights.push_back (w);
            sum += w;
        }

        // The last pattern stands in when rounding leaves u just above 0 after the whole loop.
        size_t chosen = patterns.size() - 1;

        // No pattern comes near in size, so each gets the same chance.
        if (sum <= 0.0)
        {
            chosen = static_cast<size_t> (random.nextInt (static_cast<int> (patterns.size())));
        }
        else
        {
            // A weighted draw: with weights 1, 0.5 and 0.5 the sum is 2; a draw of 0.6 gives u =
            // 1.2, which falls to 0.2 and then to -0.3, choosing the second pattern.
            double u = random.nextDouble() * sum;

            for (size_t i = 0; i < patterns.size(); ++i)
            {
                u -= weights[i];

                if (u <= 0.0)
                {
                    chosen = i;
                    break;
                }
            }
        }

        events = applyNotePattern (patterns[chosen], pitches, true);
    }

    // Without patterns, or when the chosen one yields no events, the rhythm of the source notes is
    // used with the inverted pitches.
    if (events.empty())
        events = applyNotePattern (extractNotePattern (readNoteEvents (source)), pitches, true);

    if (auto transformed = state.getChildWithName (ids::TRANSFORMED_NOTE_LIST); transformed.isValid())
        state.removeChild (transformed, undoManager);

    // The result now lives in the plain list, so the type goes back to 0 and playback reads it
    // from there.
    writeAppliedDefaults (state, undoManager);
    writeNotesToNoteList (noteList, events, numbers.root, undoManager);
}

// Replaces the pitches but keeps the rhythm of the present notes where there is one. An empty
// chord is refused before anything is changed.
void ChordItem::setChord (const Chord& chord)
{
    auto noteList = state.getChildWithName (ids::NOTE_LIST);

    if (chord.notes.isEmpty() || !noteList.isValid())
        return;

    // Read before the list is rewritten below, since the old rhythm would be lost afterwards.
    std::vector<ChordNoteEvent> oldEvents;

    for (auto* note : notes.getObjects())
        oldEvents.push_back ({ note->midi.get(), note->velocity.get(), note->startTimeInBeats.get(),
                               note->durationInBeats.get() });

    const std::vector<int> newPitches (chord.notes.begin(), chord.notes.end());
    const auto events = applyNotePattern (extractNotePattern (oldEvents), newPitches, true);

    if (auto transformed = state.getChildWithName (ids::TRANSFORMED_NOTE_LIST); transformed.isValid())
        state.removeChild (transformed, undoManager);

    writeAppliedDefaults (state, undoManager);

    // A root that is not among the notes gives way to the first listed note: 64 67 72 with root 60
    // takes 64.
    const int root = chord.root.has_value() && chord.notes.contains (*chord.root) ? *chord.root : chord.notes[0];

    // There was no old rhythm to carry over, so the chord's own onsets, velocities and lengths are
    // written.
    if (events.empty())
    {
        noteList.removeAllChildren (undoManager);
        bool rootWritten = false;

        for (const auto& event : chordNoteEvents (chord))
        {
            const bool isRoot = !rootWritten && event.midi == root;
            rootWritten = rootWritten || isRoot;
            appendNoteNode (noteList, { event.midi, event.velocity, event.startBeats, event.lengthBeats, isRoot },
                            undoManager);
        }
    }
    else
    {
        writeNotesToNoteList (noteList, events, root, undoManager);
    }

    // Follows the rewrite of the plain list, so that later style variations start from the new
    // chord and not from the one it replaced.
    if (auto original = state.getChildWithName (ids::ORIGINAL_NOTE_LIST); original.isValid())
    {
        original.removeAllChildren (undoManager);
        copyNoteChildren (noteList, original, undoManager);
    }

    // Must precede the voicing search, which reads its symbol from this property.
    state.setProperty (ids::chord_name, chord.name, undoManager);

    // Cleared here as well because generateAndStoreVoicings can return before its own clearing,
    // for example on an empty name, and the old chord's voicings would then remain.
    state.getChildWithName (ids::VOICINGS_LIST).removeAllChildren (undoManager);
    generateAndStoreVoicings (theory::defaultVoicingDictionary());
}

void ChordItem::generateAndStoreVoicings (const theory::VoicingDictionary& dictionary)
{
    const auto& noteObjects = notes.getObjects();

    if (noteObjects.isEmpty())
    {
        juce::Logger::writeToLog ("ChordItem::generateAndStoreVoicings: Cannot generate voicings, note list is empty.");
        return;
    }

    // The starting values are crossed on purpose, so the first note read replaces or confirms both
    // ends.
    int lowest = 127;
    int highest = 0;

    for (auto* note : noteObjects)
    {
        if (note == nullptr)
            continue;

        lowest = juce::jmin (lowest, note->midi.get());
        highest = juce::jmax (highest, note->midi.get());
    }

    // Any note read makes lowest no greater than highest, so this holds only when every entry was
    // null.
    if (highest < lowest)
    {
        juce::Logger::writeToLog (
            "ChordItem::generateAndStoreVoicings: Could not determine valid pitch range from existing notes.");
        return;
    }

    const theory::MidiNoteNameOptions sharps { false, true };
    // The notes' numbers come from files and may lie anywhere in the int range.
    const auto low = juce::jmax<juce::int64> ((juce::int64) lowest - 12, 0);
    // The search range reaches an octave beyond the notes on both sides, within 0..127: 60 64 67
    // gives 48 to 79. Working in 64 bits keeps the sums from overflowing, and the clamped results
    // fit an int again.
    const auto high = juce::jmin<juce::int64> ((juce::int64) highest + 12, 127);
    const std::vector<std::string> range { theory::midiToNoteName ((int) low, sharps), theory::midiToNoteName ((int) high, sharps) };

    const juce::String symbol = chordName.get();

    // The placeholder names cannot be searched for. Returning here leaves any stored voicings
    // untouched.
    if (symbol.isEmpty() || symbol == "Unknown" || symbol == "?")
    {
        juce::Logger::writeToLog ("ChordItem::generateAndStoreVoicings: Chord symbol is unknown or invalid: " + symbol
                                  + " for chord item " + chordName.get());
        return;
    }

    const auto found = theory::searchVoicings (symbol.toStdString(), range, dictionary);

    state.getChildWithName (ids::VOICINGS_LIST).removeAllChildren (undoManager);

    for (const auto& voicing : found)
    {
        juce::Array<ChordNote> collected;

        for (const auto& name : voicing)
        {
            const auto midi = theory::noteNameToMidi (name);

            // Only the unreadable note is skipped; the voicing is kept with the notes that remain.
            if (!midi.has_value())
            {
                juce::Logger::writeToLog ("ChordItem::generateAndStoreVoicings: Could not convert note name to MIDI: "
                                          + juce::String (name));
                continue;
            }

            collected.add ({ *midi, 100, 0.0, 1.0, false });
        }

        if (collected.isEmpty())
            continue;

        // Sorting puts the lowest note first, and that note gets the root mark below, whatever
        // root the chord itself has.
        std::stable_sort (collected.begin(), collected.end(),
                          [] (const ChordNote& a, const ChordNote& b) { return a.midi < b.midi; });
        collected.getReference (0).isRoot = true;
        addVoicingEntry (collected);
    }
}

VoicingEntry* ChordItem::addVoicingEntry (const juce::Array<ChordNote>& entryNotes)
{
    juce::ValueTree entry (ids::VOICING_ENTRY);
    juce::ValueTree noteList (ids::NOTE_LIST);

    for (const auto& note : entryNotes)
        appendNoteNode (noteList, note, undoManager);

    // The entry is completed before it joins the node, so whoever reacts to the new child finds
    // its notes in place.
    entry.appendChild (noteList, undoManager);
    state.getChildWithName (ids::VOICINGS_LIST).appendChild (entry, undoManager);
    // Relies on the object list having followed the append at once, which makes the new entry the
    // last object.
    return voicings.getObjects().getLast();
}
} // namespace brc
