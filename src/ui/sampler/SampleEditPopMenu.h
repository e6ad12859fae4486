#pragma once

#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class SampleManager;

/**
    The context menu of one library sample: an "Edit Sample" header, "Edit Metadata" (the
    editor's edit-sample dialog) and "Reveal in File Explorer" (the file in the system's
    file browser). Each show rebuilds the items for the current uuid.

    Message thread only.
*/
class SampleEditPopMenu : public juce::PopupMenu
{
public:
    SampleEditPopMenu (Engine& engine, const juce::String& sampleUuid, juce::Colour colour);
    ~SampleEditPopMenu();

    void setSampleUuid (const juce::String& uuid);
    void rebuild();

    /** The file of a library record: its original path when it was used in place, else its
        place in the samples folder; an empty file when the record is unknown or its local
        path would leave that folder. */
    static juce::File fileOfRecord (SampleManager& samples, const juce::String& sampleUuid);

    void editMetadata();

    /** Reveals the record's file when it exists; answers whether it did. */
    bool revealInFileBrowser();

    /** Replaces the file browser (tests); default juce::File::revealToUser. */
    std::function<void (const juce::File&)> reveal;

    const juce::String& getSampleUuid() const noexcept { return sampleUuid; }

private:
    Engine& engine;
    juce::String sampleUuid;
    juce::Colour colour;
    FilterComboBoxLNF look;
};
} // namespace brc
