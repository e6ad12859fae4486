#pragma once

#include <juce_core/juce_core.h>

namespace brc::NameValidation
{
/**
    Why a typed name cannot become a file or folder name by itself, or an empty text when it can.
    Refused: path separators ("/", "\\"), the names "." and "..", any ".." inside, a leading dot,
    characters that Windows forbids in file names (< > : " | ? * and control characters), a
    trailing dot or space, and the reserved device names (CON, PRN, AUX, NUL, COM1..COM9,
    LPT1..LPT9, with or without an extension, in any case). An empty text is not refused here:
    whether a name may be empty is the owner's decision. Any thread.
*/
juce::String findProblem (const juce::String& name);

/** True when findProblem has nothing to say. */
inline bool isSafeName (const juce::String& name) { return findProblem (name).isEmpty(); }
} // namespace brc::NameValidation
