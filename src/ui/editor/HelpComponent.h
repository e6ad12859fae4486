#pragma once

#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The help bar: one right-aligned sentence for the control under the mouse, and a "?" button
    whose menu holds the forum and support links and the help-tips switch ("helpTipsEnabled").

    The bar follows "helpTipsEnabled" wherever it is written (its own menu, another editor's
    bar): switching tips off hides the sentence at once, so nothing stale stays on screen.

    A sentence belongs to the component the pointer was over when it was shown. Controls hide
    theirs when the pointer leaves them; where a leave never reaches the control (the pointer
    left through one of its children, or a typed value ended elsewhere), the bar hides the
    sentence itself once the pointer is over something outside that component, or outside the
    window, and no button is held.

    Message thread only.
*/
class HelpComponent : public juce::Component,
                      private juce::Timer,
                      private juce::ActionListener
{
public:
    explicit HelpComponent (Engine& engine);
    ~HelpComponent() override;

    void showHelpText (const juce::String& text, bool animate);
    void hideHelpText (bool animate);
    void hideHelpTextAfter (int milliseconds, bool animate);
    void setShowsHelpButton (bool show);

    /** Builds the help menu and shows it (asynchronously) above the "?" button. */
    void showHelpMenu();

    void resized() override;

    bool areTipsEnabled() const noexcept { return tipsEnabled; }
    bool isShowingHelpButton() const noexcept { return showsHelpButton; }
    bool isHideTimerRunning() const noexcept { return isTimerRunning(); }
    const juce::Label& getLabel() const noexcept { return label; }
    RoundedButton& getHelpButton() noexcept { return helpButton; }

    /** Runs the pending delayed hide now (tests). */
    void runHideTimerNow() { timerCallback(); }

    /** The component the sentence showing belongs to (null when none is watched). */
    juce::Component* getSentenceOwner() const noexcept { return sentenceOwner.getComponent(); }

    /** Hides the sentence when the pointer is no longer over its owner (run on pointer moves). */
    void checkPointer();

    /** The component under the pointer (the main mouse source's); tests replace it. */
    std::function<juce::Component*()> componentUnderPointer;

private:
    struct PointerWatch : juce::MouseListener
    {
        explicit PointerWatch (HelpComponent& b) : bar (b) {}
        void mouseEnter (const juce::MouseEvent&) override { bar.checkPointer(); }
        void mouseMove (const juce::MouseEvent&) override { bar.checkPointer(); }
        void mouseUp (const juce::MouseEvent&) override { bar.checkPointer(); }
        void mouseExit (const juce::MouseEvent&) override;
        HelpComponent& bar;
    };

    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;
    void watchPointer();
    void stopWatchingPointer();

    Engine& engine;
    bool showsHelpButton = true;
    RoundedButton helpButton;
    juce::Label label;
    BRCPopupLNF menuLook;
    bool tipsEnabled = true;
    bool fadeOnHide = true;
    std::unique_ptr<juce::Drawable> questionIcon;
    PointerWatch pointerWatch { *this };
    juce::Component::SafePointer<juce::Component> sentenceOwner;
    bool watching = false;
};
} // namespace brc
