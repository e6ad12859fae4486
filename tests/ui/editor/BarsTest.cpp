// The top bar, the side navigation, the help bar, the intro slideshow and the keyboard area.

#include "EditorTestSupport.h"
#include "ui/editor/macros/MacroPanel.h"

#include "core/Voice.h"
#include "params/ParameterManager.h"
#include "params/Randomiser.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

#include <map>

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

TEST_F (Bars, KillStopsEveryHeldNoteAtOnceAndFitsBetweenTheDiceAndThePresetButton)
{
    auto& bar = *window().getTopBar();
    auto& kill = bar.killButton;
    EXPECT_EQ (kill.getButtonText(), "Kill");
    ASSERT_TRUE (kill.isVisible());
    ASSERT_EQ (kill.getParentComponent(), &bar);
    EXPECT_GT (kill.getX(), bar.diceOptions.getRight());
    EXPECT_LT (kill.getRight(), bar.presetButton.getX());
    EXPECT_LE (kill.font.getStringWidthFloat ("Kill"), kill.getContentArea().getWidth()) << "the label would be cut";

    auto& synth = engine();
    for (int note : { 60, 64, 67 })
        synth.noteOn (1, note, 0.8f, 0, 14);

    auto sounding = [&]
    {
        int n = 0;
        for (int i = 0; i < synth.getNumPolyVoices(); ++i)
            n += synth.getPolyVoice (i)->getNote().isValid() ? 1 : 0;
        return n;
    };
    ASSERT_EQ (sounding(), 3);
    ASSERT_EQ (synth.getNumHeldNotes(), 3);

    orvelle::uitest::click (kill, kill.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (sounding(), 0);
    EXPECT_EQ (synth.getNumHeldNotes(), 0);
    EXPECT_EQ (synth.getNextStartStamp(), 0u);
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

namespace
{
/** Where the editor's links find the guide and what they open, for one test. */
struct GuideSeams
{
    explicit GuideSeams (juce::File guideToUse) : guide (std::move (guideToUse))
    {
        previousOpener = brc::HelpMenu::setUrlOpener ([this] (const juce::URL& url) { opened.add (url.toString (false)); return true; });
        previousLocator = brc::HelpMenu::setGuideLocator ([this] { return guide; });
    }

    ~GuideSeams()
    {
        brc::HelpMenu::setUrlOpener (std::move (previousOpener));
        brc::HelpMenu::setGuideLocator (std::move (previousLocator));
    }

    juce::File guide;
    juce::StringArray opened;
    brc::HelpMenu::UrlOpener previousOpener;
    std::function<juce::File()> previousLocator;
};

juce::Array<int> menuItemIds (const juce::PopupMenu& menu)
{
    juce::Array<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.add (it.getItem().itemID);

    return ids;
}
} // namespace

// The help menu's two outside links are link items: their text with the outward-arrow icon as the
// item's image, so a person sees before choosing that they lead out of the program.
TEST_F (Bars, TheHelpMenusOutsideLinksCarryTheLinkIcon)
{
    const auto guide = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("guide", ".md");
    ASSERT_TRUE (guide.replaceWithText ("# Orvelle\n"));
    GuideSeams seams (guide);

    std::map<int, std::pair<juce::String, bool>> items;
    const auto menu = brc::HelpMenu::build (true, nullptr);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items[it.getItem().itemID] = { it.getItem().text, it.getItem().image != nullptr };

    EXPECT_EQ (items[3], std::make_pair (juce::String ("Visit help forum, the BRC team is there daily"), true));
    EXPECT_EQ (items[4], std::make_pair (juce::String ("Found a bug? Let us know and we'll fix it"), true));
    EXPECT_FALSE (items[5].second) << "the help-tips switch is no link";
    guide.deleteFile();
}

TEST_F (Bars, EveryOutsideLinkOpensTheInstalledGuideAsALocalFile)
{
    const auto guide = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("guide", ".md");
    ASSERT_TRUE (guide.replaceWithText ("# Orvelle\n"));
    GuideSeams seams (guide);
    openEditor(); // the logo learns at construction whether it is a link

    auto& top = *window().getTopBar();
    auto& about = *window().getSettingsPanel()->tabs.aboutPage;
    EXPECT_EQ (top.logoButton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE (about.supportButton.isVisible());
    EXPECT_TRUE (about.getTextRows().contains ("Need help? Then head on over to our support site."));
    EXPECT_TRUE (menuItemIds (brc::HelpMenu::build (true, nullptr)).contains (3));
    EXPECT_TRUE (menuItemIds (brc::HelpMenu::build (true, nullptr)).contains (4));
    EXPECT_TRUE (menuItemIds (top.presetButton.buildMenu()).contains (7));

    top.logoButton.triggerClick();
    about.supportButton.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return seams.opened.size() == 2; })); // clicks arrive asynchronously
    brc::HelpMenu::handleResult (3, settings());
    brc::HelpMenu::handleResult (4, settings());
    top.presetButton.handleMenuResult (7);
    ASSERT_TRUE (deliverPosted());

    const auto address = juce::URL (guide).toString (false);
    EXPECT_TRUE (address.startsWith ("file://")) << address;
    EXPECT_EQ (seams.opened, (juce::StringArray { address, address, address, address, address }));
    guide.deleteFile();
}

