// The chord-detection run of a standard MIDI file.

#pragma once

#include "detect/ChordExtractorThread.h"

#include <functional>

namespace brc
{
/**
    Takes a MIDI file to chords, the notes behind them and a key: reads every track and channel
    into one note list (the drum channel 10 is left out: its notes are no pitches), finds chord
    regions by onset regions with the fuzzy grouping as fallback, names the chords, keeps at most
    seven unique ones and detects the key.

    Threads: see ChordExtractorThread. run executes on the worker thread; extract is the run's
    pipeline without the thread and can run on any thread.
*/
class MidiChordExtractor : public ChordExtractorThread
{
public:
    explicit MidiChordExtractor (const juce::File& file);
    ~MidiChordExtractor() override;

    /** What one run produced. finished is false when the run stopped on an exit request. */
    struct Outcome
    {
        bool finished = false;
        juce::String errorText;
        std::optional<juce::Array<Chord>> chords;
        std::unique_ptr<DetectedNoteList> notes;
        DetectedKey key;
    };

    using ProgressFunction = std::function<void (float, const juce::String&)>;
    using ExitFunction = std::function<bool()>;

    /** The run's pipeline. Catches every exception of its steps and turns it into an error text.
        Allocates; blocks on disk. */
    static Outcome extract (const juce::File& file, const ProgressFunction& progress, const ExitFunction& shouldExit);

    /** The most chords a MIDI run delivers. */
    static constexpr int maxUniqueChords = 7;
    /** The bar of the last chord road (the notes of a bar heard as one chord): four beats. */
    static constexpr double beatsPerBar = 4.0;

protected:
    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChordExtractor)
};
} // namespace brc
