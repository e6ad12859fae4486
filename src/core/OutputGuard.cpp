#include "core/OutputGuard.h"

#include <cstdint>
#include <cstring>

namespace brc
{
namespace
{
constexpr std::uint32_t exponentBits = 0x7f800000u;

/** The exponent bits all set: an infinity or a NaN. */
inline bool nonFinite (std::uint32_t bits) noexcept
{
    return (bits & exponentBits) == exponentBits;
}

inline std::uint32_t bitsOf (const float* x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, x, sizeof bits);
    return bits;
}
} // namespace

int silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    int silenced = 0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer (channel);
        std::uint32_t any = 0;

        // Adding one exponent step carries an all-ones exponent into the sign bit: a branchless
        // OR over the channel.
        for (int i = 0; i < n; ++i)
            any |= ((bitsOf (data + i) & exponentBits) + 0x00800000u) & 0x80000000u;

        if (any == 0)
            continue;

        for (int i = 0; i < n; ++i)
        {
            if (nonFinite (bitsOf (data + i)))
            {
                data[i] = 0.0f;
                ++silenced;
            }
        }
    }

    return silenced;
}
} // namespace brc
