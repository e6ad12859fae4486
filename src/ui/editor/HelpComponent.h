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

private:
    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;

    Engine& engine;
    bool showsHelpButton = true;
    RoundedButton helpButton;
    juce::Label label;
    BRCPopupLNF menuLook;
    bool tipsEnabled = true;
    bool fadeOnHide = true;
    std::unique_ptr<juce::Drawable> questionIcon;
};
} // namespace brc
