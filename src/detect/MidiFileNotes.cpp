#include "detect/MidiFileNotes.h"

#include "core/FileAccess.h"

namespace brc
{
namespace
{
void readTrack (const juce::MidiMessageSequence& events, MidiTrackNotes& list)
{
    for (int i = 0; i < events.getNumEvents(); ++i)
    {
        const auto* holder = events.getEventPointer (i);
        const auto& m = holder->message;
        if (m.isTrackNameEvent())
        {
            list.name = FileAccess::validText (m.getTextFromTextMetaEvent());
            continue;
        }
        if (m.getChannel() != list.channel)
            continue;
        if (list.channel == 10)
            list.name = "Drums";
        if (m.isNoteOn())
        {
            DetectionNote n;
            n.noteNumber = m.getNoteNumber();
            n.startBeat = m.getTimeStamp();
            const double end = holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : n.startBeat;
            n.lengthInBeats = std::max (0.0, end - n.startBeat);
            n.velocity = m.getVelocity();
            list.notes.push_back (n);
        }
    }
    if (list.name.isEmpty())
        list.name = "channel " + juce::String (list.channel);
}
} // namespace

void MidiFileNotes::read (const juce::MidiFile& midiIn, std::vector<MidiTrackNotes>& tracks, MidiFileChanges& changes)
{
    auto midi = midiIn;

    juce::MidiMessageSequence changeEvents;
    midi.findAllTempoEvents (changeEvents);
    midi.findAllTimeSigEvents (changeEvents);
    changeEvents.sort();

    changes = {};
    const int format = midi.getTimeFormat();
    int ticksPerQuarter = format > 0 ? format : ((((format >> 8) & 0x7f) * (format & 0xff)) & 0x7fff);
    if (ticksPerQuarter <= 0)
        ticksPerQuarter = 960;
    const double scale = 1.0 / ticksPerQuarter;

    double secondsPerQuarter = 0.5;
    int numerator = 4, denominator = 4;
    for (int i = 0; i < changeEvents.getNumEvents();)
    {
        const double stamp = changeEvents.getEventTime (i);
        for (; i < changeEvents.getNumEvents() && changeEvents.getEventTime (i) == stamp; ++i)
        {
            const auto& m = changeEvents.getEventPointer (i)->message;
            if (m.isTempoMetaEvent())
                secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
            else if (m.isTimeSignatureMetaEvent())
                m.getTimeSignatureInfo (numerator, denominator);
        }
        changes.positions.add (stamp * scale);
        changes.tempi.add (denominator > 0 && secondsPerQuarter > 0.0 ? 240.0 / (denominator * secondsPerQuarter) : 0.0);
        changes.numerators.add (numerator);
        changes.denominators.add (denominator);
    }

    tracks.clear();
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*midi.getTrack (t));
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            auto& m = track.getEventPointer (i)->message;
            m.setTimeStamp (m.getTimeStamp() * scale);
        }

        for (int channel = 1; channel <= 16; ++channel)
        {
            juce::MidiMessageSequence events;
            track.extractMidiChannelMessages (channel, events, true);
            if (events.getNumEvents() == 0)
                continue;
            events.sort();
            events.updateMatchedPairs();

            MidiTrackNotes list;
            list.channel = channel;
            readTrack (events, list);
            if (! list.notes.empty())
                tracks.push_back (std::move (list));
        }
    }
}

bool MidiFileNotes::read (const juce::File& file, std::vector<MidiTrackNotes>& tracks, MidiFileChanges& changes)
{
    auto in = FileAccess::openForReading (file, FileAccess::maxMidiFileBytes);
    if (in == nullptr)
        return false;
    juce::MidiFile midi;
    if (! midi.readFrom (*in, true))
        return false;
    read (midi, tracks, changes);
    return true;
}
} // namespace brc
