// Audio files made to hurt their reader, through every place that reads outside audio: the
// screen itself, sample import and loading, previews, SFZ and DecentSampler import and chord
// detection. Each must answer within a time and a memory bound with a refusal or with at most the
// audio the file holds; none may hang (thousands of channels, a LIST chunk past the end), take
// what a lying header claims (805 MB of data in 17 KB, 4 GB in RF64, a FLAC or Ogg length of
// billions of frames, a rate of 1.07 GHz), or pass on a sample that is not a number.

#include "LibraryFixtures.h"
#include "support/HostileAudio.h"

#include "detect/audio/AudioFileLoading.h"
#include "detect/audio/OutsideAudio.h"
#include "library/instruments/DecentSamplerImport.h"
#include "library/instruments/SfzImport.h"
#include "library/previews/AudioPreviewLoadJob.h"
#include "library/previews/AudioPreviewManager.h"
#include "library/samples/SampleLoadJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace orvelle::test;
using orvelle::librarytest::ScopedDataFolder;

/** What one reader made of a file: refused, or how many frames it decoded or reported. */
constexpr juce::int64 refused = -1;

struct Fixture
{
    const char* name;
    std::string bytes;
    bool refusedEverywhere;   ///< no reader may take it
    bool complete;            ///< holds every frame its header claims (else import refuses it)
    juce::int64 framesHeld;   ///< the most any reader may give (when not refused)
};

