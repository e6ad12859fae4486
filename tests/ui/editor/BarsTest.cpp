// The top bar, the side navigation, the help bar, the intro slideshow and the keyboard area.

#include "EditorTestSupport.h"
#include "ui/editor/macros/MacroPanel.h"

#include "params/ParameterManager.h"
#include "params/Randomiser.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

using namespace orvelle::edtest;
using brc::PanelID;
using brc::PropertyStorage;

class Bars : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        settle();
    }
};

TEST_F (Bars, TopBarLayoutOnTheMacroPageAndOffIt)
{
    auto& bar = *window().getTopBar();
    ASSERT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1520, 138));

    EXPECT_EQ (bar.logoButton.getX(), 60);
    EXPECT_EQ (bar.presetButton.getBounds(), juce::Rectangle<int> (470, 31, 592, 76));
    EXPECT_EQ (bar.dice.getBounds(), juce::Rectangle<int> (318, 48, 42, 42));
    EXPECT_EQ (bar.diceOptions.getBounds(), juce::Rectangle<int> (364, 48, 24, 42));
    EXPECT_FLOAT_EQ (bar.getMovableArea().getX(), 1062.0f);
    EXPECT_FLOAT_EQ (bar.getMovableArea().getRight(), 1472.0f);

    // The editor opened on the macro page: the slider in view, the knobs one bar-height above.
    EXPECT_EQ (bar.masterSlider.getX(), 1292);
    EXPECT_EQ (bar.masterSlider.getRight(), 1472);
    EXPECT_EQ (bar.masterSlider.getY(), 31);
    EXPECT_EQ (bar.macroKnobs.getX(), 1140);
    EXPECT_EQ (bar.macroKnobs.getY(), 31 - 138);

    bar.positionMovableComps (false, false);
    EXPECT_EQ (bar.macroKnobs.getY(), 31);
    EXPECT_EQ (bar.masterSlider.getY(), 31 - 138);
    EXPECT_EQ (bar.macroKnobs.knobA.getWidth(), 158);
    EXPECT_EQ (bar.macroKnobs.knobB.getRight(), 332 - 8);
}

TEST_F (Bars, LeavingTheMacroPageSlidesTheSliderAtOnceAndTheKnobsLater)
{
    auto& bar = *window().getTopBar();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Right after the opening, whose own delayed slide (towards the macro page) must not win.
    window().setPanel (PanelID::soundDesign);

    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return animator.isAnimating (&bar.masterSlider); }));
    EXPECT_EQ (animator.getComponentDestination (&bar.masterSlider), juce::Rectangle<int> (1292, 31 - 138, 180, 76));
    EXPECT_FALSE (animator.isAnimating (&bar.macroKnobs));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return animator.isAnimating (&bar.macroKnobs); }));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! animator.isAnimating (&bar.macroKnobs); }));
    EXPECT_EQ (bar.macroKnobs.getY(), 31);
    EXPECT_EQ (bar.masterSlider.getY(), 31 - 138);
}

TEST_F (Bars, TheDiceResetsTheVoicesEvenWithEveryRandomisationOff)
{
    auto& bar = *window().getTopBar();
    auto* undo = &engine().getUndoManager();
    undo->clearUndoHistory();

    for (int key : { PropertyStorage::randomizeChords, PropertyStorage::randomizeSounds, PropertyStorage::randomizeEffects })
        settings().setValue (key, false);

    bar.dice.triggerClick();
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (undo->canUndo()) << "nothing was randomised";

    // A roll of empty chains may by chance add nothing (about one roll in forty); a fixed seed
    // makes this one repeatable.
    engine().getRandomiser().setSeed (7);
    settings().setValue (PropertyStorage::randomizeEffects, true);
    bar.dice.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return undo->canUndo(); }));
    undo->undo();

    // The sounds alone: the sound parameters of a layer that plays are rolled as one undo step.
    auto* layerOn = engine().getParam ("Synth-Engines1-On");
    ASSERT_NE (layerOn, nullptr);
    layerOn->setValueNotifyingHost (1.0f);
    settle (20);
    undo->clearUndoHistory();
    settings().setValue (PropertyStorage::randomizeEffects, false);
    settings().setValue (PropertyStorage::randomizeSounds, true);
    const auto oscillatorBefore = engine().getParameterManager().getValuesContaining ("Synth-AnalogOscillator1-");
    bar.dice.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return undo->canUndo(); })) << "the sounds were not randomised";
    EXPECT_NE (engine().getParameterManager().getValuesContaining ("Synth-AnalogOscillator1-"), oscillatorBefore)
        << "the layer's oscillator was not rolled";
}

