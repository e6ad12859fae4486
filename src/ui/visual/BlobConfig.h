#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace brc
{
/**
    One look of the blob: a "BLOB_CONFIG" tree (a title and the sections "ENVIRONMENT",
    "MATERIAL", "MACRO_NOISE", "SURFACE_NOISE", "GEOMETRY" and "LIGHTING" with three
    "POINT_LIGHT"s). It lives in every pack's pack.xml, as the blob view's live tree and in
    ".blob" files.

    A look is applied by copying properties into the live tree, never by replacing it, so the
    renderer's bindings on the live tree stay valid. Sections are matched by type, whatever
    their order (lights by position inside "LIGHTING"); a section the source lacks is left as it
    is, and a property a present section lacks is removed.

    Threads: message thread for everything that touches a live tree; the pure functions on any.
*/
class BlobConfig
{
public:
    /** The default look with the properties in their documented order. Any thread; allocates. */
    static juce::ValueTree createDefault();

    /** The six section types, in their order. */
    static const juce::StringArray& getSectionTypes();

    /** Copies the look onto the destination: the root's properties, then each known section of
        the source onto the destination's section of the same type, and the lights by position.
        Unknown children of the source are ignored (files with them are refused on loading).
        With addMissingSections, a section (or light) the destination lacks is added as a copy
        (a pack whose look was empty receives the whole look). Message thread when the
        destination is a live tree. */
    static void applyLook (const juce::ValueTree& source, juce::ValueTree& destination, bool addMissingSections = false);

    /** Why a tree is not a look that can be loaded: not a "BLOB_CONFIG", a section of unknown
        type or given twice, or a "LIGHTING" child that is not a "POINT_LIGHT". Empty when it is
        one. Any thread. */
    static juce::String findProblem (const juce::ValueTree& tree);

    /** The look in a ".blob" file, or nothing when the file cannot be read, is not XML, or
        findProblem refuses it. Any thread; reads the file. */
    static std::optional<juce::ValueTree> readFile (const juce::File& file);

    /** Writes the look as XML through a temporary file that replaces the target only when all
        was written. Any thread; writes files. */
    static bool writeFile (const juce::ValueTree& look, const juce::File& file);
};
} // namespace brc