std::vector<Fixture> hostileFiles()
{
    std::vector<Fixture> files;

    PcmShape wide;
    wide.channels = 3000; // 5,760 / 6,000 bytes a frame: JUCE read 0 frames a pass, for ever
    wide.frames = 10;
    files.push_back ({ "wide.wav", wavFile (wide), true, false, 0 });
    files.push_back ({ "wide.aiff", aiffFile (wide), true, false, 0 });

    PcmShape plain;
    plain.frames = 8000;

    // An adtl list whose length runs past the end: JUCE's constructor turned at the end of the
    // stream. The audio before it is whole.
    auto adtl = plain;
    adtl.after = riffChunk ("LIST", std::string ("adtl") + riffChunk ("labl", std::string ("\1\0\0\0cue", 7)), 5000);
    files.push_back ({ "adtl.wav", wavFile (adtl), false, true, 8000 });

    // Metadata chunks that claim 2 GB: JUCE allocated them and walked the cue points and loops
    // they claim (2^31 - 1 here) as far as the claimed length reaches.
    for (const char* id : { "cue ", "smpl", "bext", "iXML" })
    {
        auto claim = plain;
        std::string body (64, '\0');
        const std::size_t count = id[0] == 's' ? 28 : 0; // the loop count of "smpl", the cue count of "cue "
        body.replace (count, 4, "\xff\xff\xff\x7f", 4);
        claim.after = riffChunk (id, body, 2000000000);
        files.push_back ({ id[0] == 'c' ? "cue.wav" : id[0] == 's' ? "smpl.wav" : id[0] == 'b' ? "bext.wav" : "ixml.wav", wavFile (claim),
                           false, true, 8000 });
    }

    // 16 KB of audio whose data chunk claims 805 MB (detection took 3.1 GB).
    auto lying = plain;
    lying.statedAudioBytes = 805000000;
    files.push_back ({ "lying.wav", wavFile (lying), false, false, 8000 });
    auto lyingAiff = plain;
    lyingAiff.statedFrames = 402500000;
    lyingAiff.statedAudioBytes = 805000000;
    files.push_back ({ "lying.aiff", aiffFile (lyingAiff), false, false, 8000 });
    files.push_back ({ "lying.rf64.wav", rf64File (plain, 4294967296ull), false, false, 8000 });
    // A data chunk of 0xFFFFFFFF bytes (4 GB; detection asked for 17 GB).
    auto huge = plain;
    huge.statedAudioBytes = 0xffffffffLL;
    files.push_back ({ "huge.wav", wavFile (huge), false, false, 8000 });

    // Rates of 1.07 GHz (sample loading sized its buffer as 60 s of them).
    auto fast = plain;
    fast.rate = 1073741000.0;
    files.push_back ({ "fast.wav", wavFile (fast), true, false, 0 });
    files.push_back ({ "fast.aiff", aiffFile (fast), true, false, 0 });
    // Both: sample loading sized its buffer as 60 s at 1.07 GHz, cut to the claimed 2^31 frames
    // (8.6 GB).
    auto fastAndHuge = fast;
    fastAndHuge.statedAudioBytes = 0xffffffffLL;
    files.push_back ({ "fasthuge.wav", wavFile (fastAndHuge), true, false, 0 });
    auto slow = plain;
    slow.rate = 3.0;
    files.push_back ({ "slow.wav", wavFile (slow), true, false, 0 });

    // Sample formats JUCE reads as garbage: 64-bit floats, 12-bit integers.
    auto doubles = plain;
    doubles.floatingPoint = true;
    doubles.bits = 64;
    files.push_back ({ "doubles.wav", wavFile (doubles), true, false, 0 });
    auto twelve = plain;
    twelve.bits = 12;
    files.push_back ({ "twelve.wav", wavFile (twelve), true, false, 0 });

    // Compressed files whose headers claim billions of frames.
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat vorbis;
    const auto tone = sineAudio (1, 8000, 44100.0);
    files.push_back ({ "lying.flac", flacClaiming (encodeWith (flac, tone, 44100.0), (1ull << 36) - 1), false, false, 8000 });
    // What its packets can decode to: at most half a long block each (here 14,336 frames).
    files.push_back ({ "lying.ogg", oggClaiming (encodeWith (vorbis, tone, 44100.0), 1ull << 40), false, false, 16000 });

    // A Vorbis codebook whose codes do not fill their tree: the library stopped building its
    // codebooks and divided by zero at the first decode (the process died of SIGFPE).
    files.push_back ({ "codebook.ogg", oggWithBrokenCodebook (encodeWith (vorbis, sineAudio (2, 3000, 44100.0), 44100.0)), true, false, 0 });

    // Two Vorbis streams of different channel counts end to end: JUCE read the second with the
    // first one's channels.
    files.push_back ({ "chained.ogg", encodeWith (vorbis, tone, 44100.0) + encodeWith (vorbis, sineAudio (2, 8000, 44100.0), 44100.0), true,
                       false, 0 });
    return files;
}

/** The places that read outside audio, each giving the frames it took or `refused`. */
struct Reader
{
    const char* name;
    std::function<juce::int64 (const juce::File&)> read;
};

