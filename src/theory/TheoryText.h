#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brc::theory
{
/** Cuts a text at every space character (code 32 only; tabs and other white space stay inside
    the items). Every piece becomes an item, including the empty pieces between two neighbouring
    spaces and before a leading or after a trailing space; the empty text gives no items.
    "M ^  maj" gives "M", "^", "" and "maj". Any thread; allocates. */
std::vector<std::string> splitOnSpaces (std::string_view text);

/** Turns an identifier pattern with "*" wildcards into an ECMAScript regular expression that
    matches whole identifiers: "^", then each character ("*" becomes ".*", each of
    . ^ $ | ( ) [ ] { } + ? \ gets a backslash, anything else is copied), then "$".
    "ab*c(1)" gives "^ab.*c\(1\)$". Any thread; allocates. */
std::string escapeRegex (std::string_view pattern);
} // namespace brc::theory
