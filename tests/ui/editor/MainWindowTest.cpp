// The main window: its layout table, page switching with fades, the dialog stack and the
// action strings, and the first start.

#include "EditorTestSupport.h"
#include "FocusSupport.h"
#include "chords/TransformerConfig.h"
#include "ui/lab/transformers/EditMidiTransformerPanel.h"
#include "ui/lab/transformers/MidiTransformerSettings.h"
#include "ui/palette/PaletteBlackKey.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/lab/LabTab.h"

#include <functional>

using namespace orvelle::edtest;
using brc::PanelID;
using brc::PropertyStorage;

class MainWindowTest : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        settle();
    }

    void send (const juce::String& action) { window().actionListenerCallback (action); }
    juce::StringArray stack() { return stackNames (window()); }
};

TEST_F (MainWindowTest, ChildrenSitWhereTheLayoutTablePutsThem)
{
    auto& w = window();
    const juce::Rectangle<int> whole (0, 0, 1520, 1024);
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { w.getPresetBrowser(), whole },
        { w.getSaveAsDialog(), whole },
        { w.getPaletteSaveAsDialog(), whole },
        { w.getTransformerDialog(), whole },
        { w.getIntroSlideshow(), whole },
        { w.getMessageDialog(), whole },
        { &w.getDropOverlay(), whole },
        { w.getMacroPage(), whole },
        { w.getSideNavBar(), { 0, 0, 64, 1024 } },
        { w.getTopBar(), { 0, 0, 1520, 138 } },
        { w.getSoundDesignPanel(), { 64, 138, 1408, 600 } },
        { w.getSettingsPanel(), { 64, 138, 1408, 838 } },
        { w.getAboutPanel(), { 64, 138, 1408, 838 } },
        { w.getKeyboardPanel(), { 64, 738, 1408, 246 } },
        { w.getHelpBar(), { 64, 976, 1456, 48 } },
    };

    for (const auto& [component, bounds] : rows)
    {
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    }

    // The keyboard area: header 84, keys 162.
    auto* keys = w.getKeyboardPanel();
    EXPECT_EQ (keys->getHeader().getBounds(), juce::Rectangle<int> (0, 0, 1408, 84));
    EXPECT_EQ (keys->getKeyboardArea().getBounds(), juce::Rectangle<int> (0, 84, 1408, 162));

    // The help bar is drawn in front of the keyboard area it overlaps; the overlay is in front of all.
    EXPECT_GT (w.getIndexOfChildComponent (w.getHelpBar()), w.getIndexOfChildComponent (keys));
    EXPECT_TRUE (w.getDropOverlay().isAlwaysOnTop());
    bool clicks = true, childClicks = true;
    w.getDropOverlay().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

TEST_F (MainWindowTest, PagesSwitchWithFadesAndTheKeyboardFollows)
{
    auto& w = window();
    ASSERT_EQ (w.getCurrentPanel(), PanelID::blob);

    struct Step { int page; bool keyboard; };
    const Step steps[] = { { PanelID::soundDesign, true }, { PanelID::settings, false }, { PanelID::about, false },
                           { PanelID::blob, true }, { PanelID::soundDesign, true } };

    for (const auto& step : steps)
    {
        const int before = w.getCurrentPanel();
        w.setPanel (step.page);
        EXPECT_EQ (w.getCurrentPanel(), before) << "the switch is asynchronous";
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return w.getCurrentPanel() == step.page; }));
        ASSERT_TRUE (deliverPosted());

        EXPECT_EQ (w.getCurrentPanel(), step.page);
        EXPECT_EQ ((int) settings().getValue (PropertyStorage::openPanel), step.page);
        EXPECT_EQ ((int) w.panelsSettings["openedPanelID"], step.page);

        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (w.getPanelComponent (p)->isVisible(), p == step.page) << "page " << p << " after " << step.page;

        EXPECT_EQ (w.getKeyboardPanel()->isVisible(), step.keyboard) << step.page;
        EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (w.getPanelComponent (step.page))
                     || w.getPanelComponent (step.page)->getAlpha() == 1.0f);
    }

    // Selecting the page shown fades it in again and hides nothing.
    w.setPanel (PanelID::soundDesign);
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (w.getSoundDesignPanel()->isVisible());
    EXPECT_EQ (w.getPanelComponent (99), nullptr);
}

