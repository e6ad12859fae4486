/*
 * Keeps the transformer settings objects in step with their tree node and gives the audio thread
 * its own way to look them up. The message thread works on the object list; publishBlackKeys
 * copies the pitches and object pointers into a new table, and the audio-thread finders read only
 * that table. Structural changes publish first and post their message afterwards, so a listener
 * that reacts finds the table up to date. A pitch set on a config directly stays invisible to
 * findByBlackKey until the next publish.
 */
#include "chords/TransformerConfigList.h"

#include "core/Identifiers.h"

namespace brc
{
namespace
{
// The key matches at the config's pitch or at exactly the given octave distance, not at octaves
// between. With config pitch 63 and both distances 1, keys 51, 63 and 75 match. The test for -1
// matters: key 11 less one octave is -1 and would otherwise hit an unassigned config.
bool matches (int configPitch, int pitch, int octavesUp, int octavesDown) noexcept
{
    return configPitch != -1
           && (configPitch == pitch || configPitch == pitch - octavesDown * 12 || configPitch == pitch + octavesUp * 12);
}

// Defaults are written as the settings panels write them: 0.6 and 0.3 are single-precision
// values widened to double.
double widened (float value)
{
    // 0.6f becomes about 0.60000002, so writing the double literal 0.6 would store a different
    // value.
    return static_cast<double> (value);
}
} // namespace

TransformerConfigList::TransformerConfigList (const juce::ValueTree& listNode)
    : ObjectList<TransformerConfig> (listNode)
{
    rebuildObjects();
    // The pitches are still -1 here, so lookups by key find nothing until assignBlackKeyPitches
    // runs, but findByTypeOnAudioThread already works.
    publishBlackKeys();
}

TransformerConfigList::~TransformerConfigList()
{
    freeObjects();
}

juce::Identifier TransformerConfigList::getListTypeId() const
{
    return ids::TRANSFORMER_CONFIG_LIST;
}

bool TransformerConfigList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::TRANSFORMER_CONFIG);
}

TransformerConfig* TransformerConfigList::createNewObject (const juce::ValueTree& child)
{
    auto* config = new TransformerConfig (child, nullptr);
    // The list's own reference, given back in deleteObject. The published table holds a separate
    // one.
    config->incReferenceCount();
    return config;
}

void TransformerConfigList::deleteObject (TransformerConfig* object)
{
    object->release();
}

void TransformerConfigList::newObjectAdded (TransformerConfig* object)
{
    publishBlackKeys();
    post (messageIds::TransformerConfigAdded, object);
}

void TransformerConfigList::objectRemoved (TransformerConfig* object)
{
    // Published before the list gives the object up: the table still holds its own reference.
    publishBlackKeys();
    post (messageIds::TransformerConfigRemoved, object);
}

void TransformerConfigList::objectOrderChanged()
{
    publishBlackKeys();
    post (messageIds::TransformerConfigOrderChanged, nullptr);
}

void TransformerConfigList::listRebuilt()
{
    publishBlackKeys();
    post (messageIds::TransformerConfigListRebuilt, nullptr);
}

void TransformerConfigList::valueTreeRedirected (juce::ValueTree& tree)
{
    // The base class goes first, so that the table is built from the objects of the new tree.
    ObjectList<TransformerConfig>::valueTreeRedirected (tree);
    publishBlackKeys();
}

//==============================================================================
void TransformerConfigList::resetToDefaults()
{
    // Neither the removal nor the additions can be undone. Black-key pitches are not stored in the
    // nodes, and a new config object starts at -1, so assignBlackKeyPitches has to follow before
    // keys find the new configs.
    parent.removeAllChildren (nullptr);

    const auto add = [this] (int index, auto&&... keysAndValues)
    {
        parent.addChild (makeTree (ids::TRANSFORMER_CONFIG, keysAndValues...), index, nullptr);
    };

    add (0, ids::tc_type, 0, ids::tc_strum_time, widened (0.6f), ids::tc_strum_randomness, widened (0.3f),
         ids::tc_strum_tilt, 0.0, ids::tc_strum_time_mod_source, 0, ids::tc_strum_time_mod_amount, 0.0,
         ids::tc_strum_randomness_mod_source, 0, ids::tc_strum_randomness_mod_amount, 0.0,
         ids::tc_strum_tilt_mod_source, 0, ids::tc_strum_tilt_mod_amount, 0.0, ids::tc_strum_articulation, 0,
         ids::tc_strum_voicing, 0, ids::tc_strum_voicing_mod_source, 0, ids::tc_strum_voicing_mod_amount, 0.0);
    add (1, ids::tc_type, 1, ids::tc_arp_direction, 1, ids::tc_arp_note_duration, 0.25, ids::tc_arp_octave_cycles, 1,
         ids::tc_arp_gate_factor, 1.0, ids::tc_velocity_low, 64, ids::tc_velocity_high, 127,
         ids::tc_arp_octave_start, 0, ids::tc_arp_octave_length, 1, ids::tc_arp_note_duration_mod_source, 0,
         ids::tc_arp_note_duration_mod_amount, 0.0, ids::tc_arp_gate_factor_mod_source, 0,
         ids::tc_arp_gate_factor_mod_amount, 0.0);
    add (2, ids::tc_type, 2, ids::tc_groove_time_multiplier, 1.0, ids::tc_groove_time_multiplier_mod_source, 0,
         ids::tc_groove_time_multiplier_mod_amount, 0.0, ids::tc_groove_mode, 0,
         ids::tc_selected_groove_uuid, juce::String(), ids::tc_groove_voicing, 0,
         ids::tc_groove_voicing_mod_source, 0, ids::tc_groove_voicing_mod_amount, 0.0, ids::tc_groove_transpose, 0,
         ids::tc_groove_transpose_mod_source, 0, ids::tc_groove_transpose_mod_amount, 0.0);
    add (3, ids::tc_type, 3);
    add (4, ids::tc_type, 4, ids::tc_mr_ramp_time_mod_source, 0, ids::tc_mr_ramp_time_mod_amount, 1.0);
}

