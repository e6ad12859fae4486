#pragma once

#include "core/StateListeners.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/popups/PopupComponentBetter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class EditorInterface;
class PanelManager;

/** One page button of the side navigation: its icon path filled in the on or off colour. */
class NavBarButton : public juce::Button
{
public:
    NavBarButton (Engine& engine, const juce::String& name);

    void setIcon (juce::Path icon, int inset);
    void setColours (juce::Colour on, juce::Colour off, bool repaintNow);

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The flag hands its clicks on.
    using juce::Button::mouseDown;
    using juce::Button::mouseUp;

    int xOffset = 0;
    Engine& engine;
    juce::Path icon;
    int inset = 0;
    juce::Colour onColour { 0xffff0000 }, offColour { 0xff0000ff };
};

/** The name flag that slides out over a nav button (a child of the main window). A click on it
    is a click on its button. */
class NavBarButtonFlag : public PopupComponentBetter,
                         public AnimationTimer
{
public:
    explicit NavBarButtonFlag (juce::Component* parent);

    void copyFrom (const NavBarButton& button);
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void popupHidden() override;
    void advanceAnimation() override {}

    juce::Path icon;
    int inset = 0, xOffset = 0;
    juce::String text;
    juce::Font font;
    juce::Colour foreground, background;
    NavBarButton* target = nullptr;
};

/**
    The column at the main window's left edge with the "Sound Design", "Blob" and "Settings"
    buttons. A click writes the page to "openPanel" and tells the panel manager; the bar follows
    the manager's change messages, and its colours follow the current pack (accent when the
    preset has none, so the selected icon never disappears).

    Message thread only.
*/
class SideNavBar : public juce::Component,
                   public juce::ChangeListener,
                   public AnimationTimer,
                   public PresetStateListener
{
public:
    SideNavBar (Engine& engine, EditorInterface& editor, PanelManager& panels);
    ~SideNavBar() override;

    void selectPanel (NavBarButton* button, int index);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateSelection();
    void showFlagFor (NavBarButton* button);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void advanceAnimation() override;
    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree&) override;

    /** Advances the animations by the seconds given (tests drive them tick by tick). */
    void advanceBy (double seconds);

    NavBarButton& getButton (int index) noexcept { return *buttons[(size_t) juce::jlimit (0, 2, index)]; }
    NavBarButtonFlag& getFlag() noexcept { return *flag; }
    NavBarButton* getFlaggedButton() const noexcept { return flaggedButton; }
    int getCurrentPage() const noexcept { return currentPage; }
    float getColourValue() const noexcept { return colourAnimation.position; }
    juce::Colour getPackColour() const noexcept { return packColour; }

private:
    void readColours();
    void startAnimations();

    Engine& engine;
    EditorInterface& editor;
    PanelManager& panels;
    int currentPage = 0, previousPage = 0;
    std::array<std::unique_ptr<NavBarButton>, 3> buttons;
    std::unique_ptr<NavBarButtonFlag> flag;
    NavBarButton* flaggedButton = nullptr;
    juce::Rectangle<int> flagStart, flagEnd;
    juce::Colour packColour { 0xfffcc400 }, secondaryColour, derivedColour;
    AnimatedValue colourAnimation { 0.0f, true, 0, 0.5f };
    AnimatedValue slideAnimation { 1.0f, true, 0, 0.2f };
};

/**
    The product logo of the top bar; a small arrow grows out of its upper right corner while
    the mouse is over it. A click opens the installed guide (HelpMenu::openGuide); without a
    guide on the machine the logo is no link.
*/
class OrvelleLogoButton : public AnimatedButton
{
public:
    explicit OrvelleLogoButton (Engine& engine);

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    std::unique_ptr<Drawable> logo, arrow;
    float arrowSize = 14.0f;
    juce::Rectangle<float> logoArea, smallArrowArea, largeArrowArea;
    bool linksToGuide = false;
};
} // namespace brc
