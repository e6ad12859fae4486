// The audio run end to end through the front: a synthesised progression as WAV and as MP3,
// progress, the two note files, cancel and a broken model.

#include "detect/AudioChordExtractor.h"
#include "detect/ChordExtraction.h"
#include "detect/onnx/OnnxRuntime.h"
#include "detect/separation/DemucsONNX.h"

#include "DetectTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace brc;
using orvelle::test::detect::Folder;
using orvelle::test::runTimersFor;
using orvelle::test::pumpUntil;

namespace
{
struct Listener : ChordExtractionListener
{
    int results = 0;
    bool hadNotes = false, chordsHadValue = false;
    juce::String error;
    juce::StringArray chordNames;
    std::vector<ExtractionProgress> progress;

    void extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> chords, std::unique_ptr<DetectedNoteList> notes,
                             DetectedKey, const juce::String& errorText) override
    {
        ++results;
        chordsHadValue = chords != nullptr && chords->has_value();
        if (chordsHadValue)
            for (const auto& chord : **chords)
                chordNames.add (chord.name);
        hadNotes = notes != nullptr;
        error = errorText;
    }
    void progressChanged (ExtractionProgress p) override { progress.push_back (p); }
};

/** C, F, G, A minor, two seconds each, as decaying piano-like tones with three harmonics,
    written as a 16-bit stereo WAV at 44100 Hz, at the given gains on the left and the right. */
juce::File writeProgression (const juce::File& file, double leftGain = 0.08, double rightGain = 0.07)
{
    const std::vector<std::vector<int>> chords { { 48, 60, 64, 67 }, { 53, 60, 65, 69 }, { 55, 62, 67, 71 }, { 57, 60, 64, 69 } };
    constexpr double rate = 44100.0;
    const int perChord = static_cast<int> (2.0 * rate);
    juce::AudioBuffer<float> audio (2, perChord * static_cast<int> (chords.size()));
    audio.clear();

    for (size_t c = 0; c < chords.size(); ++c)
        for (int pitch : chords[c])
        {
            const double hz = 440.0 * std::pow (2.0, (pitch - 69) / 12.0);
            for (int i = 0; i < perChord; ++i)
            {
                const double t = i / rate;
                const double envelope = std::exp (-1.5 * t) * std::min (1.0, t * 200.0);
                double v = 0.0;
                for (int h = 1; h <= 3; ++h)
                    v += std::sin (2.0 * juce::MathConstants<double>::pi * hz * h * t) / h;
                const int n = static_cast<int> (c) * perChord + i;
                audio.addSample (0, n, static_cast<float> (leftGain * envelope * v));
                audio.addSample (1, n, static_cast<float> (rightGain * envelope * v));
            }
        }

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** The chord roots in order, neighbours with one root counted once. */
juce::StringArray rootsOf (const juce::StringArray& names)
{
    juce::StringArray roots;
    for (const auto& name : names)
    {
        const auto root = name.substring (0, name.length() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1);
        if (roots.isEmpty() || roots[roots.size() - 1] != root)
            roots.add (root);
    }
    return roots;
}

bool isMidiFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    return in.openedOk() && midi.readFrom (in) && midi.getNumTracks() == 2;
}
} // namespace

TEST (AudioRun, TheTempoComesFromTheFirstFileNameTokenBetween60And200)
{
    struct Case
    {
        const char* name;
        std::optional<double> bpm;
    };
    for (const auto& c : { Case { "My Song_92_Am.wav", 92.0 }, Case { "Track-2024-140bpm.mp3", 140.0 }, Case { "Loop_45.wav", std::nullopt },
                           Case { "Take 100.wav", std::nullopt }, Case { "a_-_ 200-61.aif", 200.0 } })
        EXPECT_EQ (ChordExtractorThread::tempoFromFileName (juce::File ("/tmp").getChildFile (c.name), "_-"), c.bpm) << c.name;
}

