// The randomiser's rules as tables: which ids the dice may roll, and the range of each kind of
// parameter, with the rows whose order matters (the first matching rule wins).

#include "params/RandomiseRules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{
// One row: an id and whether the dice may roll it. The id is a plain pointer to a string literal,
// which lives as long as the program, so rows can be copied freely while the tests are registered.
struct RandomisableCase
{
    const char* id;
    bool randomisable;
};

class RandomisableTest : public testing::TestWithParam<RandomisableCase> {};

// Runs once per row of the table below, so one wrong rule fails under the name of its id and
// leaves the other rows to report on their own.
TEST_P (RandomisableTest, Decides)
{
    EXPECT_EQ (brc::isRandomisableParam (GetParam().id), GetParam().randomisable) << GetParam().id;
}

// A row's position ends up in its test name, so a row inserted in the middle renames those after
// it. Pairs of similar ids pin the limits of a rule: "Synth-Sampler1-Vol" is refused while
// "InsertFx-InsertFx0-Noise1-Volume" passes, which a test for text contained in the key would get
// wrong.
INSTANTIATE_TEST_SUITE_P (
    Ids, RandomisableTest,
    testing::Values (
        // an EQ moves its bands only
        RandomisableCase { "MasterFx-MasterFx0-Eq1-Freq_1", true },
        RandomisableCase { "MasterFx-MasterFx0-Eq2-Gain_3", true },
        RandomisableCase { "MasterFx-MasterFx0-Eq1-Q_1", false },
        RandomisableCase { "MasterFx-MasterFx0-Eq1-Type_2", false },
        RandomisableCase { "MasterFx-MasterFx0-Eq1-DrywetA", false },
        RandomisableCase { "MasterFx-MasterFx0-Eq1-OutGain", false },
        RandomisableCase { "Synth-Eq1-Freq", true },
        // key follow: the sampler's only
        RandomisableCase { "Synth-Sampler1-Keyfollow", true },
        RandomisableCase { "Synth-Sampler2-Keyfollow", true },
        RandomisableCase { "Synth-Atmosphere1-Keyfollow", false },
        RandomisableCase { "Synth-AnalogFilter1-Keyfollow", false },
        // switches and settings
        RandomisableCase { "Synth-Engines1-On", false },
        RandomisableCase { "InsertFx-InsertFx0-Chorus1-On", false },
        RandomisableCase { "Synth-Engines2-Selected", false },
        RandomisableCase { "Synth-Sampler1-Bypass", false },
        RandomisableCase { "Synth-Engines1-Monopoly", false },
        RandomisableCase { "InsertFx-InsertFx0-TubeDistortion1-Model", false },
        RandomisableCase { "Synth-AnalogOscillator1-Num_osc", false },
        RandomisableCase { "Synth-AnalogOscillator1-Stack", false },
        RandomisableCase { "Synth-Sampler1-Vol", false },
        RandomisableCase { "Synth-AnalogOscillator1-Mix", false },
        RandomisableCase { "Modulation-Modulation0-Lfo1-Level", false },
        RandomisableCase { "Modulation-Modulation0-Lfo1-Hostsync", false },
        RandomisableCase { "Modulation-Modulation0-Lfo2-Speed_bpm", false },
        RandomisableCase { "Modulation-Modulation0-Lfo1-Retrigg", false },
        RandomisableCase { "Modulation-Modulation0-Lfo2-Bipolar", false },
        // only the key counts, exactly
        RandomisableCase { "InsertFx-InsertFx0-Chorus1-Juno_on", true },
        RandomisableCase { "MasterFx-MasterFx0-Eq1-On_1", false },
        RandomisableCase { "InsertFx-InsertFx0-Noise1-Volume", true },
        RandomisableCase { "Synth-Sampler1-on", true },
        RandomisableCase { "MasterFx-MasterFx0-Crossfader1-Level", false },
        // the layers stay in tune; effects may detune
        RandomisableCase { "Synth-AnalogOscillator1-Pitch", false },
        RandomisableCase { "Synth-Sampler2-Tune", false },
        RandomisableCase { "Synth-AnalogOscillator2-Detune", false },
        RandomisableCase { "MasterFx-MasterFx0-Shimmer1-Pitch", true },
        RandomisableCase { "MasterFx-MasterFx0-Reverb1-Detune", true },
        // filters never
        RandomisableCase { "Synth-AnalogFilter1-Cutoff", false },
        RandomisableCase { "Synth-AnalogFilter2-Resonance", false },
        // everything else
        RandomisableCase { "InsertFx-InsertFx0-Chorus1-Drywet", true },
        RandomisableCase { "Synth-ADSR1-Attack", true },
        RandomisableCase { "Synth-AnalogOscillator1-Octave", true }),
    // Names from the id: the default would print the pointer's bytes, which change from run to run
    // and so never match the name the test was listed under.
    [] (const testing::TestParamInfo<RandomisableCase>& testCase)
    {
        // Test names may hold only letters, digits and underscores, so each dash of the id becomes
        // an underscore. "Synth-Eq1-Freq" is row 6, counted from 0, and becomes
        // "Synth_Eq1_Freq_6". The cast matters because isalnum is undefined for a negative char.
        std::string name;
        for (const char* c = testCase.param.id; *c != 0; ++c)
            name += std::isalnum (static_cast<unsigned char> (*c)) ? *c : '_';
        // The index keeps names unique, which the framework demands: ids that differ only in
        // punctuation, or a row entered twice, would otherwise give the same name.
        return name + "_" + std::to_string (testCase.index);
    });

