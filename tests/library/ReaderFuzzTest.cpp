// Bounded mutation runs of the readers of outside audio and MIDI files: WAV (RIFF and RF64),
// AIFF and AIFC, FLAC, Ogg Vorbis and MP3 through the screen and their decoders to samples, and
// standard MIDI files through the shared reader and every chord grouping detection and the
// palette import run. Each input lives in a heap block of exactly its size (an AddressSanitizer
// build reports any read past it) and must be answered within a time and a memory bound, with a
// refusal or with finite samples; none may hang, take memory its bytes do not justify, or crash.
// The number of inputs of each run is ORVELLE_FUZZ_ITERATIONS (default 2000; the sanitizer pass
// of the test command runs 10000).

#include "LibraryFixtures.h"
#include "support/HostileAudio.h"
#include "support/HostileMidi.h"

#include "chords/MidiFileReader.h"
#include "chords/MidiList.h"
#include "detect/MidiChordExtractor.h"
#include "detect/audio/OutsideAudio.h"
#include "detect/chords/KeyDetection.h"
#include "detect/chords/NoteListChords.h"
#include "detect/chords/OnsetRegionChords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace
{
using namespace orvelle::test;

int iterations()
{
    const char* env = std::getenv ("ORVELLE_FUZZ_ITERATIONS");
    return env != nullptr ? juce::jmax (1, std::atoi (env)) : 2000;
}

/** What one input may take: far more than any of these small inputs needs. */
constexpr double secondsPerInput = 20.0;
constexpr std::int64_t bytesPerInput = 256ll * 1024 * 1024;

/** The detection stages log every region; the runs keep quiet. */
struct QuietLog : public juce::Logger
{
    QuietLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~QuietLog() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String&) override {}
    juce::Logger* previous;
};

/** One mutation: flipped bits, bytes set to edge values, 32-bit fields near the header set to
    what a liar writes, cut, removed and spliced runs. */
std::string mutate (const std::string& seed, const std::string& other, std::mt19937& random)
{
    auto b = seed;
    auto pick = [&random] (std::size_t n) { return n == 0 ? std::size_t { 0 } : (std::size_t) (random() % n); };
    const int edits = 1 + (int) (random() % 6);
    for (int e = 0; e < edits && ! b.empty(); ++e)
    {
        switch (random() % 7)
        {
            case 0: b[pick (b.size())] ^= (char) (1u << (random() % 8)); break;
            case 1: b[pick (b.size())] = (char) std::array<int, 6> { 0, 1, 0x7f, 0x80, 0xfe, 0xff }[pick (6)]; break;
            case 2:
            {
                // A field of the first 200 bytes (sizes, channels, rates, counts) set to a lie.
                const auto at = pick (std::min<std::size_t> (b.size(), 200));
                const std::uint32_t lies[] = { 0, 1, 3000, 0x7fffffff, 0x80000000u, 0xffffffffu, 0x3fffffffu, 805000000u, 65535 };
                const auto v = lies[pick (std::size (lies))];
                for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
                    b[at + i] = (char) ((random() % 2 == 0 ? v >> (8 * i) : v >> (8 * (3 - i))) & 0xff);
                break;
            }
            case 3: b.resize (pick (b.size() + 1)); break;
            case 4:
            {
                const auto at = pick (b.size()), n = std::min<std::size_t> (b.size() - at, 1 + pick (64));
                b.erase (at, n);
                break;
            }
            case 5:
            {
                const auto from = pick (other.size());
                b.insert (pick (b.size() + 1), other.substr (from, pick (512)));
                break;
            }
            default:
            {
                const auto at = pick (b.size());
                b.insert (at, std::string (1 + pick (32), (char) (random() % 256)));
                break;
            }
        }
    }
    return b;
}

/** The Ogg pages of a mutated file with their CRCs made right again, so that the mutations reach
    the Vorbis decoder and not only the page check. */
std::string withOggCrcs (std::string ogg)
{
    for (const auto page : oggPages (ogg))
        fixOggCrc (ogg, page);
    return ogg;
}

