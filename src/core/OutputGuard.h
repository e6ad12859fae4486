// The last stop before the host: no sample that is not a number leaves the processor.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brc
{
/**
    Replaces every NaN or infinite sample of the first `numSamples` samples of every channel by
    0 and answers how many there were. Finite samples are never touched, so a render is bit for
    bit what it was. A NaN anywhere in the voices or effects (a filter driven past its range, an
    outside file) would otherwise reach the host, where one such sample can silence or damage a
    whole mix bus.

    Cost: one pass of integer tests per channel (the exponent bits, so it holds whatever the
    compiler assumes about floats), which the compiler vectorises; a second pass only when a
    channel holds such a sample.

    Thread: the audio thread; never allocates.
*/
int silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
} // namespace brc
