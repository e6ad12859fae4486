#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/**
    The waveform summary of one preset's preview, read from the JSON file beside the preview
    audio ({"averageValues": [numbers]}), so the preset list draws a waveform without decoding.

    Threads: made and read by the catalogue scan; read on the message thread afterwards.
*/
class PresetPreview : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PresetPreview>;

    /** previewFile: the preset's preview audio; the summary lies beside it as ".json". */
    PresetPreview (const juce::File& previewFile, const juce::String& presetUuid);
    ~PresetPreview() override = default;

    /** Reads the summary: every element of its "averageValues" array, in order. A missing or
        unreadable file, or JSON without that array, leaves the values as they were. Reads a file. */
    void loadAverageValues();

    juce::Array<double> averageValues;
    juce::File summaryFile;
    juce::String presetId;
};
} // namespace brc