TEST_F (Bars, NavigationSelectsPagesAndFollowsThePanelManager)
{
    auto& nav = *window().getSideNavBar();
    EXPECT_EQ (nav.getButton (0).getBounds(), juce::Rectangle<int> (8, 462, 48, 48));
    EXPECT_EQ (nav.getButton (1).getBounds(), juce::Rectangle<int> (8, 514, 48, 48));
    EXPECT_EQ (nav.getButton (2).getBounds(), juce::Rectangle<int> (0, 960, 64, 48));

    // Opened on the macro page: the change message brought the bar in line.
    EXPECT_TRUE (nav.getButton (1).getToggleState());

    nav.getButton (2).triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return nav.getButton (2).getToggleState(); }));
    EXPECT_EQ ((int) settings().getValue (PropertyStorage::openPanel), PanelID::settings);
    EXPECT_EQ (window().getCurrentPanel(), PanelID::settings);
    EXPECT_TRUE (nav.getButton (2).getToggleState());
    EXPECT_FALSE (nav.getButton (1).getToggleState());

    // The about page has no button: the previous one stays lit.
    window().setPanel (PanelID::about);
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (nav.getButton (2).getToggleState());

    // A click on the flag is a click on its button.
    nav.showFlagFor (&nav.getButton (0));
    auto& flag = nav.getFlag();
    EXPECT_TRUE (flag.isShown());
    EXPECT_EQ (flag.target, &nav.getButton (0));
    orvelle::uitest::click (flag, { 30.0f, 28.0f });
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return window().getCurrentPanel() == PanelID::soundDesign; }));
}

TEST_F (Bars, TheNavigationColourDimsOnTheMacroPageAndTheFlagSlides)
{
    auto& nav = *window().getSideNavBar();
    window().setPanel (PanelID::soundDesign);
    ASSERT_TRUE (deliverPosted());
    nav.advanceBy (1.0);
    EXPECT_FLOAT_EQ (nav.getColourValue(), 0.0f);
    EXPECT_EQ (nav.getButton (1).offColour, juce::Colour (0x99ffffff));

    window().setPanel (PanelID::blob);
    ASSERT_TRUE (deliverPosted());
    nav.advanceBy (0.25);
    EXPECT_NEAR (nav.getColourValue(), 0.5f, 0.1f);
    nav.advanceBy (1.0);
    EXPECT_FLOAT_EQ (nav.getColourValue(), 1.0f);
    EXPECT_EQ (nav.getButton (0).offColour, juce::Colour (0x66ffffff));

    // The flag slides from one button to the next instead of hiding and showing.
    nav.showFlagFor (&nav.getButton (0));
    const auto start = nav.getFlag().getBounds();
    nav.showFlagFor (&nav.getButton (1));
    nav.advanceBy (0.1);
    const auto mid = nav.getFlag().getBounds();
    nav.advanceBy (0.2);
    const auto end = nav.getFlag().getBounds();
    EXPECT_GT (mid.getY(), start.getY());
    EXPECT_LT (mid.getY(), end.getY());
    EXPECT_EQ (end.getCentreY(), nav.getButton (1).getBounds().getCentreY());
    EXPECT_EQ (nav.getFlag().text, "Blob");
}

TEST_F (Bars, APresetWithoutAPackStillShowsTheSelectedIcon)
{
    // The test engine's preset has no pack: its colour is transparent, so the bar falls back.
    ASSERT_EQ (engine().getCurrentPackColour().getAlpha(), 0);
    auto& nav = *window().getSideNavBar();
    EXPECT_EQ (nav.getPackColour(), brc::Palette::accent);
    EXPECT_EQ (nav.getButton (1).onColour, brc::Palette::accent);
}

