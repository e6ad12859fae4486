// The chord-detection worker of audio files.

#pragma once

#include "detect/ChordExtractorThread.h"
#include "detect/chords/LongNoteChords.h"
#include "detect/chords/NoteCleanup.h"

#include <functional>
#include <memory>

namespace brc
{
class BasicPitch;
class DemucsONNX;
struct NoteConversionParams;

/**
    The worker of an audio run: decode, stereo at 44100 Hz, separation (one stereo stem kept),
    22050 Hz, transcription of both channels folded into one, note clean-up, the "_raw.mid" and
    "_filtered.mid" exports next to the source, the note list in beats, chord grouping, naming,
    unique chords and the key. Between the stages the run checks whether it was asked to exit.
    Every exception of a stage becomes the run's error text.

    Its cancellation differs from the MIDI worker's: a cancel that arrives while its thread runs
    leaves a callback in the worker, which runs on the message thread (instead of any delivery)
    once the stopped run has triggered its update.

    Construction loads the network weights (and throws when they are malformed).
    Threads: see ChordExtractorThread; the cancellation callback is set, cleared and run on the
    message thread only. The run executes on the worker thread, the separation's jobs on its
    pool's threads.
*/
class AudioChordExtractor : public ChordExtractorThread
{
public:
    explicit AudioChordExtractor (const juce::File& file);
    /** With given stages (tests and benchmarks). */
    AudioChordExtractor (const juce::File& file, std::unique_ptr<BasicPitch> transcription, std::unique_ptr<DemucsONNX> separation);
    ~AudioChordExtractor() override;

    void setCancellationCallback (std::function<void()> callback) { cancellationCallback = std::move (callback); }
    void clearCancellationCallback() { cancellationCallback = nullptr; }
    bool hasCancellationCallback() const noexcept { return cancellationCallback != nullptr; }

    /** The text of a run whose audio is too short for the transcription's lookahead. */
    static juce::String tooShortText() { return "The audio file is too short to detect chords."; }

    /** The texts of a run that ends without chords: nothing was heard as a note (silence, or
        sound too quiet or too noisy to hold a pitch), or notes were heard but never two
        together long enough to make a chord. */
    static juce::String noNotesText() { return "No notes were found in the audio file. It may be silent or too quiet."; }
    static juce::String noChordsText()
    {
        return "No chords were found in the audio file: a chord needs at least two notes sounding together.";
    }

    const ChordExtractionParams& getChordExtractionParams() const noexcept { return chordParams; }

    /** Sets the run's note-event settings: onset threshold 0.85, frame threshold 0.15, notes
        longer than 100 ms, 70 ms energy tolerance, bends kept, both passes, inferred onsets.
        Other fields stay. Any thread; no allocation. */
    static void applyConversionSettings (NoteConversionParams& conversion) noexcept;

    /** Sets the run's note clean-up settings: the full MIDI range 21..108, no scale filter,
        ghosts below half the loudest note, onset peaks of at least 0.5 at least 10 frames apart,
        starts snapped within 200 ms; quiet. Any thread; no allocation. */
    static void applyNoteOptions (NoteOptions& options) noexcept;

    /** How the separated stem became the one channel the transcription hears. */
    enum class Mix
    {
        single,    ///< the stem has one channel
        sum,       ///< half the sum of both channels
        difference,///< half their difference: the sum cancelled (the channels in opposite phase)
        silent     ///< both channels are silent
    };

    /** Folds a stereo stem into its channel 0 for the transcription, which hears one channel:
        half the sum of the two channels, or half their difference when the sum lies more than
        20 dB below it (the channels in opposite phase cancel in a mono sum, though each holds
        the music). The fold is scaled so that its peak equals the louder channel's peak, so a
        source panned to one side reaches the transcription at the level of a centred one.
        Other channels are left alone. A tail (the stem's rest, as the in-place separation
        leaves it) is folded with the stem, as one signal. Any thread; no allocation. */
    static Mix foldForTranscription (juce::AudioBuffer<float>& stem, juce::AudioBuffer<float>* tail = nullptr) noexcept;

    /** Seconds spent in each stage of the last run (for the benchmarks). */
    struct StageTimes
    {
        double loading = 0, separation = 0, features = 0, networks = 0, notes = 0, chords = 0;
    };
    const StageTimes& getStageTimes() const noexcept { return stageTimes; }

    /** Runs the pipeline on the calling thread (the benchmarks time it this way). */
    void runHere() { run(); }

protected:
    void run() override;
    void handleAsyncUpdate() override;

private:
    void runPipeline();

    std::unique_ptr<BasicPitch> basicPitch;
    std::unique_ptr<DemucsONNX> demucs;
    NoteOptions noteOptions;
    ChordExtractionParams chordParams;
    StageTimes stageTimes;

    std::function<void()> cancellationCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioChordExtractor)
};
} // namespace brc
