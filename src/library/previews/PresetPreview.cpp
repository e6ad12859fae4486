/*
 * Derives the path of a JSON file from a preview's audio path and, on request, reads a list of
 * numbers from it. The bytes pass a size limit, conversion to text, a nesting check and the
 * parser, in that order. A failure at one of these steps ends the load before the stored values
 * are touched.
 */
#include "library/previews/PresetPreview.h"

#include "core/FileAccess.h"

namespace brc
{
namespace
{
/** A summary is small; a file larger than this, or nested deeper than a few levels (JUCE's
    parser recurses per level), is not one and is left unread. */
constexpr juce::int64 maxSummaryBytes = 1 << 20;
constexpr int maxNesting = 8;

// Counts open brackets outside quoted strings: eight levels pass, and the ninth ends the scan with
// false before the recursive parser sees the text.
bool isShallowJson (const juce::String& text)
{
    int depth = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    return true;
}
} // namespace

// For "a.wav" the summary is "a.json"; an empty file stays empty.
PresetPreview::PresetPreview (const juce::File& previewFile, const juce::String& presetUuid)
    : summaryFile (previewFile == juce::File() ? juce::File() : previewFile.withFileExtension (".json")),
      presetId (presetUuid)
{
}

void PresetPreview::loadAverageValues()
{
    juce::MemoryBlock data;

    if (! summaryFile.existsAsFile() || ! FileAccess::readBytes (summaryFile, maxSummaryBytes, data))
        return;

    const auto text = FileAccess::textFromBytes (data.getData(), data.getSize());

    if (! isShallowJson (text))
        return;

    const auto parsed = juce::JSON::parse (text);

    if (! parsed.isObject())
        return;

    const auto values = parsed.getProperty ("averageValues", {});

    if (const auto* array = values.getArray())
    {
        // Cleared only once the array is found, so loading again replaces the values instead of
        // appending.
        averageValues.clearQuick();

        for (const auto& v : *array)
            averageValues.add ((double) v);
    }
}
} // namespace brc
