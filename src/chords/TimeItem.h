#pragma once

#include "core/ObjectList.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/** One "TIME_ITEM" node: an onset of a groove, in beats from the groove's start. Message
    thread. */
class TimeItem : public Object
{
public:
    explicit TimeItem (const juce::ValueTree& timeNode);
    ~TimeItem() override = default;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override { releaseReference(); }

    juce::ValueTree state;
    juce::CachedValue<double> timeInBeats; ///< "ti_time_in_beats", default 0, no undo manager

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeItem)
};

/** The onsets of one "TIME_LIST" node; announces nothing. Message thread. */
class TimeList : public ObjectList<TimeItem>
{
public:
    explicit TimeList (const juce::ValueTree& timeListNode);
    ~TimeList() override;

    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    TimeItem* createNewObject (const juce::ValueTree& child) override;
    void deleteObject (TimeItem* object) override;
    void newObjectAdded (TimeItem*) override {}
    void objectRemoved (TimeItem*) override {}
    void objectOrderChanged() override {}
    void listRebuilt() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeList)
};
} // namespace brc
