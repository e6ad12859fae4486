#include "detect/AudioChordExtractor.h"
#include "detect/MidiChordExtractor.h"
#include "detect/onnx/OnnxRuntime.h"
#include "detect/separation/DemucsONNX.h"
#include "detect/transcription/BasicPitch.h"
#include "detect/chords/LongNoteChords.h"
#include "detect/chords/NoteCleanup.h"
#include "detect/transcription/NoteConverter.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

/*  Chord detection runs on its worker thread. These measure the MIDI run on a song-sized file
    (ten minutes at 120 bpm, about 20,000 notes: block chords, a bass, a sixteenth-note figure and
    a melody) with its real-time factor, and the note stages of the audio path on three minutes of
    posteriorgram frames, and the audio run's peak memory per minute of audio on 3 and 12
    minutes of stereo. Log lines are formatted as in the program and then dropped. */

namespace
{
constexpr double songSeconds = 600.0;
constexpr double songBpm = 120.0;

juce::File makeSongFile()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvelle-bench-song-" + juce::Uuid().toString() + ".mid");
    const int ppq = 960;
    juce::MidiMessageSequence track;
    auto add = [&] (int note, double startBeat, double lengthBeats, int velocity) {
        track.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)), startBeat * ppq);
        track.addEvent (juce::MidiMessage::noteOff (1, note), (startBeat + lengthBeats) * ppq - 1);
    };

    const int progression[4][3] { { 48, 52, 55 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };
    std::mt19937 random (7);
    const int beats = static_cast<int> (songSeconds * songBpm / 60.0);
    for (int bar = 0; bar < beats / 2; ++bar)
    {
        const auto& chord = progression[bar % 4];
        const double start = bar * 2.0;
        for (auto n : chord)
            add (n, start, 2.0, 80);
        add (chord[0] - 12, start, 2.0, 90);
        for (int s = 0; s < 16; ++s)
            add (chord[s % 3] + 12, start + s * 0.125, 0.125, 60);
        for (int m = 0; m < 13; ++m)
            add (72 + static_cast<int> (random() % 12), start + m * 0.15, 0.15, 70);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    midi.addTrack (tempo);
    midi.addTrack (track);
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

void BM_MidiRunOnTenMinuteSong (benchmark::State& state)
{
    const auto file = makeSongFile();
    size_t notes = 0;
    for (auto _ : state)
    {
        auto outcome = brc::MidiChordExtractor::extract (
            file, [] (float, const juce::String&) {}, [] { return false; });
        notes = outcome.notes != nullptr ? static_cast<size_t> (outcome.notes->size()) : 0;
        benchmark::DoNotOptimize (outcome);
    }
    file.deleteFile();
    state.counters["notes"] = static_cast<double> (notes);
    state.counters["xRealTime"] = benchmark::Counter (songSeconds * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_MidiRunOnTenMinuteSong)->Unit (benchmark::kMillisecond);

/** Three minutes of frames with a chord every second and a few notes ringing in between. */
struct Posteriorgrams
{
    brc::Posteriorgram frames, onsets, contour;
};

Posteriorgrams makeThreeMinutes()
{
    const int n = static_cast<int> (180.0 * brc::transcriptionFrameRate);
    Posteriorgrams p;
    p.frames.assign (static_cast<size_t> (n), std::vector<float> (88, 0.02f));
    p.onsets.assign (static_cast<size_t> (n), std::vector<float> (88, 0.01f));
    p.contour.assign (static_cast<size_t> (n), std::vector<float> (264, 0.01f));
    std::mt19937 random (3);
    const int chordFrames = static_cast<int> (brc::transcriptionFrameRate);
    for (int start = 0; start + chordFrames < n; start += chordFrames)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int bin = 15 + static_cast<int> (random() % 50);
            for (int f = start; f < start + chordFrames - 5; ++f)
            {
                p.frames[static_cast<size_t> (f)][static_cast<size_t> (bin)] = 0.7f;
                p.contour[static_cast<size_t> (f)][static_cast<size_t> (3 * bin)] = 0.8f;
            }
            p.onsets[static_cast<size_t> (start)][static_cast<size_t> (bin)] = 0.95f;
        }
    }
    return p;
}

void BM_NoteStagesOnThreeMinutes (benchmark::State& state)
{
    const auto p = makeThreeMinutes();
    brc::NoteConversionParams params;
    brc::AudioChordExtractor::applyConversionSettings (params);
    brc::NoteOptions options;
    brc::AudioChordExtractor::applyNoteOptions (options);

    size_t notes = 0;
    for (auto _ : state)
    {
        const auto raw = brc::NoteConverter::convert (p.frames, p.onsets, p.contour, params);
        const auto filtered = brc::NoteCleanup::applyOnsetClustering (options, raw, p.onsets);
        const auto chords = brc::extractChordsFromLongNotes ({}, raw, 120.0);
        notes = filtered.size();
        benchmark::DoNotOptimize (chords);
    }
    state.counters["notes"] = static_cast<double> (notes);
    state.counters["xRealTime"] = benchmark::Counter (180.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_NoteStagesOnThreeMinutes)->Unit (benchmark::kMillisecond);
} // namespace

#include "detect/audio/Mp3File.h"
#include "detect/audio/StreamResampler.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
/*  The audio path's resampling of three minutes of stereo (to 44.1 kHz for separation, to
    22.05 kHz for transcription), and the MP3 decoder. */

void resampleThreeMinutes (benchmark::State& state, double from, double to)
{
    const int n = static_cast<int> (180.0 * from);
    juce::AudioBuffer<float> source (2, n);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            source.setSample (c, i, noise (random));

    juce::AudioBuffer<float> destination;
    for (auto _ : state)
    {
        brc::resampleBuffer (source, destination, from, to);
        benchmark::DoNotOptimize (destination.getReadPointer (0));
    }
    state.counters["xRealTime"] = benchmark::Counter (180.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
    state.counters["samplesPerSecond"] = benchmark::Counter (2.0 * n * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Resample48To44k1 (benchmark::State& state) { resampleThreeMinutes (state, 48000.0, 44100.0); }
void BM_Resample44k1To22k05 (benchmark::State& state) { resampleThreeMinutes (state, 44100.0, 22050.0); }
void BM_Resample22k05To44k1 (benchmark::State& state) { resampleThreeMinutes (state, 22050.0, 44100.0); }
BENCHMARK (BM_Resample48To44k1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Resample44k1To22k05)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Resample22k05To44k1)->Unit (benchmark::kMillisecond);

/** A minute of 44.1 kHz stereo music-like sound (chords of three partials each, a bass and
    noise bursts) encoded by Debian's lame at 192 kbit/s CBR; empty when lame cannot be run. */
std::vector<std::uint8_t> makeMp3Minute()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-bench-mp3-" + juce::Uuid().toString());
    folder.createDirectory();
    const auto wav = folder.getChildFile ("minute.wav"), mp3 = folder.getChildFile ("minute.mp3");
    {
        constexpr int rate = 44100, frames = 60 * rate;
        juce::AudioBuffer<float> audio (2, frames);
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        constexpr double roots[4] { 220.0, 174.6, 261.6, 196.0 };
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / static_cast<double> (rate);
            const double root = roots[(i / (2 * rate)) % 4];
            const double since = std::fmod (t, 0.5);
            double left = 0.0, right = 0.0;
            for (const double ratio : { 1.0, 1.26, 1.5 })
            {
                left += 0.12 * std::sin (2.0 * M_PI * root * ratio * t);
                right += 0.12 * std::sin (2.0 * M_PI * root * ratio * 1.003 * t + 0.7);
            }
            const double bass = 0.2 * std::sin (2.0 * M_PI * root * 0.5 * t);
            const double hit = 0.3 * std::exp (-since * 40.0) * noise (random);
            audio.setSample (0, i, static_cast<float> (left + bass + hit));
            audio.setSample (1, i, static_cast<float> (right + bass - 0.5 * hit));
        }
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (wav), rate, 2, 16, {}, 0));
        if (writer == nullptr)
            return {};
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }
    juce::ChildProcess lame;
    std::vector<std::uint8_t> bytes;
    if (lame.start (juce::StringArray { "lame", "--quiet", "-b", "192", "--cbr", wav.getFullPathName(), mp3.getFullPathName() })
        && lame.waitForProcessToFinish (120000) && lame.getExitCode() == 0)
    {
        juce::MemoryBlock block;
        mp3.loadFileAsData (block);
        bytes.assign (static_cast<const std::uint8_t*> (block.getData()), static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
    }
    folder.deleteRecursively();
    return bytes;
}

