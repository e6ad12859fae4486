/*
 * Turns a standard MIDI file into notes per track and channel plus a list of tempo and
 * time-signature changes, with positions in quarter notes. The file overload opens the file
 * through FileAccess, has JUCE parse it and passes the result to the other overload. That one
 * works out the tick scale, gathers the changes and hands the tracks to readTrack one after
 * another. After a false return, contents may hold just part of the file.
 */
#include "chords/MidiFileReader.h"

#include "core/FileAccess.h"

#include <algorithm>
#include <array>
#include <new>

namespace brc
{
namespace
{
constexpr int drumChannel = 10;

/** One track's notes, per channel, with JUCE's pairing of note-ons and note-offs. */
void readTrack (const juce::MidiMessageSequence& track, int trackIndex, double scale, MidiFileReader::Contents& contents)
{
    std::array<MidiFileReader::Channel, 16> channels;
    // The note-on of each channel and note that is still open (its index in that channel's
    // notes). A damaged file's data bytes may have their top bit set; JUCE reads them as they are,
    // so note numbers run to 255.
    std::array<std::array<int, 256>, 16> open;
    for (auto& c : open)
        c.fill (-1);

    juce::String trackName;
    // Event indices, compared after the walk: on channel 10 the later of the last track name and
    // the last drum event decides the list's name.
    int lastNameEvent = -1, lastDrumEvent = -1;

    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;

        if (m.isTrackNameEvent())
        {
            trackName = FileAccess::validText (m.getTextFromTextMetaEvent());
            lastNameEvent = i;
            continue;
        }

        // JUCE gives channel 0 for meta and system messages, so they leave here and cannot index
        // the arrays below.
        const int channel = m.getChannel();
        if (channel < 1 || channel > 16)
            continue;

        const auto c = (size_t) (channel - 1);
        if (channel == drumChannel)
            lastDrumEvent = i;

        // With their default arguments these calls treat a note-on of velocity 0 as a note-off.
        const bool on = m.isNoteOn(), off = ! on && m.isNoteOff();
        if (! on && ! off)
            continue;

        // The mask bounds the index to the 256 slots of open.
        const int number = m.getNoteNumber() & 0xff;
        const double time = m.getTimeStamp() * scale;
        auto& notes = channels[c].notes;
        auto& slot = open[c][(size_t) number];

        // Closing comes before opening, so one event can do both. Note-ons of the same note at
        // beats 1 and 3 with a note-off at 4 give lengths 2 and 1.
        if (slot >= 0)
        {
            auto& closed = notes[(size_t) slot];
            closed.lengthBeats = std::max (0.0, time - closed.startBeat);
            slot = -1;
        }

        if (on)
        {
            MidiFileReader::Note note;
            note.noteNumber = number;
            note.velocity = m.getVelocity();
            note.startBeat = time;
            // An index is kept rather than a pointer, because push_back may move the notes in
            // memory.
            slot = (int) notes.size();
            notes.push_back (note);
            ++contents.noteOns;
        }
    }

    // Lists are named after the whole track was walked, so a track name that comes late still
    // applies to notes before it.
    for (int channel = 1; channel <= 16; ++channel)
    {
        auto& list = channels[(size_t) (channel - 1)];
        if (list.notes.empty())
            continue;

        list.track = trackIndex;
        list.channel = channel;
        if (channel == drumChannel && lastDrumEvent > lastNameEvent)
            list.name = "Drums";
        else if (lastNameEvent >= 0)
            list.name = trackName;
        // Also catches a track-name event whose text is empty.
        if (list.name.isEmpty())
            list.name = "channel " + juce::String (channel);
        contents.channels.push_back (std::move (list));
    }
}
} // namespace

bool MidiFileReader::read (const juce::MidiFile& midi, Contents& contents, const std::function<bool()>& shouldExit)
{
    contents = {};

    const int format = midi.getTimeFormat();
    int ticksPerQuarter = format > 0 ? format : ((((format >> 8) & 0x7f) * (format & 0xff)) & 0x7fff);
    if (ticksPerQuarter <= 0)
        ticksPerQuarter = 960; // a malformed SMPTE format: keep the times finite
    // At 480 ticks per quarter note, tick 720 becomes beat 1.5.
    const double scale = 1.0 / ticksPerQuarter;

    // Tempo events of every track, then time-signature events, in a stable order by time: the
    // order JUCE's findAllTempoEvents, findAllTimeSigEvents and sort give, gathered in one pass.
    struct Timed
    {
        double time;
        const juce::MidiMessage* message;
    };
    std::vector<Timed> timed;
    // Tempo events go in first, and the stable sort keeps them ahead of time signatures with the
    // same timestamp.
    for (const bool tempo : { true, false })
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* holder : *midi.getTrack (t))
                if (tempo ? holder->message.isTempoMetaEvent() : holder->message.isTimeSignatureMetaEvent())
                    timed.push_back ({ holder->message.getTimeStamp(), &holder->message });
    std::stable_sort (timed.begin(), timed.end(), [] (const Timed& a, const Timed& b) { return a.time < b.time; });

    // Carried from one change to the next, so a time signature alone repeats the tempo in force;
    // before the first event it is 0.5 seconds per quarter and 4/4.
    Change state;
    for (size_t i = 0; i < timed.size();)
    {
        const double stamp = timed[i].time;
        // Events sharing a timestamp merge into one change, the last of each kind winning. At 480
        // ticks per quarter, a tempo and a time signature at tick 0 and a tempo at tick 1920 give
        // two changes, at 0 and 4.
        for (; i < timed.size() && timed[i].time == stamp; ++i)
        {
            const auto& m = *timed[i].message;
            if (m.isTempoMetaEvent())
                state.secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
            else
                m.getTimeSignatureInfo (state.numerator, state.denominator);
        }
        state.position = stamp * scale;
        contents.changes.push_back (state);
    }

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        // Asked before each track; a stop leaves the channels of earlier tracks in contents.
        if (shouldExit != nullptr && shouldExit())
            return false;
        readTrack (*midi.getTrack (t), t, scale, contents);
    }

    return true;
}

bool MidiFileReader::read (const juce::File& file, Contents& contents, juce::String* error, const std::function<bool()>& shouldExit)
{
    auto fail = [error] (const juce::String& why)
    {
        if (error != nullptr)
            *error = why;
        return false;
    };

    // Outside content: only a regular file is opened, without waiting.
    juce::String problem;
    auto stream = FileAccess::openForReading (file, FileAccess::maxMidiFileBytes, &problem);
    // The text in problem completes the sentence begun with "it".
    if (stream == nullptr)
        return fail ("The MIDI file cannot be read: it " + problem + ".");

    try
    {
        juce::MidiFile midi;
        // Timestamps stay in ticks after parsing; the overload called next scales them to quarter
        // notes.
        if (! midi.readFrom (*stream, false))
            return fail ("Failed to read or parse the MIDI file.");

        if (! read (midi, contents, shouldExit))
            return fail ("The MIDI file was not read to its end.");
        return true;
    }
    catch (const std::bad_alloc&)
    {
        // Gives the partly built lists back before the message text needs memory of its own.
        contents = {};
        return fail ("There is not enough memory to read the MIDI file.");
    }
}
} // namespace brc
