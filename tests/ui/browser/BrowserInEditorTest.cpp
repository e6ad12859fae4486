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

namespace
{
using namespace orvelle::edtest;

class TopBarPresetButton : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        settle();
    }

    brc::PresetButton& button() { return window().getTopBar()->presetButton; }
    juce::String helpBarText() { return window().getHelpBar()->getLabel().getText(); }

    /** The event JUCE hands the preset button, which listens to its small buttons. */
    static juce::MouseEvent on (juce::Component& c)
    {
        return orvelle::browsertest::mouseEvent (c, c.getLocalBounds().getCentre().toFloat(),
                                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }
};

TEST_F (TopBarPresetButton, TheSmallButtonsSpeakForThemselvesAndTheirPressesLeaveTheBrowserAlone)
{
    struct Case { brc::RoundedButton* child; const char* help; };
    const Case cases[] = { { &button().favouriteButton, brc::PresetButton::favouriteHelp },
                           { &button().menuButton, brc::PresetButton::menuHelp },
                           { &button().previousButton, brc::PresetButton::previousHelp },
                           { &button().nextButton, brc::PresetButton::nextHelp } };

    juce::StringArray sent;
    struct Log : juce::ActionListener
    {
        explicit Log (juce::StringArray& s) : seen (s) {}
        void actionListenerCallback (const juce::String& m) override { seen.add (m); }
        juce::StringArray& seen;
    } log (sent);
    engine().getPresetManager().addActionListener (&log);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.help);

        // Entering: the small button's own sentence, and the big button's does not replace it.
        c.child->mouseEnter (on (*c.child));
        button().mouseEnter (on (*c.child));
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return helpBarText() == c.help; }));

        // A press on it, as the big button hears it: no toggle, no browser.
        button().mouseDown (on (*c.child));
        button().mouseUp (on (*c.child));
        ASSERT_TRUE (deliverPosted());
        EXPECT_FALSE (button().getToggleState());
        EXPECT_FALSE (sent.contains ("show preset browser"));
        EXPECT_FALSE (stackNames (window()).contains ("PresetBrowserDialog"));
    }

    // The big button's own area still opens the browser.
    button().mouseEnter (on (button()));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return helpBarText() == brc::PresetButton::helpText; }));
    button().mouseDown (on (button()));
    button().mouseUp (on (button()));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return stackNames (window()).contains ("PresetBrowserDialog"); }));
    EXPECT_TRUE (button().getToggleState());
    engine().getPresetManager().removeActionListener (&log);
}

TEST_F (TopBarPresetButton, EscapeClosesANamingDialogFirstThenTheBrowser)
{
    button().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return stackNames (window()).contains ("PresetBrowserDialog"); }));
    auto* browser = window().getPresetBrowser();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return browser->getAlpha() >= 1.0f; }));

    // A key the list does not use climbs from the focused list to the browser.
    engine().getPresetManager().sendActionMessage ("PackLibrary::showNewPackDialog");
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return browser->newPackDialog.isVisible(); }));
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_FALSE (browser->contentBrowser.list.keyPressed (escape));
    EXPECT_FALSE (browser->contentBrowser.keyPressed (escape));
    EXPECT_TRUE (browser->keyPressed (escape));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! browser->newPackDialog.isVisible(); }));
    EXPECT_TRUE (stackNames (window()).contains ("PresetBrowserDialog"));

    EXPECT_TRUE (browser->keyPressed (escape));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! stackNames (window()).contains ("PresetBrowserDialog"); }));
    EXPECT_FALSE (button().getToggleState());

    // Other keys are not the browser's.
    EXPECT_FALSE (browser->keyPressed (juce::KeyPress ('a')));
}
} // namespace