template <typename Run>
void runInputs (const std::vector<std::string>& seeds, std::uint32_t seed, Run&& run, const juce::File& folder, const char* extension)
{
    std::mt19937 random (seed);
    const int runs = iterations();
    double slowest = 0.0;
    std::int64_t largest = 0;

    for (int i = 0; i < runs; ++i)
    {
        auto input = mutate (seeds[random() % seeds.size()], seeds[random() % seeds.size()], random);
        if (input.compare (0, 4, "OggS") == 0 && random() % 2 == 0)
            input = withOggCrcs (input);

        // Every tenth input also goes the whole way from a file.
        const auto file = i % 10 == 0 ? writeBytes (folder.getChildFile (juce::String ("input") + extension), input) : juce::File();
        auto exact = std::shared_ptr<char[]> (new char[juce::jmax<std::size_t> (1, input.size())]);
        std::copy (input.begin(), input.end(), exact.get());
        const auto size = input.size();

        const auto bounded = runBounded ([run, exact, size, file] { run (exact.get(), size, file); }, secondsPerInput);
        if (! bounded.finished || bounded.peakGrowth > bytesPerInput || bounded.peakGrowth < 0)
        {
            const auto kept = writeBytes (folder.getChildFile (juce::String ("failed-") + juce::String (i) + extension), input);
            FAIL() << "input " << i << (bounded.finished ? " took " : " still running after ") << bounded.seconds << " s and "
                   << bounded.peakGrowth / 1048576 << " MB of memory; kept as " << kept.getFullPathName();
        }
        slowest = std::max (slowest, bounded.seconds);
        largest = std::max (largest, bounded.peakGrowth);
    }

    std::printf ("%d inputs; the slowest took %.3f s, the largest %lld MB\n", runs, slowest, (long long) (largest / 1048576));
}
} // namespace

TEST (ReaderFuzz, MutatedAudioFilesAreRefusedOrDecodeToFiniteSamplesWithinBounds)
{
    orvelle::librarytest::ScopedDataFolder data;
    const auto folder = data.get().getChildFile ("audio-fuzz");

    PcmShape mono;
    mono.frames = 300;
    PcmShape stereo24;
    stereo24.channels = 2;
    stereo24.bits = 24;
    stereo24.frames = 200;
    stereo24.before = riffChunk ("LIST", std::string ("adtl") + riffChunk ("labl", std::string ("\1\0\0\0cue one", 11))
                                             + riffChunk ("ltxt", std::string (24, '\2')));
    stereo24.after = riffChunk ("cue ", std::string ("\1\0\0\0", 4) + std::string (24, '\0')) + riffChunk ("smpl", std::string (60, '\0'));
    PcmShape floats;
    floats.floatingPoint = true;
    floats.bits = 32;
    floats.channels = 3;
    floats.frames = 100;
    floats.values = { 0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0e38f };
    PcmShape aiff8;
    aiff8.bits = 8;
    aiff8.frames = 400;
    aiff8.before = iffChunk ("MARK", std::string ("\0\1\0\1\0\0\0\x10\3one", 11)) + iffChunk ("COMT", std::string (20, '\0'));

    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat vorbis;
    const auto tone = sineAudio (2, 3000, 44100.0);
    const auto mp3 = orvelle::librarytest::writeSine (folder.getChildFile ("seed.mp3"), 440.0, 44100.0, 0.1);
    juce::MemoryBlock mp3Bytes;
    ASSERT_TRUE (mp3.loadFileAsData (mp3Bytes));

    const std::vector<std::string> seeds {
        wavFile (mono), wavFile (stereo24), wavFile (floats), rf64File (mono, 600), aiffFile (aiff8), aiffFile (stereo24),
        encodeWith (flac, tone, 44100.0), encodeWith (vorbis, tone, 44100.0),
        std::string ((const char*) mp3Bytes.getData(), juce::jmin<std::size_t> (mp3Bytes.getSize(), 3000)),
    };
    for (const auto& s : seeds)
        ASSERT_GT (s.size(), 40u);

    std::atomic<int> decoded { 0 };
    runInputs (
        seeds, 20270101u,
        [&decoded] (const char* bytes, std::size_t size, const juce::File& file)
        {
            auto read = [&decoded] (brc::OutsideAudio::Opened opened)
            {
                if (opened.reader == nullptr)
                {
                    EXPECT_TRUE (opened.problem.isNotEmpty());
                    return;
                }
                auto& reader = *opened.reader;
                EXPECT_GE ((int) reader.numChannels, 1);
                EXPECT_LE ((int) reader.numChannels, brc::OutsideAudio::maxChannels);
                EXPECT_LE (reader.lengthInSamples, opened.header.heldFrames);

                const int frames = brc::OutsideAudio::framesWithin (reader, 60.0);
                juce::AudioBuffer<float> buffer;
                if (! brc::OutsideAudio::allocate (buffer, juce::jmin (2, (int) reader.numChannels), frames + 4))
                    return;
                brc::OutsideAudio::readInBlocks (reader, buffer, 0, 0, frames + 4, true);
                brc::OutsideAudio::cleanDecodedAudio (buffer, frames + 4);
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int k = 0; k < frames + 4; ++k)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, k)));
                ++decoded;
            };

            read (brc::OutsideAudio::open (std::make_unique<juce::MemoryInputStream> (bytes, size, false), 60.0));
            if (file != juce::File())
                read (brc::OutsideAudio::open (file, 60.0));
        },
        folder, ".audio");

    // The mutations leave enough intact that many inputs decode, so the decoders run and not only
    // the screen.
    EXPECT_GT (decoded.load(), iterations() / 10);
}

