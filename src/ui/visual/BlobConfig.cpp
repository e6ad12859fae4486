/*
 * Builds, merges, checks and stores the blob's look as a value tree. createDefault gives a full
 * look, readFile lets a tree through only when findProblem has no objection, and applyLook copies
 * one look's properties into the existing nodes of another. getSectionTypes is the list behind
 * both the check and the merge, so a new section type has to be added there as well as in
 * createDefault. Edits here pass a null undo manager and cannot be undone.
 */
#include "ui/visual/BlobConfig.h"

#include "library/presets/ContentXml.h"

namespace brc
{
namespace
{
// Numbers are stored as the doubles nearest their single-precision values.
juce::var number (float value)
{
    // 0.1f becomes 0.10000000149011612, so comparing the stored value with the double 0.1 fails.
    return (double) value;
}

juce::ValueTree makeLight (float intensity)
{
    juce::ValueTree light ("POINT_LIGHT");
    light.setProperty ("color", "ffffffff", nullptr);
    light.setProperty ("intensity", number (intensity), nullptr);
    light.setProperty ("positionX", number (3.0f), nullptr);
    light.setProperty ("positionY", number (3.0f), nullptr);
    light.setProperty ("positionZ", number (3.0f), nullptr);
    return light;
}
} // namespace

juce::ValueTree BlobConfig::createDefault()
{
    // Each call builds new nodes. A ValueTree is a handle to shared data, so handing out one
    // static tree would let one caller's edit change the default for the others.
    juce::ValueTree blob ("BLOB_CONFIG");
    blob.setProperty ("title", "Default Blob", nullptr);

    juce::ValueTree environment ("ENVIRONMENT");
    environment.setProperty ("ambientLighting", number (1.0f), nullptr);
    environment.setProperty ("lightMap", number (1.0f), nullptr);
    environment.setProperty ("backgroundColor", "fffcc400", nullptr);
    environment.setProperty ("foregroundColor", "ff00bb61", nullptr);
    environment.setProperty ("skybox", false, nullptr);
    blob.appendChild (environment, nullptr);

    juce::ValueTree material ("MATERIAL");
    material.setProperty ("surfaceColor", "ffffffff", nullptr);
    material.setProperty ("surfaceGradient", 1, nullptr);
    material.setProperty ("transparency", number (1.0f), nullptr);
    material.setProperty ("roughness", number (0.1f), nullptr);
    material.setProperty ("metallic", number (0.3f), nullptr);
    material.setProperty ("clearcoat", number (0.0f), nullptr);
    material.setProperty ("clearcoatRoughness", number (0.0f), nullptr);
    material.setProperty ("flatShading", false, nullptr);
    material.setProperty ("wireframe", false, nullptr);
    blob.appendChild (material, nullptr);

    juce::ValueTree macro ("MACRO_NOISE");
    macro.setProperty ("distort", number (0.5f), nullptr);
    macro.setProperty ("distortAudioInfluence", number (0.0f), nullptr);
    macro.setProperty ("frequency", number (1.57f), nullptr);
    macro.setProperty ("speed", number (1.0f), nullptr);
    macro.setProperty ("poleAmount", number (1.0f), nullptr);
    blob.appendChild (macro, nullptr);

    juce::ValueTree surface ("SURFACE_NOISE");
    surface.setProperty ("distort", number (0.6f), nullptr);
    surface.setProperty ("distortAudioInfluence", number (0.0f), nullptr);
    surface.setProperty ("frequency", number (1.14f), nullptr);
    surface.setProperty ("numberOfWaves", number (16.13f), nullptr);
    surface.setProperty ("pitchControlsNumberOfWaves", false, nullptr);
    surface.setProperty ("speed", number (1.0f), nullptr);
    surface.setProperty ("poleAmount", number (1.0f), nullptr);
    blob.appendChild (surface, nullptr);

    juce::ValueTree geometry ("GEOMETRY");
    geometry.setProperty ("segments", number (260.0f), nullptr);
    geometry.setProperty ("fixNormals", true, nullptr);
    blob.appendChild (geometry, nullptr);

    juce::ValueTree lighting ("LIGHTING");
    // The three lights differ only in intensity. The second and third are present at 0 so that
    // applyLook, which matches lights by position, finds a partner for them.
    lighting.appendChild (makeLight (2.0f), nullptr);
    lighting.appendChild (makeLight (0.0f), nullptr);
    lighting.appendChild (makeLight (0.0f), nullptr);
    blob.appendChild (lighting, nullptr);

    return blob;
}

const juce::StringArray& BlobConfig::getSectionTypes()
{
    static const juce::StringArray types { "ENVIRONMENT", "MATERIAL", "MACRO_NOISE", "SURFACE_NOISE", "GEOMETRY", "LIGHTING" };
    return types;
}

void BlobConfig::applyLook (const juce::ValueTree& source, juce::ValueTree& destination, bool addMissingSections)
{
    // This makes the root's properties equal to the source's: the title is overwritten, and
    // properties the source lacks are removed.
    destination.copyPropertiesFrom (source, nullptr);

    for (const auto& type : getSectionTypes())
    {
        const auto from = source.getChildWithName (type);
        auto to = destination.getChildWithName (type);

        if (from.isValid() && ! to.isValid() && addMissingSections)
        {
            // The copy brings the section's children along, so an added LIGHTING needs no pass
            // over its lights. createCopy is needed because a node can have only one parent.
            destination.appendChild (from.createCopy(), nullptr);
            continue;
        }

        if (! from.isValid() || ! to.isValid())
            continue;

        to.copyPropertiesFrom (from, nullptr);

        // copyPropertiesFrom leaves children alone, and LIGHTING is the one section whose children
        // are merged too.
        if (type != "LIGHTING")
            continue;

        // With three lights in the source and one in the destination, light 0 is overwritten, and
        // the loop below adds 1 and 2 if addMissingSections is set. With one against three, the
        // destination's lights 1 and 2 stay as they are.
        for (int i = 0; i < juce::jmin (from.getNumChildren(), to.getNumChildren()); ++i)
        {
            auto light = to.getChild (i);
            light.copyPropertiesFrom (from.getChild (i), nullptr);
        }

        if (addMissingSections)
            for (int i = to.getNumChildren(); i < from.getNumChildren(); ++i)
                to.appendChild (from.getChild (i).createCopy(), nullptr);
    }
}

// Stops at the first problem. Missing sections, the number of lights and the property values are
// not checked, so a bare BLOB_CONFIG root passes.
juce::String BlobConfig::findProblem (const juce::ValueTree& tree)
{
    if (! tree.isValid() || ! tree.hasType ("BLOB_CONFIG"))
        return "not a BLOB_CONFIG tree";

    juce::StringArray seen;

    for (const auto& child : tree)
    {
        const auto type = child.getType().toString();

        if (! getSectionTypes().contains (type))
            return "unknown section " + type;

        // getChildWithName returns the first child of a type, so applyLook would ignore a second
        // one; the tree is refused instead.
        if (seen.contains (type))
            return "section " + type + " given twice";

        seen.add (type);

        if (type == "LIGHTING")
            for (const auto& light : child)
                if (! light.hasType ("POINT_LIGHT"))
                    return "unknown light " + light.getType().toString();
    }

    return {};
}

std::optional<juce::ValueTree> BlobConfig::readFile (const juce::File& file)
{
    const auto xml = content::parseOutsideXmlFile (file);

    if (xml == nullptr)
        return std::nullopt;

    // Attributes come back from XML as strings, so numbers and flags are string vars here, unlike
    // the typed ones createDefault sets.
    auto tree = juce::ValueTree::fromXml (*xml);

    if (findProblem (tree).isNotEmpty())
        return std::nullopt;

    return tree;
}

bool BlobConfig::writeFile (const juce::ValueTree& look, const juce::File& file)
{
    // The look is written unchecked; readFile turns the file down later if findProblem objects to
    // its tree.
    return content::writeValueTreeToFile (look, file);
}
} // namespace brc
