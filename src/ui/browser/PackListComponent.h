#pragma once

#include "library/packs/PresetPack.h"
#include "ui/browser/BrowserCommon.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brc
{
class Engine;

/**
    One 70-pixel row of the pack list: the pack's small image in a circle, its title, the year,
    sound and chord counts, a check mark when selected, and a hover highlight. Clicks are the
    pack list's (it listens to the row's mouse events).

    Message thread only.
*/
class PackListComponent : public juce::Component,
                          public AnimationTimer
{
public:
    PackListComponent (Engine& engine, PresetPack::Ptr pack);
    ~PackListComponent() override;

    /** Sets the row's and the selection's state and tells the preset manager (select or unselect
        by title, also when nothing changed). */
    static void setSelected (PackListComponent& row, bool selected);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void advanceAnimation() override;

    juce::String getTitle() const { return pack != nullptr ? pack->getTitle() : juce::String(); }
    bool isSelected() const noexcept { return selected; }

    Engine& engine;
    PresetPack::Ptr pack;
    int index = 0;
    juce::Label nameLabel, yearLabel, soundsLabel, chordsLabel;
    std::array<SeparationDot, 2> dots;
    AnimatedValue hoverAnimation;

    /** The small square picture the row shows (the pack's own, or one drawn for it). */
    juce::Image picture;
    juce::Rectangle<float> imageRect, infoRect, iconRect;

private:
    bool selected = false, hovered = false;
    std::unique_ptr<Drawable> checkIcon;
};
} // namespace brc
