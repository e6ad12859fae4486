// The browser in its places of the editor: the top bar's preset button opens and closes the
// browser overlay on the main window's dialog stack, a press outside the overlay's box closes it
// and un-toggles the button, and the button's "Save Preset" opens the save dialog.

#include "EditorTestSupport.h"
#include "browser/BrowserFixture.h"

#include "support/TestSupport.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/PresetButton.h"

namespace
{
using namespace orvelle::edtest;

class BrowserInEditor : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        settle();
    }

    juce::StringArray stack() { return stackNames (window()); }
    brc::PresetButton& button() { return window().getTopBar()->presetButton; }
};

TEST_F (BrowserInEditor, ThePresetButtonTogglesTheBrowserAndAPressOutsideItsBoxClosesIt)
{
    button().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return stack().contains ("PresetBrowserDialog"); }));
    auto* browser = window().getPresetBrowser();
    EXPECT_TRUE (browser->isVisible());
    EXPECT_TRUE (button().getToggleState());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return browser->getAlpha() >= 1.0f && ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    orvelle::browsertest::writeShot (window(), "editor-with-browser");

    // The top bar stays reachable over the overlay; a press on it closes the browser.
    const auto onTopBar = juce::Point<int> (200, 60);
    EXPECT_FALSE (browser->hitTest (onTopBar.x, onTopBar.y));
    EXPECT_EQ (window().getComponentAt (button().getBounds().getCentre() + window().getTopBar()->getPosition()),
               (juce::Component*) &button());

    auto* topBar = window().getTopBar();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (source, onTopBar.toFloat(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f,
                                  0.0f, 0.0f, 0.0f, 0.0f, topBar, topBar, now, onTopBar.toFloat(), now, 1, false);
    browser->mouseDown (press);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! stack().contains ("PresetBrowserDialog"); }));
    EXPECT_FALSE (button().getToggleState());

    // Open again and close with the button itself.
    button().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return stack().contains ("PresetBrowserDialog"); }));
    button().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! stack().contains ("PresetBrowserDialog"); }));
}

TEST_F (BrowserInEditor, SavePresetFromTheButtonsMenuOpensTheSaveDialog)
{
    button().handleMenuResult (3);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return stack().contains ("SaveAsDialog"); }));
    auto* save = window().getSaveAsDialog();
    EXPECT_TRUE (save->isVisible());

    save->cancelButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! stack().contains ("SaveAsDialog"); }));
}
} // namespace
