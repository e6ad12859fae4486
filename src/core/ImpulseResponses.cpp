/*
 * Turns display names into resource identifiers and looks these up in the embedded binary data,
 * either singly or as a list that leaves out the names not found.
 */
#include "core/ImpulseResponses.h"

#include "BinaryData.h"

namespace brc
{
juce::String ImpulseResponses::identifierFor (const juce::String& name)
{
    return name.replaceCharacter (' ', '_') + "_wav";
}

ImpulseResponses::Response ImpulseResponses::find (const juce::String& name)
{
    Response response;
    response.name = name;
    response.data = BinaryData::getNamedResource (identifierFor (name).toRawUTF8(), response.size);

    // Keeps the pair consistent, so a caller may test either the pointer or the size.
    if (response.data == nullptr)
        response.size = 0;

    return response;
}

std::vector<ImpulseResponses::Response> ImpulseResponses::findAll (const juce::StringArray& names)
{
    std::vector<Response> found;

    for (const auto& name : names)
    {
        auto response = find (name);

        // Skipping shifts later entries down, so a result's index need not match its index in
        // names.
        if (response.data != nullptr)
            found.push_back (std::move (response));
        else
            juce::Logger::writeToLog ("Failed to Load IR: " + name);
    }

    return found;
}
} // namespace brc
