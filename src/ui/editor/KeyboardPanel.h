#pragma once

#include "ui/editor/EmptyPlaces.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/palette/Keyboard.h"
#include "ui/palette/KeyboardHeader.h"
#include "ui/palette/KeyboardLegend.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;
class EditorInterface;
class PanelManager;

/**
    The keyboard area under the sound-design and macro pages: the keyboard header above the
    keys (getKeyboardArea: the palette keyboard, getKeyboard, and the chromatic keyboard). The
    keyboard legend (getLegend) sits in the header's legend area, linked to the keys; this panel
    runs its visibility: the legend fades in (100 ms) when the mouse enters the panel, and out
    250 ms after it left, unless "keyboardLegendLockedVisible" is on.

    Message thread only.
*/
class KeyboardPanel : public juce::Component,
                      private juce::Timer,
                      private juce::ActionListener
{
public:
    explicit KeyboardPanel (Engine& engine);
    ~KeyboardPanel() override;

    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    KeyboardHeader& getHeader() noexcept { return header; }
    ChordPaletteKeyboard& getKeyboard() noexcept { return keyboardArea.getPaletteKeyboard(); }
    Keyboard& getKeyboardArea() noexcept { return keyboardArea; }
    KeyboardLegend& getLegend() noexcept { return legend; }

    bool isLegendLockedVisible();
    bool isHideTimerRunning() const noexcept { return isTimerRunning(); }

    /** The hide timer's tick, run now (tests). */
    void runHideTimerNow() { timerCallback(); }

    /** Whether the pointer counts as over the panel; tests replace it. */
    std::function<bool()> isPointerOver;

private:
    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;
    bool pointerIsOver();

    Engine& engine;
    Keyboard keyboardArea { engine };
    KeyboardHeader header { engine, keyboardArea.getPaletteKeyboard() };
    KeyboardLegend legend { engine };
};

/** The sound-design page: its tab container ("Sound", "Lab", "Modulation", "Mix") fills it.
    The "Mix" tab's content (the master effect chain) is set by the main window. */
class SoundDesignPanel : public juce::Component
{
public:
    SoundDesignPanel (Engine& engine, EditorInterface& editor, PanelManager* panels);
    void resized() override;

    /** Takes the "Mix" tab's content as that tab's page. Message thread. */
    void setMixTab (std::unique_ptr<juce::Component> tab);
    juce::Component* getMixTab() const noexcept { return tabContainer.getPage (SoundPanelTabContainer::mixTab); }

    SoundPanelTabContainer tabContainer;
};

/** Page 3: the date and time the program was built, and nothing else. */
class AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (Engine& engine);
    void paint (juce::Graphics&) override;

    const juce::String buildText;
};
} // namespace brc
