/*
 * Exposes a pack's title and two colours from a shared ValueTree, so an ENVIRONMENT child created
 * here also appears in the caller's tree.
 */
#include "core/standins/PresetPack.h"

#include "core/Identifiers.h"

namespace brc
{
PresetPack::PresetPack (const juce::ValueTree& packTree)
    : tree (packTree)
{
    bindEnvironmentColours();
}

PresetPack::~PresetPack() = default;

void PresetPack::bindEnvironmentColours()
{
    environment = tree.getOrCreateChildWithName (ids::ENVIRONMENT, nullptr);
    backgroundColour.referTo (environment, ids::backgroundColor, juce::Colour());
    foregroundColour.referTo (environment, ids::foregroundColor, juce::Colour());
}

juce::String PresetPack::getTitle() const
{
    // A missing title gives an empty string.
    return tree.getProperty (ids::title).toString();
}
} // namespace brc
