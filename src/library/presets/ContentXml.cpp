#include "library/presets/ContentXml.h"

#include "core/CheckedSave.h"
#include "core/CheckedXml.h"
#include "core/FileAccess.h"

namespace brc::content
{
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, const juce::String& what)
{
    // JUCE's parser accepts a document cut off inside its last tag ("<PRESET name=\"x\""), so
    // a document must at least end where a tag ends.
    if (! text.trimEnd().endsWithChar ('>'))
        return nullptr;

    // Nesting, size and declarations are checked before JUCE's recursive parser sees the text.
    if (const auto problem = CheckedXml::findProblem (text); problem.isNotEmpty())
    {
        juce::Logger::writeToLog ("CheckedXml: refused " + what + ": " + problem);
        return nullptr;
    }

    // JUCE 7.0.5's parser steps one character past an unfinished character reference ("&#x" at
    // the end) and so past the text's terminating zero; a few blanks after the text keep that
    // step inside the buffer. The parse error it sets still refuses the document.
    juce::XmlDocument document (text + "        ");
    auto element = document.getDocumentElement();

    // JUCE's parser hands back what it read of a truncated document; outside input that does
    // not parse completely is refused instead.
    if (document.getLastParseError().isNotEmpty())
        return nullptr;

    return element;
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::String text, problem;

    if (! FileAccess::readText (file, (juce::int64) CheckedXml::Limits().maxBytes, text, &problem))
    {
        juce::Logger::writeToLog ("CheckedXml: refused " + file.getFullPathName() + ": it " + problem);
        return nullptr;
    }

    return parseOutsideXml (text, file.getFullPathName());
}

bool writeValueTreeToFile (const juce::ValueTree& tree, const juce::File& target, juce::String* problem)
{
    auto refuse = [problem] (const juce::String& why)
    {
        if (problem != nullptr)
            *problem = why;

        return false;
    };

    if (! tree.isValid())
        return refuse ("the tree is not valid");

    if (target == juce::File() || ! target.getParentDirectory().isDirectory())
        return refuse ("its folder does not exist");

    const auto xml = tree.createXml();

    if (xml == nullptr)
        return refuse ("the tree cannot be written as XML");

    return CheckedSave::writeXml (*xml, target, {}, problem);
}
} // namespace brc::content
