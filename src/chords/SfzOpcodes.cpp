#include "chords/SfzOpcodes.h"

namespace brc
{
namespace
{
bool isBlank (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

juce::String findKeyValue (const juce::String& line, const juce::String& key)
{
    if (key.isEmpty())
        return {};

    const auto needle = key + "=";
    const int length = line.length();
    int at = line.indexOf (needle);

    while (at > 0 && ! isBlank (line[at - 1]))
        at = line.indexOf (at + 1, needle);

    if (at < 0)
        return {};

    const int start = at + needle.length();
    int end = length;

    for (int i = start; i < length; ++i)
    {
        if (! isBlank (line[i]))
            continue;

        int name = i;

        while (name < length && isBlank (line[name]))
            ++name;

        int after = name;

        while (after < length && ! isBlank (line[after]) && line[after] != '=')
            ++after;

        if (after > name && after < length && line[after] == '=')
        {
            end = i;
            break;
        }

        i = name - 1;
    }

    return line.substring (start, end).trim();
}
} // namespace brc
