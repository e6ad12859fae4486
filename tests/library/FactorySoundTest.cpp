// The factory content played: every preset loaded from a freshly installed data folder sounds on
// a chord, clean and below full scale, each of its macros changes that sound, and no two presets
// sound alike; every instrument plays every note of its range without a gap and passes its loop
// points without a click; every palette plays its chords from the palette keys.

#include "FactoryFixtures.h"

#include "chords/ChordManager.h"
#include "core/CheckedXml.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "library/ContentFolder.h"
#include "library/InstallFolder.h"
#include "library/factory/FactoryPalettes.h"
#include "library/instruments/InstrumentManager.h"
#include "params/AudioParam.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
using namespace orvelle::factorytest;
// Goes to every render and seconds-to-samples conversion below. The rmsOf calls that leave out the
// rate fall back on their default of 48000, so the two values must stay equal or those calls would
// measure the wrong stretch.
constexpr double rate = 48000.0;

/** Loads a factory preset and switches the chord step off, so the test chord's own notes sound. */
bool loadForChord (PluginProcessor& processor, const juce::File& file)
{
    if (! brc::factory::loadPresetAndWait (processor, file))
        return false;

    // Comes after the load so that it holds whatever chord mode the preset brings with it.
    processor.getEngine().getChordManager().setChordMode (false);
    return true;
}

juce::AudioBuffer<float> playChord (PluginProcessor& processor)
{
    // Renders exactly the 1 s that a fingerprint looks at. The keys go up at 0.8 s, so the last
    // 0.2 s hold the release.
    return brc::factory::renderNotes (processor, testChord(), testChordSeconds, rate);
}

//==============================================================================
/** One half of a pack's presets (the first or the second seven, in recipe order). */
struct PackHalf
{
    // Must match the recipes' pack text exactly, as the test picks its presets by comparing the
    // two.
    const char* pack;
    // 0 takes the pack's recipes 0 to 6, 1 takes everything from recipe 7 on.
    int half;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PackHalf. Failures then show the pack and half instead of raw bytes.
void PrintTo (const PackHalf& p, std::ostream* os) { *os << p.pack << " " << p.half; }

class FactoryPackSound : public ::testing::TestWithParam<PackHalf>
{
};

TEST_P (FactoryPackSound, EveryPresetSoundsOnAChordAndEachMacroChangesIt)
{
    // Comes before the processor is built: the call also sets the content folder's environment
    // variable and fills the data folder. Each test makes it for itself, since a test may run
    // alone in its process.
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    PluginProcessor processor (false, brc::EngineOptions {});
    int index = 0;

    for (const auto& recipe : brc::factory::presetRecipes())
    {
        if (recipe.pack != GetParam().pack)
            continue;

        // The index counts only this pack's recipes, because it moves on after the pack check. The
        // seventh recipe has index 6: 6 < 7 is true, so half 0 keeps it and half 1 skips it. The
        // eighth has index 7 and goes the other way.
        if ((index++ < 7) != (GetParam().half == 0))
            continue;

        SCOPED_TRACE (recipe.name);
        // A failed load ends the whole test, not just this preset: the processor would otherwise
        // go on with an unknown state and every later comparison would mean nothing.
        ASSERT_TRUE (loadForChord (processor, presetFile (recipe))) << "its instruments and samples load";

        const auto plain = playChord (processor);
        ASSERT_TRUE (allFinite (plain));
        EXPECT_LT (peakOf (plain), 1.0) << "below full scale";
        // The window leaves out the first 50 ms of attack and stops where the keys are released.
        // An RMS of 0.01 is -40 dBFS.
        EXPECT_GT (rmsOf (plain, 0.05, 0.8), 0.01) << "it sounds";
        const auto reference = fingerprintOf (plain, rate);

        for (const auto* macro : { "macroA", "macroB" })
        {
            auto* param = processor.getEngine().getParam (macro);
            ASSERT_NE (param, nullptr);

            // As the macro knob moves it: its targets follow.
            param->setValueAndStore (1.0f, brc::ParamChangeSource::control);
            const auto moved = playChord (processor);
            // Back to 0 before anything is judged, so that macroB is heard without macroA's
            // effect.
            param->setValueAndStore (0.0f, brc::ParamChangeSource::control);

            EXPECT_TRUE (allFinite (moved)) << macro;
            EXPECT_LT (peakOf (moved), 1.0) << macro;
            // Fingerprints are relative to their own mean and so blind to a plain change of
            // volume, which is why the level is measured separately. Either measure may pass the
            // 0.5 dB mark: an RMS going from 0.100 to 0.106 is a change of about 0.51 dB and is
            // enough by itself.
            const auto levelChange = std::abs (juce::Decibels::gainToDecibels (rmsOf (moved, 0.05, 0.8) / rmsOf (plain, 0.05, 0.8)));
            EXPECT_GT (juce::jmax (levelChange, distance (reference, fingerprintOf (moved, rate))), 0.5)
                << macro << " (" << recipe.macros[std::string (macro) == "macroA" ? 0 : 1].label << ") changes the sound";
        }
    }
}

// The last argument builds the test names, which GoogleTest wants unique and made of letters,
// digits and underscores. "Orvelle Starter" with half 0 becomes "OrvelleStarter1".
INSTANTIATE_TEST_SUITE_P (Packs, FactoryPackSound,
                          ::testing::Values (PackHalf { "Orvelle Starter", 0 }, PackHalf { "Orvelle Starter", 1 },
                                             PackHalf { "Studio Instruments", 0 }, PackHalf { "Studio Instruments", 1 },
                                             PackHalf { "Textures After Dark", 0 }, PackHalf { "Textures After Dark", 1 }),
                          [] (const auto& suite)
                          { return juce::String (suite.param.pack).removeCharacters (" ").toStdString() + std::to_string (suite.param.half + 1); });

TEST (FactorySound, NoTwoPresetsSoundAlikeOnTheSameChord)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    PluginProcessor processor (false, brc::EngineOptions {});
    // Holds just the fingerprints, so the audio of each preset can go as soon as it is measured.
    std::vector<std::pair<juce::String, Fingerprint>> prints;

