/*
 * Turns a MIDI track into a list of timed notes and feeds it block by block into an event buffer.
 * Request counters carry starts and stops to renderBlock, which compares them with the values it
 * last applied. Each block then settles the tempo, sends pending releases, emits the events in its
 * sample range and moves the clock on.
 */
#include "chords/ChordMidiPlayer.h"

#include <cmath>

namespace brc
{
void ChordMidiPlayer::start (const juce::MidiFile& file, double tempoToUse)
{
    auto newClip = std::make_unique<Clip>();
    const int format = file.getTimeFormat();
    // A time format of zero or below does not count ticks per quarter note, so 960 is used
    // instead.
    newClip->ticksPerQuarter = format > 0 ? format : 960;

    if (file.getNumTracks() > 0)
    {
        juce::MidiMessageSequence track (*file.getTrack (0));
        double firstTempo = 0.0;

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& message = track.getEventPointer (i)->message;
            const double tick = message.getTimeStamp();
            newClip->lastTick = juce::jmax (newClip->lastTick, tick);

            if (message.isTempoMetaEvent() && firstTempo <= 0.0 && message.getTempoSecondsPerQuarterNote() > 0.0)
                firstTempo = 60.0 / message.getTempoSecondsPerQuarterNote();
            else if (message.isNoteOn())
                newClip->events.push_back ({ tick, true, message.getChannel(), message.getNoteNumber(), message.getVelocity() });
            else if (message.isNoteOff (true))
                newClip->events.push_back ({ tick, false, message.getChannel(), message.getNoteNumber(), 0 });
        }

        newClip->tempo = tempoToUse > 0.0 ? tempoToUse : firstTempo;
    }

    stop();
    // Published before the request is raised, so a block that sees the request can find the clip.
    clips.publish (std::move (newClip));
    startRequests.fetch_add (1);
}

// Only marks the held notes for release. After a stop they go out in the same block, as that step
// comes later; at the clip's end they wait for the next block.
void ChordMidiPlayer::finish() noexcept
{
    playing.store (false);
    clip = nullptr;
    elapsed = 0;
    position.store (0.0);
    releasePending = true;
}

void ChordMidiPlayer::renderBlock (EventBuffer& out, double newSampleRate, int numSamples, double newTempo) noexcept
{
    if (const auto stops = stopRequests.load(); stops != appliedStops)
    {
        appliedStops = stops;

        if (playing.load())
            finish();
    }

    if (const auto starts = startRequests.load(); starts != appliedStarts)
    {
        if (const auto* taken = clips.acquire(); taken != nullptr && taken != lastTaken)
        {
            // Updated only once a new clip is taken, so a request that finds none is tried again
            // in the next block.
            appliedStarts = starts;
            lastTaken = taken;
            clip = taken;
            elapsed = 0;
            position.store (0.0);
            releasePending = true;
            playing.store (true);
            // Zero forces a new calculation below, as this clip may differ in tempo or tick
            // resolution.
            samplesPerTick = 0.0;

            if (clip->tempo > 0.0)
                tempo = clip->tempo;
        }
    }

    bool changed = samplesPerTick <= 0.0;

    if (newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;
        changed = true;
    }

    if (!playing.load() && newTempo != tempo && newTempo > 0.0)
    {
        tempo = newTempo;
        changed = true;
    }

    const int ticks = clip != nullptr ? clip->ticksPerQuarter : 960;

    // At 120 bpm, 960 ticks and 48000 Hz this gives 60 / 120 / 960 * 48000 = 25 samples per tick.
    if (changed && ticks > 0 && tempo > 0.0)
        samplesPerTick = 60.0 / tempo / ticks * sampleRate;

    if (releasePending)
    {
        for (int i = 0; i < numHeld; ++i)
        {
            MidiEvent off (27, heldNotes[static_cast<size_t> (i)], 0, 1);
            off.setSamplePosition (0);
            out.addEvent (off);
        }

        numHeld = 0;
        releasePending = false;
    }

    if (!playing.load())
        return;

    if (clip == nullptr || !(samplesPerTick > 0.0))
    {
        finish();
        return;
    }

    // Relies on events in rising tick order, since the first one past the block ends the loop. At
    // 25 samples per tick, tick 960 falls on sample 24000; a 512-sample block starting at 23552
    // emits it at position 448.
    for (const auto& event : clip->events)
    {
        const auto time = static_cast<std::int64_t> (std::llround (samplesPerTick * event.tick));

        if (time < elapsed)
            continue;

        if (time >= elapsed + numSamples)
            break;

        MidiEvent note (event.on && event.velocity > 0 ? 26 : 27, event.note, event.on ? event.velocity : 0, event.channel);
        note.setSamplePosition (static_cast<int> (time - elapsed));
        out.addEvent (note);

        if (note.kind == 26)
        {
            bool known = false;

            for (int i = 0; i < numHeld; ++i)
                known = known || heldNotes[static_cast<size_t> (i)] == event.note;

            // One entry per pitch, so a repeated note-on adds no second release.
            if (!known && numHeld < 128)
                heldNotes[static_cast<size_t> (numHeld++)] = event.note;
        }
        else
        {
            for (int i = 0; i < numHeld; ++i)
            {
                if (heldNotes[static_cast<size_t> (i)] == event.note)
                {
                    // The last entry fills the gap, as order does not matter: removing 60 from 60,
                    // 64, 67 leaves 67, 64.
                    heldNotes[static_cast<size_t> (i)] = heldNotes[static_cast<size_t> (--numHeld)];
                    break;
                }
            }
        }
    }

    elapsed += numSamples;
    position.store (static_cast<double> (elapsed) / (ticks * samplesPerTick));

    // A note-off exactly on the block's end is not emitted above; its note is still held, so the
    // pending release ends it at the next block's first sample.
    if (elapsed >= std::llround (samplesPerTick * clip->lastTick))
        finish();
}
} // namespace brc
