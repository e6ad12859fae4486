// The factory content the install step puts into a fresh data folder: every generated preset
// loads, holds every parameter of this build, and sounds.

#include "LibraryFixtures.h"

#include "../core/EngineTestRig.h"
#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "library/factory/FactoryContent.h"
#include "params/ParameterManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::librarytest;

TEST (FactoryContent, EveryGeneratedPresetLoadsAndSounds)
{
    ScopedDataFolder data;
    const auto target = data.get().getChildFile ("generated");
    juce::String error;
    juce::StringArray written;
    ASSERT_TRUE (brc::factory::writeFactoryContent (target, error, &written)) << error;

    const auto pack = target.getChildFile ("Presets").getChildFile (brc::factory::packTitle);
    EXPECT_TRUE (pack.getChildFile ("pack.xml").existsAsFile());
    const auto presetFiles = pack.findChildFiles (juce::File::findFiles, false, "*.preset");
    EXPECT_GE (presetFiles.size(), 4);
    EXPECT_LE (presetFiles.size(), 8);

    juce::Array<juce::File> all (presetFiles);
    all.add (target.getChildFile ("Extras").getChildFile ("Default.preset"));

    orvelle::enginetest::EngineRig rig (false, brc::EngineOptions {});
    const int numParams = (int) rig.engine().getParameterManager().getAllParams().size();

    for (const auto& file : all)
    {
        const auto tree = brc::readPresetTree (file);
        ASSERT_TRUE (tree.hasType (brc::ids::PRESET)) << file.getFileName();
        EXPECT_EQ (tree.getProperty (brc::ids::name).toString(), file.getFileNameWithoutExtension());
        EXPECT_EQ (tree.getChildWithName (brc::ids::PARAMS).getNumChildren(), numParams) << file.getFileName();

        ASSERT_TRUE (rig.presets().loadPresetSync (file)) << file.getFileName();
        rig.processor.prepareToPlay (48000.0, 512);

        // Each preset brings the starter chords: the seven triads of C major on the palette keys.
        auto& palette = rig.engine().getChordManager().getPalette();
        ASSERT_EQ (palette.size(), 7) << file.getFileName();
        juce::StringArray names;
        for (auto* chord : palette.getObjects())
            names.add (chord->state.getProperty (brc::ids::chord_name).toString());
        EXPECT_EQ (names.joinIntoString (" "), "C Dm Em F G Am Bdim") << file.getFileName();

        juce::AudioBuffer<float> buffer (2, 512);
        double loudestBlock = 0.0;

        for (int b = 0; b < 200; ++b) // about two seconds: the slowest attack is over by then
        {
            juce::MidiBuffer midi;

            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            buffer.clear();
            rig.processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << file.getFileName();

            loudestBlock = std::max (loudestBlock, (double) buffer.getRMSLevel (0, 0, 512));
        }

        EXPECT_GT (loudestBlock, 0.01) << file.getFileName() << " is silent";

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        for (int b = 0; b < 400; ++b)
        {
            buffer.clear();
            rig.processor.processBlock (buffer, off);
            off.clear();
        }
    }

    // The default preset: layer 1 plays the analog synth through an open filter.
    ASSERT_TRUE (rig.presets().loadPresetSync (target.getChildFile ("Extras/Default.preset")));
    EXPECT_EQ (rig.param ("Synth-AnalogOscillator1-On").get(), 1.0f);
    EXPECT_EQ (rig.param ("Synth-Engines1-On").get(), 1.0f);
    EXPECT_GE (rig.param ("Synth-AnalogFilter1-Cutoff").get(), 19000.0f);
}
} // namespace
