#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace brc
{
/** The id with every "-"-separated token removed that is "Voice" followed only by decimal
    digits (or by nothing), the rest joined again with "-": "Synth-Voice8-ADSR1-adsr_out" gives
    "Synth-ADSR1-adsr_out"; ids without such a token come back unchanged. Empty tokens are kept.
    Any thread; allocates the result. */
juce::String getVoiceFreeId (const juce::String& id);

/** The group token of a port or module id: the second "-"-separated token ("Voice7"), or an
    empty text when the id has fewer tokens. Any thread; allocates the result. */
juce::String getGroupToken (const juce::String& id);

/** True when the text holds at least one "*", that is, when it is a wildcard pattern. */
bool isWildcardPattern (const juce::String& pattern) noexcept;

/** A wildcard id pattern: "*" stands for any run of characters ("-" included, possibly empty),
    every other character for itself, and the pattern must cover the whole id; comparison is by
    exact character, case included.

    Matching is linear in the length of the id plus the pattern: the literal segments between the
    stars are located left to right, each with a precomputed failure table, so neither a pattern
    full of stars nor a long id can make it backtrack. Preset text therefore cannot slow it down.

    Construction allocates; match does not. Any thread (an instance is immutable).
*/
class IdPattern
{
public:
    explicit IdPattern (const juce::String& pattern);

    /** True when the whole id matches the pattern. Any thread; no allocation. */
    bool matches (const juce::String& id) const noexcept;
    bool matches (const char* utf8, size_t numBytes) const noexcept;

private:
    struct Segment
    {
        std::string text;
        std::vector<int> failure;
    };

    std::string prefix, suffix;
    std::vector<Segment> middle;
    bool hasStar = false;

    JUCE_LEAK_DETECTOR (IdPattern)
};
} // namespace brc
