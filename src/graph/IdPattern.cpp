#include "graph/IdPattern.h"

#include <cstring>

namespace brc
{
namespace
{
bool isVoiceToken (const juce::String& token)
{
    if (! token.startsWith ("Voice"))
        return false;

    return token.substring (5).containsOnly ("0123456789");
}

// Longest proper prefix that is also a suffix, for each prefix of the segment.
std::vector<int> makeFailureTable (const std::string& text)
{
    std::vector<int> table (text.size(), 0);
    int k = 0;

    for (size_t i = 1; i < text.size(); ++i)
    {
        while (k > 0 && text[i] != text[(size_t) k])
            k = table[(size_t) k - 1];

        if (text[i] == text[(size_t) k])
            ++k;

        table[i] = k;
    }

    return table;
}

// Position just past the first occurrence of the segment in [begin, end), or npos.
size_t findSegment (const std::string& segment, const std::vector<int>& failure, const char* text,
                  size_t begin, size_t end) noexcept
{
    const size_t length = segment.size();
    size_t k = 0;

    for (size_t i = begin; i < end; ++i)
    {
        while (k > 0 && text[i] != segment[k])
            k = (size_t) failure[k - 1];

        if (text[i] == segment[k])
            ++k;

        if (k == length)
            return i + 1;
    }

    return std::string::npos;
}
} // namespace

juce::String getVoiceFreeId (const juce::String& id)
{
    if (id.isEmpty())
        return {};

    juce::StringArray tokens;
    int start = 0;

    for (;;)
    {
        const int dash = id.indexOfChar (start, '-');

        if (dash < 0)
        {
            tokens.add (id.substring (start));
            break;
        }

        tokens.add (id.substring (start, dash));
        start = dash + 1;
    }

    juce::StringArray kept;

    for (const auto& token : tokens)
        if (! isVoiceToken (token))
            kept.add (token);

    return kept.joinIntoString ("-");
}

juce::String getGroupToken (const juce::String& id)
{
    const int first = id.indexOfChar ('-');

    if (first < 0)
        return {};

    const int second = id.indexOfChar (first + 1, '-');
    return second < 0 ? id.substring (first + 1) : id.substring (first + 1, second);
}

bool isWildcardPattern (const juce::String& pattern) noexcept
{
    return pattern.containsChar ('*');
}

IdPattern::IdPattern (const juce::String& pattern)
{
    const std::string text (pattern.toRawUTF8());
    std::vector<std::string> segments;
    size_t start = 0;

    for (;;)
    {
        const auto star = text.find ('*', start);

        if (star == std::string::npos)
        {
            segments.push_back (text.substr (start));
            break;
        }

        hasStar = true;
        segments.push_back (text.substr (start, star - start));
        start = star + 1;
    }

    prefix = segments.front();

    if (! hasStar)
        return;

    suffix = segments.back();

    // A run of stars is one star: the empty segments between them say nothing.
    for (size_t i = 1; i + 1 < segments.size(); ++i)
        if (! segments[i].empty())
            middle.push_back ({ segments[i], makeFailureTable (segments[i]) });
}

bool IdPattern::matches (const juce::String& id) const noexcept
{
    const char* utf8 = id.toRawUTF8();
    return matches (utf8, std::strlen (utf8));
}

bool IdPattern::matches (const char* utf8, size_t numBytes) const noexcept
{
    if (! hasStar)
        return numBytes == prefix.size() && std::memcmp (utf8, prefix.data(), numBytes) == 0;

    if (numBytes < prefix.size() + suffix.size())
        return false;

    if (std::memcmp (utf8, prefix.data(), prefix.size()) != 0
        || std::memcmp (utf8 + numBytes - suffix.size(), suffix.data(), suffix.size()) != 0)
        return false;

    // The middle segments must appear in order between the prefix and the suffix; taking the
    // leftmost place of each leaves the most room for the rest, so one pass decides.
    size_t position = prefix.size();
    const size_t end = numBytes - suffix.size();

    for (const auto& segment : middle)
    {
        position = findSegment (segment.text, segment.failure, utf8, position, end);

        if (position == std::string::npos)
            return false;
    }

    return true;
}
} // namespace brc
