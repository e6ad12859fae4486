/*
 * Carries small records from real-time code to the message thread and turns them there into
 * broadcast messages or a callback. notify either calls handle directly or stores the record in a
 * fixed queue, which handleQueued later empties through the same handle. The fifo manages the
 * indices and the records array holds the data, so a slot is used only inside a read or write
 * scope.
 */
#include "chords/ChordNotifications.h"
#include "core/MessageThread.h"

namespace brc
{
ChordNotifications::ChordNotifications (MessageBroadcaster& messageTarget)
    : messages (messageTarget)
{
}

ChordNotifications::~ChordNotifications() = default;

void ChordNotifications::notify (Type type, int value, int mode) noexcept
{
    const Record record { type, value, mode };

    // A direct call does not empty the queue first, so it can be handled before records that other
    // threads queued earlier.
    if (brc::isMessageThread())
    {
        handle (record);
        return;
    }

    // The fifo supports a single writer, so producers take turns through this lock. A thread that
    // finds it taken drops its notification instead of waiting.
    const juce::SpinLock::ScopedTryLockType lock (producerLock);

    if (!lock.isLocked())
        return;

    // The scope publishes the slot when it is destroyed at the end of the function, after the
    // record has been stored. A full queue gives a block size of 0 and nothing is written.
    const auto scope = fifo.write (1);

    if (scope.blockSize1 > 0)
        records[static_cast<size_t> (scope.startIndex1)] = record;
}

void ChordNotifications::handleQueued()
{
    for (;;)
    {
        Record record {};
        {
            // The inner block ends the read before handle runs, so the slot is free again while
            // messages are posted or the callback works on the copy.
            const auto scope = fifo.read (1);

            if (scope.blockSize1 == 0)
                return;

            record = records[static_cast<size_t> (scope.startIndex1)];
        }

        handle (record);
    }
}

void ChordNotifications::handle (const Record& record)
{
    auto post = [this, &record] (const juce::String& id, bool withMode)
    {
        auto* message = makeMessage (id);
        message->tree.setProperty (messageProperties::blackKeyPitch, record.value, nullptr);

        if (withMode)
            message->tree.setProperty (messageProperties::mode, record.mode, nullptr);

        messages.sendMessage (message, MessageBroadcaster::sendPosted);
    };

    switch (record.type)
    {
        case Type::transformerActivated: post (messageIds::TransformerActivated, false); break;
        case Type::transformerDeactivated: post (messageIds::TransformerDeactivated, false); break;
        case Type::performanceActivated: post (messageIds::PerformanceTransformerActivated, true); break;
        case Type::performanceDeactivated: post (messageIds::PerformanceTransformerDeactivated, true); break;
        case Type::storeActiveType:
            if (onStoreActiveType)
                onStoreActiveType (record.value);
            break;
    }
}
} // namespace brc
