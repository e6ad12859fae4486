#pragma once

#include "ui/browser/BrowserCommon.h"
#include "ui/browser/PackList.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The left side of the preset browser: "Your Packs" with the import and create buttons, the
    "All" toggle and the scrolling pack list; also the drop target for pack folders (a folder
    holding "pack.xml"), shown by a fading "Drop a Pack to Import" overlay. "All" remembers the
    selection it replaced by pack title and gives it back when switched off.

    Message thread only.
*/
class PacksPanel : public juce::Component,
                   public juce::ActionBroadcaster,
                   public juce::ActionListener,
                   public juce::ScrollBar::Listener,
                   public juce::FileDragAndDropTarget,
                   public juce::ComponentListener,
                   public AnimationTimer
{
public:
    explicit PacksPanel (Engine& engine);
    ~PacksPanel() override;

    void actionListenerCallback (const juce::String&) override;
    void scrollBarMoved (juce::ScrollBar*, double) override;
    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& paths, int, int) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void advanceAnimation() override;

    /** The list grew or shrank (a refresh): the fade follows whether rows lie below. */
    void componentMovedOrResized (juce::Component&, bool, bool) override { updateBottomFade(); }
    void updateBottomFade();

    void viewAllClicked();
    void importClicked();

    /** The first path that is a folder holding "pack.xml" as a file (empty when none). */
    static juce::File findPackFolder (const juce::StringArray& paths);

    /** Chooses a pack folder for the import button; tests replace it. Empty: none chosen. */
    std::function<juce::File()> choosePackFolder;

    Engine& engine;
    PackList packList;
    juce::Viewport viewport { "SIDE" };
    juce::Label title { {}, "Your Packs" };
    RoundedButton importButton, createButton, allButton;
    GradientComponent bottomFade;
    AnimatedValue dropAnimation;

private:
    juce::StringArray rememberedSelection;
    std::unique_ptr<Drawable> packsIcon, dropIcon;
    std::unique_ptr<juce::Drawable> importIcon, plusIcon;
};
} // namespace brc
