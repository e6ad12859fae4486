// The offline renderer drives the processor as a host does: a MIDI sequence becomes
// sample-accurate sound in a WAV file, and a saved state or a preset file sets the sound up.

#include "EngineTestRig.h"
#include "OfflineRenderer.h"

#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
// Both positions fall inside a block: with blocks of 200, sample 24011 is offset 11 of the block
// starting at 24000, and 48007 is offset 7 of the one at 48000. Rounding an event to a block start
// would therefore show.
constexpr int onset = 24011;   // samples
constexpr int release = 48007; // samples

juce::MidiMessageSequence oneNote()
{
    juce::MidiMessageSequence sequence;
    // The time stamps are in seconds, so the renderer has to get back to the exact sample: 24011 /
    // 48000 is about 0.50023 s.
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), onset / rate);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), release / rate);
    // Links the note-on to its note-off; addEvent() alone does not do that.
    sequence.updateMatchedPairs();
    return sequence;
}

orvelle::render::RenderOptions probeRender()
{
    orvelle::render::RenderOptions options;
    options.sampleRate = rate;
    options.blockSize = 200;
    // At 48000 Hz this adds 4800 samples after the last event, which gives the tests room to check
    // the silence after the release.
    options.tailSeconds = 0.1;
    // A factory and not a processor, so each render() call can start from a fresh one with no
    // settings left from an earlier run.
    options.makeProcessor = [] { return std::make_unique<PluginProcessor> (false, orvelle::enginetest::probeOptions()); };
    return options;
}

void openSignalPath (juce::AudioProcessor& processor)
{
    // The reference cast throws std::bad_cast if the processor is of another type.
    auto& engine = dynamic_cast<PluginProcessor&> (processor).getEngine();

    for (const auto* id : { "Synth-Engines1-On", "Synth-Engines2-On", "Synth-AnalogOscillator1-On", "Synth-AnalogOscillator2-On" })
        engine.getParam (id)->setValueAndStore (1.0f, 1);

    // Builds nine IDs, from InsertFx-InsertFx0-Bypass1-On to MasterFx-MasterFx0-Bypass3-On. The
    // slots count from 1, the chains from 0.
    for (const auto* chain : { "InsertFx-InsertFx0", "InsertFx-InsertFx1", "MasterFx-MasterFx0" })
        for (int slot = 1; slot <= 3; ++slot)
            engine.getParam (juce::String (chain) + "-Bypass" + juce::String (slot) + "-On")->setValueAndStore (1.0f, 1);
}

/** The note plays both layers from its onset to its release: 0.75 left, -0.75 right. */
void expectTheNote (const juce::AudioBuffer<float>& audio)
{
    // A failed ASSERT leaves only this helper, not the calling test; it protects the sample reads
    // below from a missing channel or a short buffer.
    ASSERT_EQ (audio.getNumChannels(), 2);
    // In whole samples this is 48007 + 4800 = 52807. The expected value goes through the same
    // double arithmetic, as a rounding error could lift ceil() by one.
    ASSERT_EQ (audio.getNumSamples(), (int) std::ceil ((release / rate + 0.1) * rate));

    // The second and third arguments are start and count, so this covers samples 0 to 24010, and
    // the note must sound from 24011 on.
    EXPECT_EQ (audio.getMagnitude (0, 0, onset), 0.0f);
    EXPECT_FLOAT_EQ (audio.getSample (0, onset), 0.75f);
    EXPECT_FLOAT_EQ (audio.getSample (1, onset), -0.75f);
    EXPECT_FLOAT_EQ (audio.getSample (0, release - 1), 0.75f);
    // The release sample itself is already silent; release - 1 above is the last one that sounds.
    EXPECT_EQ (audio.getMagnitude (0, release, audio.getNumSamples() - release), 0.0f);
}

