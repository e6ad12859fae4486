/*
 * Packs an XML element into a length-prefixed binary block and unpacks it again. Both directions
 * share one layout, an 8-byte header followed by the text, so a change to an offset on one side
 * must be made on the other.
 */
#include "library/presets/StateFraming.h"

#include "library/presets/ContentXml.h"

namespace brc::content
{
void writeFramedXml (const juce::XmlElement& element, juce::MemoryBlock& block)
{
    const auto text = element.toString (juce::XmlElement::TextFormat().singleLine());
    const auto utf8Size = text.getNumBytesAsUTF8();

    // 8 header bytes, the text and the closing 0: a text of 100 bytes makes a block of 109 and a
    // length field of 100.
    block.setSize (8 + utf8Size + 1, false);
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    const auto writeLittleEndian = [] (juce::uint8* at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = (juce::uint8) ((value >> (8 * i)) & 0xffu);
    };

    writeLittleEndian (bytes, stateMagic);
    writeLittleEndian (bytes + 4, (juce::uint32) utf8Size);
    // The size passed includes room for the terminator; with utf8Size alone the last character
    // would be cut.
    text.copyToUTF8 (reinterpret_cast<char*> (bytes + 8), utf8Size + 1);
    bytes[8 + utf8Size] = 0;
}

std::unique_ptr<juce::XmlElement> readFramedXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto length = (juce::int32) ((juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8)
                                       | ((juce::uint32) bytes[6] << 16) | ((juce::uint32) bytes[7] << 24));

    // A stored length with its top bit set has become negative by now and is refused here, before
    // the cast to size_t could make it huge.
    if (length <= 0)
        return nullptr;

    const auto textSize = juce::jmin ((size_t) length, (size_t) sizeInBytes - 8);
    return parseOutsideXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) textSize),
                            "the host's plug-in state");
}
} // namespace brc::content
