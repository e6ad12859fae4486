// The factory presets through the offline renderer, as a producer measures them: a sampled
// preset is heard (the render waits for its instruments and samples), one whose sounds are not
// installed says which, every preset's chords peak at or below -1 dBFS and their loudness lies
// within 10 dB across the presets.

#include "FactoryFixtures.h"
#include "OfflineRenderer.h"

#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "library/PresetManager.h"
#include "library/factory/FactoryContent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace
{
using namespace orvelle::factorytest;
constexpr double rate = 48000.0;

/** The palette keys: the white keys from middle C play chords 1 to 7. */
constexpr int paletteKeys[] { 60, 62, 64, 65, 67, 69, 71 };
constexpr double held = 2.0, gap = 0.5;

orvelle::render::RenderOptions presetRender (const juce::File& preset)
{
    orvelle::render::RenderOptions options;
    options.sampleRate = rate;
    options.blockSize = 512;
    options.tailSeconds = 0.5;
    options.presetFile = preset;
    options.makeProcessor = [] { return std::make_unique<PluginProcessor> (false, brc::EngineOptions {}); };
    return options;
}

/** The first `count` palette chords from their keys at that velocity, each held for 2 s, one
    after the other with a gap. */
juce::MidiMessageSequence chords (int count, int velocity = 100)
{
    juce::MidiMessageSequence sequence;

    for (int c = 0; c < count; ++c)
    {
        const double start = c * (held + gap);
        sequence.addEvent (juce::MidiMessage::noteOn (1, paletteKeys[c], (juce::uint8) velocity), start);
        sequence.addEvent (juce::MidiMessage::noteOff (1, paletteKeys[c]), start + held);
    }

    sequence.updateMatchedPairs();
    return sequence;
}

double dB (double gain) { return juce::Decibels::gainToDecibels (gain, -200.0); }

const brc::factory::PresetRecipe& recipeNamed (const juce::String& name)
{
    for (const auto& recipe : brc::factory::presetRecipes())
        if (recipe.name == name)
            return recipe;

    throw std::runtime_error ("no recipe " + name.toStdString());
}

// Presets of every kind of sampled source: the multi-sample instruments (piano, guitar, choir)
// and the single samples. Started before their samples arrived, they once rendered silent.
TEST (FactoryRender, SampledPresetsAreHeardFromTheFirstChord)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;

    for (const auto* name : { "Concert Grand", "Nylon Strum", "Frozen Choir", "Kalimba Garden" })
    {
        SCOPED_TRACE (name);
        const auto result = orvelle::render::render (presetRender (presetFile (recipeNamed (name))), chords (1));
        ASSERT_TRUE (result.ok()) << result.error;
        EXPECT_TRUE (result.warnings.isEmpty()) << result.warnings.joinIntoString ("\n");
        EXPECT_GT (dB (rmsOf (result.audio, 0.0, held, rate)), -30.0) << "the chord sounds";
    }
}

/** The share of the audio's energy (left channel, from..to seconds) that lies within a
    quarter tone of the partials of the MIDI pitch. */
double shareAtPartialsOf (const juce::AudioBuffer<float>& audio, double from, double to, int pitch)
{
    const int order = 14, size = 1 << order;
    const int start = (int) (from * rate);
    const int length = juce::jmin (size, (int) ((to - from) * rate));
    std::vector<float> data ((size_t) (2 * size), 0.0f);

    for (int i = 0; i < length; ++i)
        data[(size_t) i] = audio.getSample (0, start + i) * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) length));

    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());
    const double f0 = 440.0 * std::pow (2.0, (pitch - 69) / 12.0);
    double near = 0.0, all = 0.0;

    for (int bin = 1; bin < size / 2; ++bin)
    {
        const double hz = bin * rate / size, energy = (double) data[(size_t) bin] * data[(size_t) bin];
        const double partial = std::round (hz / f0);
        all += energy;

        if (partial >= 1.0 && std::abs (12.0 * std::log2 (hz / (partial * f0))) < 0.5)
            near += energy;
    }

    return all > 0.0 ? near / all : 0.0;
}

