#pragma once

#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brc
{
class Engine;

/**
    The row of pill buttons that filter the preset list: "All", "Favorites" (when a preset of the
    selected packs is a favourite) and one button per tag of the selected packs, one of them on.
    The filter itself is the preset manager's; a rebuilt cloud shows it again. Tags are listed in
    alphabetical order so that the row stays put between rebuilds.

    Message thread only.
*/
class PresetTagCloud : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ActionListener,
                       public juce::ActionBroadcaster
{
public:
    PresetTagCloud (Engine& engine, const juce::String& name);
    ~PresetTagCloud() override;

    /** Builds the buttons again from the catalogue and the active filter. */
    void rebuild();

    /** Places the buttons in rows within the width; returns the height they need (0 without
        buttons). */
    int layoutForWidth (int width);

    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String&) override {}

    RoundedButton* findButton (const juce::String& text) const;
    const std::vector<std::unique_ptr<RoundedButton>>& getButtons() const noexcept { return buttons; }

    Engine& engine;

    static constexpr int radioGroup = 294728;

private:
    RoundedButton& addTagButton (const juce::String& text);

    std::vector<std::unique_ptr<RoundedButton>> buttons;
    RoundedButton* favouritesButton = nullptr;
    std::unique_ptr<juce::Drawable> starIcon;
};
} // namespace brc
