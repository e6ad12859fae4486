/*
 * Turns chord notes into note events in two stages. renderFlat writes note-ons and note-offs,
 * timed in beats, into one queue per pitch; process later drains what falls before the end of the
 * block and converts beats to sample positions. The queues are the link between the two, so an
 * entry due after the block simply waits there. voiceAscendingNotes stands apart and shifts an
 * array of notes by octaves in place.
 */
#include "chords/BaseTransformer.h"

#include "chords/TransformerEvents.h"

namespace brc
{
void BaseTransformer::voiceAscendingNotes (int* notes, int count, int voicing) noexcept
{
    if (voicing == 0 || count < 2)
        return;

    const int m = count - 1;

    if (voicing > 0)
    {
        for (int j = 0; j < voicing; ++j)
        {
            // The index cycles through the notes below the top one, so with three notes a third
            // step reaches the middle one again: 60 64 67 with +3 gives 72 88 79, which is no
            // longer ascending.
            notes[m - 1 - (j % m)] += 12;

            if (j == 0)
                notes[m] += 12;
        }
    }
    else
    {
        for (int j = 0; j < -voicing; ++j)
            notes[m - 1 - (j % m)] -= 12;
    }
}

void BaseTransformer::process (EventBuffer& out, PitchQueues& queues, SoundingFlags&, float blockStartBeat,
                               int numSamples) noexcept
{
    // Written as a negation so that a NaN tempo is turned away too.
    if (!(tempo > 0.0) || numSamples <= 0)
        return;

    const double samplesPerBeat = sampleRate * 60.0 / tempo;
    const double blockEndBeat = blockStartBeat + numSamples / samplesPerBeat;

    for (int pitch = 0; pitch < 128; ++pitch)
    {
        auto& queue = queues[static_cast<size_t> (pitch)];

        while (!queue.isEmpty())
        {
            const bool hasOn = queue.onCount > 0;
            const bool hasOff = queue.offCount > 0;
            const bool takeOn = hasOn && (!hasOff || !(queue.offs[0] < queue.ons[0].beat));
            const float beat = takeOn ? queue.ons[0].beat : queue.offs[0];

            // There is no lower limit: an entry due before the block start still plays, clamped to
            // sample 0.
            if (beat >= blockEndBeat)
                break;

            // Truncated, after a margin of a thousandth of a sample for the rounding of beats held
            // in single precision, so that a note lands on the sample its key was played at.
            const auto position = juce::jlimit (0, numSamples - 1,
                                                static_cast<int> ((beat - blockStartBeat) * samplesPerBeat + 1.0e-3));

            if (takeOn)
            {
                addEventKeepingNoteOffs (out, makeTransformerNote (true, pitch, queue.ons[0].velocity, position));
                queue.popOn();

                // A note-off this close, about 2 samples at 120 bpm and 44100 Hz, would end the
                // note as it starts, so it is dropped with the note-on.
                if (queue.offCount > 0 && std::abs (queue.offs[0] - beat) <= 0.0001f)
                    queue.popOff();
            }
            else
            {
                if (!addEventKeepingNoteOffs (out, makeTransformerNote (false, pitch, 0, position)))
                    break; // stays queued: the next block delivers it

                queue.popOff();
            }
        }
    }
}

void FlatTransformer::renderFlat (const PlayedChord& chord, float beat, PitchQueues& queues, SoundingFlags& sounding,
                                  bool noteOn, int velocity, int transposition) noexcept
{
    for (int i = 0; i < chord.count; ++i)
    {
        const int pitch = chord.notes[static_cast<size_t> (i)] + transposition;

        if (pitch < 0 || pitch > 127)
            continue;

        auto& queue = queues[static_cast<size_t> (pitch)];

        if (noteOn)
        {
            queue.clearOffs();
            queue.pushOn (beat, static_cast<std::uint8_t> (juce::jlimit (0, 127, velocity)));
            sounding[static_cast<size_t> (pitch)] = true;
        }
        else
        {
            queue.clear();
            queue.pushOff (beat);
            sounding[static_cast<size_t> (pitch)] = false;
        }
    }
}
} // namespace brc
