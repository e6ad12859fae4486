/*
 * Splits texts at spaces and turns wildcard patterns into anchored regular expressions, each in
 * one pass from left to right.
 */
#include "theory/TheoryText.h"

namespace brc::theory
{
std::vector<std::string> splitOnSpaces (std::string_view text)
{
    std::vector<std::string> items;

    // Without this exit the loop would find no space and return one empty item instead of none.
    if (text.empty())
        return items;

    std::size_t start = 0;

    for (;;)
    {
        const auto space = text.find (' ', start);

        if (space == std::string_view::npos)
        {
            items.emplace_back (text.substr (start));
            return items;
        }

        items.emplace_back (text.substr (start, space - start));
        start = space + 1;
    }
}

std::string escapeRegex (std::string_view pattern)
{
    static constexpr std::string_view specials { ".^$|()[]{}+?\\" };

    std::string result;
    // Room for the worst case, in which each character becomes two, plus the two anchors.
    result.reserve (pattern.size() * 2 + 2);
    result += '^';

    for (const char c : pattern)
    {
        if (c == '*')
        {
            result += ".*";
        }
        else
        {
            if (specials.find (c) != std::string_view::npos)
                result += '\\';

            result += c;
        }
    }

    result += '$';
    return result;
}
} // namespace brc::theory
