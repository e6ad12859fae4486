/*
 * Judges whether a name can serve as an instrument or tag folder and joins two accepted names into
 * a path.
 */
#include "ui/sampler/InstrumentNames.h"

#include "library/FileManager.h"
#include "ui/toolkit/dialogs/NameValidation.h"

namespace brc::InstrumentNames
{
juce::String findProblem (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return blankNameMessage;

    if (trimmed == "." || trimmed == ".." || trimmed.containsAnyOf ("/\\")
        || NameValidation::findProblem (trimmed).isNotEmpty() || ! FileManager::isPlainFolderName (trimmed))
        return invalidNameMessage;

    return {};
}

bool containsInvalidNameCharacters (const juce::String& text)
{
    return text.containsAnyOf ("*.\"/\\[]:;|=,");
}

juce::File instrumentFolder (const juce::File& instrumentsFolder, const juce::String& primaryTag, const juce::String& name)
{
    if (! isAcceptable (primaryTag) || ! isAcceptable (name))
        return {};

    // The checks above judged the trimmed text, so the trimmed text must also name the folders: "
    // Pads " is accepted as "Pads", and using it untrimmed would name a folder that was not the
    // one checked.
    const auto tagFolder = FileManager::childFolderNamed (instrumentsFolder, primaryTag.trim());
    if (tagFolder == juce::File())
        return {};

    return FileManager::childFolderNamed (tagFolder, name.trim());
}
} // namespace brc::InstrumentNames
