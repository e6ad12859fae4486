/*
 * Builds a fresh default settings tree on each call, so editing one result leaves later ones
 * untouched. Sections are appended in their final order, and no undo manager is passed because the
 * tree is still under construction.
 */
#include "core/standins/BlobConfig.h"

namespace brc
{
juce::ValueTree BlobConfig::createDefault()
{
    juce::ValueTree blob ("BLOB_CONFIG");
    blob.setProperty ("title", "Default Blob", nullptr);

    juce::ValueTree environment ("ENVIRONMENT");
    environment.setProperty ("ambientLighting", 0.3, nullptr);
    environment.setProperty ("lightMap", "", nullptr);
    environment.setProperty ("backgroundColor", juce::String ("ff101018"), nullptr);
    environment.setProperty ("foregroundColor", juce::String ("ffe8e8f0"), nullptr);
    environment.setProperty ("skybox", "", nullptr);
    blob.appendChild (environment, nullptr);

    for (const char* section : { "MATERIAL", "MACRO_NOISE", "SURFACE_NOISE", "GEOMETRY" })
        blob.appendChild (juce::ValueTree (section), nullptr);

    juce::ValueTree lighting ("LIGHTING");

    // Each light needs its own tree, since a ValueTree can have only one parent.
    for (int i = 0; i < 3; ++i)
        lighting.appendChild (juce::ValueTree ("POINT_LIGHT"), nullptr);

    blob.appendChild (lighting, nullptr);
    return blob;
}
} // namespace brc