TEST_F (MainWindowTest, HideStringsCloseTheNamedDialogWhateverIsOnTop)
{
    send ("show saveas dialog");
    window().showMessageDialog (2, "Failed", "Could not save", {});
    ASSERT_EQ (stack(), juce::StringArray ({ "SaveAsDialog", "MessageDialog" }));

    send ("hide saveas dialog");
    EXPECT_EQ (stack(), juce::StringArray ({ "MessageDialog" }));
    EXPECT_FALSE (window().getSaveAsDialog()->isVisible());
    EXPECT_TRUE (window().getMessageDialog()->isVisible());

    // Hiding a dialog that is not open touches nothing else.
    send ("hide palette saveas dialog");
    send ("hide preset browser");
    EXPECT_EQ (stack(), juce::StringArray ({ "MessageDialog" }));

    window().hideTopDialog();
    EXPECT_TRUE (stack().isEmpty());
    window().hideTopDialog(); // empty: nothing
    window().hideDialog (nullptr);
}

TEST_F (MainWindowTest, ADialogIsOnTheStackOnceAndComesToTheTopWhenShownAgain)
{
    send ("show midi transformer dialog");
    send ("show preset browser");
    send ("show midi transformer dialog");
    EXPECT_EQ (stack(), juce::StringArray ({ "PresetBrowserDialog", "EditMidiTransformerDialog" }));
    EXPECT_GT (window().getIndexOfChildComponent (window().getTransformerDialog()),
               window().getIndexOfChildComponent (window().getPresetBrowser()));

    send ("hide midi transformer dialog");
    EXPECT_EQ (stack(), juce::StringArray ({ "PresetBrowserDialog" }));
    EXPECT_FALSE (window().getTransformerDialog()->isVisible());
}

TEST_F (MainWindowTest, ADialogHiddenByAPageChangeLeavesTheStack)
{
    window().setPanel (PanelID::soundDesign);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window().getCurrentPanel() == PanelID::soundDesign; }));
    send ("show saveas dialog");
    send ("show midi transformer dialog");
    window().setPanel (PanelID::settings);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window().getCurrentPanel() == PanelID::settings; }));
    ASSERT_TRUE (deliverPosted());

    EXPECT_FALSE (window().getTransformerDialog()->isVisible());
    EXPECT_EQ (stack(), juce::StringArray ({ "SaveAsDialog" }));
    EXPECT_FALSE (window().getKeyboardPanel()->isVisible());

    // A later pop lands on the visible dialog, not on the hidden one.
    window().hideTopDialog();
    EXPECT_FALSE (window().getSaveAsDialog()->isVisible());
    EXPECT_TRUE (stack().isEmpty());

    // So does a dialog that hid itself (its own fade-out).
    send ("show palette saveas dialog");
    window().getPaletteSaveAsDialog()->setVisible (false);
    EXPECT_TRUE (stack().isEmpty());
}

TEST_F (MainWindowTest, ThePresetBrowserTakesTheKeyboardAreaAwayWhileOpen)
{
    window().setPanel (PanelID::soundDesign);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window().getKeyboardPanel()->isVisible(); }));

    send ("show preset browser");
    EXPECT_FALSE (window().getKeyboardPanel()->isVisible()); // fade-out hides at once behind its proxy
    EXPECT_TRUE (window().getPresetBrowser()->isVisible());

    send ("hide preset browser");
    EXPECT_TRUE (window().getKeyboardPanel()->isVisible());
    EXPECT_TRUE (stack().isEmpty());

    // With nothing open it still brings the keyboard area back.
    window().getKeyboardPanel()->setVisible (false);
    send ("hide preset browser");
    EXPECT_TRUE (window().getKeyboardPanel()->isVisible());
}

