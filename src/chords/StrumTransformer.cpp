/*
 * Turns a chord press into timed note-ons in the per-pitch queues, and the matching release into
 * note-offs. A press reads the settings, modulates them by key velocity, mod wheel or pitch bend,
 * voices and transposes the notes, then works out an onset and a velocity for each pitch. The note
 * flags link the two halves: a press sets the flag of every pitch it schedules, and a release
 * touches only flagged pitches, leaving queues filled by others alone.
 */
#include "chords/StrumTransformer.h"

#include "chords/TransformerConfig.h"

#include <algorithm>
#include <cmath>

namespace brc
{
namespace
{
// Both tables multiply the evenly spaced onset, so the first note stays at 0 while the last lands
// beyond the strum time: a time of 0.6 beats ends at 1.2 here and at about 1.02 with the linear
// table.
constexpr float exponentialOnsets[6] = { 1.0f, 1.1487f, 1.3195f, 1.5157f, 1.7411f, 2.0f };
constexpr float linearOnsets[6] = { 1.0f, 1.1386f, 1.2772f, 1.4158f, 1.5544f, 1.6931f };
} // namespace

void StrumTransformer::renderStrummedChord (const PlayedChord& chord, const TransformerConfig* config, float beat,
                                            PitchQueues& queues, SoundingFlags& sounding, bool noteOn, int velocity,
                                            int transposition) noexcept
{
    if (config == nullptr)
        return;

    if (!noteOn)
    {
        for (int pitch = 0; pitch < 128; ++pitch)
        {
            const auto index = static_cast<size_t> (pitch);

            if (!noteFlags[index])
                continue;

            // Clearing comes before the note-off: it drops a note-on whose onset has not been
            // reached, which would otherwise start after the release.
            queues[index].clear();
            queues[index].pushOff (beat);
            sounding[index] = false;
            noteFlags[index] = false;
        }

        return;
    }

    const float k = static_cast<float> (velocity) / 127.0f;
    const float mw = modWheel;
    const float pb = pitchBend;

    // 1. Voicing.
    float v = static_cast<float> (config->strumVoicing.get());
    {
        // The amount blends from the stored voicing to one spanning -3 to 3. Stored 0, amount 0.5
        // and a full mod wheel give 0.5 * 3 = 1.5, which rounds to voicing 2. Source 0 leaves the
        // stored value.
        const int source = config->strumVoicingModSource.get();
        const float a = config->strumVoicingModAmount.get();
        const float x = source == 1 ? k : (source == 2 ? mw : (pb + 1.0f) / 2.0f);

        if (source >= 1 && source <= 3)
            v = (1.0f - a) * v + a * (6.0f * x - 3.0f);
    }
    const int voicing = juce::jlimit (-3, 3, static_cast<int> (std::lround (v)));

    // 2. The chord's notes ascending, voiced.
    std::array<int, PlayedChord::capacity> notes {};
    // Must lie between 0 and the capacity, as it bounds the copy and the sort.
    const int count = chord.count;
    std::copy (chord.notes.begin(), chord.notes.begin() + count, notes.begin());
    std::sort (notes.begin(), notes.begin() + count);

    voiceAscendingNotes (notes.data(), count, voicing);

    // 3. to 5. Strum time, randomness and tilt.
    float time = config->strumTime.get();
    {
        const int source = config->strumTimeModSource.get();
        const float a = config->strumTimeModAmount.get();

        // Velocity works inversely: at amount 1, velocity 127 gives the shortest time, 0.05 beats,
        // and velocity 0 the longest, 4.
        if (source == 1)
            time = (1.0f - a) * time + a * (4.0f - 3.95f * k);
        else if (source == 2)
            time = (1.0f - a) * time + a * (0.05f + 3.95f * mw);
        else if (source == 3)
            time = (1.0f - a) * time + a * (0.05f + 3.95f * (pb + 1.0f) / 2.0f);

        time = time < 0.05f ? 0.05f : juce::jmin (time, 4.0f);
    }

    // Unlike the blends above, this adds to the stored value, by at most half at amount 1:
    // randomness 0.3 with a full wheel becomes 0.8. A negative bend lowers it.
    const auto modulatedAdd = [k, mw, pb] (float value, int source, float amount)
    {
        if (source == 1)
            return value + 0.5f * amount * k;
        if (source == 2)
            return value + 0.5f * amount * mw;
        if (source == 3)
            return value + 0.5f * amount * pb;
        return value;
    };

    const float randomness = juce::jlimit (0.0f, 1.0f, modulatedAdd (config->strumRandomness.get(),
                                                                     config->strumRandomnessModSource.get(),
                                                                     config->strumRandomnessModAmount.get()));
    const float tilt = juce::jlimit (-1.0f, 1.0f, modulatedAdd (config->strumTilt.get(), config->strumTiltModSource.get(),
                                                              config->strumTiltModAmount.get()));

    // 6. The pitches: transposed, within MIDI, once each, ascending (descending while reversed).
    PitchList pitches;

    for (int i = 0; i < count; ++i)
    {
        const int pitch = notes[static_cast<size_t> (i)] + transposition;

        // Pitches pushed out of range are dropped, not clamped, so fewer notes than the chord
        // holds may remain, even none.
        if (pitch >= 0 && pitch <= 127 && std::find (pitches.begin(), pitches.end(), pitch) == pitches.end())
            pitches.add (pitch);
    }

    std::sort (pitches.pitches.begin(), pitches.pitches.begin() + pitches.count);
    // Stored before the reversal, so getPlayedNotes stays ascending.
    playedNotes = pitches;

    if (reverse.load())
        std::reverse (pitches.pitches.begin(), pitches.pitches.begin() + pitches.count);

    const int n = pitches.count;

    // 7. and 8. Velocities and the step between onsets.
    const int base = velocity >= 128 ? 127 : (velocity <= 0 ? 1 : velocity);
    const float ramp = juce::jlimit (-100.0f, 100.0f, tilt * 100.0f);
    // The tilt ramps from a reduced velocity up to the full one. Base 100, tilt 0.5 and four notes
    // give h = 50, d = 50, unit = 12.5, so the velocities are 63, 75, 88, 100; a negative tilt
    // plays them backwards.
    const float h = static_cast<float> (base) * std::abs (ramp) / 100.0f;
    const float d = static_cast<float> (base) - h;
    const float unit = h / static_cast<float> (juce::jmax (n, 1));
    const float step = n >= 2 ? time / static_cast<float> (n - 1) : 0.0f;
    const int articulation = config->strumArticulation.get();

    for (int j = 0; j < n; ++j)
    {
        const int pitch = pitches.pitches[static_cast<size_t> (j)];
        float w = static_cast<float> (j) * step;

        // Sets the last onset exactly, free of the rounding error in (n - 1) * step.
        if (n >= 2 && randomness == 0.0f && j == n - 1)
            w = time;

        float factor = 1.0f;

        if (articulation >= 1)
        {
            // Spreads the six table entries over the notes: four notes use entries 0, 2, 3 and 5.
            const int index = n < 2 ? 0 : juce::jlimit (0, 5, static_cast<int> (std::lround (j * 5.0 / (n - 1))));
            factor = articulation == 1 ? exponentialOnsets[index] : linearOnsets[index];
        }

        float onset = factor * w;
        int jitter = 0;

        if (randomness > 0.0f)
        {
            const float u = random.nextFloat();
            // At randomness 0.3 and time 0.6 the onset moves by up to 0.072 beats, and the
            // velocity by at most 1.
            onset += (2.0f * u - 1.0f) * 0.4f * randomness * time;
            const float u2 = random.nextFloat();
            jitter = static_cast<int> ((2.0f * u2 - 1.0f) * 0.4f * randomness * 15.0f);
        }

        // Jitter may pull an early note before the press; it then starts at the press.
        onset = juce::jmax (0.0f, onset);

        const int g = ramp >= 0.0f ? j + 1 : n - j;
        int noteVelocity = juce::jlimit (1, 127, static_cast<int> (std::lround (static_cast<float> (g) * unit + d)));
        noteVelocity = juce::jlimit (1, 127, noteVelocity + jitter);

        const auto index = static_cast<size_t> (pitch);
        queues[index].pushOn (beat + onset, static_cast<std::uint8_t> (noteVelocity));
        // Set when scheduling, so the flag can be true before the onset is reached.
        sounding[index] = true;
        noteFlags[index] = true;
    }
}
} // namespace brc