TEST (AudioRun, AWavProgressionRunsThroughEveryStageToBothNoteFiles)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    const auto wav = writeProgression (folder.file ("Progression_90.wav"));
    orvelle::test::detect::CapturingLogger log;

    ChordExtraction front ([] (int) {});
    Listener listener;
    front.startAudioChordExtraction (wav, &listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 120000));
    runTimersFor (20);

    EXPECT_EQ (listener.error, "");
    EXPECT_TRUE (listener.hadNotes);
    EXPECT_TRUE (log.contains ("Detected BPM from filename: 90"));

    // The four chords in order by their roots (neighbours of one root counted once: a chord
    // whose notes start a little apart may come in two parts). The network weights
    // take some third harmonics for notes (the fifth's octave), so a chord may carry an added
    // ninth; the last one is minor.
    EXPECT_EQ (rootsOf (listener.chordNames), juce::StringArray ({ "C", "F", "G", "A" })) << listener.chordNames.joinIntoString (" ");
    ASSERT_FALSE (listener.chordNames.isEmpty());
    EXPECT_TRUE (listener.chordNames[listener.chordNames.size() - 1].startsWith ("Am")) << listener.chordNames.joinIntoString (" ");
    EXPECT_TRUE (log.contains ("Demucs processing complete. Output buffer size: 441000")); // 8 s in two chunks
    EXPECT_TRUE (log.contains ("=== AudioChordExtractor::run END ==="));

    // The stages in their order, values within 0..1, the end at 1.
    juce::StringArray stages;
    for (const auto& p : listener.progress)
    {
        EXPECT_GE (p.value, 0.0f);
        EXPECT_LE (p.value, 1.0f);
        if (stages.isEmpty() || stages[stages.size() - 1] != p.stage)
            stages.add (p.stage);
    }
    EXPECT_EQ (stages, juce::StringArray ({ "Loading", "Loading audio file", "Resampling", "Cleaning audio", "Get Key",
                                            "Resampling", "Transcribing", "Processing Notes", "Done" }));
    ASSERT_FALSE (listener.progress.empty());
    EXPECT_EQ (listener.progress.back().value, 1.0f);

    EXPECT_TRUE (isMidiFile (folder.file ("Progression_90_raw.mid")));
    EXPECT_TRUE (isMidiFile (folder.file ("Progression_90_filtered.mid")));
}

// The transcription hears both channels: music on one side only, or in opposite phase on the
// two sides, gives the chords of the centred file.
TEST (AudioRun, MusicOnEitherSideOrInOppositePhaseGivesTheChordsOfTheCentredFile)
{
    ORVELLE_REQUIRE_RUNTIME();
    struct Case
    {
        const char* name;
        double left, right;
        const char* logLine;
    };
    for (const auto& c : { Case { "Left.wav", 0.08, 0.0, "Transcribing the sum of both channels" },
                           Case { "Right.wav", 0.0, 0.08, "Transcribing the sum of both channels" },
                           Case { "Opposite.wav", 0.08, -0.08,
                                  "The channels cancel each other in their sum (opposite phase): transcribing their difference" } })
    {
        SCOPED_TRACE (c.name);
        Folder folder;
        const auto wav = writeProgression (folder.file (c.name), c.left, c.right);
        orvelle::test::detect::CapturingLogger log;
        ChordExtraction front ([] (int) {});
        Listener listener;
        front.startAudioChordExtraction (wav, &listener);
        ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 120000));
        EXPECT_EQ (listener.error, "");
        EXPECT_EQ (rootsOf (listener.chordNames), juce::StringArray ({ "C", "F", "G", "A" }))
            << listener.chordNames.joinIntoString (" ");
        EXPECT_TRUE (log.contains (c.logLine));
    }
}