TEST_F (MainWindowTest, DialogsSendTheirHideStringsThroughTheMainWindow)
{
    send ("show saveas dialog");
    auto* save = window().getSaveAsDialog();
    save->resized();
    orvelle::uitest::click (*save, { 5.0f, 5.0f }); // outside the box
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return stack().isEmpty(); }));

    send ("show intro slideshow");
    window().getIntroSlideshow()->close();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return stack().isEmpty(); }));
}

TEST_F (MainWindowTest, TheMessageDialogClosesOnceByOkOrDismissal)
{
    int closed = 0;
    window().showMessageDialog (1, "Saved", "Preset saved", [&] { ++closed; });
    auto* dialog = window().getMessageDialog();
    EXPECT_EQ (dialog->getIconType(), 1);
    EXPECT_EQ (dialog->titleLabel.getText(), "Saved");
    EXPECT_EQ (dialog->messageLabel.getText(), "Preset saved");

    // Shown again while open: texts and callback replaced, one entry.
    window().showMessageDialog (3, "Invalid", "Use another name", [&] { closed += 10; });
    EXPECT_EQ (stack(), juce::StringArray ({ "MessageDialog" }));
    EXPECT_EQ (dialog->getIconType(), 3);

    dialog->onConfirm();
    EXPECT_EQ (closed, 10);
    EXPECT_TRUE (stack().isEmpty());

    window().showMessageDialog (2, "Failed", "No", {});
    dialog->onDismiss(); // an empty onClose closes without calling anything
    EXPECT_TRUE (stack().isEmpty());
}

TEST_F (MainWindowTest, AnEditSampleDialogForAnotherSampleReplacesTheFirst)
{
    window().showEditSampleDialog ("aaaa");
    auto* first = window().getEditSampleDialog();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 1520, 1074));
    EXPECT_EQ (stack(), juce::StringArray ({ "EditSampleDialog aaaa" }));

    window().showEditSampleDialog ("bbbb");
    EXPECT_EQ (stack(), juce::StringArray ({ "EditSampleDialog bbbb" }));
    EXPECT_EQ (window().getIndexOfChildComponent (window().getEditSampleDialog()) >= 0, true);
}

TEST_F (MainWindowTest, DialogsOfPanelsGoThroughTheEditor)
{
    brc::EmptyDialog own ("InstrumentCreation", {});
    editor().showDialog (&own);
    EXPECT_EQ (own.getParentComponent(), &window());
    EXPECT_EQ (own.getBounds(), window().getLocalBounds());
    EXPECT_TRUE (own.isVisible());
    EXPECT_EQ (stack(), juce::StringArray ({ "InstrumentCreation" }));

    editor().hideDialog (&own);
    EXPECT_TRUE (stack().isEmpty());
    window().removeChildComponent (&own);
}

TEST_F (MainWindowTest, UnknownActionStringsAreIgnored)
{
    send ("PackLibrary::showNewPackDialog");
    send ("");
    send ("show saveas dialog ");
    EXPECT_TRUE (stack().isEmpty());
}

class FirstStart : public EditorSuite
{
};

TEST_F (FirstStart, TheIntroShowsOnTheFirstOpeningOnly)
{
    settings().removeValue (PropertyStorage::firstStart);
    openEditor();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return stackNames (window()) == juce::StringArray ({ "IntroSlideshow" }); }));
    EXPECT_EQ (stackNames (window()), juce::StringArray ({ "IntroSlideshow" }));
    EXPECT_TRUE (window().getIntroSlideshow()->isVisible());

    closeEditor();
    EXPECT_FALSE ((bool) settings().getValue (PropertyStorage::firstStart, true));

    openEditor();
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (stackNames (window()).isEmpty());

    // The settings page's button brings it back.
    auto* graphics = window().getSettingsPanel()->tabs.settingsPage->interfacePage.get();
    graphics->introButton->triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! stackNames (window()).isEmpty(); }));
    EXPECT_EQ (stackNames (window()), juce::StringArray ({ "IntroSlideshow" }));
}

