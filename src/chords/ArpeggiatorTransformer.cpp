/*
 * Turns a held chord into a timed run of single notes in two stages: handleChord or configure
 * builds a pitch pattern, then process walks it against the beat clock. A pitch that starts is
 * flagged in noteFlags and pendingOff with the beat of its end, and these arrays tie the entry
 * points together, since whichever ends the note must clear both. Settings are copied from the
 * config into members, so process runs without one. Detaching the config has no event buffer to
 * write to, so it sets released and the next process call ends the notes.
 */
#include "chords/ArpeggiatorTransformer.h"

#include "chords/TransformerConfig.h"
#include "chords/TransformerEvents.h"

#include <algorithm>
#include <limits>

namespace brc
{
void ArpeggiatorTransformer::reset() noexcept
{
    // Writes no note-offs, so pitches still sounding are simply forgotten. nextStepBeat may keep
    // its old value because handleChord sets it whenever it sets running.
    hasConfig = false;
    lastConfig = nullptr;
    direction = 1;
    stepLength = 0.25f;
    gate = 1.0f;
    octaveStart = 0;
    octaveSpan = 1;
    running = false;
    patternSize = 0;
    chordSize = 0;
    step = 0;
    clearPendingOffs();
    ascending = true;
    velocity = 0;
    pitchBendAtStep = modWheelAtStep = 0.0f;
    noteDurationModSource = gateModSource = 0;
    noteDurationModAmount = gateModAmount = 0.0f;
    random.setSeedRandomly();
    noteFlags.fill (false);
    released = false;
}

bool ArpeggiatorTransformer::settingsDiffer (const TransformerConfig* config) const noexcept
{
    // Null counts as a change only while settings from a config are loaded.
    if (config == nullptr)
        return hasConfig;

    if (!hasConfig)
        return true;

    return config->arpDirection.get() != direction || config->arpNoteDuration.get() != stepLength
           || config->arpGateFactor.get() != gate || config->arpOctaveStart.get() != octaveStart
           || config->arpOctaveLength.get() != octaveSpan;
}

void ArpeggiatorTransformer::loadSettings (const TransformerConfig* config) noexcept
{
    if (config == nullptr)
    {
        hasConfig = false;
        lastConfig = nullptr;
        return;
    }

    hasConfig = true;
    lastConfig = config;
    direction = config->arpDirection.get();
    stepLength = config->arpNoteDuration.get();
    gate = config->arpGateFactor.get();
    octaveStart = config->arpOctaveStart.get();
    octaveSpan = config->arpOctaveLength.get();
    noteDurationModSource = config->arpNoteDurationModSource.get();
    noteDurationModAmount = config->arpNoteDurationModAmount.get();
    gateModSource = config->arpGateFactorModSource.get();
    gateModAmount = config->arpGateFactorModAmount.get();
}

// Fills the array with distinct pitches and returns how many. Chord 60, 64, 67 with octaveStart -1
// and octaveSpan 2 becomes 48, 52, 55, 60, 64, 67. It reads direction and the octave members, so
// load new settings first.
int ArpeggiatorTransformer::buildNotePattern (std::array<int, 128>& into) noexcept
{
    std::array<int, 128> notes {};
    int count = 0;

    for (int i = 0; i < chordSize; ++i)
        notes[static_cast<size_t> (count++)] = chordNotes[static_cast<size_t> (i)];

    std::sort (notes.begin(), notes.begin() + count);
    count = static_cast<int> (std::unique (notes.begin(), notes.begin() + count) - notes.begin());

    // A pitch the shift would push out of 0..127 stays where it was. With octaveStart 5, 60 moves
    // to 120 but 70 would be 130 and stays 70, so the list may no longer be ascending.
    if (octaveStart != 0)
        for (int i = 0; i < count; ++i)
            if (const int moved = notes[static_cast<size_t> (i)] + 12 * octaveStart; moved >= 0 && moved <= 127)
                notes[static_cast<size_t> (i)] = moved;

    int size = 0;

    for (int i = 0; i < count && size < 128; ++i)
        into[static_cast<size_t> (size++)] = notes[static_cast<size_t> (i)];

    // Here a pitch above 127 is dropped instead of kept. The size check keeps the writes inside
    // the 128 slots.
    for (int octave = 1; octave < octaveSpan; ++octave)
        for (int i = 0; i < count && size < 128; ++i)
            if (const int raised = notes[static_cast<size_t> (i)] + 12 * octave; raised < 128)
                into[static_cast<size_t> (size++)] = raised;

    // Sorted again because shifted and stacked octaves can interleave or coincide, and std::unique
    // removes only neighbouring duplicates.
    std::sort (into.begin(), into.begin() + size);
    size = static_cast<int> (std::unique (into.begin(), into.begin() + size) - into.begin());

    // Fisher-Yates shuffle, run at each build, so the same chord can give a different order next
    // time.
    if (direction == 5)
        for (int i = size - 1; i >= 1; --i)
            std::swap (into[static_cast<size_t> (i)], into[static_cast<size_t> (random.nextInt (i + 1))]);

    return size;
}

// Clears the sounding flag but leaves pendingOff set; the caller has to clear that, or the pitch
// is ended a second time.
void ArpeggiatorTransformer::endPitch (EventBuffer& out, int pitch, int position) noexcept
{
    addEventKeepingNoteOffs (out, makeTransformerNote (false, pitch, 0, position));
    noteFlags[static_cast<size_t> (pitch)] = false;
}

// Runs before releaseAll wherever both are used: endPitch clears the noteFlags entry here, so
// releaseAll sends no second note-off for the same pitch. Follow the pair with clearPendingOffs.
void ArpeggiatorTransformer::endPendingNotes (EventBuffer& out, int position) noexcept
{
    for (int pitch = 0; pitch < 128; ++pitch)
        if (pendingOff[static_cast<size_t> (pitch)])
            endPitch (out, pitch, juce::jmax (0, position));
}

void ArpeggiatorTransformer::releaseAll (EventBuffer& out, int position) noexcept
{
    for (int pitch = 0; pitch < 128; ++pitch)
        if (noteFlags[static_cast<size_t> (pitch)])
            endPitch (out, pitch, position);
}

float ArpeggiatorTransformer::earliestOffBeat() const noexcept
{
    // With nothing pending this value lies beyond the end of a block, so process stops looking for
    // further events.
    float earliest = std::numeric_limits<float>::max();

    for (int pitch = 0; pitch < 128; ++pitch)
        if (pendingOff[static_cast<size_t> (pitch)])
            earliest = juce::jmin (earliest, pendingOffBeat[static_cast<size_t> (pitch)]);

    return earliest;
}

void ArpeggiatorTransformer::advanceStep() noexcept
{
    const int n = patternSize;

    if (n == 0)
        return;

    // A single note has no other index to go to: the random case would loop forever and the
    // up-down cases would step outside the pattern.
    if (n == 1)
    {
        step = 0;
        return;
    }

    int rule = direction;

    // Works on a local copy, so direction keeps the configured value and the other directions
    // ignore reverse.
    if (reverse.load() && (rule == 1 || rule == 2))
        rule = rule == 1 ? 2 : 1;

    switch (rule)
    {
        case 1: step = (step + 1) % n; break;
        // Adding n first keeps the remainder from going negative: with n = 4, step 0 gives 3 % 4 =
        // 3.
        case 2: step = (step + n - 1) % n; break;
        case 3:
        case 4:
            // The end notes are not repeated at the turn: three notes from index 0 run 0, 1, 2, 1,
            // 0, 1.
            if (ascending)
            {
                if (step < n - 1)
                    ++step;
                else
                {
                    ascending = false;
                    --step;
                }
            }
            else
            {
                if (step > 0)
                    --step;
                else
                {
                    ascending = true;
                    ++step;
                }
            }

            // Pulls back an index that setStep placed outside the pattern.
            step = juce::jlimit (0, n - 1, step);
            break;
        case 5:
        {
            int next = step;

            // Draws until the index changes, so the same step is not played twice running.
            while (next == step)
                next = random.nextInt (n);

            step = next;
            break;
        }
        default: break;
    }
}

void ArpeggiatorTransformer::handleChord (const PlayedChord& chord, const TransformerConfig* config, float beat,
                                          bool noteOn, int keyVelocity, int transposition, EventBuffer& out) noexcept
{
    if (!noteOn)
    {
        // Stays set for the next process, which then skips stepping for that block, unless a new
        // press clears it first.
        released = true;

        if (!running && std::none_of (noteFlags.begin(), noteFlags.end(), [] (bool f) { return f; })
            && std::none_of (pendingOff.begin(), pendingOff.end(), [] (bool f) { return f; }))
            return;

        endPendingNotes (out, 0);
        releaseAll (out, 0);
        running = false;
        clearPendingOffs();
        patternSize = 0;
        return;
    }

    released = false;
    chordSize = 0;

    // Transposed pitches outside 0..127 are left out, which can leave the chord empty.
    for (int i = 0; i < chord.count; ++i)
        if (const int pitch = chord.notes[static_cast<size_t> (i)] + transposition; pitch >= 0 && pitch <= 127 && chordSize < 128)
            chordNotes[static_cast<size_t> (chordSize++)] = pitch;

    velocity = keyVelocity;
    modWheelAtStep = modWheel;
    pitchBendAtStep = pitchBend;

    // Must come before the pattern is built, which depends on these settings. A null config keeps
    // the previous ones.
    if (config != nullptr && settingsDiffer (config))
        loadSettings (config);

    std::array<int, 128> fresh {};
    const int freshSize = buildNotePattern (fresh);

    // An unchanged pattern keeps its step, clock and sounding notes; the new velocity applies from
    // the next step. In direction 5 the fresh shuffle may differ and so restart the run.
    if (running && freshSize == patternSize && std::equal (fresh.begin(), fresh.begin() + freshSize, pattern.begin()))
        return;

    endPendingNotes (out, 0);
    releaseAll (out, 0);
    clearPendingOffs();

    pattern = fresh;
    patternSize = freshSize;

    if (patternSize > 0)
    {
        running = true;
        ascending = true;
        // Directions 2 and 4 begin at the top. For 4, ascending can stay true, because the first
        // advance from the last index turns it round.
        step = (direction == 2 || direction == 4) ? patternSize - 1 : 0;
        nextStepBeat = beat;
    }
    else
    {
        running = false;
    }
}

void ArpeggiatorTransformer::configure (const TransformerConfig* config, bool forceReload) noexcept
{
    if (config == lastConfig && !settingsDiffer (config) && !forceReload)
        return;

    if (config != nullptr)
    {
        // Compared before loadSettings overwrites the members. Step length and gate are absent
        // because they do not alter the pattern.
        const bool shapeChanged = hasConfig
                                  && (config->arpDirection.get() != direction || config->arpOctaveStart.get() != octaveStart
                                      || config->arpOctaveLength.get() != octaveSpan);
        loadSettings (config);

        if (shapeChanged && chordSize > 0)
        {
            std::array<int, 128> fresh {};
            const int freshSize = buildNotePattern (fresh);
            const bool differs = freshSize != patternSize || !std::equal (fresh.begin(), fresh.begin() + freshSize, pattern.begin());

            if (running && differs)
            {
                const int oldSize = patternSize;
                pattern = fresh;
                patternSize = freshSize;

                // Keeps the relative place in the run: step 3 of 6 becomes 12 * 3 / 6 = 6 of 12.
                // Notes already sounding still end at their pending beats.
                if (oldSize > 0 && freshSize > 0)
                    step = juce::jlimit (0, freshSize - 1, static_cast<int> (static_cast<double> (freshSize) * step / oldSize));
                else
                    step = (direction == 2 || direction == 4) ? juce::jmax (0, freshSize - 1) : 0;
            }
            else
            {
                pattern = fresh;
                patternSize = freshSize;
                step = 0;
            }

            ascending = true;
        }

        return;
    }

    if (hasConfig)
    {
        released = true; // the next process ends the notes
        running = false;
        patternSize = 0;
    }

    loadSettings (nullptr);
}

void ArpeggiatorTransformer::process (EventBuffer& out, PitchQueues&, SoundingFlags&, float blockStartBeat,
                                      int numSamples) noexcept
{
    pitchBendAtStep = pitchBend;
    modWheelAtStep = modWheel;

    // Handled before the tempo check, so notes end even when the tempo is zero.
    if (released)
    {
        endPendingNotes (out, 0);
        releaseAll (out, 0);
        released = false;
        running = false;
        clearPendingOffs();
        return;
    }

    // Written as a negation so that a NaN tempo is rejected too, before the division below.
    if (!(tempo > 0.0) || numSamples <= 0)
        return;

    // At 48000 Hz and 120 beats per minute a beat is 24000 samples, so a 480-sample block spans
    // 0.02 beats.
    const double samplesPerBeat = sampleRate * 60.0 / tempo;
    const double blockEndBeat = blockStartBeat + numSamples / samplesPerBeat;

    // After a jump forward the steps missed are skipped rather than played one per sample.
    if (running && nextStepBeat + stepLength < blockStartBeat)
        nextStepBeat = blockStartBeat;

    if (running && patternSize > 0)
    {
        int e = 0;

        // Each pass ends the notes due at sample e, starts a due step, then jumps to the next
        // event.
        while (e < numSamples)
        {
            // The small offset absorbs rounding, so an event that falls on this sample is not
            // judged a sample late.
            const float g = static_cast<float> (e / samplesPerBeat + blockStartBeat + 0.000001);
            const int position = e;

            // Note-offs go first, so a pitch repeated at the same sample ends before it starts
            // again.
            for (int pitch = 0; pitch < 128; ++pitch)
            {
                const auto index = static_cast<size_t> (pitch);

                if (pendingOff[index] && pendingOffBeat[index] <= g)
                {
                    endPitch (out, pitch, position);
                    pendingOff[index] = false;
                }
            }

            if (running && g >= nextStepBeat)
            {
                const int pitch = step < patternSize ? pattern[static_cast<size_t> (step)] : 0;
                addEventKeepingNoteOffs (out, makeTransformerNote (true, pitch, velocity, position));
                noteFlags[static_cast<size_t> (pitch)] = true;

                float s = stepLength, q = gate;

                if (noteDurationModSource != 0 && std::abs (noteDurationModAmount) > 0.000001f)
                {
                    const float a = noteDurationModAmount;

                    // Higher velocity shortens the step: the target runs from 1 beat at velocity 0
                    // to 0.0625 at 127. With a = 0.5, s = 0.25 and velocity 127, s becomes 0.125 +
                    // 0.03125 = 0.15625.
                    if (noteDurationModSource == 1)
                        s = (1.0f - a) * s + a * (0.0625f + 0.9375f * (1.0f - static_cast<float> (velocity) / 127.0f));
                    else if (noteDurationModSource == 2)
                        s = (1.0f - a) * s + a * (0.0625f + 0.9375f * (1.0f - modWheelAtStep));
                    else if (noteDurationModSource == 3)
                        s = s * (1.0f + pitchBendAtStep * a);

                    s = juce::jlimit (0.01f, 4.0f, s);
                }

                if (gateModSource != 0 && std::abs (gateModAmount) > 0.000001f)
                {
                    const float a = gateModAmount;

                    // Higher velocity lengthens the note, with a target from 0.1 at velocity 0 to
                    // 2.0 at 127. A gate above 1 overlaps the next step.
                    if (gateModSource == 1)
                        q = (1.0f - a) * q + a * (0.1f + 1.9f * static_cast<float> (velocity) / 127.0f);
                    else if (gateModSource == 2)
                        q = (1.0f - a) * q + a * (0.1f + 1.9f * modWheelAtStep);
                    else if (gateModSource == 3)
                        q = q * (1.0f + 3.0f * pitchBendAtStep * a);

                    q = juce::jlimit (0.01f, 4.0f, q);
                }

                pendingOff[static_cast<size_t> (pitch)] = true;
                // Counted from the scheduled beat, not the sample's, so rounding does not build
                // up. A step at beat 2 with s = 0.25 and q = 0.5 ends at 2.125, and the next
                // starts at 2.25. A pitch struck again while held gets its end beat replaced.
                pendingOffBeat[static_cast<size_t> (pitch)] = nextStepBeat + q * s;
                advanceStep();
                // The minimum keeps the clock moving when the step length is zero or negative.
                nextStepBeat += juce::jmax (s, 0.0001f);
            }

            const float next = juce::jmin (running ? nextStepBeat : std::numeric_limits<float>::max(), earliestOffBeat());

            if (next >= blockEndBeat)
                break;

            // The cast rounds down, so an event at sample 100.7 is first tried at 100 and then
            // played at 101. Moving at least one sample guarantees the loop ends.
            const int m = static_cast<int> ((next - blockStartBeat) * samplesPerBeat);
            e = juce::jmax (e + 1, juce::jmin (m, numSamples));
        }
    }

    if (! anyPendingOff())
        return;

    // Catches ends the loop did not reach, such as one exactly on the block's end, which is
    // clamped to the last sample. Later ones stay pending for a following block.
    for (int pitch = 0; pitch < 128; ++pitch)
    {
        const auto index = static_cast<size_t> (pitch);

        if (!pendingOff[index])
            continue;

        const float beat = pendingOffBeat[index];

        if (beat >= blockStartBeat && beat <= blockEndBeat + 0.000001)
        {
            endPitch (out, pitch, juce::jlimit (0, numSamples - 1, static_cast<int> ((beat - blockStartBeat) * samplesPerBeat)));
            pendingOff[index] = false;
        }
        else if (beat < blockStartBeat)
        {
            endPitch (out, pitch, 0);
            pendingOff[index] = false;
        }
    }
}
} // namespace brc
