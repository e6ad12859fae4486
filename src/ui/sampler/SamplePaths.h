#pragma once

#include <juce_core/juce_core.h>

namespace brc::SamplePaths
{
/** The path with "\" read as "/", "//" collapsed, "." parts dropped and ".." taking the part
    before it away (nothing when there is none); a leading "/" and a leading "file://" are kept.
    Pure text work. Any thread. */
juce::String normalise (const juce::String& path);

/** The first file directly in the folder named exactly fileName, else the same search in each
    subfolder in turn with depth - 1 while depth > 0; an empty juce::File when there is none or
    the folder is not a directory. Any thread; reads the file system. */
juce::File findFileRecursive (const juce::File& folder, const juce::String& fileName, int depth);

/** The file a sample path of an outside file (a mapping, an SFZ, a pack) names: the text trimmed,
    a "file://" URL read as its local path, an absolute path ("/..." or a drive letter) taken as
    it is, anything else relative to baseFolder; then normalised. The result is given only when it
    lies inside baseFolder (the folder of the file that names the sample) or inside dataFolder;
    anything else (absolute paths elsewhere, ".." out of both, links leading out) gives an empty
    juce::File. Any thread; reads the file system. */
juce::File resolve (const juce::String& samplePath, const juce::File& baseFolder, const juce::File& dataFolder);
} // namespace brc::SamplePaths
