/*
 * Turns semitones into speed ratios by table and keeps a channel's recent audio in a 16-bit ring.
 * Recording advances the write position and mirrors the ring's first samples past its end, which
 * lets the interpolating reads run over the end without wrapping each tap.
 */
#include "dsp/grains/GrainShared.h"

#include <cmath>
#include <cstring>

namespace brcdsp::grains
{
namespace
{
struct PitchTables
{
    PitchTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            coarse[i] = (float) std::pow (2.0, (i - 128) / 12.0);
            fine[i] = (float) std::pow (2.0, i / 3072.0);
        }
    }

    float coarse[256];
    float fine[256];
};

// Built during static initialisation, so pitchRatio must not be called from another static
// object's constructor.
const PitchTables pitchTables;
} // namespace

float pitchRatio (float semitones) noexcept
{
    float k = semitones + 128.0f;
    // Negated so that NaN lands on 0 too.
    if (! (k >= 0.0f))
        k = 0.0f;
    if (k > 255.99f)
        k = 255.99f;

    const float whole = std::floor (k);
    // 7.5 semitones gives k = 135.5: coarse[135] is 2^(7/12) and fine[128] adds the half semitone.
    const int fineIndex = (int) (256.0f * (k - whole));
    return pitchTables.coarse[(int) whole] * pitchTables.fine[fineIndex > 255 ? 255 : fineIndex];
}

void HistoryBuffer::attach (std::int16_t* memory, int usableSize, std::int16_t* tailStore) noexcept
{
    // Borrows both blocks and leaves their contents alone; call clear for silence.
    storage = memory;
    size = usableSize;
    tail = tailStore;
    writePosition = 0;
    resumeCount = 0;
}

void HistoryBuffer::clear() noexcept
{
    if (storage != nullptr)
        std::memset (storage, 0, sizeof (std::int16_t) * (size_t) (size + guard));
    writePosition = 0;
    resumeCount = 0;
}

int HistoryBuffer::wrap (int index) const noexcept
{
    index %= size;
    return index < 0 ? index + size : index;
}

float HistoryBuffer::read (int index, int phase) const noexcept
{
    // Wraps once only, so index must lie in 0 .. 2 size - 1; pass others through wrap first. Taps
    // up to i + 3 fall in the guard.
    const int i = index >= size ? index - size : index;
    const float t = (float) (phase & 0xffff) * (1.0f / 65536.0f);
    const float x0 = storage[i], x1 = storage[i + 1], x2 = storage[i + 2], x3 = storage[i + 3];
    const float c = (x2 - x0) * 0.5f;
    const float v = x1 - x2;
    const float w = c + v;
    const float a = w + v + (x3 - x1) * 0.5f;
    const float b = w + a;
    return ((((a * t) - b) * t + c) * t + x1) * (1.0f / 32768.0f);
}

float HistoryBuffer::readLinear (int index, int phase) const noexcept
{
    const int i = index >= size ? index - size : index;
    const float t = (float) (phase & 0xffff) * (1.0f / 65536.0f);
    const float x0 = storage[i], x1 = storage[i + 1];
    return (x0 + (x1 - x0) * t) * (1.0f / 32768.0f);
}

void HistoryBuffer::record (const float* data, int stride, int n, bool frozen) noexcept
{
    if (frozen)
    {
        for (int i = 0; i < n && resumeCount < tailLength; ++i)
            tail[resumeCount++] = toInt16 (data[i * stride], 32767.0f);
        return;
    }

    // Away from the guard and the end, no mirroring or wrapping is needed.
    if (resumeCount == 0 && writePosition >= guard && writePosition < size - n)
    {
        for (int i = 0; i < n; ++i)
            storage[writePosition++] = toInt16 (data[i * stride], 32767.0f);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        float x = data[i * stride];

        if (resumeCount > 0)
        {
            --resumeCount;
            // After a full 256-sample tail, the first sample takes tail[1] at weight 255/256 and
            // the weight falls to 1/256 before live input stands alone.
            if (resumeCount > 0)
                x += ((float) tail[tailLength - resumeCount] * (1.0f / 32768.0f) - x) * (float) resumeCount
                     * (1.0f / (float) tailLength);
        }

        const auto value = toInt16 (x, 32768.0f);
        storage[writePosition] = value;
        // Keeps the guard copy equal to the start of the ring.
        if (writePosition < guard)
            storage[writePosition + size] = value;

        if (++writePosition >= size)
            writePosition = 0;
    }
}
} // namespace brcdsp::grains
