/*
 * Turns what MidiFileReader yields into the detection stages' own records. Both read overloads,
 * one for a parsed file and one for a file on disk, fill a local Contents first and pass it to
 * convert only on success, which is how a failed or stopped read leaves the caller's lists alone.
 * convert then replaces both outputs rather than adding to them.
 */
#include "detect/MidiFileNotes.h"

#include "chords/MidiFileReader.h"

namespace brc
{
namespace
{
void convert (MidiFileReader::Contents& contents, std::vector<MidiTrackNotes>& tracks, MidiFileChanges& changes)
{
    changes = {};
    for (const auto& c : contents.changes)
    {
        changes.positions.add (c.position);
        // With 0.5 seconds per quarter, a denominator of 4 gives 240 / 2 = 120 and one of 8 gives
        // 240 / 4 = 60. A zero or negative factor is stored as 0 instead of being divided by.
        changes.tempi.add (c.denominator > 0 && c.secondsPerQuarter > 0.0 ? 240.0 / (c.denominator * c.secondsPerQuarter) : 0.0);
        changes.numerators.add (c.numerator);
        changes.denominators.add (c.denominator);
    }

    tracks.clear();
    tracks.reserve (contents.channels.size());
    for (auto& channel : contents.channels)
    {
        MidiTrackNotes list;
        list.name = channel.name;
        list.channel = channel.channel;
        list.notes.reserve (channel.notes.size());
        for (const auto& n : channel.notes)
        {
            DetectionNote d;
            d.noteNumber = n.noteNumber;
            d.startBeat = n.startBeat;
            d.lengthInBeats = n.lengthBeats;
            d.velocity = n.velocity;
            list.notes.push_back (d);
        }
        // Empties the source list once it is copied, so the same contents cannot be converted
        // twice.
        channel.notes = {};
        tracks.push_back (std::move (list));
    }
}
} // namespace

bool MidiFileNotes::read (const juce::MidiFile& midi, std::vector<MidiTrackNotes>& tracks, MidiFileChanges& changes,
                          const std::function<bool()>& shouldExit)
{
    MidiFileReader::Contents contents;
    if (! MidiFileReader::read (midi, contents, shouldExit))
        return false;
    convert (contents, tracks, changes);
    return true;
}

bool MidiFileNotes::read (const juce::File& file, std::vector<MidiTrackNotes>& tracks, MidiFileChanges& changes)
{
    MidiFileReader::Contents contents;
    if (! MidiFileReader::read (file, contents))
        return false;
    convert (contents, tracks, changes);
    return true;
}
} // namespace brc
