/*
 * Turns a chord and the beat of its key press into note-ons and note-offs in the pitch queues. The
 * renderers that take a config share one path: prepareChordNotesForPlayback settles the pitches,
 * timeMultiplier gives the divisor for beats, and schedule queues each note with its onset counted
 * from a common base. Pitches, onsets, velocities and lengths are joined by array index, so
 * sorting or reversing the pitches hands them to other onsets. The index of the groove in use goes
 * into an atomic that other threads read.
 */
#include "chords/PlaylistTransformer.h"

#include "chords/TransformerConfig.h"

#include <algorithm>
#include <cmath>

namespace brc
{
namespace
{
// Blends from the set value towards a modulation source by amount. Sources 1 to 3 are brought to
// 0..1 and spread over -span/2..span/2, so the middle of a source gives 0. Value 2, amount 0.5,
// span 14 and the source at 1 give 1 + 3.5 = 4.5. Another source number leaves the value as it is.
float modulated (float value, int source, float amount, float k, float mw, float pb, float span) noexcept
{
    const float x = source == 1 ? k : (source == 2 ? mw : (pb + 1.0f) / 2.0f);

    if (source >= 1 && source <= 3)
        return (1.0f - amount) * value + amount * (span * x - span / 2.0f);

    return value;
}

// The note's stored velocity (100 for all when the chord has fewer velocities than notes)
// moved by the key's distance from 100.
int noteVelocityOf (const PlayedChord& chord, int i, int keyVelocity) noexcept
{
    // A stored 90 played with key velocity 110 gives 100; a stored 120 with 127 is held at 127.
    const int stored = chord.velocityCount >= chord.count ? chord.velocities[static_cast<size_t> (i)] : 100;
    return juce::jlimit (0, 127, stored + keyVelocity - 100);
}

// The smallest onset of the chord's notes (missing ones count as 0), at least 0.
double earliestStart (const PlayedChord& chord) noexcept
{
    // Reads the first entry unconditionally, so callers return early on a chord without notes.
    double base = chord.starts[0];

    for (int i = 1; i < chord.count; ++i)
        base = juce::jmin (base, chord.starts[static_cast<size_t> (i)]);

    // With a negative onset the base stays 0 and that note lands before the key's beat: -0.25
    // stays -0.25.
    return juce::jmax (0.0, base);
}

// A length that is missing or not above 0 plays one beat.
double playedLength (const PlayedChord& chord, int i) noexcept
{
    const double length = chord.lengths[static_cast<size_t> (i)];
    return length > 0.0 ? length : 1.0;
}
} // namespace

int PlaylistTransformer::moveByScaleDegrees (int note, int degrees, int key, int mask) noexcept
{
    if (mask == 0 || degrees == 0)
        return note;

    // The note's degree: the scale note at or below it.
    int scaleNote = note;

    // Twelve steps down cover every pitch class; the double modulo keeps the bit index in 0..11
    // when the note lies below the key.
    for (int i = 0; i < 12; ++i, --scaleNote)
        if ((mask >> ((((scaleNote - key) % 12) + 12) % 12) & 1) != 0)
            break;

    int result = scaleNote;
    const int direction = degrees > 0 ? 1 : -1;

    // Walks by semitones and counts only scale notes, so it ends only if one of the mask's low 12
    // bits is set. In C major (0xAB5) note 61 first drops to 60; one degree up then passes 61 and
    // lands on 62, one degree down lands on 59.
    for (int moved = 0; moved != degrees;)
    {
        result += direction;

        if ((mask >> ((((result - key) % 12) + 12) % 12) & 1) != 0)
            moved += direction;
    }

    return result;
}

float PlaylistTransformer::timeMultiplier (const TransformerConfig* config, int velocity, float modWheel,
                                           float pitchBend) noexcept
{
    if (config == nullptr)
        return 1.0f;

    const float m = config->grooveTimeMultiplier.get();
    const int source = config->grooveTimeMultiplierModSource.get();
    const float a = config->grooveTimeMultiplierModAmount.get();

    if (source == 0 || a == 0.0f)
        return m;

    // Sources 1 and 2 replace the multiplier and need the amount only to be non-zero. Key
    // velocities up to 41 give half, 42 to 85 normal and 86 upwards double time.
    const auto steps = [] (float x) { return x < 0.33f ? 0.5f : (x < 0.67f ? 1.0f : 2.0f); };

    switch (source)
    {
        case 1: return steps (static_cast<float> (velocity) / 127.0f);
        case 2: return steps (modWheel);
        // The wheel at rest already takes off half the amount: m = 1 and a = 0.5 give 0.75 at
        // pitchBend 0 and 0.5 at 1.
        case 3: return juce::jlimit (0.25f, 4.0f, m - a * (pitchBend + 1.0f) / 2.0f);
        default: return m;
    }
}

int PlaylistTransformer::prepareChordNotesForPlayback (const PlayedChord& chord, const TransformerConfig* config,
                                                       int transposition, int velocity,
                                                       std::array<int, PlayedChord::capacity>& notes) const noexcept
{
    const int n = chord.count;

    for (int i = 0; i < n; ++i)
        notes[static_cast<size_t> (i)] = chord.notes[static_cast<size_t> (i)] + transposition;

    if (config == nullptr)
        return n;

    const float k = static_cast<float> (velocity) / 127.0f;
    const float degreesValue = modulated (static_cast<float> (config->grooveTranspose.get()), config->grooveTransposeModSource.get(),
                                          config->grooveTransposeModAmount.get(), k, modWheel, pitchBend, 14.0f);
    // Rounded only after the blend, so 4.5 becomes 5 degrees.
    const int degrees = juce::jlimit (-7, 7, static_cast<int> (std::lround (degreesValue)));

    if (degrees != 0)
        for (int i = 0; i < n; ++i)
            notes[static_cast<size_t> (i)] = moveByScaleDegrees (notes[static_cast<size_t> (i)], degrees, scaleRoot, scaleMask);

    const float voicingValue = modulated (static_cast<float> (config->grooveVoicing.get()), config->grooveVoicingModSource.get(),
                                          config->grooveVoicingModAmount.get(), k, modWheel, pitchBend, 6.0f);
    const int voicing = juce::jlimit (-3, 3, static_cast<int> (std::lround (voicingValue)));

    if (voicing != 0 && n >= 2)
    {
        // Only the first n entries belong to the chord; a sort of the whole array would mix in the
        // unused ones.
        std::stable_sort (notes.begin(), notes.begin() + n);
        voiceAscendingNotes (notes.data(), n, voicing);
    }

    return n;
}

void PlaylistTransformer::schedule (int pitch, float onBeat, float lengthBeats, int noteVelocity, PitchQueues& queues,
                                    SoundingFlags& sounding) noexcept
{
    // Transposing and voicing can push a pitch outside 0..127; such a note is dropped, as it has
    // no queue.
    if (pitch < 0 || pitch > 127)
        return;

    auto& queue = queues[static_cast<size_t> (pitch)];
    queue.pushOn (onBeat, static_cast<std::uint8_t> (noteVelocity));
    queue.pushOff (onBeat + lengthBeats);
    // Set when the note is scheduled, not when its beat arrives.
    sounding[static_cast<size_t> (pitch)] = true;
}

void PlaylistTransformer::renderRecorded (const PlayedChord& chord, const TransformerConfig* config, float beat,
                                          PitchQueues& queues, SoundingFlags& sounding, int velocity,
                                          int transposition) noexcept
{
    const int n = chord.count;

    if (n == 0)
        return;

    // The chord's own timing only when every note has an onset; otherwise every note starts
    // with the key. Likewise the lengths: all the chord's own, or one beat each.
    const bool timed = chord.hasAllStarts();
    const bool ownLengths = chord.hasAllLengths();
    const double base = timed ? earliestStart (chord) : 0.0;

    std::array<int, PlayedChord::capacity> notes {};
    prepareChordNotesForPlayback (chord, config, transposition, velocity, notes);

    // Only the pitches turn round, so the last note takes the first onset. Without onsets all
    // notes start together and there is no order to reverse.
    if (reverse.load() && timed)
        std::reverse (notes.begin(), notes.begin() + n);

    const float a = timeMultiplier (config, velocity, modWheel, pitchBend);

    for (int i = 0; i < n; ++i)
    {
        const auto index = static_cast<size_t> (i);
        // Only the distance from the key's beat is scaled: beat 8, starts 0.5 and 1.0 and a = 2
        // give 8.0 and 8.25.
        const float onset = timed ? static_cast<float> ((chord.starts[index] - base) / a) : 0.0f;
        const double length = ownLengths ? playedLength (chord, i) : 1.0;
        schedule (notes[index], beat + onset, static_cast<float> (length / a), noteVelocityOf (chord, i, velocity), queues,
                  sounding);
    }
}

int PlaylistTransformer::findRecordedGroove (const PlayedChord& chord, const PlaylistGrooves* grooves) noexcept
{
    const int n = chord.count;

    if (grooves == nullptr || n == 0)
        return -1;

    double base = chord.starts[0];

    for (int i = 1; i < n; ++i)
        base = juce::jmin (base, chord.starts[static_cast<size_t> (i)]);

    // The first match wins, compared index by index. The groove's times are taken as they are:
    // chord starts 1.0 and 1.5 match times 0 and 0.5, but not 1.0 and 1.5.
    for (size_t g = 0; g < grooves->times.size(); ++g)
    {
        const auto& times = grooves->times[g];

        if (static_cast<int> (times.size()) != n)
            continue;

        bool same = true;

        for (int i = 0; i < n && same; ++i)
            same = std::abs ((chord.starts[static_cast<size_t> (i)] - base) - (double) times[static_cast<size_t> (i)]) < 1.0e-3;

        if (same)
            return static_cast<int> (g);
    }

    return -1;
}

void PlaylistTransformer::renderWithGroove (const PlayedChord& chord, const TransformerConfig* config,
                                            const PlaylistGrooves* grooves, float beat, PitchQueues& queues,
                                            SoundingFlags& sounding, int velocity, int transposition) noexcept
{
    const int n = chord.count;

    if (n == 0)
        return;

    const std::vector<float>* groove = nullptr;
    // Reset first, so that -1 remains when no groove is chosen or the chosen one is empty.
    playingGroove.store (-1);

    if (grooves != nullptr && config != nullptr && !grooves->times.empty())
    {
        const auto count = static_cast<int> (grooves->times.size());
        int g = 0;

        switch (config->grooveMode.get())
        {
            case 1:
            {
                // The cursor advances with each chord, although the config comes in as const. The
                // modulo folds a cursor left from a longer list: 5 with 3 grooves plays 2 and
                // stores 0.
                auto& cursor = const_cast<TransformerConfig*> (config)->grooveCursor;
                g = static_cast<int> (cursor.load() % count);
                cursor.store ((g + 1) % count);
                break;
            }
            case 2: g = juce::jlimit (0, count - 1, grooves->selected); break;
            case 3:
                // The drawn index is stored, so a later change to cycling begins with this same
                // groove.
                g = random.nextInt (count);
                const_cast<TransformerConfig*> (config)->grooveCursor.store (g);
                break;
            default: break;
        }

        groove = &grooves->times[static_cast<size_t> (g)];

        if (groove->empty())
            groove = nullptr; // a groove without times plays the chord's own timing
        else
            playingGroove.store (g);
    }

    double base = 0.0;

    if (groove != nullptr)
    {
        // The minimum covers the whole groove, even times a short chord never reaches: times 0.5
        // and 0 start a single note half a beat after the key.
        base = *std::min_element (groove->begin(), groove->end());
    }
    else
    {
        base = earliestStart (chord);
    }

    base = juce::jmax (0.0, base);

    std::array<int, PlayedChord::capacity> notes {};
    prepareChordNotesForPlayback (chord, config, transposition, velocity, notes);

    if (reverse.load())
        std::reverse (notes.begin(), notes.begin() + n);

    const float a = timeMultiplier (config, velocity, modWheel, pitchBend);

    for (int j = 0; j < n; ++j)
    {
        const auto index = static_cast<size_t> (j);
        // A chord with more notes than times wraps round: five notes on three times read 0, 1, 2,
        // 0, 1, so the fourth starts with the first.
        const double t = groove != nullptr ? (*groove)[index % groove->size()] : chord.starts[index];
        const float onset = static_cast<float> ((t - base) / a);
        schedule (notes[index], beat + onset, static_cast<float> (playedLength (chord, j) / a),
                  noteVelocityOf (chord, j, velocity), queues, sounding);
    }
}

void PlaylistTransformer::renderChordAsRecorded (const PlayedChord& chord, float beat, PitchQueues& queues,
                                                 SoundingFlags& sounding, int velocity, int transposition) noexcept
{
    const int n = chord.count;

    if (n == 0)
        return;

    // With no config here, neither the time multiplier nor reverse applies. A missing length is
    // replaced note by note, whereas renderRecorded gives all notes one beat as soon as one is
    // missing.
    const bool timed = chord.hasAllStarts();
    const double base = timed ? earliestStart (chord) : 0.0;

    for (int i = 0; i < n; ++i)
    {
        const auto index = static_cast<size_t> (i);
        const float onset = timed ? static_cast<float> (chord.starts[index] - base) : 0.0f;
        schedule (chord.notes[index] + transposition, beat + onset, static_cast<float> (playedLength (chord, i)),
                  noteVelocityOf (chord, i, velocity), queues, sounding);
    }
}
} // namespace brc