TEST_F (Bars, WithoutAGuideOnTheMachineTheLinksAreLeftOut)
{
    GuideSeams seams ({});
    openEditor();

    auto& top = *window().getTopBar();
    auto& about = *window().getSettingsPanel()->tabs.aboutPage;
    EXPECT_FALSE (about.supportButton.isVisible());
    EXPECT_FALSE (about.getTextRows().contains ("Need help? Then head on over to our support site."));
    EXPECT_NE (top.logoButton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    const auto helpItems = menuItemIds (brc::HelpMenu::build (true, nullptr));
    EXPECT_FALSE (helpItems.contains (3) || helpItems.contains (4));
    EXPECT_TRUE (helpItems.contains (5)); // the tips switch stays
    EXPECT_FALSE (menuItemIds (top.presetButton.buildMenu()).contains (7));

    top.logoButton.triggerClick();
    brc::HelpMenu::handleResult (3, settings());
    EXPECT_FALSE (brc::HelpMenu::openGuide());
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (seams.opened.isEmpty());
}

/** The guide is found beside the program or plug-in (the install prefix, or the build folder),
    else in the desktop's data folders; the build folder holds a copy of the README. */
TEST (Guide, IsFoundBesideTheProgramOrInTheDataFolders)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("guide-search", "");
    const auto placeGuide = [] (const juce::File& file) { file.getParentDirectory().createDirectory(); return file.replaceWithText ("guide"); };

    // Installed under a prefix: the program in bin, the VST3 binary deep in its bundle.
    const auto prefix = root.getChildFile ("prefix");
    const auto installed = prefix.getChildFile ("share/doc/orvelle/README.md");
    ASSERT_TRUE (placeGuide (installed));
    EXPECT_EQ (brc::HelpMenu::findGuideFrom (prefix.getChildFile ("bin/Orvelle")), installed);
    EXPECT_EQ (brc::HelpMenu::findGuideFrom (prefix.getChildFile ("lib/vst3/Orvelle.vst3/Contents/x86_64-linux/Orvelle.so")), installed);

    // A plug-in in ~/.vst3 with the guide of a ~/.local install: through XDG_DATA_HOME.
    const auto dataHome = root.getChildFile ("data");
    const auto viaData = dataHome.getChildFile ("doc/orvelle/README.md");
    ASSERT_TRUE (placeGuide (viaData));
    const auto previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const bool hadPrevious = std::getenv ("XDG_DATA_HOME") != nullptr;
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (brc::HelpMenu::findGuideFrom (root.getChildFile ("home/.vst3/Orvelle.vst3/Contents/x86_64-linux/Orvelle.so")), viaData);
    ASSERT_TRUE (viaData.deleteFile());
    EXPECT_FALSE (brc::HelpMenu::findGuideFrom (root.getChildFile ("home/.vst/libOrvelle.so")).isAChildOf (root));

    if (hadPrevious)
        ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_DATA_HOME");

    // This test program runs from the build folder, which holds the README as the guide.
    const auto found = brc::HelpMenu::findGuideFrom (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    EXPECT_TRUE (found.existsAsFile());
    EXPECT_TRUE (found.loadFileAsString().startsWith ("# Orvelle")) << found.getFullPathName();
    root.deleteRecursively();
}

/** A sentence belongs to the component the pointer was over when it was shown: a control whose
    leave never came (the pointer went out through a child of it) still loses its sentence once
    the pointer is elsewhere; its own children, a held button and a value being typed keep it. */
TEST_F (Bars, TheHelpBarDropsASentenceWhoseControlThePointerLeft)
{
    auto& help = *window().getHelpBar();
    juce::Component control, handle, elsewhere;
    control.addAndMakeVisible (handle);
    juce::Component* under = &control;
    help.componentUnderPointer = [&] { return under; };

    help.showHelpText ("Drag the crossfader", false);
    ASSERT_EQ (help.getSentenceOwner(), &control);

    under = &handle; // its own handle
    help.checkPointer();
    EXPECT_TRUE (help.getLabel().isVisible());

    under = &elsewhere;
    help.checkPointer();
    EXPECT_FALSE (help.getLabel().isVisible());
    EXPECT_EQ (help.getSentenceOwner(), nullptr);

    // Out of the window altogether.
    under = &control;
    help.showHelpText ("Drag the crossfader", false);
    under = nullptr;
    help.checkPointer();
    EXPECT_FALSE (help.getLabel().isVisible());

    // A delayed hide that is pending is left to run its course.
    under = &control;
    help.showHelpText ("Drag the crossfader", false);
    help.hideHelpTextAfter (10000, false);
    under = &elsewhere;
    help.checkPointer();
    EXPECT_TRUE (help.getLabel().isVisible());
    help.hideHelpText (false);

    // Shown with the pointer over nothing (a call from code): nothing to watch.
    under = nullptr;
    help.showHelpText ("From code", false);
    EXPECT_EQ (help.getSentenceOwner(), nullptr);
    help.checkPointer();
    EXPECT_TRUE (help.getLabel().isVisible());
    help.componentUnderPointer = nullptr;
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

/** The guide's pages are pictures with words on them: light pages with dark text in their left
    column (the close cross, drawn dark, needs a light corner), and the cross and the dice are
    drawn at the size of their buttons, not shrunk beside their names. */
TEST_F (Bars, TheGuidesPagesShowTextAndTheIconButtonsFillTheirButtons)
{
    auto& intro = *window().getIntroSlideshow();
    ASSERT_EQ (intro.slides.size(), 3u);

    for (size_t i = 0; i < intro.slides.size(); ++i)
    {
        const auto& slide = intro.slides[i];
        ASSERT_EQ (slide.getWidth(), 3040);
        ASSERT_EQ (slide.getHeight(), 2048);
        int light = 0, dark = 0;

        for (int y = 250; y < 1300; y += 4)
            for (int x = 230; x < 1400; x += 4)
            {
                const auto b = slide.getPixelAt (x, y).getBrightness();
                light += b > 0.85f ? 1 : 0;
                dark += b < 0.25f ? 1 : 0;
            }

        EXPECT_GT (light, 20000) << "page " << i + 1; // the ground
        EXPECT_GT (dark, 1500) << "page " << i + 1;   // the title and the text
    }

    // The cross over the first page's corner: dark on light.
    window().actionListenerCallback ("show intro slideshow");
    EXPECT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    const auto shot = intro.createComponentSnapshot (intro.getLocalBounds(), true, 1.0f);
    const auto cross = intro.closeButton.getBounds();
    float lightest = 0.0f, darkest = 1.0f;

    for (int y = cross.getY(); y < cross.getBottom(); ++y)
        for (int x = cross.getX(); x < cross.getRight(); ++x)
        {
            lightest = juce::jmax (lightest, shot.getPixelAt (x, y).getBrightness());
            darkest = juce::jmin (darkest, shot.getPixelAt (x, y).getBrightness());
        }

    EXPECT_GT (lightest - darkest, 0.5f);
    const auto crossInk = orvelle::uitest::inkBounds (shot.getClippedImage (cross), shot.getPixelAt (cross.getX() + 2, cross.getY() + 2));
    EXPECT_GE (crossInk.getWidth(), 16) << crossInk.toString(); // the 22-pixel area inside its inset
    window().hideTopDialog();

    // The die fills the 28 pixels inside its 7-pixel inset.
    auto& dice = window().getTopBar()->dice;
    const auto die = dice.createComponentSnapshot (dice.getLocalBounds(), true, 1.0f);
    const auto dieInk = orvelle::uitest::inkBounds (die, juce::Colours::transparentBlack);
    EXPECT_GE (dieInk.getWidth(), 22) << dieInk.toString();
    EXPECT_GE (dieInk.getHeight(), 22) << dieInk.toString();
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