TEST (OfflineRender, PlaysAMidiFileSampleAccuratelyIntoAWavFile)
{
    const auto folder = orvelle::test::makeFreshFolder ("render");

    // A type-1 MIDI file written independently of the renderer: 960 ticks per quarter note at
    // the default 120 bpm, so one tick is 1/1920 s.
    juce::MidiMessageSequence track;
    // These time stamps are ticks: 960 / 1920 is 0.5 s or sample 24000, and 1920 / 1920 is 1 s or
    // sample 48000.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 960.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1920.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    const auto midiFile = folder.getChildFile ("note.mid");
    {
        // The inner scope closes the stream, so all bytes are on disk before the file is read
        // back.
        juce::FileOutputStream out (midiFile);
        ASSERT_TRUE (file.writeTo (out));
    }

    juce::String error;
    const auto sequence = orvelle::render::readMidiFile (midiFile, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    // At least two, since the file may also yield an end-of-track event besides the two notes.
    ASSERT_GE (sequence.getNumEvents(), 2);
    EXPECT_TRUE (sequence.getEventPointer (0)->message.isNoteOn());
    EXPECT_DOUBLE_EQ (sequence.getEventPointer (0)->message.getTimeStamp(), 0.5);
    EXPECT_DOUBLE_EQ (sequence.getEventPointer (1)->message.getTimeStamp(), 1.0);

    auto options = probeRender();
    options.configure = openSignalPath;
    const auto result = orvelle::render::render (options, sequence);
    ASSERT_TRUE (result.ok()) << result.error;

    EXPECT_EQ (result.audio.getMagnitude (0, 0, 24000), 0.0f);
    EXPECT_FLOAT_EQ (result.audio.getSample (0, 24000), 0.75f);
    EXPECT_EQ (result.audio.getMagnitude (0, 48000, result.audio.getNumSamples() - 48000), 0.0f);

    // The WAV file holds the same samples (24 bits carry 0.75 exactly).
    const auto wavFile = folder.getChildFile ("note.wav");
    ASSERT_TRUE (orvelle::render::writeWav (wavFile, result.audio, rate, error)) << error;

    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true argument has the stream deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, rate);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    ASSERT_EQ (reader->lengthInSamples, result.audio.getNumSamples());

    juce::AudioBuffer<float> back (2, (int) reader->lengthInSamples);
    // Converts the stored integers to float and fills both channels; the last two flags ask for
    // left and right.
    reader->read (&back, 0, back.getNumSamples(), 0, true, true);
    EXPECT_FLOAT_EQ (back.getSample (0, 24000), 0.75f);
    EXPECT_FLOAT_EQ (back.getSample (1, 30000), -0.75f);
    // The last sample before the onset, so a shift by one sample in the file would show.
    EXPECT_EQ (back.getSample (0, 23999), 0.0f);
}

TEST (OfflineRender, NotesLandOnTheirSampleWhateverTheBlockSize)
{
    // From one sample per block to blocks that hold the onset deep inside: with 1024, sample 24011
    // is offset 459 of block 23.
    for (const int block : { 1, 37, 64, 200, 512, 1024 })
    {
        auto options = probeRender();
        options.blockSize = block;
        options.configure = openSignalPath;
        const auto result = orvelle::render::render (options, oneNote());
        ASSERT_TRUE (result.ok()) << result.error;
        // Adds the block size to failures reported from within expectTheNote(), which would
        // otherwise not tell the runs apart.
        SCOPED_TRACE (block);
        expectTheNote (result.audio);
    }
}

TEST (OfflineRender, ASavedStateOrAPresetFileSetsTheSoundUp)
{
    const auto folder = orvelle::test::makeFreshFolder ("render-state");
    juce::MemoryBlock state;
    juce::ValueTree preset;
    {
        orvelle::enginetest::EngineRig source;
        source.openSignalPath();
        source.processor.getStateInformation (state);
        // The copy is detached from the rig's tree, so it stays as it is when the rig goes at the
        // end of this scope.
        preset = source.presets().getPresetState().createCopy();
    }

    // Without either, the layers and the effect slots stay off: silence.
    auto plain = orvelle::render::render (probeRender(), oneNote());
    ASSERT_TRUE (plain.ok());
    EXPECT_EQ (plain.audio.getMagnitude (0, plain.audio.getNumSamples()), 0.0f);

    // No configure step is set here or for the preset, so the open signal path can come only from
    // the file.
    auto withState = probeRender();
    withState.stateFile = folder.getChildFile ("saved.state");
    ASSERT_TRUE (withState.stateFile.replaceWithData (state.getData(), state.getSize()));
    const auto fromState = orvelle::render::render (withState, oneNote());
    ASSERT_TRUE (fromState.ok()) << fromState.error;
    expectTheNote (fromState.audio);

    auto withPreset = probeRender();
    withPreset.presetFile = folder.getChildFile ("sound.preset");
    ASSERT_TRUE (withPreset.presetFile.replaceWithText (preset.toXmlString()));
    const auto fromPreset = orvelle::render::render (withPreset, oneNote());
    ASSERT_TRUE (fromPreset.ok()) << fromPreset.error;
    expectTheNote (fromPreset.audio);
}

