/*
 * Records played notes with their beat positions, hands them out as a sorted list and writes such
 * a list to a MIDI file. recordBlock turns sample positions into beats and passes events to
 * recordEvent, which keeps the notes in fixed parallel arrays guarded by a spin lock. The
 * recording side only tries the lock and parks events in a waiting list when another thread has
 * it, while clear, getNumNotes and getNotes wait for it. writeTo works on the list alone and
 * expects it in the order getNotes returns.
 */
#include "chords/ChordRecorder.h"

#include <algorithm>
#include <cmath>

namespace brc
{
namespace
{
constexpr bool isPlayedNoteOn (int kind) noexcept
{
    return kind == 1 || kind == 14 || kind == 16 || kind == 18 || kind == 22;
}

constexpr bool isPlayedNoteOff (int kind) noexcept
{
    return kind == 2 || kind == 15 || kind == 17 || kind == 19 || kind == 23;
}
} // namespace

void ChordRecorder::recordBlock (const EventBuffer& events, double blockStartBeat, double samplesPerBeat) noexcept
{
    // The waiting list is touched only by recordBlock, so clear cannot empty it; a changed count
    // tells this side to do so.
    const auto clearCount = clears.load();

    if (clearCount != waitingAfterClear)
    {
        numWaiting = 0; // they were played before the recording was cleared
        waitingAfterClear = clearCount;
    }

    const juce::SpinLock::ScopedTryLockType tryLock (lock);

    for (const auto& event : events)
    {
        if (!isPlayedNoteOn (event.kind) && !isPlayedNoteOff (event.kind) && event.kind != 6)
            continue;

        // With a block start of 4.0 and 22050 samples per beat, an event at sample 11025 lands on
        // beat 4.5. If samplesPerBeat is not positive, all events of the block fall on its start.
        const double beat = blockStartBeat + (samplesPerBeat > 0.0 ? event.getSamplePosition() / samplesPerBeat : 0.0);

        // Once something is waiting, later events queue behind it even if the lock is held now;
        // otherwise a release could be recorded before its own press. The beat is stored too, so a
        // delay does not shift the note. When the list is full, further events are dropped.
        if (!tryLock.isLocked() || numWaiting > 0)
        {
            if (numWaiting < static_cast<int> (waiting.size()))
                waiting[static_cast<size_t> (numWaiting++)] = { event, beat };

            continue;
        }

        recordEvent (event, beat);
    }

    if (tryLock.isLocked() && numWaiting > 0)
    {
        // What waited for the lock goes first, then what this block added behind it.
        for (int i = 0; i < numWaiting; ++i)
            recordEvent (waiting[static_cast<size_t> (i)].event, waiting[static_cast<size_t> (i)].beat);

        numWaiting = 0;
    }
}

void ChordRecorder::recordEvent (const MidiEvent& event, double beat) noexcept
{
    const int pitch = event.data1;

    if (event.kind == 6)
    {
        // Ends every held note of this event's channel and leaves other channels sounding.
        for (int i = 0; i < count; ++i)
            if (held[static_cast<size_t> (i)] && channels[static_cast<size_t> (i)] == event.channel)
            {
                held[static_cast<size_t> (i)] = false;
                lengths[static_cast<size_t> (i)] = juce::jmax (0.0, beat - starts[static_cast<size_t> (i)]);
            }

        return;
    }

    if (pitch < 0 || pitch > 127)
        return;

    // A release, or a second press of a held key, ends the latest note of that key and channel.
    for (int i = count; --i >= 0;)
    {
        const auto index = static_cast<size_t> (i);

        if (held[index] && pitches[index] == pitch && channels[index] == event.channel)
        {
            held[index] = false;
            lengths[index] = juce::jmax (0.0, beat - starts[index]);
            break;
        }
    }

    // This check follows the search on purpose: a press with velocity 0 still ends the held note,
    // and so does a release when the arrays are full. Only starting a new note needs free space.
    if (!isPlayedNoteOn (event.kind) || event.data2 == 0 || count >= capacity)
        return;

    const auto index = static_cast<size_t> (count++);
    pitches[index] = pitch;
    velocities[index] = event.data2;
    channels[index] = event.channel;
    starts[index] = beat;
    lengths[index] = 0.0;
    held[index] = true;
}

void ChordRecorder::clear()
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    count = 0;
    // recordBlock compares this count with the one it saw last and then drops the events it still
    // has waiting.
    clears.fetch_add (1);
}

int ChordRecorder::getNumNotes() const
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    return count;
}

std::vector<ChordRecorder::Note> ChordRecorder::getNotes (double endBeat) const
{
    std::vector<Note> notes;
    const juce::SpinLock::ScopedLockType scoped (lock);
    notes.reserve (static_cast<size_t> (count));

    for (int i = 0; i < count; ++i)
    {
        const auto index = static_cast<size_t> (i);
        // A key still held gets a length up to endBeat without ending it in the recording: a start
        // at 2.0 and an endBeat of 5.0 give 3.0. An endBeat before the start gives 0.
        const double length = held[index] ? juce::jmax (0.0, endBeat - starts[index]) : lengths[index];
        notes.push_back ({ pitches[index], velocities[index], channels[index], starts[index], length });
    }

    // The sort puts the earliest note first, which writeTo uses as its origin. Being stable, it
    // keeps notes that start on the same beat in recorded order.
    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.startBeat < b.startBeat; });
    return notes;
}

bool ChordRecorder::writeTo (const std::vector<Note>& notes, double tempo, juce::MidiFile& file)
{
    if (notes.empty())
        return false;

    constexpr double ticks = 960.0;
    // Times are relative to the first note, so the file starts without leading silence: with an
    // origin of 8.0, a note at 8.5 lands on tick 480.
    const double origin = notes.front().startBeat;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    // The tempo event holds microseconds per quarter note, so 120 becomes 500000. Without a
    // positive tempo the event is left out, which also avoids dividing by zero.
    if (tempo > 0.0)
        track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / tempo)), 0.0);

    for (const auto& note : notes)
    {
        const double start = std::round ((note.startBeat - origin) * ticks);
        const double end = std::round ((note.startBeat - origin + juce::jmax (0.0, note.lengthBeats)) * ticks);
        // The velocity is at least 1 because a note-on with velocity 0 means a note-off in MIDI.
        // The recorded channel is not used; every note goes to channel 1.
        track.addEvent (juce::MidiMessage::noteOn (1, note.pitch, static_cast<juce::uint8> (juce::jlimit (1, 127, note.velocity))),
                        start);
        track.addEvent (juce::MidiMessage::noteOff (1, note.pitch), juce::jmax (start, end));
    }

    // Notes that overlap were added with their note-offs out of time order, so the track is sorted
    // before note-ons are paired with their note-offs.
    track.sort();
    track.updateMatchedPairs();

    file.clear();
    file.setTicksPerQuarterNote (static_cast<int> (ticks));
    file.addTrack (track);
    return true;
}
} // namespace brc