    for (const auto& recipe : brc::factory::presetRecipes())
    {
        ASSERT_TRUE (loadForChord (processor, presetFile (recipe))) << recipe.name;
        prints.emplace_back (recipe.name, fingerprintOf (playChord (processor), rate));
    }

    double closest = 1.0e9;
    juce::String pair;

    // Starting j at i + 1 compares each pair once and no preset with itself: three presets give
    // 0-1, 0-2 and 1-2.
    for (size_t i = 0; i < prints.size(); ++i)
        for (size_t j = i + 1; j < prints.size(); ++j)
            if (const auto d = distance (prints[i].second, prints[j].second); d < closest)
            {
                closest = d;
                pair = prints[i].first + " and " + prints[j].first;
            }

    // Checking the closest pair is enough, since all others lie further apart. Two presets that
    // differ in volume alone have a distance near 0 and fail here.
    EXPECT_GT (closest, 1.0) << pair << " are the closest pair";
}

//==============================================================================
/** One factory instrument: its mapping as written by the render script. */
struct Zone
{
    // Key and velocity limits are inclusive at both ends, as the coverage check below reads them.
    int root, lo, hi, loVel, hiVel;
    bool looped;
    // A fraction of the sample's length, not a sample index or a time. The loop runs from there to
    // the sample's end.
    double loopStart;
    juce::File file;
};

std::vector<Zone> zonesOf (const juce::File& mapping)
{
    // Stays empty if the mapping does not parse or has no GROUPS element, so callers have to check
    // for that before they rely on a zone.
    std::vector<Zone> zones;

    // Flattens the groups into one list. Every child of a group is taken as a zone whatever its
    // tag, a missing number reads as 0, and sample paths are resolved against the mapping's own
    // folder.
    if (auto xml = brc::CheckedXml::parseFile (mapping))
        if (auto* groups = xml->getChildByName ("GROUPS"))
            for (auto* group : groups->getChildIterator())
                for (auto* s : group->getChildIterator())
                    zones.push_back ({ s->getIntAttribute ("rootNote"), s->getIntAttribute ("loNote"), s->getIntAttribute ("hiNote"),
                                       s->getIntAttribute ("loVel"), s->getIntAttribute ("hiVel"), s->getBoolAttribute ("loopEnabled"),
                                       s->getDoubleAttribute ("loopStart"),
                                       mapping.getParentDirectory().getChildFile (s->getStringAttribute ("path")) });

    return zones;
}