/** The intro of the first start is shown before the window is on screen, where nothing can take
    the keyboard focus; the window then takes it for itself as it comes on screen (as the
    standalone's does), which left the intro deaf to its keys until it was clicked. */
TEST_F (FirstStart, TheIntroTakesTheKeysOnceItsWindowComesOnScreen)
{
    settings().removeValue (PropertyStorage::firstStart);
    openEditor();
    auto& intro = *window().getIntroSlideshow();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return stackNames (window()) == juce::StringArray ({ "IntroSlideshow" }); }));
    ASSERT_EQ (intro.getIndex(), 0);

    struct Window : juce::Component
    {
        Window() { setWantsKeyboardFocus (true); }
    } host;
    host.setSize (editor().getWidth(), editor().getHeight());
    host.addAndMakeVisible (editor());
    host.addToDesktop (0);
    host.setVisible (true);
    host.toFront (true);

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return orvelle::uitest::holdWindowFocus (host) && intro.hasKeyboardFocus (true); }));
    host.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return intro.getIndex() == 1; })) << "the arrow turns the page";

    // The window's focus comes back from another window to the intro, not to the window.
    host.grabKeyboardFocus();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return orvelle::uitest::holdWindowFocus (host) && intro.hasKeyboardFocus (true); }));

    host.removeChildComponent (&editor());
    host.removeFromDesktop();
}

TEST_F (MainWindowTest, TheTransformerCardStandsAboveTheBlackKeyItEdits)
{
    auto& w = window();
    w.setPanel (PanelID::soundDesign);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return w.getCurrentPanel() == PanelID::soundDesign; }));

    auto& keyboard = w.getKeyboardPanel()->getKeyboard();
    auto* dialog = w.getTransformerDialog();

    for (const int slot : { 0, 4 })
    {
        auto& key = keyboard.getBlackKey (slot);
        keyboard.showTransformerDialog (key.getNote());
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog->isVisible() && dialog->getPanel().isVisible(); }))
            << "slot " << slot;
        ASSERT_TRUE (deliverPosted());

        const auto keyArea = dialog->getLocalArea (&key, key.getLocalBounds());
        const auto card = dialog->getPanel().getBounds();
        EXPECT_LE (card.getBottom(), keyArea.getY() + 24) << "slot " << slot << ": " << card.toString() << " over " << keyArea.toString();
        EXPECT_TRUE (card.getX() <= keyArea.getCentreX() && keyArea.getCentreX() <= card.getRight())
            << "slot " << slot << ": " << card.toString() << " over " << keyArea.toString();

        send ("hide midi transformer dialog");
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog->isVisible(); }));
    }
}

/** However the card closes, the edited key's drawer goes back in, also when the pointer was
    over that key through the card (the card hovers keys for the pointer it covers). */
TEST_F (MainWindowTest, ClosingATransformerCardAnyWayPutsTheKeysDrawerBack)
{
    auto& w = window();
    w.setPanel (PanelID::soundDesign);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return w.getCurrentPanel() == PanelID::soundDesign; }));
    auto& keyboard = w.getKeyboardPanel()->getKeyboard();
    auto* dialog = w.getTransformerDialog();
    auto& key = keyboard.getBlackKey (2); // the arpeggiator
    ASSERT_TRUE (key.isDrawerEnabled());

    const auto settleDrawer = [&] { for (int i = 0; i < 4; ++i) key.getDrawerSlide().step (0.1); };
    const auto at = [&] (juce::Point<int> inKey)
    {
        const auto p = dialog->getLocalPoint (&key, inKey).toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 dialog, dialog, now, p, now, 0, false);
    };

    struct Way { const char* what; std::function<void()> close; };
    const Way ways[] = {
        { "Escape", [&] { dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "its hide string", [&] { send ("hide midi transformer dialog"); } },
        { "a page change", [&] { w.setPanel (PanelID::blob); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        w.setPanel (PanelID::soundDesign);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return w.getCurrentPanel() == PanelID::soundDesign; }));
        keyboard.showTransformerDialog (key.getNote());
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog->isVisible() && dialog->getPanel().isVisible(); }));
        ASSERT_TRUE (deliverPosted());

        // The pointer over the key's drawer, through the card.
        dialog->mouseMove (at ({ key.getWidth() / 2, 8 }));
        settleDrawer();
        ASSERT_GT (key.getDrawerSlide().getAmount(), 0.99f);

        way.close();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog->isVisible(); }));
        ASSERT_TRUE (deliverPosted());
        settleDrawer();
        EXPECT_EQ (key.getDrawerSlide().getAmount(), 0.0f);
        EXPECT_FALSE (key.isSelected());
    }
}

