#pragma once

#include "chords/NoteItem.h"

namespace brc
{
/** One "VOICING_ENTRY" node: an alternative voicing of its chord, as a note list over its
    "NOTE_LIST" child (created empty, without undo, when missing). Message thread. */
class VoicingEntry : public Object
{
public:
    explicit VoicingEntry (const juce::ValueTree& entryNode);
    ~VoicingEntry() override = default;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override { releaseReference(); }

    juce::ValueTree state;
    NoteList notes;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicingEntry)
};

/** The voicing entries of one "VOICINGS_LIST" node; announces nothing. Message thread. */
class VoicingsList : public ObjectList<VoicingEntry>
{
public:
    explicit VoicingsList (const juce::ValueTree& voicingsNode);
    ~VoicingsList() override;

    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    VoicingEntry* createNewObject (const juce::ValueTree& child) override;
    void deleteObject (VoicingEntry* object) override;
    void newObjectAdded (VoicingEntry*) override {}
    void objectRemoved (VoicingEntry*) override {}
    void objectOrderChanged() override {}
    void listRebuilt() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicingsList)
};
} // namespace brc