//==============================================================================
struct RangeCase
{
    // The rows also cover ids the dice would refuse on their own, such as
    // "Synth-AnalogOscillator1-Detune": a caller that asks for an exact id still has it rolled, so
    // its range must be defined.
    const char* id;
    // Scales how far a roll may stray from the default. The two Detune rows expect 0.25, the
    // others 1.
    float spread;
    // The limits are in the normalised 0 to 1 scale of the parameter, not in its own units.
    float min;
    float max;
    // Set for a value that may only land on one end or the other. Of the rows here, the sustains
    // of ADSR2 and ADSR5 have it.
    bool randomOnOff;
    // In the parameter's own units, unlike min and max: the waveshaper gain has a cap of 10 next
    // to a max of 1.
    float cap; // RandomiseRange::noCap for none
    // Any negative number means that there is no fixed value; the rows use -1. Zero would count as
    // a fixed value.
    float fixedValue;
    // When set, the draw covers the whole range evenly and ignores the default and the amount.
    bool uniform;
};

// Lets the framework show a row by its id in listings and failure messages. It is found by
// argument-dependent lookup, so it has to stay in the same namespace as RangeCase; without it the
// raw bytes of the struct, pointer included, would be printed.
void PrintTo (const RangeCase& c, std::ostream* os) { *os << c.id; }

constexpr float none = brc::RandomiseRange::noCap;

class RandomiseRangeTest : public testing::TestWithParam<RangeCase> {};

// Compares every field, so a row also proves what a rule leaves alone: an id that matches no rule
// must come back with spread 1, range 0 to 1, no cap and no fixed value.
TEST_P (RandomiseRangeTest, Matches)
{
    const auto& c = GetParam();
    const auto r = brc::getRandomiseRange (c.id);

    EXPECT_FLOAT_EQ (r.spread, c.spread);
    EXPECT_FLOAT_EQ (r.min, c.min);
    EXPECT_FLOAT_EQ (r.max, c.max);
    EXPECT_EQ (r.randomOnOff, c.randomOnOff);
    // Compared exactly, so a row without a cap must return the noCap constant itself and not
    // merely a number close to it.
    EXPECT_EQ (r.cap, c.cap);
    // Caps can be negative, as in the -8 and -10 rows, so the sign cannot tell whether there is
    // one.
    EXPECT_EQ (r.hasCap(), c.cap != none);
    EXPECT_FLOAT_EQ (r.fixedValue, c.fixedValue);
    EXPECT_EQ (r.hasFixedValue(), c.fixedValue >= 0.0f);
    EXPECT_EQ (r.uniform, c.uniform);
}

