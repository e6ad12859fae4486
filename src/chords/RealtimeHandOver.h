#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace brc
{
/**
    Hands complete objects from the message thread to the audio thread without a lock, and
    without the audio thread ever freeing or allocating.

    Slots: pending (the newest object the message thread published and the audio thread has not
    taken), current (owned by the audio thread, the one it reads) and a few retired slots (objects
    the audio thread gave up, waiting for the message thread to free them).

    - publish (message thread) first frees what the audio thread retired, then swaps the new
      object into the pending slot with one atomic exchange and frees what it swapped out (an
      object the audio thread never took), then raises the ready flag.
    - acquire (audio thread) takes the pending object only while a retired slot is free: it
      swaps pending to empty, makes what it got current and puts the previous current into the
      free retired slot. It returns the current object, which stays valid until its next acquire.
      Every publish empties the retired slots first, so they fill only when publishing races
      with acquiring several times in a row; the audio thread then keeps its current object
      until the next publish.
    - Each pointer is owned by exactly one side at any time: whoever's exchange got it.

    Only one thread publishes and only one thread acquires. The destructor frees all three
    slots; the audio thread must no longer acquire by then.
*/
template <typename T>
class RealtimeHandOver
{
public:
    RealtimeHandOver() = default;

    ~RealtimeHandOver()
    {
        delete pending.exchange (nullptr);
        collectRetired();
        delete current;
    }

    /** Makes the object the next one the audio thread takes (null publishes "nothing"; the
        audio thread then keeps what it has). Message thread; frees, never blocks. */
    void publish (std::unique_ptr<T> object)
    {
        ready.store (false);
        collectRetired();
        delete pending.exchange (object.release());
        ready.store (true);
    }

    /** Frees what the audio thread gave up. Message thread. */
    void collectRetired()
    {
        for (auto& slot : retired)
            delete slot.exchange (nullptr);
    }

    /** The current object after taking a published one; null before the first hand-over.
        Audio thread (the one reader); lock-free, never allocates or frees. */
    const T* acquire() noexcept
    {
        if (!ready.load())
            return current;

        std::atomic<T*>* freeSlot = nullptr;

        for (auto& slot : retired)
        {
            if (slot.load() == nullptr)
            {
                freeSlot = &slot;
                break;
            }
        }

        if (freeSlot != nullptr && ready.exchange (false))
        {
            if (auto* taken = pending.exchange (nullptr))
            {
                // Only this thread fills retired slots and the message thread only empties
                // them, so the slot found free above is still free.
                freeSlot->store (current);
                current = taken;
            }
        }

        return current;
    }

    /** True while a published object waits for the audio thread. Any thread. */
    bool isPending() const noexcept { return ready.load(); }

private:
    std::atomic<T*> pending { nullptr };
    std::atomic<T*> retired[4] {};
    std::atomic<bool> ready { false };
    T* current = nullptr;

    RealtimeHandOver (const RealtimeHandOver&) = delete;
    RealtimeHandOver& operator= (const RealtimeHandOver&) = delete;
};
} // namespace brc