/*  The whole MP3 decoder (frame finding, Layer III decoding and synthesis into 16-bit PCM) on a
    minute of 44.1 kHz stereo at 192 kbit/s, on one core; xRealTime is the minutes of audio per
    minute of decoding (the target is at least 100). */
void BM_Mp3Decode44k1Stereo192k (benchmark::State& state)
{
    static const auto file = makeMp3Minute();
    if (file.empty())
    {
        state.SkipWithError ("lame could not encode the benchmark's file");
        return;
    }
    auto decoder = std::make_unique<brc::Mp3Decoder>();
    std::size_t values = 0;
    for (auto _ : state)
    {
        std::memset (decoder.get(), 0, sizeof (brc::Mp3Decoder));
        brc::DecodedMp3 out;
        benchmark::DoNotOptimize (brc::Mp3File::decodeMemory (*decoder, file.data(), file.size(), out));
        values = out.sampleCount;
    }
    state.counters["seconds"] = static_cast<double> (values) / (2.0 * 44100.0);
    state.counters["xRealTime"] = benchmark::Counter (static_cast<double> (values) / (2.0 * 44100.0) * static_cast<double> (state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK (BM_Mp3Decode44k1Stereo192k)->Unit (benchmark::kMillisecond);
} // namespace

#include "detect/networks/CnnModelSet.h"

namespace
{
/*  The four transcription networks with the shipped weights, 87 frames of 256 samples at 22050 Hz
    (1.01 s of audio) per iteration; msPerAudioSecond is the networks' time per second of audio
    and xRealTime how many seconds of audio they get through in one. The frames are noise in
    the features' 0..1 range, which costs the same as music (the layers have no data-dependent
    work). */
void BM_TranscriptionNetworksPerSecondOfAudio (benchmark::State& state)
{
    constexpr double framesPerSecond = 22050.0 / 256.0;
    constexpr int frames = 87;
    auto set = std::make_unique<brc::CnnModelSet>();
    set->loadEmbeddedWeights();

    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    std::vector<float> input (static_cast<size_t> (frames * brc::CnnModelSet::featureBins * brc::CnnModelSet::featureChannels));
    for (auto& v : input)
        v = value (random);
    std::vector<float> contour (brc::CnnModelSet::featureBins), note (brc::CnnModelSet::noteBins), onset (brc::CnnModelSet::noteBins);

    set->reset();
    for (auto _ : state)
    {
        for (int f = 0; f < frames; ++f)
            set->runCnnFrame (input.data() + static_cast<size_t> (f) * brc::CnnModelSet::featureBins * brc::CnnModelSet::featureChannels,
                              contour.data(), note.data(), onset.data());
        benchmark::DoNotOptimize (onset.data());
    }
    const double audioSeconds = frames / framesPerSecond * static_cast<double> (state.iterations());
    state.counters["xRealTime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["msPerAudioSecond"] = benchmark::Counter (audioSeconds / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_TranscriptionNetworksPerSecondOfAudio)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
constexpr double audioSeconds = 180.0;

/** Three minutes of a four-chord progression (two seconds a chord, decaying tones with three
    harmonics), 16-bit stereo WAV at 44100 Hz, named for 100 bpm. */
juce::File makeAudioSong (const juce::File& folder)
{
    const int chords[4][4] { { 48, 60, 64, 67 }, { 53, 60, 65, 69 }, { 55, 62, 67, 71 }, { 57, 60, 64, 69 } };
    constexpr double rate = 44100.0;
    const int perChord = static_cast<int> (2.0 * rate);
    const int total = static_cast<int> (audioSeconds * rate);
    juce::AudioBuffer<float> audio (2, total);
    audio.clear();

    for (int start = 0, c = 0; start < total; start += perChord, c = (c + 1) % 4)
        for (int pitch : chords[c])
        {
            const double hz = 440.0 * std::pow (2.0, (pitch - 69) / 12.0);
            for (int i = 0; i < perChord && start + i < total; ++i)
            {
                const double t = i / rate;
                const double envelope = std::exp (-1.5 * t) * std::min (1.0, t * 200.0);
                double v = 0.0;
                for (int h = 1; h <= 3; ++h)
                    v += std::sin (2.0 * juce::MathConstants<double>::pi * hz * h * t) / h;
                audio.addSample (0, start + i, static_cast<float> (0.08 * envelope * v));
                audio.addSample (1, start + i, static_cast<float> (0.07 * envelope * v));
            }
        }

    const auto file = folder.getChildFile ("Song_100.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, total);
    return file;
}

/** The whole audio run on three minutes, on the calling thread, with each stage's time:
    loading (decoding and both resamplings), separation, features, networks, notes (conversion
    to events is inside networks; clean-up, exports and the note list here) and chords. */
void BM_AudioRunOnThreeMinutes (benchmark::State& state)
{
    if (! brc::OnnxRuntime::isAvailable())
    {
        state.SkipWithError (("onnxruntime is not available: " + brc::OnnxRuntime::unavailableReason()).c_str());
        return;
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvelle-bench-audio-" + juce::Uuid().toString());
    folder.createDirectory();
    const auto file = makeAudioSong (folder);
    brc::AudioChordExtractor::StageTimes sum;

    for (auto _ : state)
    {
        state.PauseTiming();
        folder.getChildFile ("Song_100_raw.mid").deleteFile();
        folder.getChildFile ("Song_100_filtered.mid").deleteFile();
        brc::AudioChordExtractor worker (file);
        state.ResumeTiming();

        worker.runHere();

        const auto& t = worker.getStageTimes();
        sum.loading += t.loading;
        sum.separation += t.separation;
        sum.features += t.features;
        sum.networks += t.networks;
        sum.notes += t.notes;
        sum.chords += t.chords;
    }

    const auto n = static_cast<double> (state.iterations());
    state.counters["loading_s"] = sum.loading / n;
    state.counters["separation_s"] = sum.separation / n;
    state.counters["features_s"] = sum.features / n;
    state.counters["networks_s"] = sum.networks / n;
    state.counters["notes_s"] = sum.notes / n;
    state.counters["chords_s"] = sum.chords / n;
    state.counters["xRealTime"] = benchmark::Counter (audioSeconds * n, benchmark::Counter::kIsRate);
    folder.deleteRecursively();
}
BENCHMARK (BM_AudioRunOnThreeMinutes)->Unit (benchmark::kMillisecond)->Iterations (2);
} // namespace

namespace
{
/** Resident memory of this process in MB: its peak since the last reset, or its current size. */
double residentMegabytes (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf (field, false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.retainCharacters ("0123456789").getDoubleValue() / 1024.0;
}

/** Starts a new peak: writing 5 to clear_refs sets the peak resident size to the current one
    (not every kernel or container allows it). */
bool resetResidentPeak()
{
    std::ofstream out ("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

/** The largest resident size seen while it runs, polled every 5 ms on its own thread: the
    measure where the kernel's own peak cannot be reset. */
class ResidentSampler
{
public:
    ResidentSampler()
        : thread ([this]
                  {
                      while (! stop.load())
                      {
                          highest = std::max (highest.load(), residentMegabytes ("VmRSS:"));
                          std::this_thread::sleep_for (std::chrono::milliseconds (5));
                      }
                  })
    {
    }
    double finish()
    {
        stop = true;
        thread.join();
        return highest.load();
    }

private:
    std::atomic<bool> stop { false };
    std::atomic<double> highest { 0.0 };
    std::thread thread;
};

/** A stereo WAV of the given minutes at the given rate (Hz): the four-chord progression of the
    three-minute song, one eight-second cycle written over and over. */
juce::File makeLongSong (const juce::File& folder, int minutes, double rate)
{
    const int chords[4][4] { { 48, 60, 64, 67 }, { 53, 60, 65, 69 }, { 55, 62, 67, 71 }, { 57, 60, 64, 69 } };
    const int perChord = static_cast<int> (2.0 * rate);
    juce::AudioBuffer<float> cycle (2, 4 * perChord);
    cycle.clear();
    for (int c = 0; c < 4; ++c)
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
                cycle.addSample (0, c * perChord + i, static_cast<float> (0.08 * envelope * v));
                cycle.addSample (1, c * perChord + i, static_cast<float> (0.07 * envelope * v));
            }
        }

    const auto file = folder.getChildFile ("Long_100.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    const auto total = static_cast<juce::int64> (minutes * 60.0 * rate);
    for (juce::int64 written = 0; written < total; written += cycle.getNumSamples())
        writer->writeFromAudioSampleBuffer (cycle, 0, static_cast<int> (std::min<juce::int64> (cycle.getNumSamples(), total - written)));
    return file;
}

/** The peak resident memory of the whole audio run on a stereo file of range(0) minutes at
    range(1) Hz, a WAV, or with range(2) set an MP3 of it (Debian's lame, 192 kbit/s), above what
    the process held once the worker was built (its networks and model holders), in MB and in MB
    per minute of audio. Memory, not time, is the measure: one iteration. Run one case alone
    (--benchmark_filter=BM_AudioRunPeakMemory/minutes:12/rate:48000/mp3:0): an earlier case's run leaves heap
    behind that a later one uses again, which makes the later figure look smaller. */
void BM_AudioRunPeakMemory (benchmark::State& state)
{
    if (! brc::OnnxRuntime::isAvailable())
    {
        state.SkipWithError (("onnxruntime is not available: " + brc::OnnxRuntime::unavailableReason()).c_str());
        return;
    }
    const auto minutes = static_cast<int> (state.range (0));
    const auto rate = static_cast<double> (state.range (1));
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvelle-bench-memory-" + juce::Uuid().toString());
    folder.createDirectory();
    auto file = makeLongSong (folder, minutes, rate);
    if (state.range (2) != 0)
    {
        const auto mp3 = folder.getChildFile ("Long_100.mp3");
        juce::ChildProcess lame;
        if (! lame.start (juce::StringArray { "lame", "--quiet", "-b", "192", file.getFullPathName(), mp3.getFullPathName() })
            || ! lame.waitForProcessToFinish (600000) || ! mp3.existsAsFile())
        {
            state.SkipWithError ("lame could not encode the MP3");
            folder.deleteRecursively();
            return;
        }
        file.deleteFile();
        file = mp3;
    }
    double peak = 0.0, before = 0.0, total = 0.0;

    for (auto _ : state)
    {
        brc::AudioChordExtractor worker (file);
        before = residentMegabytes ("VmRSS:");
        const bool kernelPeak = resetResidentPeak();
        ResidentSampler sampler;
        worker.runHere();
        const double sampled = sampler.finish();
        total = kernelPeak ? std::max (sampled, residentMegabytes ("VmHWM:")) : sampled;
        peak = total - before;
    }

    state.counters["peak_MB"] = peak;
    state.counters["peak_MB_per_minute"] = peak / minutes;
    state.counters["process_peak_MB"] = total;
    folder.deleteRecursively();
}
BENCHMARK (BM_AudioRunPeakMemory)
    ->ArgNames ({ "minutes", "rate", "mp3" })
    ->Args ({ 3, 44100, 0 })
    ->Args ({ 12, 44100, 0 })
    ->Args ({ 3, 48000, 0 })
    ->Args ({ 12, 48000, 0 })
    ->Args ({ 12, 48000, 1 })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
} // namespace
