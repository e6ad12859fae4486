#pragma once

#include "core/StateListeners.h"
#include "library/presets/Preset.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/MenuStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/** The preset menu's look: the toolkit's preset-options look with items 68 pixels wider than the
    popup look's (60), and a key badge at the right of "Save Preset" and "New Preset". Message
    thread only. */
class PresetMenuLook : public PresetOptionsPopupMenuLNF
{
public:
    explicit PresetMenuLook (PropertyStorage* settings);

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** Where the badge of an item of that area goes. */
    static juce::Rectangle<float> badgeArea (juce::Rectangle<int> item);
};

/**
    The wide button of the top bar that shows the loaded preset (pack image, name, pack name) and
    toggles the preset browser. Its own small buttons: the loaded preset's favourite star, the
    preset menu ("Save Preset", "New Preset", "Open Pack Folder", "Re-Scan Pack Folder", "Get New
    Lowmere Pack"), and previous / next through the filtered list.

    Message thread only.
*/
class PresetButton : public juce::Button,
                     public AnimationTimer,
                     public PresetStateListener,
                     public juce::ActionListener,
                     public juce::ActionBroadcaster
{
public:
    explicit PresetButton (Engine& engine);
    ~PresetButton() override;

    /** Takes the loaded preset's name, pack and pack image (nothing without a loaded preset). */
    void updateFromPreset();

    void toggleFavourite();
    void loadPrevious();
    void loadNext();
    void showPresetMenu();
    void handleMenuResult (int id);

    /** The preset menu as it is shown. */
    juce::PopupMenu buildMenu();

    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void advanceAnimation() override;
    void actionListenerCallback (const juce::String&) override;
    void presetStateChanged (juce::ValueTree&) override;
    void presetStateReplaced (juce::ValueTree&) override { updateFromPreset(); }

    const juce::String& getPresetName() const noexcept { return presetName; }
    const juce::String& getPackName() const noexcept { return packName; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    /** Opens a folder in the system's file browser; tests replace it. */
    std::function<void (const juce::File&)> revealFolder;

    Engine& engine;
    AnimatedValue backgroundHover, nameHover;
    RoundedButton favouriteButton, menuButton, previousButton, nextButton;
    PresetMenuLook menuLook;
    juce::Rectangle<float> imageRect, nameRect, packRect;
    juce::Path imageClip;

    static const juce::String helpText;

private:
    bool isOverChildButton() const;
    int indexOfLoadedPreset() const;
    void restartTimer() { startAnimationTimer (50); }

    juce::String presetName { "Preset Name Here" }, packName { "Pack Name Here" };
    juce::Image image, sourceImage;
    bool menuOpen = false;
    Preset::Ptr displayedPreset;
    std::unique_ptr<juce::Drawable> starOn, starOff, dots, left, right;
};
} // namespace brc
