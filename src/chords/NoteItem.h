#pragma once

#include "core/ObjectList.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/**
    One "NOTE" node: pitch, velocity, onset and length in beats, root flag. The same node type is
    used in every note list of the chord model and inside voicing entries.

    The cached values are bound without an undo manager; the writers that must be undoable
    write the tree through the engine's undo manager instead. Message thread.
*/
class NoteItem : public Object
{
public:
    explicit NoteItem (const juce::ValueTree& noteNode);
    ~NoteItem() override = default;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override { releaseReference(); }

    juce::ValueTree state;
    juce::CachedValue<int> midi;               ///< "midi", default 0
    juce::CachedValue<int> velocity;           ///< "velocity", default 0
    juce::CachedValue<double> startTimeInBeats; ///< "start_time_in_beats", default 0
    juce::CachedValue<double> durationInBeats; ///< "duration_in_beats", default 0.25
    juce::CachedValue<bool> isRoot;            ///< "is_root", default false

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteItem)
};

/**
    The note objects of one "NOTE_LIST" node. Note edits announce nothing of their own: the
    palette sees them as property changes below its node. Message thread.
*/
class NoteList : public ObjectList<NoteItem>
{
public:
    explicit NoteList (const juce::ValueTree& noteListNode);
    ~NoteList() override;

    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    NoteItem* createNewObject (const juce::ValueTree& child) override;
    void deleteObject (NoteItem* object) override;
    void newObjectAdded (NoteItem*) override {}
    void objectRemoved (NoteItem*) override {}
    void objectOrderChanged() override {}
    void listRebuilt() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteList)
};
} // namespace brc