struct InstrumentCase
{
    // Becomes part of the test's name, so no spaces or slashes.
    const char* name;
    // Relative to the Instruments folder of the content folder.
    const char* folder;
};

void PrintTo (const InstrumentCase& c, std::ostream* os) { *os << c.name; }

class FactoryInstrument : public ::testing::TestWithParam<InstrumentCase>
{
protected:
    /** An instance playing only this instrument, plainly: layer 1's multi-sampler through an open
        filter and a flat envelope, layer 2 and the effects off. */
    bool prepare (PluginProcessor& processor, const juce::String& uuid)
    {
        // Gives every instrument the same starting state. The changes below are made on top of it
        // and would be lost if the load came later.
        if (! brc::factory::loadPresetAndWait (processor, brc::InstallFolder::get().getChildFile ("Extras/Default.preset")))
            return false;

        auto& engine = processor.getEngine();
        engine.getChordManager().setChordMode (false);

        // The list pointer may be null, hence the check in the loop's condition. Taking out the
        // first effect until none is left avoids indices that shift with each removal.
        for (auto* list : { engine.getFXManager().getFXList (juce::String ("MasterFx-MasterFx0")) })
            while (list != nullptr && ! list->getFXs().empty())
                list->removeFx (0);

        // Values are in each parameter's own units, not scaled to 0..1, as the cutoff of 20000
        // shows. The ids must be spelled as the engine knows them, because the looked-up parameter
        // is used at once.
        for (const auto& [id, value] : std::vector<std::pair<const char*, float>> {
                 { "Synth-Engines1-Selected", 0.0f }, { "Synth-Engines1-On", 1.0f }, { "Synth-Engines2-On", 0.0f },
                 { "Synth-AnalogFilter1-Cutoff", 20000.0f }, { "Synth-AnalogFilter1-Keyfollow", 0.0f }, { "Synth-ADSR3-Level", 0.0f },
                 { "Synth-ADSR1-Attack", 0.001f }, { "Synth-ADSR1-Decay", 10.0f }, { "Synth-ADSR1-Sustain", 1.0f },
                 { "Synth-ADSR1-Release", 0.05f }, { "Synth-ADSR2-Level", 0.0f } })
            engine.getParam (id)->setValueAndStore (value, brc::ParamChangeSource::control);

        auto* instruments = engine.getInstrumentManager ("Instrument-A");
        instruments->loadInstrumentWithUuid (uuid);
        // Loading goes on in the background, so the wait of up to 60 s comes first. That the
        // manager is idle does not tell which instrument it holds, so the uuid is compared too.
        // The order of the terms matters: the null check guards the dereference after it.
        return instruments->waitUntilIdle (60000) && instruments->getCurrentInstrument() != nullptr
            && instruments->getCurrentInstrument()->getUuid().toString() == uuid && instruments->getCurrentMapping() != nullptr;
    }
};

