#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvelle::test
{
/** The ports of each catalogue type, in the type's port order: the ids that saved connection
    trees and the default wiring name, written out here independently of the modules so that a
    module whose ports drift (a renamed, dropped or reordered port) fails the tests that compare
    against it. */
struct TypePorts
{
    const char* type;
    std::vector<const char*> inputs;
    std::vector<const char*> outputs;
};

/** The table entry of a type, or null for a type the catalogue does not have. */
const TypePorts* findTypePorts (const juce::String& type);

/** The type's inputs then its outputs as "in <id>" / "out <id>", the form the tests compare. */
juce::StringArray describeTypePorts (const TypePorts& ports);
} // namespace orvelle::test
