#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

namespace brc
{
/** What a document read through CheckedXml may hold. The defaults are far above anything the
    program writes (a preset nests about eight levels and holds a few thousand elements). */
struct CheckedXmlLimits
{
    int maxDepth = 256;                         ///< levels of nested elements
    std::size_t maxBytes = 64u * 1024u * 1024u; ///< size of the text in UTF-8 bytes
    int maxElements = 1 << 20;                  ///< elements in the whole document
};

/**
    The one way XML that comes from outside the program is read: host state, presets,
    palettes, pack and instrument descriptions ("pack.xml", "mapping.xml"), "Settings.xml" and
    values stored in it.

    JUCE's XML parser, the XmlElement it builds and juce::ValueTree::fromXml all recurse once per
    level of nesting, and the parser also honours document type declarations (entities that
    expand into further markup or into the contents of other files). A document is therefore
    first checked by a single linear pass that holds no state per level, and handed to JUCE's
    parser only when it

    - is not larger than Limits::maxBytes,
    - nests elements no deeper than Limits::maxDepth,
    - holds no more than Limits::maxElements elements,
    - has no document type or other markup declaration ("<!DOCTYPE", "<!ENTITY"),
    - uses only the five predefined entities and character references of valid characters,
    - is regular where JUCE's parser would read it in more than one way: names are ASCII,
      attributes are name="value" or name='value', a close tag holds only its name.

    The files and texts the program writes itself (through juce::XmlElement) always pass. A
    refused document writes one log line, "CheckedXml: refused <what>: <reason>", and gives
    what a document that does not parse gives (null, or an invalid ValueTree), so callers keep
    the refusal they already have for broken files. Whatever follows the root element is not
    looked at, as JUCE's parser ignores it too.

    Thread: any; the functions allocate (the parsed tree) and the file forms block on disk.
*/
class CheckedXml
{
public:
    using Limits = CheckedXmlLimits;

    /** Why the text (UTF-8, numBytes long, not necessarily terminated) may not be handed to
        JUCE's parser, or an empty text when it may. Does not parse, allocates only the reason. */
    static juce::String findProblem (const char* utf8, std::size_t numBytes, const Limits& limits = {});

    /** findProblem for a juce::String. */
    static juce::String findProblem (const juce::String& text, const Limits& limits = {});

    /** The parsed document, or null when the text is refused (logged, naming `what`) or does
        not parse. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const juce::String& what,
                                                    const Limits& limits = {});

    /** The parsed document of a file, or null when the file is missing, is no regular file (a
        pipe, socket or device: FileAccess), holds more than the limit, is refused (logged with
        the file's path) or does not parse. A byte-order mark is honoured as juce::parseXML does. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits = {});

    /** parseFile, and null unless the root element has the given tag. */
    static std::unique_ptr<juce::XmlElement> parseFileIfTagMatches (const juce::File& file, juce::StringRef requiredTag,
                                                                    const Limits& limits = {});

    /** parse, then juce::ValueTree::fromXml; an invalid tree when refused or broken. */
    static juce::ValueTree parseValueTree (const juce::String& text, const juce::String& what, const Limits& limits = {});

    /** parseFile, then juce::ValueTree::fromXml; an invalid tree when refused or broken. */
    static juce::ValueTree parseValueTreeFile (const juce::File& file, const Limits& limits = {});

    /** For files that another reader parses (juce::PropertiesFile): when the file exists and is
        refused, it is renamed to its name + ".refused" (replacing an older one) and the refusal
        logged, so that the other reader starts from nothing. True when the file was set aside.
        Blocks on disk. */
    static bool setAsideIfRefused (const juce::File& file, const Limits& limits = {});

private:
    static void logRefusal (const juce::String& what, const juce::String& reason);
};
} // namespace brc
