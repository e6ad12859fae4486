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
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void advanceAnimation() override;
    void actionListenerCallback (const juce::String&) override;
    void presetStateChanged (juce::ValueTree&) override;
    void presetStateReplaced (juce::ValueTree&) override { updateFromPreset(); }

    const juce::String& getPresetName() const noexcept { return presetName; }
    const juce::String& getPackName() const noexcept { return packName; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    /** Opens a folder in the system's file browser; tests replace it. */
    std::function<void (const juce::File&)> revealFolder;

    /** Where the pointer is: over nothing of the button, over its free area, or over one of its
        four small buttons. The default asks the mouse; tests replace it. */
    enum class Pointer { away, overButton, overChild };
    std::function<Pointer()> pointerPlace;

    /** The hover update that runs just after each enter and exit, once the pointer has
        settled on its new component (public for tests). */
    void updateHoverFromPointer();

    /** The picture shown before any preset has given one. */
    static juce::Image defaultImage();
    const juce::Image& getImage() const noexcept { return image; }

    Engine& engine;
    AnimatedValue backgroundHover, nameHover;
    RoundedButton favouriteButton, menuButton, previousButton, nextButton;
    PresetMenuLook menuLook;
    juce::Rectangle<float> imageRect, nameRect, packRect;
    juce::Path imageClip;

    static const juce::String helpText;
    static constexpr const char* favouriteHelp = "Mark the loaded preset as a favourite";
    static constexpr const char* menuHelp = "Save, start a new preset or open the pack folder";
    static constexpr const char* previousHelp = "Load the previous preset";
    static constexpr const char* nextHelp = "Load the next preset";

private:
    bool isOverChildButton() const;
    Pointer whereIsPointer() const;
    void postHoverUpdate();
    int indexOfLoadedPreset() const;
    void restartTimer() { startAnimationTimer (50); }

    juce::String presetName { "Preset Name Here" }, packName { "Pack Name Here" };
    juce::Image image, sourceImage;
    bool menuOpen = false;
    Preset::Ptr displayedPreset;
    std::unique_ptr<juce::Drawable> starOn, starOff, dots, left, right;
};
} // namespace brc
