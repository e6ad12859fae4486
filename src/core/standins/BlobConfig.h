// The least form of the blob visualiser's settings until the visualisers are built: the default
// settings tree that a new pack starts from.

#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/** The blob visualiser's settings. Only the default tree exists in this form. */
class BlobConfig
{
public:
    /** A new "BLOB_CONFIG" tree titled "Default Blob" with, in order, "ENVIRONMENT"
        ("ambientLighting", "lightMap", "backgroundColor", "foregroundColor", "skybox"),
        "MATERIAL", "MACRO_NOISE", "SURFACE_NOISE", "GEOMETRY" and "LIGHTING" with three
        "POINT_LIGHT" children. Any thread; allocates. */
    static juce::ValueTree createDefault();
};
} // namespace brc