// Keys as played (the renderer's option for training data): a palette key sounds its own note
// alone, where the chord step plays the palette's chord from it.
TEST (FactoryRender, KeysAsPlayedSoundEachKeysOwnNote)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    auto options = presetRender (presetFile (recipeNamed ("Glass Keys")));
    const auto asChord = orvelle::render::render (options, chords (1));
    options.keysAsPlayed = true;
    const auto asPlayed = orvelle::render::render (options, chords (1));
    ASSERT_TRUE (asChord.ok() && asPlayed.ok()) << asChord.error << asPlayed.error;

    EXPECT_GT (dB (rmsOf (asPlayed.audio, 0.0, held, rate)), -40.0) << "the key sounds";
    EXPECT_GT (shareAtPartialsOf (asPlayed.audio, 0.2, 1.5, paletteKeys[0]), 0.9);
    EXPECT_LT (shareAtPartialsOf (asChord.audio, 0.2, 1.5, paletteKeys[0]), 0.6) << "the palette's chord plays other notes";
}

// Without the instrument or the sample it names, a preset renders what it can and the render
// says what it lacked, each by name and once.
TEST (FactoryRender, APresetWhoseSoundsAreNotInstalledNamesThem)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    const auto folder = orvelle::test::makeFreshFolder ("missing-sounds");

    // "Frozen Choir": layer A plays an instrument, layer B a single sample.
    auto xml = juce::parseXML (presetFile (recipeNamed ("Frozen Choir")));
    ASSERT_NE (xml, nullptr);
    auto preset = juce::ValueTree::fromXml (*xml);
    auto instrument = preset.getChildWithName ("INSTRUMENTA");
    auto sample = preset.getChildWithName ("SIMPLERB").getChildWithName ("SAMPLE");
    ASSERT_TRUE (instrument.isValid() && sample.isValid());
    EXPECT_EQ (instrument.getProperty ("name").toString(), "Choir Aahs") << "the preset records the name with the uuid";
    EXPECT_EQ (sample.getProperty ("name").toString(), "Synth Voice C4");

    instrument.setProperty ("uuid", juce::Uuid().toString(), nullptr).setProperty ("name", "Glass Harmonium", nullptr);
    sample.setProperty ("sampleUuid", juce::Uuid().toString(), nullptr).setProperty ("name", "Lost Bell", nullptr);
    const auto file = folder.getChildFile ("missing.preset");
    ASSERT_TRUE (file.replaceWithText (preset.toXmlString()));

    const auto result = orvelle::render::render (presetRender (file), chords (1));
    ASSERT_TRUE (result.ok()) << result.error;
    EXPECT_EQ (result.warnings, juce::StringArray ({ "could not load layer A: instrument \"Glass Harmonium\"",
                                                     "could not load layer B: sample \"Lost Bell\"" }));

    // An oscillator preset names nothing, whatever its unplayed layers' elements hold.
    const auto plain = orvelle::render::render (presetRender (presetFile (recipeNamed ("Airy Octaves"))), chords (1));
    ASSERT_TRUE (plain.ok()) << plain.error;
    EXPECT_TRUE (plain.warnings.isEmpty()) << plain.warnings.joinIntoString ("\n");
}

/** "Frozen Choir" with its instrument (layer A) and its single sample (layer B) pointed at
    uuids the library does not hold, under the names "Glass Harmonium" and "Lost Bell". */
juce::File presetWithMissingSounds (const juce::File& folder)
{
    auto xml = juce::parseXML (presetFile (recipeNamed ("Frozen Choir")));
    auto preset = juce::ValueTree::fromXml (*xml);
    preset.getChildWithName ("INSTRUMENTA").setProperty ("uuid", juce::Uuid().toString(), nullptr).setProperty ("name", "Glass Harmonium", nullptr);
    preset.getChildWithName ("SIMPLERB").getChildWithName ("SAMPLE").setProperty ("sampleUuid", juce::Uuid().toString(), nullptr).setProperty ("name", "Lost Bell", nullptr);
    const auto file = folder.getChildFile ("missing.preset");
    file.replaceWithText (preset.toXmlString());
    return file;
}