TEST_F (Bars, HelpBarShowsReplacesAndHidesSentences)
{
    auto& help = *window().getHelpBar();
    const auto& label = help.getLabel();

    help.showHelpText ("", false);
    EXPECT_FALSE (label.isVisible()); // an empty text leaves the empty bar
    help.showHelpText ("Pick filter type", true);
    EXPECT_TRUE (label.isVisible());
    help.showHelpText ("Turn the engine on or off", true);
    EXPECT_EQ (label.getText(), "Turn the engine on or off");
    help.showHelpText ("", false);
    EXPECT_EQ (label.getText(), "Turn the engine on or off");

    help.hideHelpTextAfter (0, false);
    EXPECT_TRUE (help.isHideTimerRunning());
    help.showHelpText ("Still here", false); // cancels the pending hide
    EXPECT_FALSE (help.isHideTimerRunning());
    help.hideHelpTextAfter (5, false);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! label.isVisible(); }));

    // Layout: the sentence ends just left of the "?" button.
    EXPECT_EQ (help.getHelpButton().getRight(), 1445);
    EXPECT_EQ (help.getHelpButton().getWidth(), 28);
    EXPECT_EQ (label.getRight(), 1409);
    help.setShowsHelpButton (false);
    EXPECT_FALSE (help.getHelpButton().isVisible());
    EXPECT_EQ (label.getRight(), 1456);
    EXPECT_EQ (label.getBorderSize().getRight(), 0);
}

TEST_F (Bars, SwitchingTipsOffAnywhereClearsTheSentence)
{
    auto& help = *window().getHelpBar();
    help.showHelpText ("Pick filter type", false);
    ASSERT_TRUE (help.getLabel().isVisible());

    // The help menu switches tips off through the setting (the menu of this bar or of a
    // dialog's own bar in the same editor).
    brc::HelpMenu::handleResult (5, settings());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! help.areTipsEnabled(); }));
    EXPECT_FALSE (help.getLabel().isVisible());
    help.showHelpText ("Ignored", false);
    EXPECT_FALSE (help.getLabel().isVisible());

    brc::HelpMenu::handleResult (5, settings());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return help.areTipsEnabled(); }));
    help.showHelpText ("Back", false);
    EXPECT_TRUE (help.getLabel().isVisible());
}

TEST_F (Bars, LinksGoThroughTheReplaceableOpener)
{
    juce::StringArray opened;
    auto previous = brc::HelpMenu::setUrlOpener ([&] (const juce::URL& url) { opened.add (url.toString (false)); return true; });

    window().getTopBar()->logoButton.triggerClick();
    window().getSettingsPanel()->tabs.aboutPage->supportButton.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return opened.size() == 2; })); // clicks arrive asynchronously
    brc::HelpMenu::handleResult (3, settings());
    brc::HelpMenu::handleResult (4, settings());
    ASSERT_TRUE (deliverPosted());
    brc::HelpMenu::setUrlOpener (std::move (previous));

    juce::StringArray expected;

    for (const auto& address : { brc::HelpMenu::homeUrl, brc::HelpMenu::supportUrl, brc::HelpMenu::forumUrl, brc::HelpMenu::supportUrl })
        expected.add (juce::URL (address).toString (false));

    EXPECT_EQ (opened.joinIntoString (" "), expected.joinIntoString (" "));
}

