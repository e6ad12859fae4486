#pragma once

#include <cstddef>
#include <cstdint>

namespace orvelle::test::detect
{
/** Feeds one input to every entry of the MP3 decoder that takes outside bytes; returns the
    number of sample values the whole-file decoding gave. */
std::size_t fuzzMp3Input (const std::uint8_t* data, std::size_t size);
} // namespace orvelle::test::detect
