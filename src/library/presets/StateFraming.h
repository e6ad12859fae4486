#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace brc::content
{
/** The first four bytes of a framed state block: the bytes "VC2!" (0x21324356 little-endian). */
inline constexpr juce::uint32 stateMagic = 0x21324356;

/** Replaces the block's content with the element in JUCE's binary state framing: the magic, the
    length L of the text (little-endian, 32 bits), the XML declaration, one blank and the element
    on a single line (L bytes of UTF-8), then one 0 byte. Any thread; allocates. */
void writeFramedXml (const juce::XmlElement& element, juce::MemoryBlock& block);

/** The element of a framed block. The magic is not examined; the length is read as a signed
    32-bit number and limited to the bytes present after offset 8; the closing 0 byte is not
    required. Null for a block shorter than 9 bytes, a length of 0 or below, or text that does not
    parse. Any thread; allocates. */
std::unique_ptr<juce::XmlElement> readFramedXml (const void* data, int sizeInBytes);
} // namespace brc::content