std::vector<Reader> everyReader (brc::SampleManager& manager, brc::AudioPreviewManager& previews)
{
    return {
        { "the screen",
          [] (const juce::File& f)
          {
              const auto opened = brc::OutsideAudio::open (f);
              return opened.reader != nullptr ? opened.reader->lengthInSamples : refused;
          } },
        { "sample import",
          [&manager] (const juce::File& f)
          {
              const auto sample = manager.importSampleFromFile (f, "Hostile");
              return sample != nullptr ? (juce::int64) sample->getNumSamples() : refused;
          } },
        { "sample loading",
          [] (const juce::File& f)
          {
              brc::Sample::Ptr sample (new brc::Sample());
              sample->file = f;
              brc::SampleLoadJob job (sample, nullptr, true, true, "hostile", {});
              job.runJob();
              return sample->isLoaded() ? (juce::int64) sample->getNumSamples() : refused;
          } },
        { "preview",
          [&previews] (const juce::File& f)
          {
              brc::AudioPreviewLoadJob job (previews, "id", f, 1.0f, nullptr);
              const auto preview = job.createPreviewFromFile (f);
              return preview != nullptr && preview->hasAudio() ? (juce::int64) preview->length : refused;
          } },
        { "SFZ import",
          [] (const juce::File& f)
          {
              const auto sfz = f.getSiblingFile (f.getFileName() + ".sfz");
              sfz.replaceWithText ("<region> sample=" + f.getFileName() + " offset=10 end=20 loop_start=1 loop_end=5\n");
              const auto instrument = brc::parseSfzFile (sfz, nullptr);
              return instrument != nullptr ? (juce::int64) 0 : refused;
          } },
        { "DecentSampler import",
          [] (const juce::File& f)
          {
              const auto preset = f.getSiblingFile (f.getFileName() + ".dspreset");
              preset.replaceWithText ("<DecentSampler><groups><group><sample path='" + f.getFileName() + "' start='10' end='20'/></group></groups></DecentSampler>");
              juce::String why;
              const auto instrument = brc::convertDecentSamplerPreset (preset, nullptr, &why);
              return instrument != nullptr ? (juce::int64) 0 : refused;
          } },
        { "chord detection",
          [] (const juce::File& f)
          {
              juce::AudioBuffer<float> stereo;
              brc::AudioFileLoading::Source source;
              const bool loaded = brc::AudioFileLoading::loadStereoAtRate (f, 44100.0, stereo, source);
              return loaded ? (juce::int64) stereo.getNumSamples() : refused;
          } },
        { "chord detection, whole",
          [] (const juce::File& f)
          {
              juce::AudioBuffer<float> buffer;
              double rate = 0.0;
              return brc::AudioFileLoading::loadAudioForExtraction (f, buffer, rate) ? (juce::int64) buffer.getNumSamples() : refused;
          } },
    };
}

/** Far above what reading these small files takes, far below what their headers claim. */
constexpr std::int64_t memoryBound = 256ll * 1024 * 1024;
constexpr double timeBound = 60.0;
} // namespace

TEST (HostileAudio, EveryReaderRefusesOrTakesOnlyWhatTheFileHolds)
{
    ScopedDataFolder data;
    const auto folder = data.get().getChildFile ("hostile");
    brc::SampleManager manager;
    brc::AudioPreviewManager previews;

    for (const auto& fixture : hostileFiles())
    {
        ASSERT_FALSE (fixture.bytes.empty()) << fixture.name;
        const auto file = writeBytes (folder.getChildFile (fixture.name), fixture.bytes);

        for (const auto& reader : everyReader (manager, previews))
        {
            SCOPED_TRACE (std::string (fixture.name) + " through " + reader.name);
            auto frames = std::make_shared<juce::int64> (refused);
            const auto run = runBounded ([frames, read = reader.read, file] { *frames = read (file); }, timeBound);
            ASSERT_TRUE (run.finished) << "still reading after " << timeBound << " s";
            EXPECT_GE (run.peakGrowth, 0) << "the peak resident memory cannot be measured here";
            EXPECT_LT (run.peakGrowth, memoryBound);

            const bool imports = std::string (reader.name) == "sample import";
            const bool lengthOnly = std::string (reader.name).find ("import") != std::string::npos && ! imports;

            if (lengthOnly)
                continue; // the SFZ and DecentSampler imports make their instrument either way

            if (fixture.refusedEverywhere || (imports && ! fixture.complete))
            {
                EXPECT_EQ (*frames, refused);
            }
            else
            {
                EXPECT_GT (*frames, 0);
                // Detection converts to 44.1 kHz stereo; the others keep the file's frames.
                EXPECT_LE (*frames, fixture.framesHeld + 1);
            }
        }
    }

    brc::PersistentStore::deleteInstance();
}