TEST_F (Bars, IntroSlideshowStepsThroughItsSlidesAndAsksToClose)
{
    auto& intro = *window().getIntroSlideshow();
    ASSERT_EQ (intro.getBounds(), juce::Rectangle<int> (0, 0, 1520, 1024));
    EXPECT_EQ (intro.getContentBox(), juce::Rectangle<float> (276, 78, 968, 868));
    EXPECT_NEAR (intro.getImageArea().getX(), 288.0f, 0.01f);
    EXPECT_NEAR (intro.getImageArea().getY(), 197.2f, 0.01f);
    EXPECT_NEAR (intro.getImageArea().getWidth(), 944.0f, 0.01f);
    EXPECT_NEAR (intro.getImageArea().getHeight(), 638.8f, 0.01f);
    EXPECT_EQ (intro.closeButton.getBounds(), juce::Rectangle<int> (1170, 221, 38, 38));
    EXPECT_EQ (intro.backButton.getY(), 880);

    struct Listener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } listener;
    intro.addActionListener (&listener);

    EXPECT_EQ (intro.getCounterText(), "1 / 3");
    intro.back();
    EXPECT_EQ (intro.getCounterText(), "1 / 3");
    intro.forward();
    intro.forward();
    EXPECT_EQ (intro.getCounterText(), "3 / 3");
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (listener.messages.isEmpty());
    intro.forward(); // on the last slide: asks to close, stays on it
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! listener.messages.isEmpty(); }));
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (listener.messages, juce::StringArray ({ "hide intro slideshow" }));
    EXPECT_EQ (intro.getIndex(), 2);

    listener.messages.clear();
    orvelle::uitest::click (intro, { 600.0f, 500.0f }); // on the picture: nothing
    orvelle::uitest::click (intro, { 100.0f, 500.0f }); // on the dimmed border: close
    EXPECT_TRUE (intro.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (intro.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (intro.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return listener.messages.size() >= 3; }));
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (listener.messages.size(), 3);
    intro.removeActionListener (&listener);
}

/** Closing the intro slideshow starts the macro page's drag hint, but only on the first run
    and while that page is on screen; the hint lies over the whole page and never takes the
    mouse. */
TEST_F (Bars, ClosingTheIntroStartsTheMacroPagesDragHintOnTheFirstRunOnly)
{
    struct Case { const char* what; bool firstStart; int panel; bool starts; };
    const Case cases[] = {
        { "first run, macro page showing", true, PanelID::blob, true },
        { "first run, another page", true, PanelID::soundDesign, false },
        { "a later run", false, PanelID::blob, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openEditor(); // (closing the last editor ends the first run)
        settings().setValue (brc::PropertyStorage::firstStart, c.firstStart);
        editor().addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor().setVisible (true);
        window().setPanel (c.panel);
        settle (200);

        auto* page = dynamic_cast<brc::MacroPanel*> (window().getMacroPage());
        ASSERT_NE (page, nullptr);
        auto& hint = page->dragHint;
        EXPECT_EQ (hint.getParentComponent(), page);
        EXPECT_EQ (hint.getBounds(), page->getLocalBounds());
        bool self = true, children = true;
        hint.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children); // the mouse goes through to the names and numbers

        window().actionListenerCallback ("hide intro slideshow");
        EXPECT_FALSE (hint.isRunning()); // 200 ms later at the earliest
        if (c.starts)
            EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return hint.isRunning(); }));
        else
        {
            settle (400);
            EXPECT_FALSE (hint.isRunning());
        }
        closeEditor();
    }
}

TEST_F (Bars, TheKeyboardLegendShowsWhileThePointerIsOverTheKeyboardArea)
{
    auto& keys = *window().getKeyboardPanel();
    bool over = false;
    keys.isPointerOver = [&] { return over; };
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         &keys, &keys, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);

    keys.mouseEnter (event);
    EXPECT_TRUE (keys.getLegend().isVisible());

    // Moving from the header into the keys: the exit's timer finds the pointer still inside.
    over = true;
    keys.mouseExit (event);
    EXPECT_TRUE (keys.isHideTimerRunning());
    keys.runHideTimerNow();
    EXPECT_TRUE (keys.getLegend().isVisible());

    over = false;
    keys.runHideTimerNow();
    EXPECT_FALSE (keys.getLegend().isVisible());
    EXPECT_FALSE (keys.isHideTimerRunning());

    // Locked visible: leaving keeps it; unlocking with the pointer outside hides it.
    settings().setValue (PropertyStorage::keyboardLegendLockedVisible, true);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keys.getLegend().isVisible(); }));
    keys.mouseExit (event);
    EXPECT_FALSE (keys.isHideTimerRunning());
    settings().setValue (PropertyStorage::keyboardLegendLockedVisible, false);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! keys.getLegend().isVisible(); }));
}