bool TransformerConfigList::isValidStoredList (const juce::ValueTree& listNode)
{
    // Exactly five children with all five types seen means each type occurs once, in any order.
    // Types 0, 1, 2, 3, 3 fail because 4 is never seen.
    if (listNode.getNumChildren() != 5)
        return false;

    bool seen[5] = {};

    for (const auto& child : listNode)
    {
        if (!child.hasType (ids::TRANSFORMER_CONFIG))
            return false;

        const int type = child.getProperty (ids::tc_type, -1);

        // The range test also protects the array index: a missing type reads as -1.
        if (type >= 0 && type <= 4)
            seen[type] = true;
    }

    return seen[0] && seen[1] && seen[2] && seen[3] && seen[4];
}

int TransformerConfigList::blackKeyPitchFor (int type, int baseNote) noexcept
{
    // The offsets land on black keys only when baseNote is a C: 60 gives 63, 66, 61, 68 and 70 for
    // types 0 to 4. An unknown type gives -1, which matches no key.
    switch (type)
    {
        case 0: return baseNote + 3;
        case 1: return baseNote + 6;
        case 2: return baseNote + 1;
        case 3: return baseNote + 8;
        case 4: return baseNote + 10;
        default: return -1;
    }
}

void TransformerConfigList::assignBlackKeyPitches (int baseNote)
{
    // All pitches are set before the single publish, so the audio thread never gets a table with
    // only some of them assigned.
    for (auto* config : objects)
        config->setBlackKeyPitch (blackKeyPitchFor (config->type.get(), baseNote));

    publishBlackKeys();
}

TransformerConfig* TransformerConfigList::findByBlackKey (int pitch, int octavesUp, int octavesDown) noexcept
{
    // When several configs match, the first in list order wins. Without a table the result is
    // null.
    if (const auto* table = blackKeys.acquire())
        for (const auto& entry : table->entries)
            if (matches (entry.pitch, pitch, octavesUp, octavesDown))
                return entry.config;

    return nullptr;
}

TransformerConfig* TransformerConfigList::findByTypeOnAudioThread (int type) noexcept
{
    if (const auto* table = blackKeys.acquire())
        for (const auto& entry : table->entries)
            if (entry.config != nullptr && entry.config->type.get() == type)
                return entry.config;

    return nullptr;
}

TransformerConfig* TransformerConfigList::findByBlackKeyOnMessageThread (int pitch, int octavesUp, int octavesDown) const
{
    // Reads the pitches from the objects themselves, so it sees a new pitch even before it is
    // published.
    for (auto* config : objects)
        if (matches (config->getBlackKeyPitch(), pitch, octavesUp, octavesDown))
            return config;

    return nullptr;
}

TransformerConfig* TransformerConfigList::findByType (int type) const
{
    for (auto* config : objects)
        if (config->type.get() == type)
            return config;

    return nullptr;
}

//==============================================================================
void TransformerConfigList::publishBlackKeys()
{
    // A fresh table is built each time instead of editing the current one, which the audio thread
    // may be reading.
    auto table = std::make_unique<BlackKeyTable>();

    for (auto* config : objects)
    {
        table->entries.add ({ config->getBlackKeyPitch(), config });
        // Keeps the config alive as long as this table exists, so the plain pointer in its entry
        // stays valid after the list has released the object.
        table->references.add (config);
    }

    blackKeys.publish (std::move (table));
}

void TransformerConfigList::post (const juce::String& messageId, TransformerConfig* object)
{
    auto* message = makeMessage (messageId);

    // The message carries the object's ID, not a pointer, so it can be delivered after the object
    // is gone. Order changes and rebuilds concern no single object and leave the ID out.
    if (object != nullptr)
        message->tree.setProperty (ids::objectID, object->getUuidString(), nullptr);

    sendMessage (message, MessageBroadcaster::sendPosted);
}
} // namespace brc