TEST_F (MainWindowTest, PressingABlackKeysDrawerOpensItsTransformersPage)
{
    auto& w = window();
    w.setPanel (PanelID::soundDesign);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return w.getCurrentPanel() == PanelID::soundDesign; }));
    ASSERT_TRUE (deliverPosted());

    auto& keyboard = w.getKeyboardPanel()->getKeyboard();
    auto* dialog = w.getTransformerDialog();

    auto pressAt = [&] (juce::Point<int> inWindow) -> juce::Component*
    {
        // The press goes to whatever the window finds under the point, as a real click would.
        auto* target = w.getComponentAt (inWindow);

        if (target == nullptr)
            return nullptr;

        const auto local = target->getLocalPoint (&w, inWindow).toFloat();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent down (source, local, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f,
                                     0.0f, 0.0f, 0.0f, 0.0f, target, target, now, local, now, 1, false);
        const juce::MouseEvent up (source, local, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, target, target, now, local, now, 1,
                                   false);
        target->mouseDown (down);
        target->mouseUp (up);
        return target;
    };

    for (int slot = 0; slot < brc::ChordPaletteKeyboard::numBlackKeys; ++slot)
    {
        auto& key = keyboard.getBlackKey (slot);
        auto* config = key.getTransformerConfig();
        ASSERT_NE (config, nullptr) << "slot " << slot;
        const int type = config->type.get();
        const bool editable = type >= 0 && type <= 2; // strum, arpeggiator, playlist
        EXPECT_EQ (key.isDrawerEnabled(), editable) << "slot " << slot;

        const auto strip = w.getLocalPoint (&key, juce::Point<int> (key.getWidth() / 2, brc::PaletteBlackKey::drawerHeight / 2));
        auto* pressed = pressAt (strip);

        if (! editable)
        {
            // The strip of a performance key is not the key's: the press lands beneath it.
            EXPECT_NE (pressed, &key) << "slot " << slot;
            ASSERT_TRUE (deliverPosted());
            EXPECT_FALSE (dialog->isVisible()) << "slot " << slot;
            continue;
        }

        EXPECT_EQ (pressed, &key) << "slot " << slot;
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog->isVisible() && dialog->getPanel().isVisible(); }))
            << "slot " << slot;
        ASSERT_TRUE (deliverPosted());

        auto& panel = dialog->getPanel();
        EXPECT_EQ (panel.getTransformer(), config) << "slot " << slot;
        EXPECT_EQ (panel.getPage().getConfig(), config) << "slot " << slot << ": the page edits the key's own config";
        EXPECT_TRUE (key.isSelected()) << "slot " << slot;

        const auto keyArea = dialog->getLocalArea (&key, key.getLocalBounds());
        EXPECT_TRUE (panel.getX() <= keyArea.getCentreX() && keyArea.getCentreX() <= panel.getRight()) << "slot " << slot;

        send ("hide midi transformer dialog");
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog->isVisible(); })) << "slot " << slot;
        ASSERT_TRUE (deliverPosted());
    }
}

