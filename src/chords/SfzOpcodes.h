#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace brc
{
/** The value of the opcode named key on one line of an SFZ file ("sample=Piano C4.wav lokey=60"),
    trimmed, or the empty text when the line has no such opcode. The key matches only where an
    opcode starts (the line's start or after white space), so "key" never finds "lokey". A value
    ends where the next "name=" opcode begins, so values may hold spaces. Any thread; allocates. */
juce::String findKeyValue (const juce::String& line, const juce::String& key);

/** findKeyValue over UTF-8 text: the value is a view into line. Time linear in the line's
    length; no allocation. Any thread. */
std::string_view findKeyValueUtf8 (std::string_view line, std::string_view key) noexcept;
} // namespace brc
