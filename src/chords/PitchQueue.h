#pragma once

#include <array>
#include <cstdint>

namespace brc
{
/**
    The schedule of one MIDI pitch: up to 16 pending note-ons (beat, velocity) and up to 16
    pending note-offs (beat), each side in ascending beat order (entries of equal beat keep their
    insertion order). A full side refuses further entries. Plain fixed arrays: the audio thread
    fills and drains them without allocating.
*/
struct PitchQueue
{
    static constexpr int capacity = 16;

    struct On
    {
        float beat;
        std::uint8_t velocity;
    };

    std::array<On, capacity> ons {};
    std::int64_t onCount = 0;
    std::array<float, capacity> offs {};
    std::int64_t offCount = 0;

    /** Schedules a note-on after every entry of the same or an earlier beat; false when full. */
    bool pushOn (float beat, std::uint8_t velocity) noexcept
    {
        if (onCount >= capacity)
            return false;

        auto index = static_cast<int> (onCount);

        while (index > 0 && ons[static_cast<size_t> (index - 1)].beat > beat)
        {
            ons[static_cast<size_t> (index)] = ons[static_cast<size_t> (index - 1)];
            --index;
        }

        ons[static_cast<size_t> (index)] = { beat, velocity };
        ++onCount;
        return true;
    }

    /** Schedules a note-off the same way; false when full. */
    bool pushOff (float beat) noexcept
    {
        if (offCount >= capacity)
            return false;

        auto index = static_cast<int> (offCount);

        while (index > 0 && offs[static_cast<size_t> (index - 1)] > beat)
        {
            offs[static_cast<size_t> (index)] = offs[static_cast<size_t> (index - 1)];
            --index;
        }

        offs[static_cast<size_t> (index)] = beat;
        ++offCount;
        return true;
    }

    void popOn() noexcept
    {
        for (int i = 1; i < onCount; ++i)
            ons[static_cast<size_t> (i - 1)] = ons[static_cast<size_t> (i)];

        if (onCount > 0)
            --onCount;
    }

    void popOff() noexcept
    {
        for (int i = 1; i < offCount; ++i)
            offs[static_cast<size_t> (i - 1)] = offs[static_cast<size_t> (i)];

        if (offCount > 0)
            --offCount;
    }

    void clearOns() noexcept { onCount = 0; }
    void clearOffs() noexcept { offCount = 0; }
    void clear() noexcept { onCount = offCount = 0; }
    bool isEmpty() const noexcept { return onCount == 0 && offCount == 0; }
};

/** The schedules of all 128 pitches. */
using PitchQueues = std::array<PitchQueue, 128>;

/** The player's belief of which transformer pitches sound. */
using SoundingFlags = std::array<bool, 128>;
} // namespace brc
