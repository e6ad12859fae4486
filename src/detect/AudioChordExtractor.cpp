/*
 * Turns an audio file into a note list, its unique chords and a key, in one pass over the calling
 * thread. run wraps runPipeline and turns its exceptions into errorText; runPipeline itself
 * triggers the async update on each way out, after which handleAsyncUpdate either runs the
 * cancellation callback or delivers the result. Two lines of notes leave the transcription: the
 * raw events feed the long-note chord grouping, the cleaned ones feed the note list and the key.
 * Each settings function has to run before the stage that reads its values.
 */
#include "detect/AudioChordExtractor.h"

#include "detect/DetectedChord.h"
#include "detect/MidiListNotes.h"
#include "detect/audio/AudioFileLoading.h"
#include "detect/audio/StreamResampler.h"
#include "detect/chords/DetectedNotesExport.h"
#include "detect/chords/KeyDetection.h"
#include "detect/chords/NoteListChords.h"
#include "detect/separation/DemucsONNX.h"
#include "detect/transcription/BasicPitch.h"

#include <cmath>
#include <iostream>
#include <tuple>

namespace brc
{
namespace
{
void log (const juce::String& line) { juce::Logger::writeToLog (line); }

// Filled once at construction and kept in chordParams, so a change here reaches the grouping of
// the whole run.
ChordExtractionParams runChordParams()
{
    ChordExtractionParams p;
    // Also steers runPipeline: with this set, chords are grouped from the raw events and their
    // note times are then made relative to the chord.
    p.useOnsetClustering = true;
    p.mergeGap = 0.25;
    p.longNoteThreshold = 0.25;
    p.clusterTolerance = 0.15;
    p.ghostAmplitudeThreshold = 0.25;
    // noChordsText tells the user that a chord needs at least two notes, so the two have to change
    // together.
    p.minNotesPerChord = 2;
    p.spanningNoteMinOverlap = 0.1;
    return p;
}

// The argument is a reading of the same high-resolution counter, in milliseconds: a start of 5000
// read at 7500 gives 2.5 s.
double secondsSince (double startMs) { return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0; }
} // namespace

AudioChordExtractor::AudioChordExtractor (const juce::File& file)
    : AudioChordExtractor (file, std::make_unique<BasicPitch>(), std::make_unique<DemucsONNX>())
{
}

AudioChordExtractor::AudioChordExtractor (const juce::File& file, std::unique_ptr<BasicPitch> transcription,
                                          std::unique_ptr<DemucsONNX> separation)
    : ChordExtractorThread (file, "An unknown error occurred during audio chord extraction."),
      basicPitch (std::move (transcription)), demucs (std::move (separation)), chordParams (runChordParams())
{
}

AudioChordExtractor::~AudioChordExtractor()
{
    // The thread has to end here and not in the base destructor: run is an override that uses
    // basicPitch, demucs and the settings, and these members are destroyed before the base is. The
    // wait of -1 has no time limit, so a stage that is slow to notice the exit request holds up
    // the destruction.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void AudioChordExtractor::applyConversionSettings (NoteConversionParams& conversion) noexcept
{
    // Sensitivities run opposite to thresholds, hence the subtraction from 1: a frame sensitivity
    // of 0.85 gives a threshold of 0.15, an onset sensitivity of 0.15 gives 0.85.
    constexpr float frameSensitivity = 0.85f, onsetSensitivity = 0.15f, minimumNoteMs = 100.0f;
    conversion.onsetThreshold = 1.0f - onsetSensitivity;
    conversion.frameThreshold = 1.0f - frameSensitivity;
    conversion.minNoteLengthMs = minimumNoteMs;
    conversion.energyToleranceMs = 70.0f;
    conversion.pitchBendMode = 2;
    conversion.energyPass = true;
    conversion.inferOnsets = true;
}

void AudioChordExtractor::applyNoteOptions (NoteOptions& options) noexcept
{
    options.verbose = false;
    options.keyRoot = 3;
    options.scaleType = 0;
    options.outOfScaleMode = 1;
    // These bounds are MIDI note numbers and belong to the clean-up, so they shape the filtered
    // notes, the note list and the key, but not the chords grouped from the raw events.
    options.minMidiNote = 21;
    options.maxMidiNote = 108;
    options.ghostAmplitudeRatio = 0.5f;
    options.onsetPeakThreshold = 0.5f;
    options.peakWindowFrames = 10;
    options.snapToleranceMs = 200.0f;
}

// Works in two passes over stem and tail: the first measures energies and the loudest sample, the
// second overwrites channel 0 and is followed by one common gain. The choice of sum or difference
// and the gain are shared by both parts, so the signal has no jump where the tail begins. Example:
// left 0.8 with a silent right folds to 0.4, and the gain 0.8 / 0.4 brings it back to 0.8.
AudioChordExtractor::Mix AudioChordExtractor::foldForTranscription (juce::AudioBuffer<float>& stem, juce::AudioBuffer<float>* tail) noexcept
{
    // A stem with one channel is already what the transcription needs; it is neither changed nor
    // scaled, and the tail is not looked at.
    if (stem.getNumChannels() < 2)
        return Mix::single;

    // A missing tail, or one with fewer than two channels, becomes a null entry that the loops
    // below skip.
    juce::AudioBuffer<float>* parts[] { &stem, tail != nullptr && tail->getNumChannels() >= 2 ? tail : nullptr };
    double sumEnergy = 0.0, differenceEnergy = 0.0;
    float loudest = 0.0f;
    for (auto* part : parts)
    {
        if (part == nullptr)
            continue;
        const int n = part->getNumSamples();
        const auto* left = part->getReadPointer (0);
        const auto* right = part->getReadPointer (1);
        for (int i = 0; i < n; ++i)
        {
            // Summed in double, since a long file adds up tens of millions of small squares. For
            // left 0.5 and right -0.5 the sum part is 0 and the difference part 0.5.
            const double s = 0.5 * ((double) left[i] + right[i]), d = 0.5 * ((double) left[i] - right[i]);
            sumEnergy += s * s;
            differenceEnergy += d * d;
        }
        // Has to be taken before the second pass, which overwrites the left channel.
        loudest = std::max ({ loudest, part->getMagnitude (0, 0, n), part->getMagnitude (1, 0, n) });
    }
    // Leaves before any scaling, with the all-zero samples as they were.
    if (loudest == 0.0f)
        return Mix::silent;

    // A factor of 0.01 in energy is 20 dB. Opposite channels give 0 < 0.01 * 0.25 per sample and
    // choose the difference; a source on one side only has equal energies and stays with the sum.
    const bool cancelled = sumEnergy < 0.01 * differenceEnergy;
    const float sign = cancelled ? -1.0f : 1.0f;
    float peak = 0.0f;
    for (auto* part : parts)
    {
        if (part == nullptr)
            continue;
        auto* left = part->getWritePointer (0);
        const auto* right = part->getReadPointer (1);
        for (int i = 0; i < part->getNumSamples(); ++i)
        {
            // Reads left[i] before replacing it, so the fold needs no second buffer. The right
            // channel keeps its old samples and is not part of the result.
            left[i] = 0.5f * (left[i] + sign * right[i]);
            peak = std::max (peak, std::abs (left[i]));
        }
    }
    // The test keeps the gain from dividing by zero. The peak was gathered over both parts, so
    // this can only start once the loop above has finished with the tail.
    if (peak > 0.0f)
        for (auto* part : parts)
            if (part != nullptr)
                juce::FloatVectorOperations::multiply (part->getWritePointer (0), loudest / peak, part->getNumSamples());
    return cancelled ? Mix::difference : Mix::sum;
}

void AudioChordExtractor::run()
{
    // The first matching handler wins, so the narrower types stand before std::exception; with the
    // order reversed their own prefixes in the error text would be lost.
    try
    {
        // Returns normally after a success, a reported error or a requested exit alike, and has
        // triggered the update in each case. That is why nothing is triggered here a second time.
        runPipeline();
        return;
    }
    catch (const OnnxError& e)
    {
        log ("=== EXCEPTION CAUGHT IN run() ===");
        errorText = "ONNX Runtime error: " + juce::String (e.what());
    }
    catch (const std::runtime_error& e)
    {
        log ("=== EXCEPTION CAUGHT IN run() ===");
        errorText = "Runtime error: " + juce::String (e.what());
    }
    catch (const std::exception& e)
    {
        log ("=== EXCEPTION CAUGHT IN run() ===");
        errorText = "Exception: " + juce::String (e.what());
    }
    catch (...)
    {
        log ("=== EXCEPTION CAUGHT IN run() ===");
        log ("ERROR: Unknown exception caught");
        errorText = "Unknown error during chord extraction";
        // This handler has already logged its error, so it triggers the update itself and skips
        // the common ending below.
        triggerAsyncUpdate();
        return;
    }

    log ("ERROR: " + errorText);
    // Without this trigger a failed run would never reach handleAsyncUpdate, and neither the
    // listener nor a waiting cancellation callback would be called.
    triggerAsyncUpdate();
}

void AudioChordExtractor::runPipeline()
{
    // Stages that this run does not reach then read zero instead of keeping the times of an
    // earlier run.
    stageTimes = {};
    // Returns true when the thread was asked to stop, and the caller must then return at once. The
    // update is triggered even though there is no result, because a cancellation callback waits
    // for it on the message thread.
    auto exitCheck = [this] (const char* text)
    {
        if (! threadShouldExit())
            return false;
        log (text);
        triggerAsyncUpdate();
        return true;
    };

    log ("=== AudioChordExtractor::run START ===");
    log ("File to extract: " + sourceFile.getFullPathName());

    // Stays at 120 when the file name holds no tempo. The value scales the beats of notes and
    // chords and the tempo of the exports; it is not measured from the audio.
    double bpm = 120.0;
    if (const auto named = tempoFromFileName (sourceFile, "_-"))
    {
        bpm = *named;
        log ("Detected BPM from filename: " + juce::String (bpm));
    }
    log ("Using BPM: " + juce::String (bpm));

    auto started = juce::Time::getMillisecondCounterHiRes();
    if (! threadShouldExit())
        notifyProgress (0.05f, "Loading");

    log ("Loading Demucs model...");
    demucs->loadModel();
    log ("Demucs model loaded");
    if (exitCheck ("Thread exit requested during init"))
        return;

    notifyProgress (0.1f, "Loading audio file");
    std::cout << "AudioChordExtractor: START ..." << std::endl;
    log ("Loading audio file...");

    // The file is decoded and brought to the separation's 44100 Hz a block at a time: a file at
    // another rate is never held whole beside its converted copy (twelve minutes at 48 kHz:
    // 276 MB and 254 MB).
    juce::AudioBuffer<float> separationInput;
    AudioFileLoading::Source source;
    // The predicate lets a cancel stop the decoding between blocks instead of after the whole
    // file.
    const bool loaded = AudioFileLoading::loadStereoAtRate (sourceFile, 44100.0, separationInput, source,
                                                            [this] { return threadShouldExit(); });
    const double sampleRate = source.sampleRate;
    log ("Audio file loaded. Success: " + juce::String (loaded ? 1 : 0) + ", Sample rate: " + juce::String (sampleRate)
         + ", Channels: " + juce::String (source.channels) + ", Samples: " + juce::String (source.length));
    // Stands before the test of loaded, so that a run cancelled during the load ends as cancelled
    // and not with a load error.
    if (exitCheck ("Thread exit requested after audio load"))
        return;

    notifyProgress (0.15f, "Resampling");
    if (exitCheck ("Thread exit requested - death trap 1"))
        return;

    if (! loaded)
    {
        log ("ERROR: Could not load audio file");
        errorText = "Could not load audio file.";
        triggerAsyncUpdate();
        return;
    }

    // The separation pads what it is given to whole chunks, so the length that decides whether
    // the transcription can run at all is the file's own.
    if (sampleRate > 0.0 && (int) (source.length / sampleRate * 22050.0) / 256 + 1 < CnnModelSet::lookahead)
    {
        // Stops before the costly separation. Example: 4800 samples at 48000 Hz become 2205 at
        // 22050 Hz, and 2205 / 256 + 1 = 9 frames are fewer than the ten needed. A file of about
        // 0.105 s (2304 samples at 22050 Hz) is the shortest that passes.
        log ("ERROR: " + tooShortText());
        errorText = tooShortText();
        triggerAsyncUpdate();
        return;
    }

    if (source.channels == 1)
        log ("Converting mono to stereo");
    log ("Resampling for Demucs...");
    log ("Demucs resampling complete. Buffer size: " + juce::String (separationInput.getNumSamples()));
    // Only the first part of the loading time; the second resampling is added further down.
    stageTimes.loading = secondsSince (started);
    if (exitCheck ("Thread exit requested - death trap 2"))
        return;

    log ("Starting Demucs processing...");
    started = juce::Time::getMillisecondCounterHiRes();
    // In place: a long file is held once, as its mix and then as its stem (and the few samples
    // past its end up to whole chunks, in the tail).
    juce::AudioBuffer<float> tail;
    // Overwrites separationInput with the stem, so the mix is gone afterwards. Progress x from 0
    // to 1 is mapped to 0.15 to 0.55, where the next stage's report carries on.
    demucs->separateInPlace (
        separationInput, tail, [this] { return threadShouldExit(); },
        [this] (float x) { notifyProgress (0.15f + 0.4f * x, "Cleaning audio"); });
    stageTimes.separation = secondsSince (started);
    log ("Demucs processing complete. Output buffer size: " + juce::String (separationInput.getNumSamples() + tail.getNumSamples()));
    if (exitCheck ("Thread exit requested - death trap 3"))
        return;

    notifyProgress (0.55f, "Get Key");
    log ("Resampling for BasicPitch...");
    notifyProgress (0.6f, "Resampling");
    started = juce::Time::getMillisecondCounterHiRes();
    // The transcription hears one channel: both channels of the stem folded into one, before
    // the resampling, which treats every channel alike and so gives the same fold either way.
    switch (foldForTranscription (separationInput, &tail))
    {
        case Mix::difference:
            log ("The channels cancel each other in their sum (opposite phase): transcribing their difference");
            break;
        case Mix::silent: log ("The separated signal is silent"); break;
        case Mix::sum: log ("Transcribing the sum of both channels"); break;
        case Mix::single: break;
    }
    juce::AudioBuffer<float> transcriptionInput;
    {
        // The folded channel of the stem and then of its tail go through one resampler a block
        // at a time: the same samples as resampling them joined, without a joined copy of the
        // whole stem or a staging buffer as long as it (twelve minutes: 127 MB each).
        constexpr int block = 1 << 16;
        // Taken now, because both buffers are emptied at the end of this block.
        const int n = separationInput.getNumSamples(), m = tail.getNumSamples();
        StreamResampler resampler;
        resampler.prepare (44100.0, block, 22050.0);
        // The ratio is input samples per output sample, here 2, so 100 s of stem (4,410,000
        // samples) give about 2,205,000. The pending count the resampler starts with belongs in
        // the sum, or the length could come out short.
        const auto outLength = static_cast<int> (std::floor ((n + m + StreamResampler::initialPending) / resampler.getRatio()));
        // Room for one sample more than the expected count, which the split into blocks can
        // produce.
        transcriptionInput.setSize (1, outLength + 1, false, true, false);
        int written = 0;
        auto feed = [&] (const juce::AudioBuffer<float>& part, int count)
        {
            for (int i = 0; i < count; i += block)
            {
                const int c = std::min (block, count - i);
                // Works out how many samples the next call would write and stops before they would
                // pass the end of the buffer.
                if (written + static_cast<int> (std::floor ((resampler.getPending() + c) / resampler.getRatio())) > outLength + 1)
                    break;
                // The count returned moves the write position. The resampler keeps its pending
                // input between calls, so blocks follow each other without a gap.
                written += resampler.process (part.getReadPointer (0) + i, transcriptionInput.getWritePointer (0) + written, c);
            }
        };
        // The stem goes first and the resampler is not prepared again before the tail, so the join
        // is resampled like any other point of the signal.
        feed (separationInput, n);
        // An empty tail has no channel 0 to take a read pointer from.
        if (tail.getNumChannels() > 0)
            feed (tail, m);
        // A block split can leave one sample more ready at the end: the joined buffer's count holds.
        jassert (written == outLength || written == outLength + 1);
        // Frees the stem before the transcription starts to need memory of its own.
        separationInput = {};
        tail = {};
        // Trims the spare sample while keeping the contents; the last argument lets the buffer
        // keep its allocation, so nothing is copied.
        transcriptionInput.setSize (1, std::min (written, outLength), true, false, true);
    }
    stageTimes.loading += secondsSince (started);
    log ("BasicPitch resampling complete. Buffer size: " + juce::String (transcriptionInput.getNumSamples()));
    if (exitCheck ("Thread exit requested - death trap 4"))
        return;

    // Fewer than the networks' ten frames of lookahead cannot be transcribed.
    if (transcriptionInput.getNumSamples() / 256 + 1 < CnnModelSet::lookahead)
    {
        // The earlier test used the file's stated length; this one counts the samples that the
        // transcription will really be given.
        log ("ERROR: " + tooShortText());
        errorText = tooShortText();
        triggerAsyncUpdate();
        return;
    }

    log ("Setting BasicPitch parameters...");
    applyConversionSettings (basicPitch->getConversionParams());

    log ("Starting BasicPitch transcription...");
    started = juce::Time::getMillisecondCounterHiRes();
    double featuresDone = 0.0;
    bool firstFrame = true;
    // Starts below zero so that the first report, at 0 percent, is sent too.
    int lastPercent = -1;
    // The callback holds references to locals of this function, so it may only be called while
    // transcribe is running.
    basicPitch->transcribe (transcriptionInput.getReadPointer (0), transcriptionInput.getNumSamples(),
                            [this, &featuresDone, &firstFrame, &started, &lastPercent] (float x)
                            {
                                if (firstFrame)
                                {
                                    // The first progress call marks the end of the feature stage.
                                    // Should none come, featuresDone stays 0 and the whole time
                                    // counts as the networks'.
                                    featuresDone = secondsSince (started);
                                    firstFrame = false;
                                }
                                // One report per whole percent of the frames, not one per frame
                                // (three minutes have 15,000 frames, each report a message).
                                const auto percent = static_cast<int> (x * 100.0f);
                                if (percent != lastPercent)
                                {
                                    lastPercent = percent;
                                    // Maps the transcription to 0.65 to 0.95 of the run: x = 0.5
                                    // reports 0.8.
                                    notifyProgress (0.65f + 0.3f * x, "Transcribing");
                                }
                            });
    const double transcriptionSeconds = secondsSince (started);
    stageTimes.features = featuresDone;
    stageTimes.networks = transcriptionSeconds - featuresDone;
    log ("BasicPitch transcription complete");
    if (exitCheck ("Thread exit requested - death trap 5"))
        return;

    started = juce::Time::getMillisecondCounterHiRes();
    log ("Configuring NoteOptions...");
    applyNoteOptions (noteOptions);

    log ("Getting raw notes from BasicPitch...");
    // Kept unchanged next to the filtered list, since the raw export and the long-note chord
    // grouping both read it later.
    const auto rawNotes = basicPitch->getNoteEvents();
    log ("Raw notes count: " + juce::String (static_cast<int> (rawNotes.size())));

    log ("Applying onset-based clustering...");
    const auto filteredNotes = NoteCleanup::applyOnsetClustering (noteOptions, rawNotes, basicPitch->getOnsetPosteriorgram());
    log ("Filtered notes count: " + juce::String (static_cast<int> (filteredNotes.size())));

    const auto folder = sourceFile.getParentDirectory();
    const auto stem = sourceFile.getFileNameWithoutExtension();
    // For "song.wav" this writes "song_raw.mid" and "song_filtered.mid" into the folder of the
    // source, before the key and scale processing.
    for (const auto& [events, suffix, label] : { std::tuple { &rawNotes, "_raw.mid", "Exported raw notes (" },
                                                 std::tuple { &filteredNotes, "_filtered.mid", "Exported filtered notes (" } })
    {
        auto notes = DetectedNotesExport::notesFromEvents (*events, bpm);
        const auto written = DetectedNotesExport::exportMidiToFile (notes, folder.getChildFile (stem + suffix), bpm);
        log (label + juce::String (static_cast<int> (events->size())) + ") to: " + written.getFullPathName());
    }

    log ("Applying key/scale processing...");
    const auto processedNotes = NoteCleanup::postProcessNotes (noteOptions, filteredNotes);
    log ("Post-processed notes count: " + juce::String (static_cast<int> (processedNotes.size())));

    log ("Creating MidiList...");
    log ("Converting notes to beats (BPM: " + juce::String (bpm) + ")...");
    DetectionNotes inBeats;
    for (const auto& note : processedNotes)
    {
        DetectionNote n;
        n.noteNumber = note.pitch;
        // Seconds to beats: a note from 1.5 s to 2.0 s at 120 BPM starts at beat 3 and, as 4 - 3,
        // is 1 beat long.
        n.startBeat = note.startTime * bpm / 60.0;
        n.lengthInBeats = note.endTime * bpm / 60.0 - note.startTime * bpm / 60.0;
        // One fixed value for all notes; the detected loudness is not carried into the list.
        n.velocity = 64;
        inBeats.push_back (n);
    }
    sortByStartBeat (inBeats);
    auto noteList = MidiListNotes::makeList (inBeats);
    log ("MidiList created with " + juce::String (noteList->getSortedNotes().size()) + " notes");

    log ("Consolidating fragmented notes...");
    // Changes the list in place. The key and the choice of error text below see the joined notes;
    // the chords of the long-note grouping do not, as they come from rawNotes.
    NoteCleanup::consolidateFragmentedNotes (*noteList, 0.05);
    log ("After consolidation: " + juce::String (noteList->getSortedNotes().size()) + " notes");
    stageTimes.notes = secondsSince (started);

    notifyProgress (0.97f, "Processing Notes");
    if (exitCheck ("Thread exit requested before chord extraction"))
        return;

    started = juce::Time::getMillisecondCounterHiRes();
    log ("Extracting chords (useOnsetClustering: " + juce::String (chordParams.useOnsetClustering ? "true" : "false") + ")...");
    auto detected = chordParams.useOnsetClustering
                        ? extractChordsFromLongNotes (chordParams, rawNotes, bpm)
                        : NoteListChords::extractChordsFuzzy (MidiListNotes::notesOf (*noteList), 0.25f);
    // The long-note grouping gives its note times in absolute beats; a chord carries them from
    // its own start (the fuzzy grouping's already are), or a chord at beat 8 would play its
    // notes eight beats late.
    if (chordParams.useOnsetClustering)
        makeNoteTimesRelativeToChord (detected);
    log ("Chords extracted: " + juce::String (detected.size()));

    log ("Processing chords...");
    const auto converted = convertDetectedChords (detected);
    log ("Processed chords: " + juce::String (converted.size()));
    const auto unique = KeyDetection::getUniqueChords (converted);
    log ("Stored " + juce::String (converted.size()) + " total chords, " + juce::String (unique.size()) + " unique chords");

    // A run without chords says why, and names no key: there is nothing to key the palette to.
    if (unique.isEmpty())
    {
        // An empty note list means nothing was left after the clean-up; otherwise there were notes
        // that formed no chord.
        errorText = noteList->getSortedNotes().isEmpty() ? noNotesText() : noChordsText();
        log ("ERROR: " + errorText);
        stageTimes.chords = secondsSince (started);

        if (exitCheck ("Thread exit requested at end"))
            return;

        notifyProgress (1.0f, "Done");
        triggerAsyncUpdate();
        log ("=== AudioChordExtractor::run END ===");
        return;
    }

    log ("Detecting key signature...");
    noteList->getSortedNotes();
    const auto key = KeyDetection::detectKey (*noteList);
    log ("Key detected: " + juce::String (key.tonic) + ", " + juce::String (key.mode));
    stageTimes.chords = secondsSince (started);

    // Moves the note list away, so all reads of it have to stand above. The result must be in
    // place before the update is triggered, since the message thread delivers it from there.
    setResult (unique, std::move (noteList), key);

    if (exitCheck ("Thread exit requested at end"))
        return;

    notifyProgress (1.0f, "Done");
    log ("Triggering async update - calling listener");
    triggerAsyncUpdate();
    log ("=== AudioChordExtractor::run END ===");
}

void AudioChordExtractor::handleAsyncUpdate()
{
    if (cancellationCallback != nullptr)
    {
        // The callback releases this worker: nothing of it is touched afterwards.
        auto callback = std::move (cancellationCallback);
        // The callback was moved to a local first because running it may delete this worker, and
        // with it the member. The member is then cleared explicitly, as a moved-from std::function
        // need not be empty.
        cancellationCallback = nullptr;
        callback();
        return;
    }
    deliverResult();
}
} // namespace brc