// Each special rule has a neighbour that just misses it. The first oscillator-style "Vol" row is
// capped at -8 while the sampler's is not, and "Drywet" under Synth keeps the full range while the
// effects' mixes are narrowed. When a rule is added or moved, a pair like this shows whether it
// now catches too much.
INSTANTIATE_TEST_SUITE_P (
    Ids, RandomiseRangeTest,
    testing::Values (
        RangeCase { "Synth-Sampler1-Keyfollow", 1, 0, 1, false, none, 1, false },
        RangeCase { "Synth-AnalogOscillator1-Detune", 0.25f, 0, 1, false, none, -1, false },
        RangeCase { "MasterFx-MasterFx0-Reverb1-Detune", 0.25f, 0, 1, false, none, -1, false },
        RangeCase { "Synth-AnalogOscillator2-Vol", 1, 0, 1, false, -8, -1, false },
        RangeCase { "Synth-Sampler1-Vol", 1, 0, 1, false, none, -1, false },
        RangeCase { "MasterFx-MasterFx0-Grains1-OutGain", 1, 0, 1, false, -10, -1, false },
        RangeCase { "MasterFx-MasterFx0-Reverb1-OutGain", 1, 0, 1, false, none, -1, false },
        RangeCase { "InsertFx-InsertFx1-Waveshaper2-Gain", 1, 0, 1, false, 10, -1, true },
        RangeCase { "MasterFx-MasterFx0-Eq1-Gain_1", 1, 0, 1, false, none, -1, false },
        RangeCase { "MasterFx-MasterFx0-Shimmer1-Decay", 1, 0, 1, false, 4, -1, false },
        RangeCase { "MasterFx-MasterFx0-Reverb1-Decay", 1, 0, 1, false, 4, -1, false },
        RangeCase { "MasterFx-MasterFx0-Shimmer1-Feedback", 1, 0, 1, false, 1, -1, false },
        RangeCase { "MasterFx-MasterFx0-Delay1-Feedback", 1, 0, 1, false, none, -1, false },
        // "Amount" comes before the mix rows and applies anywhere
        RangeCase { "InsertFx-InsertFx0-TapeDrive1-Amount", 1, 0.3f, 0.6f, false, none, -1, true },
        RangeCase { "InsertFx-InsertFx0-Chorus2-Amount", 1, 0.3f, 0.6f, false, none, -1, true },
        RangeCase { "MasterFx-MasterFx0-Reverb1-DrywetA", 1, 0.1f, 0.25f, false, none, -1, false },
        RangeCase { "MasterFx-MasterFx0-Grains3-DrywetB", 1, 0.1f, 0.25f, false, none, -1, false },
        RangeCase { "InsertFx-InsertFx0-TapeDrive2-Drywet", 1, 0.1f, 0.25f, false, none, -1, false },
        RangeCase { "InsertFx-InsertFx1-Crusher1-Drywet", 1, 0.1f, 0.3f, false, none, -1, false },
        RangeCase { "InsertFx-InsertFx0-Chorus1-Drywet", 1, 0.1f, 0.5f, false, none, -1, false },
        RangeCase { "MasterFx-MasterFx0-Limiter1-DrywetCh0", 1, 0.1f, 0.25f, false, none, -1, false },
        RangeCase { "Synth-Sampler1-Drywet", 1, 0, 1, false, none, -1, false },
        RangeCase { "Synth-ADSR1-Sustain", 1, 0.4f, 1, false, none, -1, false },
        RangeCase { "Synth-ADSR4-Attack", 1, 0, 0.5f, false, none, -1, false },
        RangeCase { "Synth-ADSR1-Release", 1, 0, 0.6f, false, none, -1, false },
        RangeCase { "Synth-ADSR1-Decay", 1, 0, 1, false, none, -1, false },
        RangeCase { "Synth-ADSR2-Sustain", 1, 0, 1, true, none, -1, false },
        RangeCase { "Synth-ADSR5-Sustain", 1, 0, 1, true, none, -1, false },
        RangeCase { "Synth-ADSR2-Decay", 1, 0, 1, false, 0.6f, -1, false },
        RangeCase { "Synth-ADSR5-Attack", 1, 0, 1, false, none, -1, false },
        RangeCase { "Synth-ADSR3-Sustain", 1, 0, 1, false, none, -1, false },
        RangeCase { "Synth-ADSR6-Release", 1, 0, 1, false, none, -1, false },
        // case matters
        RangeCase { "MasterFx-MasterFx0-Reverb1-drywetA", 1, 0, 1, false, none, -1, false },
        RangeCase { "insertfx-InsertFx0-Chorus1-Drywet", 1, 0, 1, false, none, -1, false }));

// The key is what the rules compare. An id without a dash is its own key, and one that ends in a
// dash has an empty key, so callers must be ready for an empty string.
TEST (RandomiseKeyTest, IsTheTextAfterTheLastDash)
{
    EXPECT_EQ (brc::getRandomiseKey ("InsertFx-InsertFx0-Chorus1-Drywet"), "Drywet");
    EXPECT_EQ (brc::getRandomiseKey ("macroA"), "macroA");
    EXPECT_EQ (brc::getRandomiseKey ("a-b-"), "");
}
} // namespace