TEST_P (FactoryInstrument, PlaysEveryNoteOfItsRangeWithoutAGap)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    const auto folder = brc::ContentFolder::get().getChildFile ("Instruments").getChildFile (GetParam().folder);
    const auto zones = zonesOf (folder.getChildFile ("mapping.xml"));
    // Without zones the lowest and highest keys below would keep their starting values of 127 and
    // 0, and there would be no note to play.
    ASSERT_FALSE (zones.empty()) << folder.getFullPathName();
    EXPECT_TRUE (folder.getChildFile ("preview.aif").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("instrument.svg").existsAsFile());

    // Every velocity layer covers the keyboard once: no two zones overlap, none is missing.
    int lowest = 127, highest = 0;

    for (const auto& z : zones)
    {
        // The range played is taken from the root notes, not from the zones' limits: the outer
        // zones have to stretch to keys 0 and 127 to pass the coverage check, far beyond the
        // recorded notes.
        lowest = std::min (lowest, z.root);
        highest = std::max (highest, z.root);
        EXPECT_TRUE (z.file.existsAsFile()) << z.file.getFullPathName();
    }

    for (int note = 0; note < 128; ++note)
        for (const int velocity : { 1, 64, 100, 127 })
        {
            // 0 means a hole in the mapping, 2 an overlap: zones 60-64 and 64-67 would both count
            // for note 64. Velocity 0 is not tried, since MIDI reads such a note-on as a note-off.
            int covering = 0;

            for (const auto& z : zones)
                covering += (note >= z.lo && note <= z.hi && velocity >= z.loVel && velocity <= z.hiVel) ? 1 : 0;

            EXPECT_EQ (covering, 1) << "note " << note << " velocity " << velocity;
        }

    PluginProcessor processor (false, brc::EngineOptions {});
    const auto uuid = juce::XmlDocument::parse (folder.getChildFile ("mapping.xml"))->getStringAttribute ("uuid");
    ASSERT_TRUE (prepare (processor, uuid));

    // Every key of the range, one after another: each sounds at once and keeps sounding while
    // held (no silent key, no hole in a note).
    constexpr double step = 0.3, held = 0.22;
    // Each key gets a slot of 0.3 s and is held for 0.22 s of it. With a lowest key of 36, key 38
    // sounds from 0.6 to 0.82 s, and the 80 ms left over let it fade under the short release set
    // in prepare.
    std::vector<brc::factory::OfflineNote> notes;

    for (int note = lowest; note <= highest; ++note)
        notes.push_back ({ step * (note - lowest), step * (note - lowest) + held, note, 100 });

    const auto audio = brc::factory::renderNotes (processor, notes, step * (highest - lowest + 1), rate);
    ASSERT_TRUE (allFinite (audio));
    EXPECT_LT (peakOf (audio), 1.0);

    for (const auto& n : notes)
    {
        // The first 10 ms are left to the attack. 0.0005 is about -66 dBFS, low enough for a soft
        // or quickly fading note but not for silence.
        EXPECT_GT (rmsOf (audio, n.start + 0.01, n.end, rate), 0.0005) << "note " << n.key << " is silent";

        // A hole is a stretch much quieter than both what came before and what comes after it;
        // an attack that swells or a note that dies away is none.
        std::vector<double> windows;

        // Windows of 30 ms hold two periods of the lowest note: their level does not waver
        // with the phase of the wave.
        for (double t = n.start; t + 0.03 <= n.end; t += 0.01)
            windows.push_back (rmsOf (audio, t, t + 0.03, rate));

        // The first and last windows are left out because they have no neighbour on one side.
        // Writing i + 1 < size also keeps the unsigned arithmetic from wrapping when there are no
        // windows.
        for (size_t i = 1; i + 1 < windows.size(); ++i)
        {
            const auto before = *std::max_element (windows.begin(), windows.begin() + (long) i);
            const auto after = *std::max_element (windows.begin() + (long) i + 1, windows.end());
            // The quieter side sets the limit. With 0.1 before and 0.08 after, a window must
            // exceed 0.02. In a dying note with 0.1 before and 0.02 after, 0.005 is enough, so a
            // natural decay passes.
            EXPECT_GT (windows[i], 0.25 * std::min (before, after)) << "a gap in note " << n.key << " at " << 0.01 * (double) i << " s";
        }
    }
}