TEST (HostileAudio, TheScreenSaysWhyItRefuses)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };

    PcmShape wide;
    wide.channels = 3000;
    wide.frames = 2;
    PcmShape fast;
    fast.rate = 1073741000.0;
    juce::OggVorbisAudioFormat vorbis;
    const auto tone = encodeWith (vorbis, sineAudio (1, 4000, 44100.0), 44100.0);
    auto damaged = tone;
    damaged[damaged.size() / 2] ^= 0x40;

    const Case cases[] = {
        { "wide.wav", wavFile (wide), "3000 channels" },
        { "fast.aiff", aiffFile (fast), "1073741000 Hz" },
        { "text.wav", std::string ("RIFF\x10\0\0\0TEXTsome text", 21), "without WAVE audio" },
        { "nodata.wav", std::string ("RIFF\x1c\0\0\0WAVE", 12) + riffChunk ("fmt ", wavFormat (1, 1, 44100, 16)), "no audio data" },
        { "adpcm.wav", std::string ("RIFF\x1c\0\0\0WAVE", 12) + riffChunk ("fmt ", wavFormat (2, 1, 44100, 4)) + riffChunk ("data", "xxxx"),
          "compressed or unknown WAV audio (format 2)" },
        { "damaged.ogg", damaged, "damaged Ogg page" },
        { "chained.ogg", tone + tone, "after the end of its Ogg stream" },
        { "codebook.ogg", oggWithBrokenCodebook (encodeWith (vorbis, sineAudio (2, 3000, 44100.0), 44100.0)),
          "codebook whose codes do not fill their tree" },
        { "notes.wav", "not audio at all", "no audio any reader knows" },
    };

    juce::TemporaryFile folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto opened = brc::OutsideAudio::open (writeBytes (folder.getFile().getChildFile (c.name), c.bytes));
        EXPECT_EQ (opened.reader, nullptr);
        EXPECT_TRUE (opened.problem.contains (c.reason)) << opened.problem;
    }
}

TEST (HostileAudio, HonestFilesOfEveryFormatReadTheirOwnSamples)
{
    // The canonical header JUCE is given must read every sample format as the file's own
    // header does: the same frames, bit for bit, as JUCE reading the file directly.
    struct Case
    {
        const char* name;
        PcmShape shape;
        bool aiff;
    };

    std::vector<Case> cases;
    for (int bits : { 8, 16, 24, 32 })
        for (bool aiff : { false, true })
        {
            PcmShape p;
            p.bits = bits;
            p.channels = 3;
            p.frames = 100;
            p.rate = 48000.0;
            cases.push_back ({ aiff ? "int.aiff" : "int.wav", p, aiff });
        }
    PcmShape floats;
    floats.floatingPoint = true;
    floats.bits = 32;
    floats.channels = 2;
    floats.values = { 0.5f, -0.25f, 1.5f, -3.0f, 0.0f, 1.0e-30f };
    cases.push_back ({ "float.wav", floats, false });

    juce::TemporaryFile folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " " + std::to_string (c.shape.bits) + " bits");
        const auto file = writeBytes (folder.getFile().getChildFile (c.name), c.aiff ? aiffFile (c.shape) : wavFile (c.shape));
        auto opened = brc::OutsideAudio::open (file);
        ASSERT_NE (opened.reader, nullptr) << opened.problem;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> direct (formats.createReaderFor (file));
        ASSERT_NE (direct, nullptr);

        EXPECT_EQ (opened.reader->lengthInSamples, direct->lengthInSamples);
        EXPECT_EQ (opened.reader->numChannels, direct->numChannels);
        EXPECT_EQ (opened.reader->sampleRate, direct->sampleRate);
        EXPECT_TRUE (opened.header.isComplete());

        juce::AudioBuffer<float> a (3, 100), b (3, 100);
        ASSERT_TRUE (opened.reader->read (&a, 0, 100, 0, true, true));
        ASSERT_TRUE (direct->read (&b, 0, 100, 0, true, true));
        for (int ch = 0; ch < (int) direct->numChannels; ++ch)
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
    }
}