// In the instrument, the preset says what it lacks once its loads have ended: one message with
// every missing name, never repeated; a preset whose sounds are all there says nothing.
TEST (MissingSounds, APresetSaysOnceWhichOfItsSoundsAreMissing)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    const auto file = presetWithMissingSounds (orvelle::test::makeFreshFolder ("missing-notice"));
    PluginProcessor processor (false, brc::EngineOptions {});
    auto& engine = processor.getEngine();
    juce::StringArray notices;
    engine.setMissingSoundsNotifier ([&] (const juce::String& title, const juce::String& text) { notices.add (title + ": " + text); });

    // The start-up preset has nothing missing.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! engine.areSoundsLoading(); }));
    orvelle::test::runTimersFor (300);
    EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");

    ASSERT_TRUE (engine.getPresetManager().loadPresetSync (file));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! notices.isEmpty(); }));
    orvelle::test::runTimersFor (300);
    ASSERT_EQ (notices.size(), 1) << "said once";
    EXPECT_TRUE (notices[0].startsWith ("Missing Sounds: ")) << notices[0];
    EXPECT_TRUE (notices[0].contains ("layer A: instrument \"Glass Harmonium\"")) << notices[0];
    EXPECT_TRUE (notices[0].contains ("layer B: sample \"Lost Bell\"")) << notices[0];

    ASSERT_TRUE (engine.getPresetManager().loadPresetSync (presetFile (recipeNamed ("Concert Grand"))));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return engine.getLastMissingSounds().isEmpty(); }));
    orvelle::test::runTimersFor (300);
    EXPECT_EQ (notices.size(), 1) << notices.joinIntoString ("\n");
    engine.setMissingSoundsNotifier ({});
}

// The factory levels, as a producer measures them through the renderer. Loudness: chord 1 from
// its palette key at velocity 100, its RMS over the 2 s it is held; across every preset it lies
// within 10 dB. The table printed is what the presets' trims were set from.
TEST (FactoryLevels, TheLoudnessOfChordOneLiesWithinTenDecibelsAcrossThePresets)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    double quietest = 1.0e9, loudest = -1.0e9;
    juce::String quietestName, loudestName;

    for (const auto& recipe : brc::factory::presetRecipes())
    {
        SCOPED_TRACE (recipe.name);
        const auto result = orvelle::render::render (presetRender (presetFile (recipe)), chords (1, 100));
        ASSERT_TRUE (result.ok()) << result.error;
        ASSERT_TRUE (result.warnings.isEmpty()) << result.warnings.joinIntoString ("\n");

        const auto loudness = dB (rmsOf (result.audio, 0.0, held, rate));
        std::cout << "loudness " << recipe.name.paddedRight (' ', 22) << juce::String (loudness, 1) << " dB RMS (peak "
                  << juce::String (dB (peakOf (result.audio)), 1) << " dBFS)\n";

        if (loudness < quietest)
            quietest = loudness, quietestName = recipe.name;

        if (loudness > loudest)
            loudest = loudness, loudestName = recipe.name;
    }

    EXPECT_LE (loudest - quietest, 10.0) << loudestName << " at " << loudest << " dB, " << quietestName << " at " << quietest << " dB";
}

class FactoryLevelPeaks : public ::testing::TestWithParam<const char*>
{
};

// Peaks: each of the palette's seven chords from its key at full velocity (the loudest a
// keyboard plays), held for 2 s; none reaches the limiter's ceiling: every peak at or below
// -1 dBFS. One pack per test, so that the packs render side by side.
TEST_P (FactoryLevelPeaks, EveryChordAtFullVelocityPeaksAtOrBelowMinusOneDecibel)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;

    for (const auto& recipe : brc::factory::presetRecipes())
    {
        if (recipe.pack != GetParam())
            continue;

        SCOPED_TRACE (recipe.name);
        const auto result = orvelle::render::render (presetRender (presetFile (recipe)), chords (7, 127));
        ASSERT_TRUE (result.ok()) << result.error;
        ASSERT_TRUE (result.warnings.isEmpty()) << result.warnings.joinIntoString ("\n");
        ASSERT_TRUE (allFinite (result.audio));

        const auto peak = dB (peakOf (result.audio));
        std::cout << "peak " << recipe.name.paddedRight (' ', 22) << juce::String (peak, 1) << " dBFS\n";
        EXPECT_LE (peak, -1.0) << "a chord reaches the limiter's ceiling";
    }
}

INSTANTIATE_TEST_SUITE_P (Packs, FactoryLevelPeaks, ::testing::Values ("Orvelle Starter", "Studio Instruments", "Textures After Dark"),
                          [] (const auto& suite) { return juce::String (suite.param).removeCharacters (" ").toStdString(); });
} // namespace
