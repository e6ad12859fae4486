/*
 * Turns the "NOTE" children of chord trees into plain records and back, and derives chord names,
 * roots and intervals from them. Reading starts at the tree: chordFromNoteList fills a playback
 * record and asks detectChordSymbol for the name, which goes through chordSymbolCandidates and
 * chordDetectionNoteNames to the theory library. Writing goes the other way, from events through
 * writeNotesToNoteList to one appendNoteNode call per event. The functions share no state, so each
 * result depends only on its arguments and the tree it reads.
 */
#include "chords/ChordNoteLists.h"

#include "core/Identifiers.h"
#include "theory/TheoryChordDetection.h"
#include "theory/TheoryNote.h"

#include <algorithm>

namespace brc
{
ChordNoteData chordFromNoteList (const juce::ValueTree& noteList, const juce::String& name)
{
    // The four arrays of the chord are parallel: each "NOTE" child adds one entry to every array,
    // so index i describes the same note in all of them. Missing properties therefore add a
    // default instead of being skipped.
    ChordNoteData data;
    auto& chord = data.chord;

    for (const auto& note : noteList)
    {
        if (!note.hasType (ids::NOTE))
            continue;

        const int midi = note.getProperty (ids::midi, 0);
        chord.notes.add (midi);
        chord.noteStarts.add (note.getProperty (ids::start_time_in_beats, 0.0));
        chord.velocities.add (note.getProperty (ids::velocity, 100));
        chord.noteLengths.add (note.getProperty (ids::duration_in_beats, 0.25));

        // The loop goes on after a flagged note, so a later flag replaces an earlier one: flags on
        // 60 and then 67 give root 67.
        if (static_cast<bool> (note.getProperty (ids::is_root, false)))
            chord.root = midi;
    }

    chord.name = name;

    if (!chord.notes.isEmpty())
    {
        // Detection overrides the stored name, so a chord whose notes were edited does not keep an
        // outdated symbol. The given name counts only when detection finds nothing.
        const auto detected = detectChordSymbol (chord.notes);

        if (detected.isNotEmpty())
            chord.name = detected;
        else if (name.isEmpty())
            chord.name = "?";
    }

    data.root = chord.root;
    return data;
}

std::vector<std::string> chordDetectionNoteNames (const juce::Array<int>& midiNotes)
{
    // Works on a sorted copy because the names carry no octave: position is all that tells the
    // detection which note is the bass. For example 67, 60, 64 and 200 become "C", "E", "G", with
    // 200 left out.
    auto sorted = midiNotes;
    sorted.sort();

    std::vector<std::string> names;

    for (const int note : sorted)
        if (note >= 0 && note <= 127)
            names.push_back (theory::midiToNoteName (note, { true, true }));

    return names;
}

std::vector<std::string> chordSymbolCandidates (const juce::Array<int>& midiNotes)
{
    const auto names = chordDetectionNoteNames (midiNotes);
    return names.empty() ? std::vector<std::string>() : theory::detectChordNames (names);
}

juce::String detectChordSymbol (const juce::Array<int>& midiNotes)
{
    const auto symbols = chordSymbolCandidates (midiNotes);
    return symbols.empty() ? juce::String() : juce::String (symbols.front());
}

juce::Array<int> getIntervalsFromRoot (const juce::Array<int>& notes, int root)
{
    // Notes 60, 64, 67, 72 with root 64 give -4, 0, 3, 8. Octave doublings stay apart because only
    // equal differences are merged.
    juce::Array<int> intervals;

    for (const int note : notes)
        intervals.addIfNotAlreadyThere (note - root);

    intervals.sort();
    return intervals;
}

ChordShape chordShapeFromNotes (const Chord& chord, std::optional<int> root)
{
    ChordShape shape;

    if (chord.notes.isEmpty())
        return shape;

    // min_element is dereferenced directly, which relies on the check for an empty chord above.
    const int rootNote = root.has_value() ? *root : *std::min_element (chord.notes.begin(), chord.notes.end());

    // -1 stands for "no root" here, so the default shape is returned even though the chord has
    // notes.
    if (rootNote == -1)
        return shape;

    shape.rootNote = rootNote;
    shape.intervals = getIntervalsFromRoot (chord.notes, rootNote);
    // Root 60 gives 60 / 12 - 1 = 4. Negative roots need their own value because integer division
    // rounds towards zero: -5 / 12 - 1 would be -1, the same octave as notes 0 to 11.
    shape.octave = rootNote >= 0 ? rootNote / 12 - 1 : -2;
    return shape;
}

juce::Array<int> collectNoteListMidi (const juce::ValueTree& noteList)
{
    // Order and repeats are kept, and a note without "midi" still takes a place as -1, so index i
    // of the result is the i-th "NOTE" child.
    juce::Array<int> notes;

    for (const auto& note : noteList)
        if (note.hasType (ids::NOTE))
            notes.add (note.hasProperty (ids::midi) ? static_cast<int> (note[ids::midi]) : -1);

    return notes;
}

ChordNoteNumbersAndRoot collectChordNoteNumbers (const juce::ValueTree& noteList)
{
    ChordNoteNumbersAndRoot result;
    bool rootKnown = false;

    for (const auto& note : noteList)
    {
        if (!note.hasType (ids::NOTE))
            continue;

        const int midi = note.getProperty (ids::midi, 0);
        result.notes.addIfNotAlreadyThere (midi);

        // The first flag wins here, while chordFromNoteList takes the last one. The separate bool
        // is needed because no root value could serve as a "not found" mark: any number may be
        // stored as "midi".
        if (!rootKnown && static_cast<bool> (note.getProperty (ids::is_root, false)))
        {
            result.root = midi;
            rootKnown = true;
        }
    }

    // The fallback below takes the first element as the lowest note, so the sort has to come
    // before it.
    result.notes.sort();

    if (!rootKnown && !result.notes.isEmpty())
        result.root = result.notes.getFirst();

    return result;
}

void appendNoteNode (juce::ValueTree& noteList, const ChordNote& note, juce::UndoManager* undoManager)
{
    // The node is filled before it is appended, so listeners on the list meet a complete note and
    // not one that gains its properties step by step.
    juce::ValueTree node (ids::NOTE);
    node.setProperty (ids::midi, note.midi, undoManager);
    node.setProperty (ids::start_time_in_beats, note.startBeat, undoManager);
    node.setProperty (ids::velocity, note.velocity, undoManager);
    node.setProperty (ids::duration_in_beats, note.lengthBeats, undoManager);
    node.setProperty (ids::is_root, note.isRoot, undoManager);
    noteList.appendChild (node, undoManager);
}

void writeNotesToNoteList (juce::ValueTree noteList, const std::vector<ChordNoteEvent>& events, int root,
                           juce::UndoManager* undoManager)
{
    // The tree is passed by value, but a ValueTree is a handle to a shared node, so the caller's
    // list is what gets emptied and refilled. The events are a separate copy, so they may have
    // been read from this same list.
    noteList.removeAllChildren (undoManager);
    bool rootWritten = false;

    for (const auto& event : events)
    {
        // Events 60, 64, 60 with root 60 flag only the first 60. With root 62 none matches, and
        // the first child is flagged after the loop, so a list that is not empty ends up with one
        // root.
        const bool isRoot = !rootWritten && event.midi == root;
        rootWritten = rootWritten || isRoot;
        appendNoteNode (noteList, { event.midi, event.velocity, event.startBeats, event.lengthBeats, isRoot },
                        undoManager);
    }

    // Part of the same edit: a redo must mark the root again.
    if (!rootWritten && noteList.getNumChildren() > 0)
        noteList.getChild (0).setProperty (ids::is_root, true, undoManager);
}

std::vector<ChordNoteEvent> readNoteEvents (const juce::ValueTree& noteList)
{
    // "is_root" is not carried over: a caller that writes the events back hands the root to
    // writeNotesToNoteList separately.
    std::vector<ChordNoteEvent> events;

    for (const auto& n : noteList)
        if (n.hasType (ids::NOTE))
            events.push_back ({ static_cast<int> (n.getProperty (ids::midi, 0)),
                                static_cast<int> (n.getProperty (ids::velocity, 100)),
                                static_cast<double> (n.getProperty (ids::start_time_in_beats, 0.0)),
                                static_cast<double> (n.getProperty (ids::duration_in_beats, 0.25)) });

    return events;
}

std::vector<ChordNoteEvent> chordNoteEvents (const Chord& chord)
{
    std::vector<ChordNoteEvent> events;
    events.reserve (static_cast<size_t> (chord.notes.size()));

    // The notes array sets the number of events; the other arrays may be shorter. With three notes
    // and one velocity of 90, the velocities become 90, 100, 100.
    for (int i = 0; i < chord.notes.size(); ++i)
        events.push_back ({ chord.notes[i],
                            i < chord.velocities.size() ? chord.velocities[i] : 100,
                            i < chord.noteStarts.size() ? chord.noteStarts[i] : 0.0,
                            i < chord.noteLengths.size() ? chord.noteLengths[i] : 0.25 });

    return events;
}
} // namespace brc
