/*
 * Turns transcribed events into beat-based notes and writes such notes to a MIDI file. Both
 * exportMidiToFile forms end in the one that sorts, because createNoteSequence relies on start
 * order. The sequence it returns is timed in beats; the export scales it to ticks and matches its
 * note pairs before adding it behind the tempo track. The returned file is set only once the save
 * has been committed.
 */
#include "detect/chords/DetectedNotesExport.h"

#include "core/CheckedSave.h"
#include "detect/MidiListNotes.h"
#include "detect/chords/NoteCleanup.h"

#include <algorithm>

namespace brc
{
DetectionNotes DetectedNotesExport::notesFromEvents (const std::vector<NoteEvent>& events, double bpm)
{
    const double b = bpm / 60.0;
    DetectionNotes notes;
    notes.reserve (events.size());
    for (const auto& e : events)
    {
        DetectionNote n;
        n.noteNumber = juce::jlimit (0, 127, e.pitch);
        n.startBeat = e.startTime * b;
        // An event that ends before it starts gets length 0. At 120 bpm (b = 2), 1.5 to 2.0 s
        // becomes beat 3 with length 1.
        n.lengthInBeats = std::max (0.0, e.endTime * b - e.startTime * b);
        // Amplitude 0.5 gives 63.5, stored as 63. The lower limit of 1 matters because a note-on
        // with velocity 0 means note-off in MIDI.
        n.velocity = juce::jlimit (1, 127, static_cast<int> (e.amplitude * 127.0));
        notes.push_back (n);
    }
    return notes;
}

juce::MidiMessageSequence DetectedNotesExport::createNoteSequence (const DetectionNotes& notes)
{
    juce::MidiMessageSequence seq;
    if (notes.empty())
        return seq;

    const double lo = std::min (notes.front().startBeat, 4.0) - 0.5;
    const double hi = std::max (notes.back().endBeat(), 0.0) + 0.5;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& a = notes[i];
        if (a.startBeat >= hi)
            break;

        bool overlapped = false;
        for (size_t j = i + 1; j < notes.size(); ++j)
        {
            const auto& b = notes[j];
            // Sorted starts allow the early exit: once one note begins at or after the end of a,
            // no later one can overlap it.
            if (b.startBeat >= hi || b.startBeat >= a.endBeat())
                break;
            if (b.noteNumber == a.noteNumber)
            {
                overlapped = true;
                break;
            }
        }

        if (a.endBeat() <= lo || a.muted || a.lengthInBeats <= 0.00001)
            continue;

        const auto velocity = static_cast<juce::uint8> (juce::jlimit (0, 127, a.velocity));
        if (! overlapped)
        {
            if (a.endBeat() > a.startBeat && a.endBeat() > 0.0)
            {
                // A note from beat -1 to 1 is cut to 0 to 1.
                seq.addEvent (juce::MidiMessage::noteOn (1, a.noteNumber, velocity), std::max (a.startBeat, 0.0));
                seq.addEvent (juce::MidiMessage::noteOff (1, a.noteNumber), a.endBeat());
            }
        }
        else if (a.startBeat >= 0.0)
        {
            // No note-off is written, as it would silence the later note of this pitch. For one
            // pitch at 0 to 2 and 1 to 3 the events are on at 0, on at 1, off at 3;
            // updateMatchedPairs in the export then adds an off at 1.
            seq.addEvent (juce::MidiMessage::noteOn (1, a.noteNumber, velocity), a.startBeat);
        }
    }
    return seq;
}

juce::File DetectedNotesExport::exportMidiToFile (MidiList& list, const juce::File& wantedFile, double bpm)
{
    list.getSortedNotes();
    auto notes = MidiListNotes::notesOf (list);
    return exportMidiToFile (notes, wantedFile, bpm);
}

juce::File DetectedNotesExport::exportMidiToFile (DetectionNotes& notes, const juce::File& wantedFile, double bpm)
{
    // Written as a negation so that NaN also falls back to 120.
    if (! (bpm > 0.0))
        bpm = 120.0;

    juce::Logger::writeToLog ("=== exportMidiToFile START ===");
    juce::Logger::writeToLog ("Output file: " + wantedFile.getFullPathName());
    juce::Logger::writeToLog ("BPM: " + juce::String (bpm));

    sortByStartBeat (notes);
    juce::Logger::writeToLog ("Note count: " + juce::String (static_cast<int> (notes.size())));

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);

    juce::MidiMessageSequence tempoTrack;
    // Microseconds per quarter note: 120 bpm gives 500000.
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (60000000.0 / bpm)), 0.0);
    tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    tempoTrack.updateMatchedPairs();
    midi.addTrack (tempoTrack);

    auto noteTrack = createNoteSequence (notes);
    juce::Logger::writeToLog ("Sequence events: " + juce::String (noteTrack.getNumEvents()));
    for (int i = 0; i < noteTrack.getNumEvents(); ++i)
    {
        auto& m = noteTrack.getEventPointer (i)->message;
        // Beat 1.5 becomes tick 1440.
        m.setTimeStamp (m.getTimeStamp() * ticksPerQuarterNote);
    }
    noteTrack.updateMatchedPairs();
    midi.addTrack (noteTrack);
    juce::Logger::writeToLog ("MIDI file tracks: " + juce::String (midi.getNumTracks()));

    juce::File written;
    const auto folder = wantedFile.getParentDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();

    // Never replace a file that is already there, whoever wrote it.
    const auto target = wantedFile.existsAsFile() || wantedFile.isDirectory() ? wantedFile.getNonexistentSibling (true) : wantedFile;
    CheckedSave save (target);
    // failed is tested first, so no stream is requested from a save that has already failed.
    const bool ok = ! save.failed() && midi.writeTo (*save.createStream(), 1);

    if (ok && save.commit (CheckedSave::Existing::keep))
    {
        written = target;
        juce::Logger::writeToLog ("MIDI written: " + juce::String (target.getSize()) + " bytes");
    }
    else
    {
        juce::Logger::writeToLog ("ERROR: Could not write file");
    }

    juce::Logger::writeToLog ("=== exportMidiToFile END ===");
    return written;
}
} // namespace brc
