#pragma once

#include "chords/TimeItem.h"

namespace brc
{
/**
    One "CHORD_GROOVES_ITEM" node: a rhythm of the playlist transformer, its onsets in a time list
    over the "TIME_LIST" child (created empty, without undo, when missing) and its identity
    "cgi_uuid", to which the playlist's "tc_selected_groove_uuid" refers.

    A groove that has no identity yet gets a fresh one when the object is made. That write is
    made without the undo manager: it belongs to loading, not to an edit, so the user's next
    undo cannot strip it and break the playlist's link. Later edits of "cgi_uuid" through
    grooveId go through the undo manager. Message thread.
*/
class ChordGroovesItem : public Object
{
public:
    ChordGroovesItem (const juce::ValueTree& node, juce::UndoManager* undoManager);
    ~ChordGroovesItem() override = default;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override { releaseReference(); }

    juce::ValueTree state;
    TimeList times;
    juce::CachedValue<juce::String> grooveId; ///< "cgi_uuid", 32 lower-case hexadecimal digits

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordGroovesItem)
};
} // namespace brc
