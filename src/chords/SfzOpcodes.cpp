#include "chords/SfzOpcodes.h"

namespace brc
{
namespace
{
bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed (std::string_view text) noexcept
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);

    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);

    return text;
}
} // namespace

std::string_view findKeyValueUtf8 (std::string_view line, std::string_view key) noexcept
{
    if (key.empty())
        return {};

    // The key followed by '=' where an opcode starts. Every search starts after the last one, so
    // the line is read once however often the key appears inside other opcodes.
    std::size_t at = 0;

    for (std::size_t from = 0;; from = at + 1)
    {
        at = line.find (key, from);

        if (at == std::string_view::npos)
            return {};

        if ((at == 0 || isBlank (line[at - 1])) && at + key.size() < line.size() && line[at + key.size()] == '=')
            break;
    }

    const auto start = at + key.size() + 1;
    auto end = line.size();

    // The value runs up to the blanks before the next "name=": each character is looked at a
    // bounded number of times.
    for (auto i = start; i < line.size(); ++i)
    {
        if (! isBlank (line[i]))
            continue;

        auto name = i;

        while (name < line.size() && isBlank (line[name]))
            ++name;

        auto after = name;

        while (after < line.size() && ! isBlank (line[after]) && line[after] != '=')
            ++after;

        if (after > name && after < line.size() && line[after] == '=')
        {
            end = i;
            break;
        }

        i = after - 1;
    }

    return trimmed (line.substr (start, end - start));
}

juce::String findKeyValue (const juce::String& line, const juce::String& key)
{
    const auto utf8Line = line.toStdString();
    const auto utf8Key = key.toStdString();
    const auto value = findKeyValueUtf8 (utf8Line, utf8Key);
    return juce::String::fromUTF8 (value.data(), (int) value.size());
}
} // namespace brc
