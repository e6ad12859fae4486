#pragma once

#include "chords/BaseTransformer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace brc
{
class TransformerConfig;

/**
    Plays a held chord as single notes: the chord's pitches over one or more octaves, stepped in
    a direction (1 up, 2 down, 3 up-down, 4 down-up, 5 random) every step length (beats), each
    held for the gate fraction of the step. It keeps its own step clock and pending note-offs and
    writes sample-accurate events straight into the block's buffer from process, which the
    player runs every block.

    The player owns it on the audio thread and hands it the config to use at each call (looked
    up in the published table), so it never holds a config across blocks; nothing allocates.
*/
class ArpeggiatorTransformer : public BaseTransformer
{
public:
    ArpeggiatorTransformer() { reset(); }

    /** A press starts (or, for the same pattern, continues) the arpeggio from beat; a release
        ends every note at position 0 of this block. */
    void handleChord (const PlayedChord& chord, const TransformerConfig* config, float beat, bool noteOn, int velocity,
                      int transposition, EventBuffer& out) noexcept;

    /** Steps the arpeggio through the block. */
    void process (EventBuffer& out, PitchQueues& queues, SoundingFlags& sounding, float blockStartBeat,
                  int numSamples) noexcept override;

    /** Applies a config (its direction, step, gate and octave range), or detaches with null:
        the running arpeggio then ends its notes at the next process. */
    void configure (const TransformerConfig* config, bool forceReload) noexcept;

    /** Back to the initial settings, nothing running or sounding. */
    void reset() noexcept;

    void prepare (double newSampleRate, double newTempo) noexcept override
    {
        BaseTransformer::prepare (newSampleRate, newTempo);
    }

    /** Moves the step index once by the direction (reverse exchanges up and down). */
    void advanceStep() noexcept;

    /** The earliest pending note-off (beats), or the largest float. */
    float earliestOffBeat() const noexcept;

    /** Ends every flagged pitch at the position (kind 21, marked). */
    void releaseAll (EventBuffer& out, int position) noexcept;

    bool isRunning() const noexcept { return running; }
    int getPatternSize() const noexcept { return patternSize; }
    int getPatternNote (int index) const noexcept { return pattern[static_cast<size_t> (index)]; }
    int getStep() const noexcept { return step; }
    void setStep (int newStep) noexcept { step = newStep; }
    void setDirection (int newDirection) noexcept { direction = newDirection; }
    void setAscending (bool shouldAscend) noexcept { ascending = shouldAscend; }

    juce::Random random;

private:
    bool settingsDiffer (const TransformerConfig* config) const noexcept;
    void loadSettings (const TransformerConfig* config) noexcept;
    int buildNotePattern (std::array<int, 128>& into) noexcept;
    void endPitch (EventBuffer& out, int pitch, int position) noexcept;
    void endPendingNotes (EventBuffer& out, int position) noexcept;
    void clearPendingOffs() noexcept { pendingOff.fill (false); }

    /** Whether any pitch waits for its note-off: the flags read eight at a time (a bool is 0 or
        1), the idle block's one question instead of 128. */
    bool anyPendingOff() const noexcept
    {
        std::uint64_t any = 0;

        for (size_t i = 0; i < pendingOff.size(); i += sizeof (std::uint64_t))
        {
            std::uint64_t word;
            std::memcpy (&word, pendingOff.data() + i, sizeof (word));
            any |= word;
        }

        return any != 0;
    }

    bool hasConfig = false;
    const TransformerConfig* lastConfig = nullptr; // identity only; never dereferenced later
    int direction = 1;
    float stepLength = 0.25f, gate = 1.0f;
    int octaveStart = 0, octaveSpan = 1;
    bool running = false;
    std::array<int, 128> pattern {};
    int patternSize = 0;
    int step = 0;
    float nextStepBeat = 0.0f;
    std::array<float, 128> pendingOffBeat {};
    std::array<bool, 128> pendingOff {};
    bool ascending = true;
    std::array<int, 128> chordNotes {};
    int chordSize = 0;
    int velocity = 0;
    float pitchBendAtStep = 0.0f, modWheelAtStep = 0.0f;
    int noteDurationModSource = 0, gateModSource = 0;
    float noteDurationModAmount = 0.0f, gateModAmount = 0.0f;
    std::array<bool, 128> noteFlags {};
    bool released = false;
};
} // namespace brc