// The fold: half the sum, or half the difference when the sum cancels, at the louder channel's peak.
TEST (AudioRun, TheStemIsFoldedIntoOneChannelAtTheLouderChannelsPeak)
{
    struct Case
    {
        const char* name;
        float left, right; // gains of one test tone on each side
        AudioChordExtractor::Mix mix;
        float peak;
    };
    for (const auto& c : { Case { "centred", 0.5f, 0.5f, AudioChordExtractor::Mix::sum, 0.5f },
                           Case { "left only", 0.8f, 0.0f, AudioChordExtractor::Mix::sum, 0.8f },
                           Case { "right only", 0.0f, 0.8f, AudioChordExtractor::Mix::sum, 0.8f },
                           Case { "opposite", 0.6f, -0.6f, AudioChordExtractor::Mix::difference, 0.6f },
                           Case { "nearly opposite", 0.6f, -0.55f, AudioChordExtractor::Mix::difference, 0.6f },
                           Case { "partly cancelling", 0.6f, -0.3f, AudioChordExtractor::Mix::sum, 0.6f },
                           Case { "silent", 0.0f, 0.0f, AudioChordExtractor::Mix::silent, 0.0f } })
    {
        SCOPED_TRACE (c.name);
        constexpr int n = 4410;
        juce::AudioBuffer<float> stem (2, n);
        for (int i = 0; i < n; ++i)
        {
            const auto tone = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / 44100.0));
            stem.setSample (0, i, c.left * tone);
            stem.setSample (1, i, c.right * tone);
        }
        // The same stem in two parts (as the in-place separation leaves a stem and its tail)
        // folds as one signal.
        juce::AudioBuffer<float> head (2, n - 1000), tail (2, 1000);
        for (int ch = 0; ch < 2; ++ch)
        {
            head.copyFrom (ch, 0, stem, ch, 0, n - 1000);
            tail.copyFrom (ch, 0, stem, ch, n - 1000, 1000);
        }
        EXPECT_EQ (AudioChordExtractor::foldForTranscription (head, &tail), c.mix);

        EXPECT_EQ (AudioChordExtractor::foldForTranscription (stem), c.mix);
        for (int i = 0; i < n; i += 97)
            EXPECT_EQ (i < n - 1000 ? head.getSample (0, i) : tail.getSample (0, i - (n - 1000)), stem.getSample (0, i)) << i;
        EXPECT_NEAR (stem.getMagnitude (0, 0, n), c.peak, 1e-5f);
        // The fold keeps the tone's shape, and in every case here its sign.
        EXPECT_NEAR (stem.getSample (0, 25), c.peak * std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * 25 / 44100.0), 1e-5f);
    }
}

TEST (AudioRun, AMonoFileAtAnotherRateIsMadeStereoAt44100First)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    const auto file = folder.file ("Mono Take.wav");
    {
        juce::AudioBuffer<float> audio (1, 48000 * 3);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 48000.0)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    orvelle::test::detect::CapturingLogger log;
    ChordExtraction front ([] (int) {});
    Listener listener;
    front.startAudioChordExtraction (file, &listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 60000));

    // One sustained tone is a note but never a chord: the run says so.
    EXPECT_EQ (listener.error, AudioChordExtractor::noChordsText());
    EXPECT_TRUE (log.contains ("Using BPM: 120"));
    EXPECT_TRUE (log.contains ("Converting mono to stereo"));
    EXPECT_TRUE (log.contains ("Demucs resampling complete. Buffer size: 132301")); // floor ((144000 + 2) / (48000 / 44100))
    EXPECT_TRUE (log.contains ("Demucs processing complete. Output buffer size: 220500"));
    EXPECT_TRUE (log.contains ("BasicPitch resampling complete. Buffer size: 110251"));
}

// The same progression as an MP3 (Debian's lame, 192 kbit/s, named in capitals) decodes through
// our decoder and gives the chords of its WAV.
TEST (AudioRun, AnMp3OfTheProgressionFindsTheChordsOfItsWav)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    const auto wav = writeProgression (folder.file ("Progression.wav"));
    const auto mp3 = folder.file ("PROGRESSION.MP3");
    juce::ChildProcess lame;
    ASSERT_TRUE (lame.start (juce::StringArray { "lame", "--quiet", "-b", "192", wav.getFullPathName(), mp3.getFullPathName() }));
    ASSERT_TRUE (lame.waitForProcessToFinish (60000));
    ASSERT_TRUE (mp3.existsAsFile());

    juce::StringArray chords[2];
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE (run == 0 ? "wav" : "mp3");
        ChordExtraction front ([] (int) {});
        Listener listener;
        front.startAudioChordExtraction (run == 0 ? wav : mp3, &listener);
        ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 120000));
        EXPECT_EQ (listener.error, "");
        EXPECT_TRUE (listener.hadNotes);
        chords[run] = listener.chordNames;
    }
    EXPECT_FALSE (chords[0].isEmpty());
    EXPECT_EQ (chords[1], chords[0]) << chords[1].joinIntoString (" ") << " | " << chords[0].joinIntoString (" ");
    EXPECT_TRUE (isMidiFile (folder.file ("PROGRESSION_raw.mid")));
    EXPECT_TRUE (isMidiFile (folder.file ("PROGRESSION_filtered.mid")));
}

