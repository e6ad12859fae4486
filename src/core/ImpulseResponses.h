#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brc
{
/**
    The vintage effect's impulse responses, found among the embedded files by name: "Gated
    Reverb" is the entry "Gated_Reverb_wav" (spaces become "_", then "_wav").

    The bytes are the embedded WAV files themselves (stereo, 24-bit, 96 kHz); nothing is copied.

    Thread: any. find allocates only for the identifier text; nothing blocks.
*/
class ImpulseResponses
{
public:
    struct Response
    {
        const char* data = nullptr; // the WAV file's bytes, valid for the whole process
        int size = 0;               // bytes
        juce::String name;          // display name, "Gated Reverb"
    };

    /** The resource identifier of a response name. */
    static juce::String identifierFor (const juce::String& name);

    /** The response of that name; data is null and size 0 when there is none. */
    static Response find (const juce::String& name);

    /** The responses of the names in order. A name with no embedded response is written to
        the log as "Failed to Load IR: " + name and skipped. */
    static std::vector<Response> findAll (const juce::StringArray& names);

private:
    ImpulseResponses() = delete;
};
} // namespace brc
