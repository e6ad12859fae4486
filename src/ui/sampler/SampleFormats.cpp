/*
 * Derives the extension lists for drops and file choosers from the formats registered for
 * decoding, so neither offers a type that cannot be read. Extensions are kept in lower case
 * without a dot; patternOf() and listOf() add the punctuation.
 */
#include "ui/sampler/SampleFormats.h"

#include "detect/audio/Mp3AudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace brc::SampleFormats
{
namespace
{
// Keeps the order of the offered list, which is also the order listOf() shows.
juce::StringArray keepDecodable (std::initializer_list<const char*> offered)
{
    const auto decodable = decodableExtensions();
    juce::StringArray kept;

    for (auto* e : offered)
        if (decodable.contains (e))
            kept.add (e);

    return kept;
}
} // namespace

juce::StringArray decodableExtensions()
{
    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);
    juce::StringArray result;

    // Formats may share an extension or write it as ".WAV"; both end up as a single "wav".
    for (auto* format : formats)
        for (auto e : format->getFileExtensions())
            result.addIfNotAlreadyThere (e.trimCharactersAtStart (".").toLowerCase());

    return result;
}

juce::StringArray dropExtensions()
{
    return keepDecodable ({ "wav", "aiff", "aif" });
}

juce::StringArray chooserExtensions()
{
    return keepDecodable ({ "wav", "aif", "aiff", "flac", "mp3", "aac", "mp4" });
}

juce::String patternOf (const juce::StringArray& extensions)
{
    juce::StringArray parts;

    for (auto& e : extensions)
        parts.add ("*." + e);

    return parts.joinIntoString (";");
}

juce::String listOf (const juce::StringArray& extensions)
{
    juce::StringArray parts;

    for (auto& e : extensions)
        parts.add ("." + e);

    return parts.joinIntoString (", ");
}

bool hasExtension (const juce::File& file, const juce::StringArray& extensions)
{
    if (file.isDirectory())
        return false;

    // The lookup is case-sensitive, so "Kick.WAV" is reduced to "wav" first.
    return extensions.contains (file.getFileExtension().trimCharactersAtStart (".").toLowerCase());
}
} // namespace brc::SampleFormats