TEST (HostileAudio, SamplesThatAreNoNumberOrAbsurdAreMadeSafeWhereverAudioIsInstalled)
{
    // One NaN in an instrument's float WAV made every voice's filters NaN until a reset.
    const float inf = std::numeric_limits<float>::infinity();
    PcmShape shape;
    shape.floatingPoint = true;
    shape.bits = 32;
    shape.frames = 4000;
    shape.values = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3.0e38f, -3.0e38f, 0.5f, -0.25f, 1.5f };

    ScopedDataFolder data;
    const auto file = writeBytes (data.get().getChildFile ("nan.wav"), wavFile (shape));

    auto checkSafe = [&shape] (const juce::AudioBuffer<float>& audio, int frames)
    {
        ASSERT_GE (audio.getNumSamples(), frames);
        for (int i = 0; i < frames; ++i)
        {
            const float x = audio.getSample (0, i);
            ASSERT_TRUE (std::isfinite (x)) << i;
            ASSERT_LE (std::abs (x), brc::OutsideAudio::loudestSample) << i;
            // Every honest value is kept as it is.
            const float written = shape.values[(size_t) i % shape.values.size()];
            if (std::isfinite (written) && std::abs (written) < 10.0f)
            {
                ASSERT_EQ (x, written) << i;
            }
        }
    };

    {
        SCOPED_TRACE ("sample loading");
        brc::Sample::Ptr sample (new brc::Sample());
        sample->file = file;
        brc::SampleLoadJob job (sample, nullptr, true, true, "nan", {});
        job.runJob();
        ASSERT_TRUE (sample->isLoaded());
        checkSafe (sample->getAudio(), sample->getNumSamples());
    }
    {
        SCOPED_TRACE ("sample import");
        brc::SampleManager manager;
        const auto sample = manager.importSampleFromFile (file, "Hostile");
        ASSERT_NE (sample, nullptr);
        checkSafe (sample->getAudio(), sample->getNumSamples());
        brc::PersistentStore::deleteInstance();
    }
    {
        SCOPED_TRACE ("preview");
        brc::AudioPreviewManager previews;
        brc::AudioPreviewLoadJob job (previews, "id", file, 1.0f, nullptr);
        const auto preview = job.createPreviewFromFile (file);
        ASSERT_NE (preview, nullptr);
        checkSafe (*preview->getBuffer(), preview->length);
    }
}

TEST (HostileAudio, ALoadAskedToExitStopsBetweenBlocks)
{
    // A long file is read a block at a time, and the exit flag is asked before each.
    juce::TemporaryFile folder;
    const auto file = orvelle::librarytest::writeSine (folder.getFile().getChildFile ("long.wav"), 220.0, 44100.0, 20.0);
    auto opened = brc::OutsideAudio::open (file);
    ASSERT_NE (opened.reader, nullptr);

    int asked = 0;
    brc::Sample sample;
    EXPECT_FALSE (sample.loadAudioData ({}, *opened.reader, 60.0, file, [&asked] { return ++asked == 3; }));
    EXPECT_EQ (asked, 3);
    EXPECT_FALSE (sample.isLoaded());

    EXPECT_TRUE (sample.loadAudioData ({}, *opened.reader, 60.0, file, [] { return false; }));
    EXPECT_EQ (sample.getNumSamples(), 882000);
}

TEST (HostileAudio, AnAllocationThatCannotBeHadIsRefusedNotFatal)
{
    juce::AudioBuffer<float> buffer;
    juce::String problem;
    // 2^31 frames of 64 channels: 512 GiB, more than any machine here gives (the C library's
    // malloc says no; an AddressSanitizer build would stop the process instead).
    EXPECT_FALSE (brc::OutsideAudio::allocate (buffer, 64, std::numeric_limits<int>::max() - 8, &problem));
    EXPECT_TRUE (problem.contains ("not enough memory")) << problem;
    EXPECT_EQ (buffer.getNumSamples(), 0);
}
