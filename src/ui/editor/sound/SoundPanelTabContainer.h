#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brc
{
class Engine;
class EditorInterface;
class LabTab;
class PanelManager;

/**
    The sound-design page's tabs: a strip of four buttons ("Sound", "Lab", "Modulation", "Mix")
    across the top, the active tab's page below it, and the active tab and the page area drawn
    as one dark rounded shape.

    The active tab is kept in the setting "openedSoundDesignTab" and in the property
    "soundPanelOpenTabButtonId" of the main window's "panelsSettings" tree; writing that
    property from elsewhere switches the tab at once (no fade). A button click cross-fades: the
    old page fades out over 100 ms, the new one appears 100 ms later and fades in over 100 ms.
    The first editor of a processor instance opens on "Sound"; later editors reopen the stored
    tab (an index beyond the last tab, or a negative one, opens the last).

    Message thread only.
*/
class SoundPanelTabContainer : public juce::Component,
                               public juce::ValueTree::Listener
{
public:
    static constexpr size_t none = static_cast<size_t> (-1);

    enum Tab : size_t
    {
        soundTab = 0,
        labTab = 1,
        modulationTab = 2,
        mixTab = 3
    };

    /** One tab button: a rounded body when inactive, an icon and the name, a 100 ms hover fade. */
    class SoundPanelTabButton : public juce::Button,
                                public AnimationTimer
    {
    public:
        explicit SoundPanelTabButton (const juce::String& name);

        /** Takes a single-colour SVG drawn in black; it is shown bright or dimmed. */
        void setIcon (const char* svgData);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void resized() override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        void advanceAnimation() override;

        bool hasIcon = false;
        std::unique_ptr<juce::Drawable> brightIcon, dimIcon;
        juce::Path backgroundPath;
        juce::Rectangle<int> tabArea;
        juce::Font font { getFont (6, false) };
        juce::Colour dimColour { 0x99ffffff };
        juce::Colour brightColour { 0xfff1f1f1 };
        juce::Rectangle<float> iconArea, textArea;
        AnimatedValue hoverValue { 0.0f, true, 0, 0.1f };
    };

    /** panels gives the shared "panelsSettings" tree; without it the tree is neither heard nor
        written. The pages are "Sound" and "Modulation" places, the lab and, once set, "Mix". */
    SoundPanelTabContainer (Engine& engine, EditorInterface& editor, PanelManager* panels);
    ~SoundPanelTabContainer() override;

    /** Replaces the page of a tab (hidden unless the tab is active). */
    void setPage (size_t index, std::unique_ptr<juce::Component> page);

    /** Shows a tab, with the cross-fade when animate; the active tab or none does nothing. */
    void setActivePanel (size_t index, bool animate);
    size_t getActiveIndex() const noexcept { return activeIndex; }

    /** The page at index 1 when it is the lab; null otherwise. */
    LabTab* getLabTab() const;

    juce::Component* getPage (size_t index) const { return index < pages.size() ? pages[index].get() : nullptr; }
    SoundPanelTabButton* getButton (size_t index) const { return index < buttons.size() ? buttons[index].get() : nullptr; }
    size_t getNumTabs() const noexcept { return numTabs; }

    const juce::Path& getOutlinePath() const noexcept { return outlinePath; }
    juce::Rectangle<float> getPageArea() const noexcept { return pageArea; }

    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    void addTabToRight (const juce::String& name, const char* svgData, std::unique_ptr<juce::Component> page);
    void rebuildOutline();

    Engine& engine;
    EditorInterface& editor;
    PanelManager* panels = nullptr;

    juce::Path outlinePath;
    std::vector<juce::Point<float>> outlinePoints;
    juce::Rectangle<float> tabStripArea, pageArea, contentArea;
    size_t activeIndex = none;
    size_t numTabs = 0;
    std::vector<std::unique_ptr<juce::Component>> pages;
    std::vector<std::unique_ptr<SoundPanelTabButton>> buttons;
    juce::ComponentAnimator& animator;
};
} // namespace brc
