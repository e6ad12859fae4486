#pragma once

#include "core/Message.h"
#include "library/presets/Preset.h"
#include "ui/browser/AudioPreviewComponent.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    One 70-pixel row of the preset list: the 1-based number (a play button while hovered or while
    its preview plays), the pack's small image, name over pack name, the preview waveform, the
    tag, a favourite star and, when selected, the loaded mark. A plain click is handed to the list
    (which selects and so loads the preset), a double click closes the browser, a right click (or
    ctrl + left) opens the menu: rename in place, delete (after a confirmation), edit the tag.

    The row holds its preset by reference count and names it to the managers only by that record,
    so a refresh of the catalogue never leaves it pointing at freed memory.

    Message thread only.
*/
class PresetListBoxComponent : public juce::Component,
                               public AnimationTimer,
                               public MessageListener
{
public:
    explicit PresetListBoxComponent (Engine& engine);
    ~PresetListBoxComponent() override;

    /** Shows the preset (null: nothing happens). number is 1-based. */
    void update (Preset::Ptr preset, juce::Image packImage, bool isSelected, bool isPreviewPlaying, int number);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void advanceAnimation() override;
    void messageReceived (const Message&) override;

    /** Fills the context menu and its tag submenu for the current preset. */
    void buildMenu();

    /** Runs a context-menu result (1 rename, 2 delete; ignored for factory presets unless sound
        design is enabled). */
    void handleMenuResult (int result);

    /** Whether the menu offers editing: a user preset, or sound design enabled. */
    bool isEditable() const;

    bool isMouseOverRow() const;
    void showPlayButton();
    void hidePlayButton();

    /** The rename commit of the in-place editor: a valid new name renames the preset, anything
        else puts the old name back. */
    void commitRename (const juce::String& newName);

    Preset::Ptr getPreset() const { return preset; }
    bool isRowSelected() const noexcept { return selected; }
    bool isPreviewAvailable() const;
    int getNumber() const noexcept { return number; }

    Engine& engine;
    juce::Label titleLabel { "PresetTitle", "Hello" };
    RoundedButton playButton, favouriteButton;
    AudioPreviewComponent waveform;
    juce::PopupMenu menu, tagMenu;
    BRCPopupLNF menuLook;
    AnimatedValue hoverAnimation, playFade;

    juce::Rectangle<float> numberCell, imageRect, nameCell, tagCell, markCell;

private:
    void favouriteClicked();
    void previewClicked();

    Preset::Ptr preset;
    juce::Image packImage;
    bool selected = false, hovered = false, previewPlaying = false;
    int number = -1;
    std::unique_ptr<juce::Drawable> playIcon, pauseIcon, starOn, starOff;
    std::unique_ptr<Drawable> loadedMark;
    juce::ComponentAnimator& animator;
};
} // namespace brc
