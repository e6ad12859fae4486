#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace brc
{
/**
    The live readings of a three-band compressor for its editor: per band, the band's state
    (its level) and its gain reading, in the units of the band's threshold parameter. The
    compressor owns one, writes it from the audio thread once per block, and the editor's band
    sliders read it from the message thread; both sides use relaxed atomics only, so neither
    waits, allocates or sees a torn value.
*/
struct CompressorBandMeters
{
    static constexpr int numBands = 3;

    std::array<std::atomic<float>, numBands> state {};
    std::array<std::atomic<float>, numBands> reading {};

    /** Audio thread. */
    void write (int band, float stateValue, float readingValue) noexcept
    {
        if (band < 0 || band >= numBands)
            return;

        state[(std::size_t) band].store (stateValue, std::memory_order_relaxed);
        reading[(std::size_t) band].store (readingValue, std::memory_order_relaxed);
    }
};
} // namespace brc
