#pragma once

#include "core/Message.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

namespace brc
{
/**
    What the chord side's real-time code tells the message thread: transformer switches and the
    active transformer type to store. Called on the message thread, a notification is handled at
    once; called on any other thread (the audio thread), it goes into a preallocated queue of 64
    records, which the owner empties on the message thread (handleQueued, from its timer). So the audio thread never
    allocates, logs or waits to announce anything; when the queue is full the notification is
    dropped (it only informs the user interface).

    Handling: the four transformer notifications are posted as messages on the broadcaster given
    at construction ("TransformerActivated", "TransformerDeactivated" with "blackKeyPitch";
    "PerformanceTransformerActivated", "PerformanceTransformerDeactivated" with "mode" and
    "blackKeyPitch"); storeActiveType calls the store callback with the type.
*/
class ChordNotifications
{
public:
    enum class Type : int
    {
        transformerActivated,
        transformerDeactivated,
        performanceActivated,
        performanceDeactivated,
        storeActiveType
    };

    struct Record
    {
        Type type;
        int value;  ///< black-key pitch, or the type to store
        int mode;   ///< performance kind
    };

    explicit ChordNotifications (MessageBroadcaster& messageTarget);
    ~ChordNotifications();

    /** Handles or queues a notification. Any thread; on threads other than the message thread
        lock-free and without allocation. */
    void notify (Type type, int value, int mode = 0) noexcept;

    /** Handles every queued notification. Message thread. */
    void handleQueued();

    /** Called (message thread) for storeActiveType. */
    std::function<void (int)> onStoreActiveType;

private:
    void handle (const Record& record);

    MessageBroadcaster& messages;
    juce::AbstractFifo fifo { 64 };
    std::array<Record, 64> records {};
    juce::SpinLock producerLock; // two producer threads other than the message thread are rare

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordNotifications)
};
} // namespace brc
