#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/**
    Which audio files the single-sample panel takes: the extensions it is offered ("wav",
    "aiff", "aif" for drops; those plus "flac", "mp3", "aac", "mp4" for the relink chooser),
    each kept only when this build's audio decoders read it.

    Any thread; allocates.
*/
namespace SampleFormats
{
/** Lower-case extensions without the dot that this build decodes. */
juce::StringArray decodableExtensions();

/** The drop extensions this build decodes. */
juce::StringArray dropExtensions();

/** The chooser's extensions this build decodes. */
juce::StringArray chooserExtensions();

/** "*.wav;*.aif;..." of the extensions. */
juce::String patternOf (const juce::StringArray& extensions);

/** ".wav, .aiff, .aif" of the extensions. */
juce::String listOf (const juce::StringArray& extensions);

/** True for a file (not a folder) whose extension is one of them, case ignored. */
bool hasExtension (const juce::File& file, const juce::StringArray& extensions);
} // namespace SampleFormats
} // namespace brc