TEST (OfflineRender, BadInputGivesAnErrorAndNoSound)
{
    const auto folder = orvelle::test::makeFreshFolder ("render-bad");

    juce::String error;
    const auto notMidi = folder.getChildFile ("not.mid");
    notMidi.replaceWithText ("no MIDI here");
    orvelle::render::readMidiFile (notMidi, error);
    EXPECT_TRUE (error.isNotEmpty());

    auto missingState = probeRender();
    missingState.stateFile = folder.getChildFile ("missing.state");
    EXPECT_FALSE (orvelle::render::render (missingState, oneNote()).ok());

    // The first text is not XML at all; the second is well-formed XML with a foreign root tag, so
    // parsing alone can't catch it.
    for (const auto* text : { "not a preset at all", "<NOTAPRESET name=\"x\"/>" })
    {
        auto brokenPreset = probeRender();
        brokenPreset.presetFile = folder.getChildFile ("broken.preset");
        brokenPreset.presetFile.replaceWithText (text);
        EXPECT_FALSE (orvelle::render::render (brokenPreset, oneNote()).ok()) << text;
    }

}

struct BadOptionCase
{
    const char* label;
    // Applied to the valid options of probeRender(), so each case differs from a working render in
    // just one setting.
    std::function<void (orvelle::render::RenderOptions&)> change;
    // Serves both as the length given to checkOptions() and as the time of the only note, so both
    // routes see the same duration.
    double midiSeconds;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadOptionCase. Failures then show the label instead of raw bytes.
void PrintTo (const BadOptionCase& c, std::ostream* os) { *os << c.label; }

class OfflineRenderOptions : public testing::TestWithParam<BadOptionCase> {};

// Numbers that once reached the buffer sizes unchecked: a NaN or infinite rate, a tail of
// 10^12 seconds.
TEST_P (OfflineRenderOptions, OutOfRangeNumbersAreRefusedWithAMessage)
{
    const auto& c = GetParam();
    auto options = probeRender();
    c.change (options);

    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), c.midiSeconds);

    EXPECT_EQ (orvelle::render::checkOptions (options, c.midiSeconds), c.error);
    // render() has to refuse the options by itself, with the same text as checkOptions(), even if
    // the caller never asked first.
    const auto result = orvelle::render::render (options, sequence);
    EXPECT_EQ (result.error, c.error);
    EXPECT_EQ (result.audio.getNumSamples(), 0);
}

constexpr auto inf = std::numeric_limits<double>::infinity();
constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

// NaN compares false with everything, so a test for "below the minimum or above the maximum" would
// let it pass; it needs cases of its own. In midiTooLong each part is within its limit, but 3600 +
// 1 = 3601 s exceeds the hour. The labels become test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Options, OfflineRenderOptions,
                          testing::Values (
                              BadOptionCase{ "rateNaN", [] (auto& o) { o.sampleRate = nan; }, 0.0, "--rate must be a number from 8000 to 768000" },
                              BadOptionCase{ "rateInfinite", [] (auto& o) { o.sampleRate = inf; }, 0.0, "--rate must be a number from 8000 to 768000" },
                              BadOptionCase{ "rateZero", [] (auto& o) { o.sampleRate = 0.0; }, 0.0, "--rate must be a number from 8000 to 768000" },
                              BadOptionCase{ "blockZero", [] (auto& o) { o.blockSize = 0; }, 0.0, "--block must be a whole number from 1 to 16384" },
                              BadOptionCase{ "blockHuge", [] (auto& o) { o.blockSize = 1 << 30; }, 0.0, "--block must be a whole number from 1 to 16384" },
                              BadOptionCase{ "threeChannels", [] (auto& o) { o.numOutputChannels = 3; }, 0.0, "the channel count must be 1 or 2" },
                              BadOptionCase{ "bpmNaN", [] (auto& o) { o.bpm = nan; }, 0.0, "--bpm must be a number from 1 to 999" },
                              BadOptionCase{ "tailHuge", [] (auto& o) { o.tailSeconds = 1.0e12; }, 0.0, "--tail must be a number of seconds from 0 to 3600" },
                              BadOptionCase{ "tailNegative", [] (auto& o) { o.tailSeconds = -1.0; }, 0.0, "--tail must be a number of seconds from 0 to 3600" },
                              BadOptionCase{ "tailNaN", [] (auto& o) { o.tailSeconds = nan; }, 0.0, "--tail must be a number of seconds from 0 to 3600" },
                              BadOptionCase{ "midiTooLong", [] (auto& o) { o.tailSeconds = 1.0; }, 3600.0, "the MIDI and the tail together must be at most an hour long" }),
                          [] (const auto& p) { return std::string (p.param.label); });
} // namespace
