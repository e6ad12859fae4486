/*
 * Turns a catalogue index into the record of one module by arithmetic on the index; the finished
 * records are not stored. getModuleInfo picks the level from the index range, gets group and
 * position by division and remainder, and takes type and number from that level's table or from
 * fixed positions. makeEntry then builds the texts, with display name and category looked up in
 * the type table. Tables and range constants have to agree, because a module's place in the order
 * is its index.
 */
#include "graph/ModuleCatalogue.h"

#include <array>
#include <cstring>

namespace brc
{
// Voice entries keep their number apart from the group word, so "Voice" with index 8 gives
// "Voice8". In the other levels the group text already ends in its number; appending it again
// would turn "InsertFx1" into "InsertFx11".
juce::String ModuleInfo::getFullGroupName() const
{
    return level == "Synth" ? group + juce::String (groupIndex) : group;
}

// Compares every field, `spare` included. A field added to the record has to be added here too, or
// records that differ only in it count as equal.
bool ModuleInfo::operator== (const ModuleInfo& other) const noexcept
{
    return category == other.category && id == other.id && spare == other.spare
        && displayName == other.displayName && instance == other.instance && level == other.level
        && group == other.group && type == other.type && number == other.number
        && groupIndex == other.groupIndex && perVoice == other.perVoice;
}

namespace
{
// Holds plain pointers to string literals, which lets the table be constexpr; the juce::String
// copies are made per record in makeEntry.
struct TypeEntry
{
    const char* type;
    const char* displayName;
    bool isModulator;
};

// Every type of the catalogue with the name the user sees and whether its outputs are
// modulation sources. Every instance of a type carries the same two values.
constexpr std::array<TypeEntry, 34> typeTable { {
    { "Trigger", "Trigger", false },
    { "Lfo", "LFO", true },
    { "PerformMod", "Ramp", true },
    { "KeyFollow", "Keyfollow", false },
    { "ADSR", "ADSR", true },
    { "Engines", "Engines", false },
    { "MultiSampler", "MultiSampler", false },
    { "Sampler", "Sampler", false },
    { "AnalogOscillator", "Synth", false },
    { "Atmosphere", "Atmosphere", false },
    { "AnalogFilter", "Filter", false },
    { "VCA", "VCA", false },
    { "GroupOut", "Group out", false },
    { "InNode", "In Node", false },
    { "Bypass", "Bypass", false },
    { "Crusher", "Crush", false },
    { "Waveshaper", "Shaper", false },
    { "Noise", "Noise", false },
    { "TapeDrive", "Tape", false },
    { "TubeDistortion", "Distort", false },
    { "Chorus", "Chorus", false },
    { "Lazer", "Lazer", false },
    { "Vintage", "Vintage", false },
    { "SlotNode", "Slot Node", false },
    { "OutNode", "Out Node", false },
    { "Crossfader", "Crossfader", false },
    { "Reverb", "Reverb", false },
    { "Shimmer", "Shimmer", false },
    { "Grains", "Grains", false },
    { "Delay", "Delay", false },
    { "Eq", "EQ", false },
    { "OTTCompressor", "OTT", false },
    { "Limiter", "Limiter", false },
    { "OutModule", "Output", false },
} };

// One position of a group: the type and its ordinal there, which together form the instance text,
// such as "Lfo2".
struct Place
{
    const char* type;
    int number;
};

// The row is the catalogue index itself, so index 2 is "Lfo2"; reordering rows gives existing
// indexes to other modules.
constexpr std::array<Place, 4> modulationGroup { {
    { "Trigger", 1 }, { "Lfo", 1 }, { "Lfo", 2 }, { "PerformMod", 1 } } };

// The row is the offset within each voice's run of indexes. Surplus rows do not compile, but
// missing ones would leave places with a null type, so the table must stay full.
constexpr std::array<Place, catalogue::modulesPerVoice> voiceGroup { {
    { "KeyFollow", 1 },
    { "ADSR", 1 }, { "ADSR", 2 }, { "ADSR", 3 }, { "ADSR", 4 }, { "ADSR", 5 }, { "ADSR", 6 },
    { "Engines", 1 }, { "MultiSampler", 1 }, { "Sampler", 1 }, { "AnalogOscillator", 1 },
    { "Atmosphere", 1 }, { "AnalogFilter", 1 }, { "VCA", 1 },
    { "Engines", 2 }, { "MultiSampler", 2 }, { "Sampler", 2 }, { "AnalogOscillator", 2 },
    { "Atmosphere", 2 }, { "AnalogFilter", 2 }, { "VCA", 2 },
    { "GroupOut", 1 } } };

// The modules of one insert slot, between which the slot's effect is switched.
constexpr std::array<const char*, 10> insertSlotTypes { {
    "Bypass", "Crusher", "Waveshaper", "Noise", "TapeDrive", "TubeDistortion",
    "Chorus", "Lazer", "Vintage", "SlotNode" } };

// The modules of one master slot.
constexpr std::array<const char*, 8> masterSlotTypes { {
    "Bypass", "Reverb", "Shimmer", "Grains", "Delay", "Eq", "OTTCompressor", "SlotNode" } };

// Compares the characters, not the pointers, with case counting; an unknown type gives null.
const TypeEntry* findType (const char* type)
{
    for (const auto& entry : typeTable)
        if (std::strcmp (entry.type, type) == 0)
            return &entry;

    return nullptr;
}

// Each type named in the group tables or in getModuleInfo needs a row in the type table, since the
// entry is read below without a further test.
ModuleInfo makeEntry (const char* level, const juce::String& group, int groupIndex, bool perVoice,
                      const char* type, int number)
{
    ModuleInfo info;
    const auto* entry = findType (type);
    jassert (entry != nullptr);

    info.level = level;
    info.group = group;
    info.groupIndex = groupIndex;
    info.perVoice = perVoice;
    info.type = type;
    info.number = number;
    info.instance = info.type + juce::String (number);
    // Needs level, group, group index and instance set first: getFullGroupName reads this same
    // record.
    info.id = info.level + "-" + info.getFullGroupName() + "-" + info.instance;
    info.displayName = entry->displayName;
    info.category = entry->isModulator ? "mod" : "generic";
    return info;
}
} // namespace

ModuleInfo getModuleInfo (int index)
{
    using namespace catalogue;

    if (index < 0 || index >= numCatalogueModules)
        return {};

    if (index < firstVoiceIndex)
    {
        const auto& place = modulationGroup[(size_t) index];
        return makeEntry ("Modulation", "Modulation0", 0, false, place.type, place.number);
    }

    if (index < firstInsertIndex)
    {
        // Index 200 is 196 past the first voice: 196 / 22 gives voice 8 and the remainder 20
        // selects "VCA" 2, hence "Synth-Voice8-VCA2".
        const int voice = (index - firstVoiceIndex) / modulesPerVoice;
        const auto& place = voiceGroup[(size_t) ((index - firstVoiceIndex) % modulesPerVoice)];
        return makeEntry ("Synth", "Voice", voice, true, place.type, place.number);
    }

    if (index < firstMasterIndex)
    {
        const int chain = (index - firstInsertIndex) / modulesPerInsertChain;
        const int position = (index - firstInsertIndex) % modulesPerInsertChain;
        const auto group = "InsertFx" + juce::String (chain);

        if (position == 0)
            return makeEntry ("InsertFx", group, chain, false, "KeyFollow", 1);
        if (position == 1)
            return makeEntry ("InsertFx", group, chain, false, "ADSR", 1);
        if (position == 2)
            return makeEntry ("InsertFx", group, chain, false, "InNode", 1);
        // The last position is tested before the slot arithmetic, which would otherwise read it as
        // a fourth slot.
        if (position == modulesPerInsertChain - 1)
            return makeEntry ("InsertFx", group, chain, false, "OutNode", 1);

        // Three fixed modules precede the slots. Index 780 is chain 1, position 16: 13 / 10 + 1
        // gives slot 2 and 13 % 10 selects "Noise", hence "InsertFx-InsertFx1-Noise2".
        const int slot = (position - 3) / (int) insertSlotTypes.size() + 1;
        const auto* type = insertSlotTypes[(size_t) ((position - 3) % (int) insertSlotTypes.size())];
        return makeEntry ("InsertFx", group, chain, false, type, slot);
    }

    const int position = index - firstMasterIndex;

    if (position == 0)
        return makeEntry ("MasterFx", "MasterFx0", 0, false, "InNode", 1);
    if (position == 1)
        return makeEntry ("MasterFx", "MasterFx0", 0, false, "Crossfader", 1);
    // Positions 26 and 27 close the chain; the slots fill 2 to 25.
    if (position == modulesInMasterChain - 2)
        return makeEntry ("MasterFx", "MasterFx0", 0, false, "Limiter", 1);
    if (position == modulesInMasterChain - 1)
        return makeEntry ("MasterFx", "MasterFx0", 0, false, "OutModule", 1);

    // Index 811 is position 13: 11 / 8 + 1 gives slot 2 and 11 % 8 selects "Grains", hence
    // "MasterFx-MasterFx0-Grains2".
    const int slot = (position - 2) / (int) masterSlotTypes.size() + 1;
    const auto* type = masterSlotTypes[(size_t) ((position - 2) % (int) masterSlotTypes.size())];
    return makeEntry ("MasterFx", "MasterFx0", 0, false, type, slot);
}
} // namespace brc