TEST_P (FactoryInstrument, PassesItsLoopPointsWithoutAClick)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    const auto folder = brc::ContentFolder::get().getChildFile ("Instruments").getChildFile (GetParam().folder);
    const auto zones = zonesOf (folder.getChildFile ("mapping.xml"));
    std::vector<Zone> looped;

    for (const auto& z : zones)
        if (z.looped)
            looped.push_back (z);

    // Also guards the pick of a middle zone further down, which needs at least one looped zone.
    if (looped.empty())
    {
        // A sound that dies away is not looped: its samples hold the whole decay.
        for (const auto& z : zones)
            EXPECT_FALSE (z.looped);

        return;
    }

    juce::AudioFormatManager formats;
    // Without registered formats no reader could be created for any sample.
    formats.registerBasicFormats();

    // In every looped sample the seam is continuous: playing on from the loop's end into its
    // start steps no further than the sound itself does around it.
    for (const auto& z : looped)
    {
        SCOPED_TRACE (z.file.getFileName());
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (z.file));
        ASSERT_NE (reader, nullptr);
        const int n = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> x ((int) reader->numChannels, n);
        reader->read (&x, 0, n, 0, true, true);
        // With 96000 samples and a loop start of 0.5 the loop begins at sample 48000 and is 48000
        // samples long.
        const int start = (int) ((float) n * (float) z.loopStart);
        ASSERT_GT (start, 1000);
        // Together with the check above this makes the sample longer than 25000 samples, so the
        // loop below can start 2000 samples before the end without a negative index.
        ASSERT_GT (n - start, (int) (0.5 * rate)) << "a loop of at least half a second";

        for (int ch = 0; ch < x.getNumChannels(); ++ch)
        {
            const auto* s = x.getReadPointer (ch);
            double typical = 0.0;

            for (int i = n - 2000; i < n - 1; ++i)
                typical = std::max (typical, (double) std::abs (s[i + 1] - s[i]));

            // From the last sample the loop jumps to s[start]. That jump may be half as large
            // again as the largest step near the end: 0.02 allows 0.03. The floor of 0.001 keeps a
            // very quiet ending, say with steps of 0.0002, from making the limit too strict.
            EXPECT_LE (std::abs (s[start] - s[n - 1]), std::max (1.5 * typical, 1.0e-3));
        }
    }

    // Through the instrument: a held note passes the seam twice, and the output never jumps
    // there more than it moves anywhere else in the sustain.
    PluginProcessor processor (false, brc::EngineOptions {});
    const auto uuid = juce::XmlDocument::parse (folder.getChildFile ("mapping.xml"))->getStringAttribute ("uuid");
    ASSERT_TRUE (prepare (processor, uuid));
    const auto& z = looped[looped.size() / 2];
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (z.file));
    ASSERT_NE (reader, nullptr);
    // In seconds by the file's own rate, which need not be the render's. These times hold in the
    // output only because the note played is the zone's root, where the sample runs at its
    // original speed.
    const double length = (double) reader->lengthInSamples / reader->sampleRate;
    const double loopStart = length * z.loopStart, loopLength = length - loopStart;
    // For a sample of 3 s looping from 1 s, the loop lasts 2 s and the render 7.4 s, with seams at
    // 3, 5 and 7 s.
    const double seconds = length + 2.2 * loopLength;
    // The velocity in the middle of the zone's range makes sure that this zone is the one that
    // plays. The note is held to the very end, so no release falls into the measurement.
    const auto audio = brc::factory::renderNotes (processor, { { 0.0, seconds, z.root, (z.loVel + z.hiVel) / 2 } }, seconds, rate);
    ASSERT_TRUE (allFinite (audio));

    const auto* out = audio.getReadPointer (0);
    // Reads one sample past the end of its range, so that end must lie inside the buffer. An empty
    // range gives 0.
    auto largestStep = [out] (double from, double to)
    {
        double largest = 0.0;

        for (int i = (int) (from * rate); i < (int) (to * rate); ++i)
            largest = std::max (largest, (double) std::abs (out[i + 1] - out[i]));

        return largest;
    };

    // Measured within the first pass through the loop, 0.1 s away from its ends, so that neither
    // the attack nor a seam raises the limit the seams are held to.
    const double sustain = largestStep (loopStart + 0.1, length - 0.1);
    ASSERT_GT (sustain, 0.0) << "the note sounds";

    for (const double seam : { length, length + loopLength, length + 2.0 * loopLength })
    {
        // Keeps the 10 ms window around the seam, and the extra sample it reads, inside the
        // rendered audio.
        if (seam + 0.01 < seconds)
        {
            EXPECT_LE (largestStep (seam - 0.005, seam + 0.005), 1.5 * sustain) << "a click at " << seam << " s";
        }
    }
}

// Both FactoryInstrument tests run once per entry. The list is kept by hand, so a new instrument
// needs an entry here to have its range and loops checked.
INSTANTIATE_TEST_SUITE_P (Instruments, FactoryInstrument,
                          ::testing::Values (InstrumentCase { "GrandPiano", "Keys/Grand Piano" },
                                             InstrumentCase { "ElectricPiano", "Keys/Electric Piano" },
                                             InstrumentCase { "DrawbarOrgan", "Keys/Drawbar Organ" },
                                             InstrumentCase { "NylonGuitar", "Guitars/Nylon Guitar" },
                                             InstrumentCase { "StringEnsemble", "Strings/String Ensemble" },
                                             InstrumentCase { "ChoirAahs", "Voices/Choir Aahs" },
                                             InstrumentCase { "Vibraphone", "Mallets/Vibraphone" }),
                          [] (const auto& suite) { return std::string (suite.param.name); });

