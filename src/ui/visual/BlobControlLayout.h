#pragma once

#include "ui/visual/BlobLookFiles.h"
#include "ui/visual/ColourChangeButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace brc
{
class Engine;

/**
    The blob's settings column: controls for every section of a look and the four buttons that
    save and load ".blob" files and move a look between the live tree and the loaded pack. The
    value controls show their ranges but are not bound to the look; the buttons are the working
    part. Painting also places the children (rows of 26 pixels in a column 24 pixels in from the
    left and 48 narrower than the panel).

    Threads: message thread.
*/
class BlobControlLayout : public juce::Component
{
public:
    BlobControlLayout (Engine& engine, const juce::ValueTree& liveConfig, BlobLookFiles::Dialogs* dialogs = nullptr);
    ~BlobControlLayout() override;

    void paint (juce::Graphics& g) override;

    /** The named control ("Ambient Light", "Save", ...: the first of that label), or null. */
    juce::Component* findControl (const juce::String& label) const;

    juce::ComboBox& getGradientBox() noexcept { return gradientBox; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getSaveToPackButton() noexcept { return saveToPackButton; }

private:
    struct Row
    {
        juce::String label;
        juce::Component* control = nullptr; // null for titles and plain labels
        int kind = 0;                       // 0 labelled control, 1 toggle, 2 section title, 3 light heading, 4 "Position" label, 5 save/load pair, 6 whole-row button
    };

    juce::Slider& addSlider (const juce::String& label, double low, double high, int textWidth = 30);
    void layOut (juce::Graphics* g);

    Engine& engine;
    juce::ValueTree liveConfig;
    BlobLookFiles lookFiles;

    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<ColourChangeButton>> colourButtons;
    juce::ComboBox gradientBox;
    juce::TextButton saveButton { "Save" }, loadButton { "Load" }, resetButton { "Reset to Loaded Pack Blob" }, saveToPackButton { "Save to Loaded Pack" };
    std::vector<Row> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobControlLayout)
};
} // namespace brc
