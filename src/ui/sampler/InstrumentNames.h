#pragma once

#include <juce_core/juce_core.h>

namespace brc::InstrumentNames
{
/** The error line for a name that an instrument dialog refuses, or an empty text when the name
    is accepted. The name is trimmed first; refused: a blank name, "." and "..", any path
    separator, and everything NameValidation refuses for file names (a leading dot, "..",
    characters Windows forbids, reserved device names). Every instrument dialog (edit, import,
    save) asks this one check, because the name becomes the instrument's folder. Any thread. */
juce::String findProblem (const juce::String& name);

/** True when findProblem has nothing to say. */
inline bool isAcceptable (const juce::String& name) { return findProblem (name).isEmpty(); }

/** True when the text holds any of * . " / \ [ ] : ; | = , (the stricter test of names the
    browser writes to disk; the save dialog refuses them too). Any thread. */
bool containsInvalidNameCharacters (const juce::String& text);

/** instrumentsFolder / primaryTag / name, or an empty juce::File when either part is not one
    plain folder name or the result would not lie inside instrumentsFolder. Any thread. */
juce::File instrumentFolder (const juce::File& instrumentsFolder, const juce::String& primaryTag, const juce::String& name);

inline const juce::String blankNameMessage { "Please provide a name for the instrument." };
inline const juce::String invalidNameMessage { "Invalid characters used for instrument name. Try removing punctuation or symbols." };
} // namespace brc::InstrumentNames