TEST (FactoryInstruments, TheBrowserListsEveryFactoryInstrumentUnderItsTags)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    PluginProcessor processor (false, brc::EngineOptions {});
    auto* instruments = processor.getEngine().getInstrumentManager ("Instrument-A");
    // Has the manager read the library before it is asked for instruments.
    instruments->refreshInstruments();

    const auto list = brc::CheckedXml::parseFile (brc::ContentFolder::get().getChildFile ("Instruments/factory.xml"));
    ASSERT_NE (list, nullptr);
    int listed = 0;

    for (auto* entry : list->getChildIterator())
    {
        ++listed;
        const auto found = instruments->getInstrumentWithUuid (juce::Uuid (entry->getStringAttribute ("uuid")));
        // Ends the test on a missing instrument, as the lines after it dereference the result.
        ASSERT_NE (found, nullptr) << entry->getStringAttribute ("name");
        EXPECT_EQ (found->getPrimaryTag(), entry->getStringAttribute ("primaryTag"));

        // Set once an entry with this uuid turns up under the tag that equals the instrument's
        // primary tag. Entries under other tags do not count.
        bool underTag = false;

        for (const auto& tag : instruments->getInstruments (true))
            for (const auto* item : tag->entries)
                underTag = underTag || (tag->name == found->getPrimaryTag() && item->uuid == found->getUuid().toString());

        EXPECT_TRUE (underTag) << found->getName();
    }

    // An empty or cut-down list would pass the loop above without a complaint, so a minimum is
    // asked for.
    EXPECT_GE (listed, 6);
    EXPECT_NE (instruments->getDefaultInstrument(), nullptr) << "the grand piano is the library's default instrument";
}

//==============================================================================
TEST (FactoryPalettes, EveryPalettePlaysItsChordsFromThePaletteKeys)
{
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    PluginProcessor processor (false, brc::EngineOptions {});
    ASSERT_TRUE (brc::factory::loadPresetAndWait (processor, brc::InstallFolder::get().getChildFile ("Extras/Default.preset")));
    auto& chords = processor.getEngine().getChordManager();
    constexpr int block = 512;

    for (const auto& recipe : brc::factory::paletteRecipes())
    {
        SCOPED_TRACE (recipe.name);
        ASSERT_TRUE (chords.loadPaletteFromPath (brc::factory::paletteRelativePath (recipe))) << "the installed palette file loads";
        chords.setChordMode (true);
        processor.prepareToPlay (rate, block);
        // The expected notes come from the recipe, the heard ones from the installed file, so the
        // comparison also covers what was written to disk.
        const auto voiced = brc::factory::voiceChords (recipe.chords);

        // The white keys from middle C play the seven chords in order.
        const int keys[] { 60, 62, 64, 65, 67, 69, 71 };

        for (int c = 0; c < 7; ++c)
        {
            SCOPED_TRACE (recipe.chords[c]);
            // A set, because a chord's notes may come in any order and may be struck again while
            // the key is held.
            std::set<int> heard;
            // Four beats at 120 BPM are 2 s, or 96000 samples, which gives 187 whole blocks of
            // 512. The key goes down in block 0 and up in block 187, and one more block runs so
            // that the chord has ended before the next key.
            const int blocks = (int) (4.0 * 60.0 / 120.0 * rate) / block;

            // The palette step alone, as the processor runs it each block (no audio is needed to
            // hear which notes it plays).
            for (int b = 0; b < blocks + 2; ++b)
            {
                juce::MidiBuffer midi;

                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, keys[c], (juce::uint8) 100), 0);

                if (b == blocks)
                    midi.addEvent (juce::MidiMessage::noteOff (1, keys[c]), 0);

                EventBuffer in;
                in.fromMidiBuffer (midi);

                for (const auto& event : chords.processMidi (in, (int) rate, block, 120.0))
                    if (event.isNoteOn())
                        heard.insert (event.data1);
            }

            const std::set<int> expected (voiced[(size_t) c].notes.begin(), voiced[(size_t) c].notes.end());
            // Equality works both ways: a missing note fails, and so does an extra one, such as
            // the key's own note when the chord does not contain it.
            EXPECT_EQ (heard, expected);
        }
    }
}
} // namespace
