#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace brc::content
{
/** Parses XML that came from outside the program (preset files, the host's state, pack files):
    the one place the content library turns such text into elements. The text goes through
    brc::CheckedXml's check first (nesting, size, declarations; a refusal is logged naming
    `what`). Returns null for text that is refused or is not a well-formed document. Any thread;
    allocates. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, const juce::String& what = "an outside document");

/** As parseOutsideXml, for the whole content of a file, read through FileAccess (regular files
    only, refused once more than CheckedXml's size limit arrives); null when the file cannot be
    read, is refused or does not parse. Any thread; reads the file. */
std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file);

/** Writes the tree as XML in JUCE's default text format through brc::CheckedSave: a temporary
    file beside the target, every byte checked, then a rename over the target, so that a failed
    write (a full disk included) leaves the old file as it was. False (the reason in problem, and
    nothing changed on disk) when the tree is invalid, the folder does not exist or the write or
    the move fails. Any thread; writes files. */
bool writeValueTreeToFile (const juce::ValueTree& tree, const juce::File& target, juce::String* problem = nullptr);
} // namespace brc::content