TEST (AudioRun, ACancelStopsTheRunWithoutAResultOrNoteFiles)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    const auto wav = writeProgression (folder.file ("Cancelled.wav"));

    ChordExtraction front ([] (int) {});
    Listener listener;
    bool cancelled = false;
    front.startAudioChordExtraction (wav, &listener);
    front.cancelChordExtraction ([&cancelled] { cancelled = true; });
    ASSERT_TRUE (pumpUntil ([&] { return cancelled && ! front.hasWorkers(); }, 30000));
    runTimersFor (200);

    EXPECT_EQ (listener.results, 0);
    EXPECT_FALSE (folder.file ("Cancelled_raw.mid").exists());
    EXPECT_FALSE (folder.file ("Cancelled_filtered.mid").exists());
}

TEST (AudioRun, AnUnusableSeparationModelIsTheRunsError)
{
    Folder folder;
    const auto wav = writeProgression (folder.file ("Song.wav"));
    const auto model = DemucsONNX::getDefaultModelFile();
    ASSERT_TRUE (model.getParentDirectory().createDirectory());
    ASSERT_TRUE (model.replaceWithText ("damaged"));

    ChordExtraction front ([] (int) {});
    Listener listener;
    front.startAudioChordExtraction (wav, &listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 60000));
    EXPECT_TRUE (listener.error.startsWith ("Runtime error: The separation model ")) << listener.error;
    EXPECT_FALSE (folder.file ("Song_raw.mid").exists());
    model.deleteFile();
}

// A well-formed WAV file that holds no sample at all: the run ends with an error for the user and
// writes no note file, rather than handing the transcription fewer frames than it looks ahead.
TEST (AudioRun, AFileThatDecodesToNoSamplesEndsWithAnError)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    const auto wav = folder.file ("Nothing.wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }
    ASSERT_TRUE (wav.existsAsFile());

    ChordExtraction front ([] (int) {});
    Listener listener;
    front.startAudioChordExtraction (wav, &listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 60000));
    EXPECT_FALSE (listener.error.isEmpty()) << "an empty file is said to be unusable";
    EXPECT_TRUE (listener.chordNames.isEmpty());
    EXPECT_FALSE (folder.file ("Nothing_raw.mid").exists());
    EXPECT_FALSE (folder.file ("Nothing_filtered.mid").exists());
}

// Loading block by block keeps the run's errors for what cannot be used: a file shorter than the
// transcription's ten frames of lookahead (about 0.1 s) at any rate or channel count, and a file
// that cannot be decoded, each end with their own text and no note file.
TEST (AudioRun, AShortOrUndecodableFileEndsWithItsOwnError)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    auto shortWav = [&folder] (const juce::String& name, double rate, int channels)
    {
        const auto file = folder.file (name);
        juce::AudioBuffer<float> audio (channels, static_cast<int> (0.05 * rate));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned int> (channels), 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    };
    const auto text = folder.file ("Text.wav");
    ASSERT_TRUE (text.replaceWithText ("no audio here"));
    const auto junk = folder.file ("Junk.mp3");
    {
        juce::MemoryOutputStream bytes;
        for (int i = 0; i < 300; ++i)
            bytes << "\xff\xfb\x90\x64 junk ";
        ASSERT_TRUE (junk.replaceWithData (bytes.getData(), bytes.getDataSize()));
    }

    struct Case
    {
        juce::File file;
        juce::String error;
    };
    for (const auto& c : { Case { shortWav ("Short48.wav", 48000, 1), AudioChordExtractor::tooShortText() },
                           Case { shortWav ("Short22.wav", 22050, 2), AudioChordExtractor::tooShortText() },
                           Case { shortWav ("Short96.wav", 96000, 2), AudioChordExtractor::tooShortText() },
                           Case { text, "Could not load audio file." }, Case { junk, "Could not load audio file." } })
    {
        SCOPED_TRACE (c.file.getFileName());
        ChordExtraction front ([] (int) {});
        Listener listener;
        front.startAudioChordExtraction (c.file, &listener);
        ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 60000));
        EXPECT_EQ (listener.error, c.error);
        EXPECT_TRUE (listener.chordNames.isEmpty());
        EXPECT_FALSE (folder.file (c.file.getFileNameWithoutExtension() + "_raw.mid").exists());
    }
}