TEST_F (MainWindowTest, NewChordsFromTheKeyboardMenuOpensTheLabsTextPage)
{
    auto& w = window();
    ASSERT_EQ (w.getCurrentPanel(), PanelID::blob);
    auto* sound = dynamic_cast<brc::SoundDesignPanel*> (w.getSoundDesignPanel());
    ASSERT_NE (sound, nullptr);
    auto* lab = sound->tabContainer.getLabTab();
    ASSERT_NE (lab, nullptr);
    ASSERT_EQ (lab->getCurrentPage(), brc::LabTab::Page::landing);

    w.getKeyboardPanel()->getHeader().handleMenuResult (brc::KeyboardHeader::newChordsItem);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return w.getCurrentPanel() == PanelID::soundDesign; }));
    EXPECT_EQ (sound->tabContainer.getActiveIndex(), brc::SoundPanelTabContainer::labTab);
    EXPECT_EQ (lab->getCurrentPage(), brc::LabTab::Page::textEntry);
    EXPECT_EQ (engine().getChordManager().getPalette().size(), 0);
}

/** A dialog takes the keyboard focus once its fade has made it visible (the guide's Escape and
    arrow keys work at once), and closing it gives the focus back to the main window, not to the
    first field that takes typing (the macro A name in the top bar would then show a caret and
    take the next keys). */
TEST_F (MainWindowTest, ADialogTakesTheKeyboardFocusAndGivesItBackToTheMainWindow)
{
    editor().addToDesktop (0);
    editor().setVisible (true);
    editor().toFront (true);
    window().setPanel (PanelID::soundDesign);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return editor().getPeer() != nullptr && editor().getPeer()->isFocused(); }));

    // Every wait keeps the window's X focus: a window another test raises on the shared display
    // would take it, and JUCE would then drop its focused component whatever this one did.
    auto& intro = *window().getIntroSlideshow();
    window().actionListenerCallback ("show intro slideshow");
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return orvelle::uitest::holdWindowFocus (editor()) && intro.hasKeyboardFocus (true); }));

    window().actionListenerCallback ("hide intro slideshow");
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return orvelle::uitest::holdWindowFocus (editor()) && ! intro.hasKeyboardFocus (true); }));
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_EQ (focused, &window()) << (focused != nullptr ? typeid (*focused).name() : "nothing");
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (focused), nullptr);
}

// The preset menu shows Shift+S beside "Save Preset" and Shift+N beside "New Preset": the keys do
// what the items do, and only while no dialog is open (a key for a dialog never saves or
// replaces the preset); other modifiers, or none, leave them alone.
TEST_F (MainWindowTest, ThePresetMenusShiftKeysSaveAndStartAPreset)
{
    auto& w = window();
    const auto shift = juce::ModifierKeys::shiftModifier;

    for (const auto& key : { juce::KeyPress ('s', 0, 0), juce::KeyPress ('s', juce::ModifierKeys::commandModifier | shift, 0),
                             juce::KeyPress ('s', juce::ModifierKeys::altModifier | shift, 0), juce::KeyPress ('x', shift, 0) })
    {
        EXPECT_FALSE (w.keyPressed (key)) << key.getTextDescription();
        EXPECT_TRUE (stack().isEmpty());
    }

    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('S', shift, 0)));
    EXPECT_EQ (stack(), juce::StringArray ({ "SaveAsDialog" }));

    // With a dialog open neither key acts.
    EXPECT_FALSE (w.keyPressed (juce::KeyPress ('S', shift, 0)));
    EXPECT_FALSE (w.keyPressed (juce::KeyPress ('N', shift, 0)));
    EXPECT_EQ (stack(), juce::StringArray ({ "SaveAsDialog" }));
    send ("hide saveas dialog");
    ASSERT_TRUE (stack().isEmpty());

    // Shift+N is taken (it loads the default preset, as "New Preset" does) and opens no dialog.
    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('N', shift, 0)));
    EXPECT_TRUE (stack().isEmpty());
}
