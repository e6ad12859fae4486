#pragma once

#include "ui/editor/SettingsControls.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class EditorInterface;

/**
    The interface settings page: the zoom choice, the keyboard-legend switch, the sound-designer
    switch with the two maintenance buttons it reveals, and the intro guide button. Every value
    is an application setting; the page follows "zoomFactor", "soundDesignEnabled" and
    "keyboardLegendLockedVisible" wherever they are written.

    Message thread only.
*/
class GraphicsSub : public juce::Component,
                    private juce::ActionListener
{
public:
    /** The zoom list: "70%" (id 1) to "200%" (id 14). Shows zoom + 0.2; a missing "zoomFactor"
        shows the editor's default 0.8 ("100%"). */
    class ZoomComboBox : private juce::ActionListener
    {
    public:
        /** largestZoom: the largest zoom the editor's display takes now (empty: any). */
        ZoomComboBox (Engine& engine, juce::ComboBox& box, std::function<void (float)> setZoom,
                      std::function<float()> largestZoom = {});
        ~ZoomComboBox() override;

        /** Shows the stored zoom, and which items fit the display: one that does not is offered
            disabled with a note, and a zoom in use that is no item (the largest that fits, when
            a larger item was asked for) is shown as an item of its own. */
        void updateFromSettings();
        void setSelectedFromScale (float scale);

        static constexpr int numItems = 14;   // 70 % to 200 %
        static constexpr int inUseItemId = 99; // the zoom in use when it is no item

        /** The item's shown percentage (70 + 10 per item); its zoom is that less 20 %. */
        static int itemPercent (int index) { return 70 + 10 * index; }

    private:
        void actionListenerCallback (const juce::String& message) override;
        void refreshItems (float zoomInUse);

        Engine& engine;
        juce::ComboBox& box;
        std::function<void (float)> setZoom;
        std::function<float()> largestZoom;
    };

    GraphicsSub (Engine& engine, EditorInterface& editor);
    ~GraphicsSub() override;

    void resized() override;
    void visibilityChanged() override;

    /** Reads the page's settings again (another instance's editor writes through its own
        store, whose messages do not reach this page). */
    void refreshFromSettings();

    Engine& engine;
    EditorInterface& editor;
    CaptionedComboBox zoomControl;
    std::unique_ptr<RoundedButton> generateButton, introButton;
    ToggleButtonSwitch legendSwitch, designerSwitch;
    std::unique_ptr<RoundedButton> factoryButton;
    MinimalComboBoxLAF comboLook;
    std::unique_ptr<ZoomComboBox> zoomList;

    /** The maintenance actions on sound engine A's instruments (tests replace them). */
    std::function<void()> onGeneratePreviews, onBuildFactoryInstruments;

private:
    void actionListenerCallback (const juce::String& message) override;
    void followSettings();
};
} // namespace brc
