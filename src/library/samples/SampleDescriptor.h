#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/** The library record of one sample: one row of "Samples.db" and one "SAMPLE" entry of a pack's
    samples.xml. A plain copyable record. */
struct SampleDescriptor
{
    int id = 0;                 ///< the database row id, set only when read from the database
    juce::String name;          ///< display name, an imported file's name with its extension
    juce::String localPath;     ///< "/<primary tag>/<file name>" inside the samples folder
    juce::String originalPath;  ///< absolute path of a file used where it lies; empty for a copy
    juce::String hash;
    juce::String uuid;          ///< 32 lower-case hexadecimal digits
    juce::String midiNote;
    bool isFavorite = false;
    juce::String primaryTag { "Imported" };
    juce::String tags;
    double detectedPitch = 0.0; ///< Hz
    juce::String type;
    juce::String source { "user" };
    double bpm = 120.0;
};
} // namespace brc
