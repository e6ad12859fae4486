// Macro dots: which dots a macro knob hover shows, unmapped dots hiding at once, the dot's
// drawing in the pack colour, and the mapping popup a click opens, kept inside the main window.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "params/MacroManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroConfigPopup.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/popups/MacroDot.h"

namespace
{
const juce::String cutoffId { "Synth-AnalogFilter1-Cutoff" };
const juce::String attackId { "Synth-ADSR1-Attack" };
const juce::String releaseId { "Synth-ADSR1-Release" };

struct WindowEditor : brc::DetachedEditorInterface
{
    juce::Component* getMainWindow() override { return &window; }
    juce::Component window;
};

class MacroDots : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        clear();
        editor.window.setBounds (0, 0, 800, 600);
    }
    void TearDown() override { clear(); }

    static void clear()
    {
        for (const auto& id : { cutoffId, attackId, releaseId })
            engine().getMacroManager().removeAllMappingsOfTarget (id);
    }

    WindowEditor editor;
};

TEST_F (MacroDots, AKnobHoverShowsTheDotsOfItsMacroOnlyAndUnmappedDotsHideAtOnce)
{
    auto& macros = engine().getMacroManager();
    ASSERT_NE (macros.addMapping (cutoffId, "macroA"), nullptr);
    ASSERT_NE (macros.addMapping (attackId, "macroA"), nullptr);
    ASSERT_NE (macros.addMapping (releaseId, "macroB"), nullptr);

    brc::MacroDot cutoff (engine(), cutoffId, &editor.window, &editor);
    brc::MacroDot attack (engine(), attackId, &editor.window, &editor);
    brc::MacroDot release (engine(), releaseId, &editor.window, &editor);
    brc::MacroDot unmapped (engine(), "Synth-ADSR1-Sustain", &editor.window, &editor);

    for (auto* dot : { &cutoff, &attack, &release, &unmapped })
        dot->show (false); // as after an earlier hover

    for (auto* dot : { &cutoff, &attack, &release, &unmapped })
        dot->updateForMacro ("A");

    EXPECT_EQ (cutoff.getParentComponent(), &editor.window);
    EXPECT_EQ (attack.getParentComponent(), &editor.window);
    EXPECT_EQ (release.getParentComponent(), nullptr); // B's dot left at once, without a fade
    EXPECT_EQ (unmapped.getParentComponent(), nullptr);

    // Leaving the knob: the A dots go 300 ms later.
    cutoff.hide (true, true);
    EXPECT_EQ (cutoff.getParentComponent(), &editor.window);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return cutoff.getParentComponent() == nullptr; }));

    unmapped.show (false);
    unmapped.updateVisibility();
    EXPECT_EQ (unmapped.getParentComponent(), nullptr);
    release.updateVisibility();
    EXPECT_EQ (release.getParentComponent(), &editor.window);
    EXPECT_EQ (release.getLetter(), "B");
}

TEST_F (MacroDots, ThePointerOnTheDotKeepsItAndLeavingItLetsItGo)
{
    // The control's exit asks for the delayed hide as the pointer moves onto the dot.
    ASSERT_NE (engine().getMacroManager().addMapping (cutoffId, "macroA"), nullptr);
    brc::MacroDot dot (engine(), cutoffId, &editor.window, &editor);
    dot.updateVisibility();
    ASSERT_EQ (dot.getParentComponent(), &editor.window);
    dot.hide (true, true);
    ASSERT_FALSE (dot.isShown());

    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 16.0f, 16.0f }, {}, 1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, &dot, &dot, juce::Time::getCurrentTime(), { 16.0f, 16.0f },
                                         juce::Time::getCurrentTime(), 0, false);
    dot.mouseEnter (event);
    EXPECT_TRUE (dot.isShown()); // a pending hide finds it shown and leaves it
    EXPECT_EQ (dot.getParentComponent(), &editor.window);

    dot.mouseExit (event);
    EXPECT_FALSE (dot.isShown());
    EXPECT_EQ (dot.getParentComponent(), &editor.window); // still there during the delay
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return dot.getParentComponent() == nullptr; }, 30000));
}

TEST_F (MacroDots, TheDotIsACircleInThePackColourWithItsLetter)
{
    ASSERT_NE (engine().getMacroManager().addMapping (cutoffId, "macroB"), nullptr);
    brc::MacroDot dot (engine(), cutoffId, &editor.window, &editor);
    const auto img = orvelle::uitest::renderComponent (dot, 32, 32, brc::Palette::background);
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine()); // never the transparent 0
    EXPECT_GT (orvelle::uitest::countNear (img, { 6, 6, 20, 20 }, colour, 12), 150);
    EXPECT_GT (orvelle::uitest::countNear (img, { 11, 10, 10, 12 }, brc::Palette::panel, 40), 4); // the letter
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (1, 1), brc::Palette::background, 12)); // outside the circle
}

TEST_F (MacroDots, AClickOpensTheMappingPopupKeptInsideTheMainWindow)
{
    ASSERT_NE (engine().getMacroManager().addMapping (cutoffId, "macroB"), nullptr);

    struct Case { juce::Point<int> dotAt, popupAt; };
    for (auto c : { Case { { 100, 100 }, { 104, 99 } },  // (+4, -1) from the dot
                    Case { { 780, 580 }, { 500, 520 } }, // near the right and bottom: moved left and up
                    Case { { -10, 0 }, { 0, 0 } } })     // near the left and top: at 0
    {
        SCOPED_TRACE (c.dotAt.toString());
        brc::MacroDot dot (engine(), cutoffId, &editor.window, &editor);
        int closes = 0;
        dot.onConfigPopupClosed = [&] { ++closes; };
        dot.setTopLeftPosition (c.dotAt);
        dot.show (false);

        dot.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 16, 16 },
                                         juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                                         &dot, &dot, juce::Time::getCurrentTime(), { 16, 16 },
                                         juce::Time::getCurrentTime(), 1, false));
        auto* popup = dot.getConfigPopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getParentComponent(), &editor.window);
        EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (c.popupAt.x, c.popupAt.y, 300, 80));
        EXPECT_EQ (popup->exitButton.getButtonText(), "B"); // the popup edits the dot's own mapping

        // Closing the popup tells the dot's owner.
        popup->close (false);
        EXPECT_EQ (closes, 1);
    }

    // A dot that is not on screen, or without an editor, opens nothing.
    brc::MacroDot hidden (engine(), cutoffId, &editor.window, &editor);
    hidden.showConfigPopup();
    EXPECT_EQ (hidden.getConfigPopup(), nullptr);
    brc::MacroDot detached (engine(), cutoffId, &editor.window);
    detached.show (false);
    detached.showConfigPopup();
    EXPECT_EQ (detached.getConfigPopup(), nullptr);
}
} // namespace
