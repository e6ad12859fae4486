#include "core/Identifiers.h"
#include "graph/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

namespace
{
using brc::getModuleInfo;
using brc::ModuleInfo;

struct EntryCase
{
    int index;
    const char* id;
    const char* type;
    const char* displayName;
    const char* category;
    int number;
    int groupIndex;
    bool perVoice;
};

// Entries written out by hand, including every group border.
const EntryCase entryCases[] = {
    { 0, "Modulation-Modulation0-Trigger1", "Trigger", "Trigger", "generic", 1, 0, false },
    { 1, "Modulation-Modulation0-Lfo1", "Lfo", "LFO", "mod", 1, 0, false },
    { 2, "Modulation-Modulation0-Lfo2", "Lfo", "LFO", "mod", 2, 0, false },
    { 3, "Modulation-Modulation0-PerformMod1", "PerformMod", "Ramp", "mod", 1, 0, false },
    { 4, "Synth-Voice0-KeyFollow1", "KeyFollow", "Keyfollow", "generic", 1, 0, true },
    { 14, "Synth-Voice0-AnalogOscillator1", "AnalogOscillator", "Synth", "generic", 1, 0, true },
    { 25, "Synth-Voice0-GroupOut1", "GroupOut", "Group out", "generic", 1, 0, true },
    { 26, "Synth-Voice1-KeyFollow1", "KeyFollow", "Keyfollow", "generic", 1, 1, true },
    { 28, "Synth-Voice1-ADSR2", "ADSR", "ADSR", "mod", 2, 1, true },
    { 720, "Synth-Voice32-AnalogFilter1", "AnalogFilter", "Filter", "generic", 1, 32, true },
    { 729, "Synth-Voice32-GroupOut1", "GroupOut", "Group out", "generic", 1, 32, true },
    { 730, "InsertFx-InsertFx0-KeyFollow1", "KeyFollow", "Keyfollow", "generic", 1, 0, false },
    { 731, "InsertFx-InsertFx0-ADSR1", "ADSR", "ADSR", "mod", 1, 0, false },
    { 732, "InsertFx-InsertFx0-InNode1", "InNode", "In Node", "generic", 1, 0, false },
    { 733, "InsertFx-InsertFx0-Bypass1", "Bypass", "Bypass", "generic", 1, 0, false },
    { 742, "InsertFx-InsertFx0-SlotNode1", "SlotNode", "Slot Node", "generic", 1, 0, false },
    { 743, "InsertFx-InsertFx0-Bypass2", "Bypass", "Bypass", "generic", 2, 0, false },
    { 762, "InsertFx-InsertFx0-SlotNode3", "SlotNode", "Slot Node", "generic", 3, 0, false },
    { 763, "InsertFx-InsertFx0-OutNode1", "OutNode", "Out Node", "generic", 1, 0, false },
    { 764, "InsertFx-InsertFx1-KeyFollow1", "KeyFollow", "Keyfollow", "generic", 1, 1, false },
    { 793, "InsertFx-InsertFx1-Chorus3", "Chorus", "Chorus", "generic", 3, 1, false },
    { 797, "InsertFx-InsertFx1-OutNode1", "OutNode", "Out Node", "generic", 1, 1, false },
    { 798, "MasterFx-MasterFx0-InNode1", "InNode", "In Node", "generic", 1, 0, false },
    { 799, "MasterFx-MasterFx0-Crossfader1", "Crossfader", "Crossfader", "generic", 1, 0, false },
    { 800, "MasterFx-MasterFx0-Bypass1", "Bypass", "Bypass", "generic", 1, 0, false },
    { 806, "MasterFx-MasterFx0-OTTCompressor1", "OTTCompressor", "OTT", "generic", 1, 0, false },
    { 807, "MasterFx-MasterFx0-SlotNode1", "SlotNode", "Slot Node", "generic", 1, 0, false },
    { 813, "MasterFx-MasterFx0-Eq2", "Eq", "EQ", "generic", 2, 0, false },
    { 823, "MasterFx-MasterFx0-SlotNode3", "SlotNode", "Slot Node", "generic", 3, 0, false },
    { 824, "MasterFx-MasterFx0-Limiter1", "Limiter", "Limiter", "generic", 1, 0, false },
    { 825, "MasterFx-MasterFx0-OutModule1", "OutModule", "Output", "generic", 1, 0, false },
};

void PrintTo (const EntryCase& c, std::ostream* os) { *os << c.index << " " << c.id; }

class CatalogueEntry : public testing::TestWithParam<EntryCase> {};

TEST_P (CatalogueEntry, MatchesTheWrittenOutEntry)
{
    const auto& c = GetParam();
    const auto info = getModuleInfo (c.index);

    EXPECT_EQ (info.id, c.id);
    EXPECT_EQ (info.type, c.type);
    EXPECT_EQ (info.displayName, c.displayName);
    EXPECT_EQ (info.category, c.category);
    EXPECT_EQ (info.number, c.number);
    EXPECT_EQ (info.groupIndex, c.groupIndex);
    EXPECT_EQ (info.perVoice, c.perVoice);
    EXPECT_TRUE (info.spare.isEmpty());

    // The id is level, full group and instance: check the parts against the id itself.
    juce::StringArray parts;
    parts.addTokens (c.id, "-", {});
    ASSERT_EQ (parts.size(), 3);
    EXPECT_EQ (info.level, parts[0]);
    EXPECT_EQ (info.instance, parts[2]);
    EXPECT_EQ (info.group, c.perVoice ? juce::String ("Voice") : parts[1]);
    EXPECT_EQ (info.getFullGroupName(), parts[1]);
}

INSTANTIATE_TEST_SUITE_P (Catalogue, CatalogueEntry, testing::ValuesIn (entryCases),
                          [] (const testing::TestParamInfo<EntryCase>& caseInfo)
                          { return "Index" + std::to_string (caseInfo.param.index); });

TEST (Catalogue, IndexesOutsideTheCatalogueGiveTheDefaultRecord)
{
    const ModuleInfo defaultRecord;
    EXPECT_TRUE (defaultRecord.perVoice);
    EXPECT_EQ (defaultRecord.number, 0);
    EXPECT_EQ (defaultRecord.groupIndex, 0);
    EXPECT_TRUE (defaultRecord.id.isEmpty() && defaultRecord.type.isEmpty() && defaultRecord.level.isEmpty());

    for (int index : { -1, 826, 827, -826, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (index);
        const auto info = getModuleInfo (index);
        EXPECT_EQ (info, defaultRecord);
        for (const auto* text : { &info.category, &info.id, &info.spare, &info.displayName, &info.instance,
                                  &info.level, &info.group, &info.type })
            EXPECT_TRUE (text->isEmpty());
        EXPECT_TRUE (info.perVoice);
    }
}

TEST (Catalogue, WholeCatalogueInvariants)
{
    std::set<juce::String> ids;
    std::map<juce::String, std::pair<juce::String, juce::String>> namesByType;
    std::map<juce::String, int> groupSizes;
    int modCount = 0, perVoiceCount = 0;

    for (int i = 0; i < brc::numCatalogueModules; ++i)
    {
        SCOPED_TRACE (i);
        const auto info = getModuleInfo (i);

        EXPECT_TRUE (ids.insert (info.id).second) << "duplicate id " << info.id;
        EXPECT_EQ (info.instance, info.type + juce::String (info.number));
        EXPECT_GE (info.number, 1);
        EXPECT_EQ (info.perVoice, info.level == "Synth");
        EXPECT_TRUE (info.category == "mod" || info.category == "generic");
        EXPECT_EQ (info.category == "mod", info.type == "Lfo" || info.type == "PerformMod" || info.type == "ADSR");

        if (info.level == "Synth")
        {
            EXPECT_EQ (info.group, "Voice");
            EXPECT_EQ (info.groupIndex, (i - 4) / 22);
            EXPECT_TRUE (info.id.startsWith ("Synth-Voice" + juce::String (info.groupIndex) + "-"));
        }
        else
        {
            EXPECT_EQ (info.group, info.level + juce::String (info.groupIndex));
        }

        EXPECT_EQ (info.id, info.level + "-" + info.getFullGroupName() + "-" + info.instance);

        auto [it, inserted] = namesByType.emplace (info.type, std::make_pair (info.displayName, info.category));
        if (! inserted)
        {
            EXPECT_EQ (it->second.first, info.displayName) << info.type;
            EXPECT_EQ (it->second.second, info.category) << info.type;
        }

        ++groupSizes[info.getFullGroupName()];
        modCount += info.category == "mod" ? 1 : 0;
        perVoiceCount += info.perVoice ? 1 : 0;
    }

    EXPECT_EQ (modCount, 203);
    EXPECT_EQ (perVoiceCount, 726);
    EXPECT_EQ (namesByType.size(), 34u);
    EXPECT_EQ (groupSizes.size(), 37u);
    EXPECT_EQ (groupSizes["Modulation0"], 4);
    EXPECT_EQ (groupSizes["InsertFx0"], 34);
    EXPECT_EQ (groupSizes["InsertFx1"], 34);
    EXPECT_EQ (groupSizes["MasterFx0"], 28);
    for (int v = 0; v < 33; ++v)
        EXPECT_EQ (groupSizes["Voice" + juce::String (v)], 22);
}

TEST (Catalogue, VoiceGroupsAreIdenticalApartFromTheirNumber)
{
    for (int v = 1; v < 33; ++v)
        for (int k = 0; k < 22; ++k)
        {
            const auto first = getModuleInfo (4 + k);
            const auto other = getModuleInfo (4 + 22 * v + k);
            EXPECT_EQ (other.instance, first.instance);
            EXPECT_EQ (other.id, first.id.replace ("-Voice0-", "-Voice" + juce::String (v) + "-"));
        }
}

TEST (Catalogue, EverySlotHoldsOneModuleOfEachEffectTypeBetweenBypassAndSlotNode)
{
    struct Chain
    {
        int firstSlotIndex;
        int slotSize;
        juce::StringArray effects;
    };
    const Chain chains[] = {
        { 733, 10, brc::InsertEffectTypes },
        { 767, 10, brc::InsertEffectTypes },
        { 800, 8, brc::MasterEffectTypes },
    };

    for (const auto& chain : chains)
        for (int slot = 1; slot <= 3; ++slot)
        {
            const int first = chain.firstSlotIndex + (slot - 1) * chain.slotSize;
            EXPECT_EQ (getModuleInfo (first).instance, "Bypass" + juce::String (slot));
            EXPECT_EQ (getModuleInfo (first + chain.slotSize - 1).instance, "SlotNode" + juce::String (slot));

            for (int k = 0; k < chain.effects.size(); ++k)
            {
                const auto info = getModuleInfo (first + 1 + k);
                EXPECT_EQ (info.type, chain.effects[k]);
                EXPECT_EQ (info.number, slot);
            }
        }
}
} // namespace
