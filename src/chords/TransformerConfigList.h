#pragma once

#include "chords/RealtimeHandOver.h"
#include "chords/TransformerConfig.h"
#include "core/Message.h"
#include "core/ObjectList.h"

namespace brc
{
/**
    The five transformer settings of an instance, over the chord manager's
    "TRANSFORMER_CONFIG_LIST" node. Posts "TransformerConfigAdded", "TransformerConfigRemoved",
    "TransformerConfigOrderChanged" and "TransformerConfigListRebuilt".

    The audio thread finds configs by black key without walking the object array (which the
    message thread rebuilds when a preset is loaded): every change of the list or of the
    black-key pitches publishes a small table of pitches and configs through a RealtimeHandOver.
    The table holds a reference to each config, so a config stays alive while the audio thread
    may still find it, and the audio thread never frees a table or a config.

    Threads: message thread, except findByBlackKey (audio thread, one reader).
*/
class TransformerConfigList : public ObjectList<TransformerConfig>,
                              public MessageBroadcaster
{
public:
    explicit TransformerConfigList (const juce::ValueTree& listNode);
    ~TransformerConfigList() override;

    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    TransformerConfig* createNewObject (const juce::ValueTree& child) override;
    void deleteObject (TransformerConfig* object) override;
    void newObjectAdded (TransformerConfig* object) override;
    void objectRemoved (TransformerConfig* object) override;
    void objectOrderChanged() override;
    void listRebuilt() override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    //==============================================================================
    /** Replaces the children by the five defaults (strum, arpeggiator, playlist, reverse, key
        ramp), without undo. */
    void resetToDefaults();

    /** True when the list node holds exactly five "TRANSFORMER_CONFIG" children whose
        "tc_type" values are 0, 1, 2, 3 and 4 in some order. */
    static bool isValidStoredList (const juce::ValueTree& listNode);
    bool isValidStoredList() const { return isValidStoredList (parent); }

    /** Gives every config its black key from the base note (paletteBaseNote): strum base + 3,
        arpeggiator + 6, playlist + 1, reverse + 8, key ramp + 10, any other type -1. */
    void assignBlackKeyPitches (int baseNote);

    /** The black-key pitch of a type for that base note, -1 for an unknown type. Any thread. */
    static int blackKeyPitchFor (int type, int baseNote) noexcept;

    /** The first config whose black key is pitch, pitch - octavesDown * 12 or
        pitch + octavesUp * 12; null when none. The config stays valid until the next call.
        Audio thread (one reader); lock-free, never allocates. */
    TransformerConfig* findByBlackKey (int pitch, int octavesUp, int octavesDown) noexcept;

    /** The first config of that type in the published table, or null. Audio thread (the
        same one reader as findByBlackKey); lock-free, never allocates. */
    TransformerConfig* findByTypeOnAudioThread (int type) noexcept;

    /** The same lookup over the objects themselves. Message thread. */
    TransformerConfig* findByBlackKeyOnMessageThread (int pitch, int octavesUp, int octavesDown) const;

    /** The first config of that type, or null. Message thread. */
    TransformerConfig* findByType (int type) const;

    using MessageBroadcaster::addListener;
    using MessageBroadcaster::removeListener;

private:
    struct BlackKeyTable
    {
        struct Entry
        {
            int pitch;
            TransformerConfig* config;
        };

        juce::Array<Entry> entries;
        juce::ReferenceCountedArray<TransformerConfig> references;
    };

    void publishBlackKeys();
    void post (const juce::String& messageId, TransformerConfig* object);

    RealtimeHandOver<BlackKeyTable> blackKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransformerConfigList)
};
} // namespace brc
