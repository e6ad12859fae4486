// Parameter ids and host names built from catalogue records, and the agreement between the ids
// modules build and the parameters that exist.

#include "params/ParameterIds.h"

#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterTables.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a module record and a parameter key become an id, and a record and a label become a
// host name. Hand-made records feed the builders directly, so the expected texts do not depend on
// the catalogue. The last test turns to real catalogue records and parameter tables, comparing the
// ids of each voice copy with those of voice 0.
brc::ModuleInfo record (const char* level, const char* group, const char* type, int number, bool perVoice,
                        const char* displayName = "")
{
    brc::ModuleInfo info;
    info.level = level;
    info.group = group;
    info.type = type;
    info.number = number;
    info.perVoice = perVoice;
    info.displayName = displayName;
    return info;
}

struct IdCase
{
    brc::ModuleInfo info;
    const char* key;
    const char* expected;
};

// GoogleTest finds this overload by argument lookup and prints the expected id for a failing case
// instead of the raw bytes of the struct.
void PrintTo (const IdCase& c, std::ostream* os) { *os << c.expected; }

// Per-voice records drop the group, so "Voice" appears in none of their ids, while the other
// records keep it: ADSR 3 of a voice gives "Synth-ADSR3-Ad_on", but the ADSR in InsertFx1 gives
// "InsertFx-InsertFx1-ADSR1-Attack". An empty key still leaves the closing dash.
const IdCase idCases[] = {
    { record ("Synth", "Voice", "MultiSampler", 1, true), "panSpread", "Synth-MultiSampler1-PanSpread" },
    { record ("Synth", "Voice", "Engines", 1, true), "on", "Synth-Engines1-On" },
    { record ("Synth", "Voice", "Engines", 2, true), "monopoly", "Synth-Engines2-Monopoly" },
    { record ("Synth", "Voice", "ADSR", 3, true), "ad_on", "Synth-ADSR3-Ad_on" },
    { record ("MasterFx", "MasterFx0", "Crossfader", 1, false), "chBGain", "MasterFx-MasterFx0-Crossfader1-ChBGain" },
    { record ("MasterFx", "MasterFx0", "OutModule", 1, false), "level", "MasterFx-MasterFx0-OutModule1-Level" },
    { record ("Modulation", "Modulation0", "Lfo", 1, false), "speed_bpm", "Modulation-Modulation0-Lfo1-Speed_bpm" },
    { record ("InsertFx", "InsertFx1", "ADSR", 1, false), "attack", "InsertFx-InsertFx1-ADSR1-Attack" },
    { record ("MasterFx", "MasterFx0", "Eq", 12, false), "Q_1", "MasterFx-MasterFx0-Eq12-Q_1" },
    { record ("Synth", "Voice", "VCA", 2, true), "", "Synth-VCA2-" },
};

class ParameterIdTest : public testing::TestWithParam<IdCase> {};

TEST_P (ParameterIdTest, JoinsLevelGroupTypeNumberAndCapitalisedKey)
{
    EXPECT_EQ (brc::buildModuleParamId (GetParam().info, GetParam().key), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Records, ParameterIdTest, testing::ValuesIn (idCases));

TEST (ParameterIds, CapitalisingTouchesOnlyTheFirstCharacter)
{
    EXPECT_EQ (brc::capitaliseParamKey ("chAGain"), "ChAGain");
    EXPECT_EQ (brc::capitaliseParamKey ("ChAGain"), "ChAGain");
    EXPECT_EQ (brc::capitaliseParamKey ("a2TuneInHz"), "A2TuneInHz");
    EXPECT_EQ (brc::capitaliseParamKey ("2x"), "2x");
    EXPECT_EQ (brc::capitaliseParamKey (""), "");
    // A character of several bytes is treated whole, never split.
    const auto accented = brc::capitaliseParamKey (juce::CharPointer_UTF8 ("\xc3\xa9" "cho"));
    // The two bytes C3 A9 form one character, so the text counts four characters, not five, and
    // "cho" must come through untouched.
    EXPECT_EQ (accented.length(), 4);
    EXPECT_EQ (accented.substring (1), "cho");
}

TEST (ParameterIds, HostNamesCarryLevelDisplayNameNumberAndLabel)
{
    // The display name replaces the type here, which is why an AnalogOscillator reads "Synth-2".
    // The group does not appear, even for the MasterFx record.
    EXPECT_EQ (brc::buildModuleParamName (record ("Synth", "Voice", "ADSR", 1, true, "ADSR"), "Attack"), "Synth: ADSR-1 | Attack");
    EXPECT_EQ (brc::buildModuleParamName (record ("Synth", "Voice", "AnalogOscillator", 2, true, "Synth"), "Tune"), "Synth: Synth-2 | Tune");
    EXPECT_EQ (brc::buildModuleParamName (record ("MasterFx", "MasterFx0", "Limiter", 1, false, "Limiter"), "Width"), "MasterFx: Limiter-1 | Width");
}

TEST (ParameterIds, EveryVoiceCopyOfAModuleBuildsTheSameIdsAsVoiceZero)
{
    // Voice 0 (entries 4 to 25) against voices 1 to 32: the ids leave the voice out.
    for (int offset = 0; offset < brc::catalogue::modulesPerVoice; ++offset)
    {
        const auto voice0 = brc::getModuleInfo (brc::catalogue::firstVoiceIndex + offset);
        const auto* table = brc::ParamTables::findTable (voice0.type);

        // Types without a table have no rows to build ids from, so there is nothing to compare.
        if (table == nullptr)
            continue;

        for (int voice = 1; voice < brc::catalogue::numVoiceGroups; ++voice)
        {
            // Voices lie one after another in blocks of equal size: with 22 modules per voice,
            // offset 0 of voice 1 is entry 4 + 1 * 22 + 0 = 26.
            const auto copy = brc::getModuleInfo (brc::catalogue::firstVoiceIndex + voice * brc::catalogue::modulesPerVoice + offset);

            for (const auto& row : *table)
                ASSERT_EQ (brc::buildModuleParamId (copy, row.key), brc::buildModuleParamId (voice0, row.key)) << copy.id;
        }
    }
}
} // namespace
