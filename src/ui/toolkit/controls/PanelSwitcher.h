#pragma once

#include "ui/toolkit/controls/RoundedButton.h"

#include <functional>
#include <string>
#include <vector>

namespace brc
{
/**
    A row of tab buttons above a stack of panels: one IconTextButton per panel in one radio
    group; a click shows that panel and hides the others (with fades when animate is set). The
    panels belong to the owner, who adds them as its own children and calls switchTo once with
    the remembered index. The switcher is a fade container of its buttons.

    Message thread only.
*/
class PanelSwitcher : public juce::Component,
                      public FadingCompContainer
{
public:
    enum ChildLength
    {
        fitText = 0,
        fillEqually = 1
    };

    PanelSwitcher (const std::vector<juce::Component*>& panels, const std::vector<std::string>& names, int radioGroupId,
                   juce::Colour textColour, juce::Colour hoverBackgroundColour, juce::Colour separatorColour,
                   juce::Colour onBackgroundColour, const std::vector<juce::Colour>& hoverTextColours,
                   const std::vector<juce::Colour>& onTextColours, const std::vector<juce::Drawable*>& icons,
                   const std::vector<int>& iconInsets, const juce::Font& font, ChildLength childLength,
                   int animateBackground, bool updateSeparators);
    ~PanelSwitcher() override;

    /** Shows panel index and hides the others (fading when animate), moves the buttons'
        backgrounds, separators and toggle states, then calls onChange. An index outside the
        panels does nothing. */
    void switchTo (int index, bool animate, bool updateSeparators);

    /** The column width a text-sized button gets: max(38, content width rounded + 16). */
    static int fitColumnWidth (float contentWidth);

    void resized() override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    IconTextButton* getButton (int index) const;

    std::function<void (int)> onChange;
    bool animate = true;
    int alignment = 0;

private:
    int count = 0;
    int selectedIndex = 0;
    std::vector<std::string> names;
    std::vector<juce::Component*> panels;
    std::vector<std::unique_ptr<IconTextButton>> buttons;
    ChildLength childLength;
};
} // namespace brc