TEST (ReaderFuzz, MutatedMidiFilesAreReadAndGroupedWithinBounds)
{
    orvelle::librarytest::ScopedDataFolder data;
    const auto folder = data.get().getChildFile ("midi-fuzz");

    std::string chords;
    for (int c = 0; c < 12; ++c)
        for (const int n : { 48, 52, 55, 60 })
            chords += midiEvent (c > 0 && n == 48 ? 480 : 0, { 0x90, n + c % 5, 100 });
    std::string withOffs = chords;
    for (const int n : { 48, 52, 55 })
        withOffs += midiEvent (240, { 0x80, n, 0 });
    const std::string meta = std::string ("\0\xff\x03\x04Keys\0\xff\x51\x03\x07\xa1\x20\0\xff\x58\x04\x03\x02\x18\x08", 22);

    const std::vector<std::string> seeds {
        midiFile (480, { chords }),
        midiFile (96, { meta, withOffs, midiEvent (0, { 0x99, 36, 100 }) + midiEvent (96, { 0x89, 36, 0 }) }),
        repeatedNoteOns (200),
        chordHeldForEver(),
        midiFile (1, { midiEvent (0, { 0x90, 24, 90 }) + midiEvent (0, { 0x90, 60, 90 }) + midiEvent (0, { 0x90, 64, 90 })
                       + midiEvent (4, { 0x80, 24, 0 }) + midiEvent (0, { 0x90, 26, 90 }) + midiEvent (8, { 0x80, 26, 0 }) }),
    };

    QuietLog quiet;
    runInputs (
        seeds, 20270102u,
        [] (const char* bytes, std::size_t size, const juce::File& file)
        {
            juce::MemoryInputStream in (bytes, size, false);
            juce::MidiFile midi;
            if (midi.readFrom (in, false))
            {
                brc::MidiFileReader::Contents contents;
                ASSERT_TRUE (brc::MidiFileReader::read (midi, contents));

                brc::DetectionNotes notes;
                for (const auto& channel : contents.channels)
                    for (const auto& n : channel.notes)
                    {
                        ASSERT_GE (n.lengthBeats, 0.0);
                        notes.push_back ({ n.noteNumber, n.startBeat, n.lengthBeats, n.velocity, false });
                    }

                auto sorted = notes;
                brc::OnsetRegionChords::extractChordsHybrid (sorted, 120.0);
                brc::OnsetRegionChords::extractChordsByBars (notes, 4.0);
                brc::NoteListChords::extractChordsFuzzy (notes, 0.3f);
                brc::NoteListChords::extractChordsByRootNotes (notes);
                brc::NoteListChords::extractChordsByOverlap (notes);
                brc::KeyDetection::detectKey (notes);
            }

            if (file != juce::File())
            {
                brc::MidiChordExtractor::extract (file, [] (float, const juce::String&) {}, [] { return false; });
                std::optional<double> tempo;
                brc::MidiList::fromMidiFile (file, tempo);
            }
        },
        folder, ".mid");
}
