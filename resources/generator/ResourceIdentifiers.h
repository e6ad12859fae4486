#pragma once

// The naming rule of the embedded resource table, shared by the generator and its tests.
// Header-only and free of JUCE so that the host tool builds before anything else.

#include <cstdint>
#include <set>
#include <string>

namespace orvelle::resources
{
/** The identifier of a source file name:
    1. drop every character that is not a letter, digit, underscore, space or dot;
    2. replace each space and dot by an underscore;
    3. put an underscore in front when the result begins with a digit;
    4. append "2" when an earlier file already took the identifier.
    Letters and digits are the ASCII ones; bytes of other scripts are dropped. `taken` holds the
    identifiers given out so far and receives the new one. */
inline std::string makeIdentifier (const std::string& fileName, std::set<std::string>& taken)
{
    std::string id;

    for (const char c : fileName)
    {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';

        if (letter || digit || c == '_')
            id += c;
        else if (c == ' ' || c == '.')
            id += '_';
    }

    if (! id.empty() && id[0] >= '0' && id[0] <= '9')
        id.insert (id.begin(), '_');

    if (taken.count (id) != 0)
        id += '2';

    taken.insert (id);
    return id;
}

/** The lookup hash of an identifier: h = h * 31 + byte, each byte taken as a signed 8-bit
    value, modulo 2^32, starting from 0. */
inline std::uint32_t hashIdentifier (const char* text)
{
    std::uint32_t hash = 0;

    if (text != nullptr)
        for (; *text != 0; ++text)
            hash = hash * 31u + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*text)));

    return hash;
}
} // namespace orvelle::resources
