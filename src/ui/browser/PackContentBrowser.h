#pragma once

#include "ui/browser/BrowserCommon.h"
#include "ui/browser/PresetListBox.h"
#include "ui/browser/PresetTagCloud.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brc
{
class Engine;
class PresetManager;

/**
    The right side of the preset browser: a header for the pack selection (one pack, several, or
    "Everything"), the tag cloud, and the preset list with a fade at its foot. It follows the
    preset manager's announcements: the header on pack selection, the cloud on tag changes, the
    list on filter changes, and it keeps the loaded preset's row selected.

    Message thread only.
*/
class PackContentBrowser : public juce::Component,
                           public juce::ActionListener,
                           public juce::ScrollBar::Listener
{
public:
    explicit PackContentBrowser (Engine& engine);
    ~PackContentBrowser() override;

    void actionListenerCallback (const juce::String&) override;
    void scrollBarMoved (juce::ScrollBar*, double) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Selects the loaded preset's row again (see PresetListBoxModel::selectPresetRow). */
    void refreshPresetList (bool force);

    /** Rebuilds the header from the pack selection. */
    void updateHeader();

    /** The images side by side, each scaled to the tallest one's height (a null image for none). */
    static juce::Image makePackCollage (const std::vector<juce::Image>& images, int width);

    /** 0 one pack, 1 several, 2 everything. */
    int getHeaderMode() const noexcept { return headerMode; }

    static const juce::String everythingText;

    Engine& engine;
    PresetManager& presets;
    juce::Label caption { {}, "Pack" }, title { {}, "Pack Name" }, product { {}, "Orvelle" }, year { {}, "2025" },
        sounds { {}, "40 Sounds" }, chords { {}, "20 Chords" };
    juce::TextEditor description;
    PresetTagCloud tagCloud;
    PresetListBoxModel model;
    PresetListBox list;
    GradientComponent bottomFade;
    std::array<SeparationDot, 3> dots;

    /** Where the header's round picture goes. */
    juce::Rectangle<float> getCircleArea() const noexcept { return circleRect; }

private:
    void updateListContent();

    int headerMode = 2;
    juce::Image circleImage, bannerImage, collageImage;
    std::unique_ptr<Drawable> libraryIcon;
    juce::Rectangle<float> circleRect, headerRect, statsRect;
};
} // namespace brc
