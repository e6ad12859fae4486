/*
 * Reads a MIDI file and draws from its notes a set of distinct chords, a note list and a key. run
 * calls extract, which turns exceptions into failures around the staged work of extractUnguarded.
 * An outcome that is not finished means a cancelled run and ends silently; a finished one holds
 * either an error text or a result, which run stores for delivery. The exit function is asked
 * between stages, so a cancelled run stops before starting the next one.
 */
#include "detect/MidiChordExtractor.h"

#include "core/FileAccess.h"
#include "detect/MidiFileNotes.h"
#include "detect/MidiListNotes.h"
#include "detect/chords/KeyDetection.h"
#include "detect/chords/NoteCleanup.h"
#include "detect/chords/NoteListChords.h"
#include "detect/chords/OnsetRegionChords.h"

namespace brc
{
namespace
{
constexpr int drumChannel = 10;

void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

/** The onset regions give absolute note times; chords carry them relative to their start. */
void makeNoteTimesRelative (juce::Array<ChordInfo>& chords)
{
    // Must run exactly once per record and before convertDetectedChords, which copies the starts
    // as they are. In a chord at beat 8.0 a note from 8.5 to 9.5 becomes 0.5 to 1.5, so its length
    // is unchanged.
    for (auto& c : chords)
    {
        for (auto& s : c.noteStarts)
            s -= c.startBeat;
        for (auto& e : c.noteEnds)
            e -= c.startBeat;
    }
}

MidiChordExtractor::Outcome failure (const juce::String& text)
{
    log (text);
    MidiChordExtractor::Outcome o;
    // Marking the outcome finished is what gets the text delivered, as run drops unfinished
    // outcomes.
    o.finished = true;
    o.errorText = text;
    return o;
}

MidiChordExtractor::Outcome extractUnguarded (const juce::File& file, const MidiChordExtractor::ProgressFunction& progress,
                                              const MidiChordExtractor::ExitFunction& shouldExit)
{

    progress (0.0f, "Starting");
    log ("=== MidiChordExtractor::run START ===");
    log ("File: " + file.getFullPathName());

    auto in = FileAccess::openForReading (file, FileAccess::maxMidiFileBytes);
    if (in == nullptr)
        return failure ("Error: Could not open MIDI file for reading.");

    progress (0.1f, "Reading MIDI file");
    // Parsed without JUCE's matching of note-offs (its time grows with the square of the
    // notes): MidiFileNotes pairs them in one pass.
    juce::MidiFile midi;
    if (! midi.readFrom (*in, false))
        return failure ("Error: Could not parse MIDI file data.");

    if (shouldExit())
        return {};

    // The tempo has three sources, each overriding the one before: 120, a number in the file name,
    // then the file's first tempo if it is above 0. "take_90.mid" with a first tempo of 128 is
    // analysed at 128.
    double bpm = 120.0;
    if (const auto named = ChordExtractorThread::tempoFromFileName (file, "_- "))
    {
        bpm = *named;
        log ("Detected BPM from filename: " + juce::String (bpm));
    }
    log ("Using BPM: " + juce::String (bpm));

    progress (0.2f, "Parsing tracks");
    std::vector<MidiTrackNotes> tracks;
    MidiFileChanges changes;
    if (! MidiFileNotes::read (midi, tracks, changes, shouldExit) || shouldExit())
        return {};

    if (tracks.empty())
        return failure ("Error: No MIDI tracks with notes found in the file.");

    if (! changes.tempi.isEmpty() && changes.tempi.getFirst() > 0.0)
    {
        bpm = changes.tempi.getFirst();
        log ("Using BPM from MIDI file: " + juce::String (bpm));
    }
    log ("Found " + juce::String (static_cast<int> (tracks.size())) + " tracks with notes");

    DetectionNotes notes;
    for (auto& track : tracks)
    {
        // Notes left out here are missing from the note list too, so drums affect neither the
        // chords nor the key.
        if (track.channel == drumChannel)
        {
            log ("Leaving out drum channel list \"" + track.name + "\" (" + juce::String (static_cast<int> (track.notes.size()))
                 + " notes)");
            continue;
        }
        // Sorting is per track: the combined list holds one track after another and is not in
        // start order overall.
        sortByStartBeat (track.notes);
        notes.insert (notes.end(), track.notes.begin(), track.notes.end());
    }
    log ("Combined " + juce::String (static_cast<int> (notes.size())) + " notes from all tracks");
    if (notes.empty())
        return failure ("Error: The MIDI file has notes only on the drum channel.");
    auto noteList = MidiListNotes::makeList (notes);

    if (shouldExit())
        return {};

    progress (0.4f, "Detecting chords");
    auto detected = OnsetRegionChords::extractChordsHybrid (notes, bpm, shouldExit);
    // Asked before the empty test, so that a cancelled search is not taken for one without chords
    // and followed by the fallbacks.
    if (shouldExit())
        return {};
    if (detected.isEmpty())
    {
        log ("Hybrid extraction found no chords, trying fuzzy...");
        // These records skip makeNoteTimesRelative and are taken as relative already; shifting
        // them as well would move their notes before the chord.
        detected = NoteListChords::extractChordsFuzzy (notes, 0.3f);
        if (detected.isEmpty())
        {
            // Chords played one note at a time hold no moment with three notes sounding and
            // no three starts together: the notes of each bar are heard as one chord.
            log ("Fuzzy grouping found no chords, grouping the notes of each bar...");
            detected = OnsetRegionChords::extractChordsByBars (notes, MidiChordExtractor::beatsPerBar);
            if (detected.isEmpty())
                return failure ("No valid chords were detected in the MIDI file.");
            makeNoteTimesRelative (detected);
        }
    }
    else
    {
        makeNoteTimesRelative (detected);
    }
    log ("Extracted " + juce::String (detected.size()) + " chord regions");

    if (shouldExit())
        return {};

    progress (0.6f, "Processing chords");
    const auto converted = convertDetectedChords (detected);
    log ("Processed " + juce::String (converted.size()) + " chords");

    if (shouldExit())
        return {};

    progress (0.8f, "Building chords");
    auto unique = KeyDetection::getUniqueChords (converted);
    // The second argument is a count, not an end index. It may exceed what is left, as JUCE clips
    // the range to the array, so everything past the limit goes.
    if (unique.size() > MidiChordExtractor::maxUniqueChords)
        unique.removeRange (MidiChordExtractor::maxUniqueChords, unique.size());
    log ("Unique chords for palette: " + juce::String (unique.size()));
    // Can be empty although regions were detected, because the conversion drops records without a
    // readable pitch.
    if (unique.isEmpty())
        return failure ("No valid chords were detected in the MIDI file.");

    noteList->getSortedNotes();
    // The key comes from all the notes kept, not from the chords, and has to be read before the
    // list is moved into the outcome.
    const auto key = KeyDetection::detectKey (*noteList);
    log ("Detected key: " + juce::String (key.tonic) + ", mode: " + juce::String (key.mode));

    MidiChordExtractor::Outcome outcome;
    outcome.finished = true;
    outcome.chords = unique;
    outcome.notes = std::move (noteList);
    outcome.key = key;

    progress (1.0f, "Done");
    log ("=== MidiChordExtractor::run END ===");
    return outcome;
}
} // namespace

MidiChordExtractor::MidiChordExtractor (const juce::File& file)
    : ChordExtractorThread (file, "An unknown error occurred during chord extraction.")
{
}

MidiChordExtractor::~MidiChordExtractor()
{
    // The thread reads this object's members through run: it must end before they go.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

MidiChordExtractor::Outcome MidiChordExtractor::extract (const juce::File& file, const ProgressFunction& progress,
                                                         const ExitFunction& shouldExit)
{
    juce::String text;
    try
    {
        // An exception that left run would end the whole program. The catch also covers the two
        // callbacks, since they are called from inside this work.
        return extractUnguarded (file, progress, shouldExit);
    }
    catch (const std::exception& e)
    {
        text = "Exception: " + juce::String (e.what());
    }
    catch (...)
    {
        text = "Unknown error during chord extraction";
    }
    log ("=== EXCEPTION CAUGHT IN run() ===");
    return failure (text);
}

void MidiChordExtractor::run()
{
    // Without a listener nobody could receive the result, so the listener has to be set before the
    // thread starts.
    if (getListener() == nullptr)
        return;

    auto outcome = extract (
        sourceFile,
        [this] (float value, const juce::String& stage) { notifyProgress (value, stage); },
        [this] { return threadShouldExit(); });

    if (! outcome.finished)
        return;

    if (outcome.errorText.isNotEmpty())
        errorText = outcome.errorText;
    else
        setResult (std::move (outcome.chords), std::move (outcome.notes), outcome.key);
    // Comes after the members are filled, because the message thread may read them at once. The
    // listener may then delete this worker, whose destructor waits until run has returned.
    triggerAsyncUpdate();
}
} // namespace brc
