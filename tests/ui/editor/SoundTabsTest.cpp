// The sound-design page's tabs: the strip and page layout, the tab kept in the setting and in
// the shared panels tree, the cross-fade of a click, and the lab and mix pages in their tabs.

#include "EditorTestSupport.h"

#include "core/PluginProcessor.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/fx/MasterFXsTab.h"
#include "ui/lab/LabTab.h"

using namespace orvelle::edtest;
using brc::PanelID;
using Tabs = brc::SoundPanelTabContainer;

namespace
{
const juce::Identifier openTab { "soundPanelOpenTabButtonId" };

std::vector<size_t> visiblePages (const Tabs& tabs)
{
    std::vector<size_t> shown;
    for (size_t i = 0; i < tabs.getNumTabs(); ++i)
        if (tabs.getPage (i)->isVisible())
            shown.push_back (i);
    return shown;
}

brc::SoundDesignPanel& pageOf (brc::PluginEditor& editor)
{
    return dynamic_cast<brc::SoundDesignPanel&> (*editor.getMainWindow()->getSoundDesignPanel());
}
} // namespace

class SoundTabs : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        settings().removeValue (brc::PropertyStorage::openedSoundDesignTab);
        openEditor();
        window().setPanel (PanelID::soundDesign);
        settle (20);
    }

    Tabs& tabs() { return pageOf (editor()).tabContainer; }
    int storedTab() { return (int) settings().getValue (brc::PropertyStorage::openedSoundDesignTab, -100); }

    /** Clicks a tab button as the user does. */
    void click (size_t index)
    {
        auto& b = *tabs().getButton (index);
        orvelle::uitest::click (b, b.getLocalBounds().getCentre().toFloat());
    }
};

TEST_F (SoundTabs, StripAndPageAreaFillThePage)
{
    auto& t = tabs();
    ASSERT_EQ (t.getBounds(), pageOf (editor()).getLocalBounds());
    ASSERT_EQ (t.getWidth(), 1408);
    ASSERT_EQ (t.getHeight(), 600);

    // (1408 - 3 x 8) / 4 = 346 px each, 8 px apart, the last flush with the right edge.
    const struct { const char* name; juce::Rectangle<int> bounds; } rows[] = {
        { "Sound", { 0, 0, 346, 42 } },
        { "Lab", { 354, 0, 346, 42 } },
        { "Modulation", { 708, 0, 346, 42 } },
        { "Mix", { 1062, 0, 346, 42 } },
    };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (t.getButton (i)->getButtonText(), rows[i].name);
        EXPECT_EQ (t.getButton (i)->getBounds(), rows[i].bounds) << rows[i].name;
        EXPECT_EQ (t.getPage (i)->getBounds(), juce::Rectangle<int> (8, 50, 1392, 542)) << rows[i].name;
    }

    // A page lower than the strip: the strip takes all of it and the pages get nothing.
    t.setSize (1408, 30);
    EXPECT_EQ (t.getButton (3)->getBounds(), juce::Rectangle<int> (1062, 0, 346, 30));
    EXPECT_TRUE (t.getPage (0)->getBounds().isEmpty());
    t.setSize (1408, 600);
}

TEST_F (SoundTabs, OutlineJoinsTheActiveTabToThePageWithoutASeam)
{
    auto& t = tabs();
    for (size_t active : { (size_t) 0, (size_t) 1, (size_t) 3 })
    {
        t.setActivePanel (active, false);
        const auto& outline = t.getOutlinePath();
        const auto tab = t.getButton (active)->getBounds().toFloat();
        // The active tab's middle, the seam under it and the page area are inside one shape.
        EXPECT_TRUE (outline.contains (tab.getCentre())) << active;
        EXPECT_TRUE (outline.contains ({ tab.getCentreX(), tab.getBottom() + 1.0f })) << active;
        EXPECT_TRUE (outline.contains ({ 700.0f, 300.0f })) << active;
        // The other tabs stand apart from it.
        for (size_t other = 0; other < 4; ++other)
            if (other != active)
            {
                EXPECT_FALSE (outline.contains (t.getButton (other)->getBounds().toFloat().getCentre())) << active << " " << other;
            }
    }

    // Painted: the active tab is darkened by the outline, the gap between two others is not.
    t.setActivePanel (1, false);
    juce::Image shot (juce::Image::ARGB, t.getWidth(), t.getHeight(), true);
    {
        juce::Graphics g (shot);
        t.paint (g);
    }
    EXPECT_GT (shot.getPixelAt (t.getButton (1)->getBounds().getCentreX(), 20).getAlpha(), 0);
    EXPECT_EQ (shot.getPixelAt (t.getButton (3)->getX() - 4, 20).getAlpha(), 0);
}

TEST_F (SoundTabs, ATreeWriteSwitchesAtOnceAndIsStored)
{
    auto& t = tabs();
    ASSERT_EQ (t.getActiveIndex(), (size_t) Tabs::soundTab);

    window().panelsSettings.setProperty (openTab, 1, nullptr);
    EXPECT_EQ (t.getActiveIndex(), (size_t) Tabs::labTab);
    EXPECT_EQ (visiblePages (t), std::vector<size_t> { 1 });
    EXPECT_EQ (t.getPage (1)->getAlpha(), 1.0f);
    EXPECT_EQ (storedTab(), 1);
    EXPECT_TRUE (t.getButton (1)->getToggleState());
    EXPECT_FALSE (t.getButton (0)->getToggleState());

    // Values outside the tabs are ignored.
    for (int bad : { -1, 4, 99 })
    {
        window().panelsSettings.setProperty (openTab, bad, nullptr);
        EXPECT_EQ (t.getActiveIndex(), (size_t) Tabs::labTab) << bad;
    }
    EXPECT_EQ (visiblePages (t), std::vector<size_t> { 1 });
}

TEST_F (SoundTabs, AClickCrossFadesAndWritesBothPlaces)
{
    auto& t = tabs();
    ASSERT_EQ (visiblePages (t), std::vector<size_t> { 0 });

    click (2);
    EXPECT_EQ (t.getActiveIndex(), (size_t) Tabs::modulationTab);
    EXPECT_EQ ((int) window().panelsSettings[openTab], 2);
    EXPECT_EQ (storedTab(), 2);
    // The new page waits 100 ms before fading in; the old one is already fading out.
    EXPECT_TRUE (visiblePages (t).empty());

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return t.getPage (2)->isVisible() && t.getPage (2)->getAlpha() == 1.0f; }));
    settle (150);
    EXPECT_EQ (visiblePages (t), std::vector<size_t> { 2 });

    // Clicking the active tab changes nothing: no setting write, no fade.
    settings().setValue (brc::PropertyStorage::openedSoundDesignTab, 0);
    click (2);
    EXPECT_TRUE (t.getButton (2)->getToggleState());
    EXPECT_EQ (storedTab(), 0);
    EXPECT_EQ (visiblePages (t), std::vector<size_t> { 2 });
    EXPECT_EQ (t.getPage (2)->getAlpha(), 1.0f);
}

TEST_F (SoundTabs, TwoQuickClicksLeaveOnlyTheLastPage)
{
    auto& t = tabs();
    click (1);
    settle (30);
    click (3);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return t.getPage (3)->isVisible() && t.getPage (3)->getAlpha() == 1.0f; }));
    settle (250);
    EXPECT_EQ (visiblePages (t), std::vector<size_t> { 3 });
    EXPECT_EQ (t.getActiveIndex(), (size_t) Tabs::mixTab);
}

TEST_F (SoundTabs, HidingTheContainerHidesEveryPage)
{
    auto& t = tabs();
    t.setActivePanel (Tabs::labTab, false);
    t.setVisible (false);
    EXPECT_TRUE (visiblePages (t).empty());
    t.setVisible (true);
    EXPECT_EQ (visiblePages (t), std::vector<size_t> { 1 });
}

TEST_F (SoundTabs, TheLabAndTheMixAreTheirTabsPages)
{
    auto& t = tabs();
    ASSERT_NE (t.getLabTab(), nullptr);
    EXPECT_EQ ((juce::Component*) t.getLabTab(), t.getPage (Tabs::labTab));
    EXPECT_NE (dynamic_cast<brc::MasterFXsTab*> (t.getPage (Tabs::mixTab)), nullptr);
    EXPECT_EQ (pageOf (editor()).getMixTab(), t.getPage (Tabs::mixTab));
    EXPECT_NE (dynamic_cast<brc::EnginesTab*> (t.getPage (Tabs::soundTab)), nullptr);
    EXPECT_EQ (t.getPage (Tabs::modulationTab)->getName(), "LfoTab");
}

TEST_F (SoundTabs, LaterEditorsReopenTheStoredTabTheFirstOpensSound)
{
    // Stored value -> tab a later editor of the same processor opens.
    const struct { juce::var stored; size_t opened; } rows[] = {
        { 3, Tabs::mixTab }, { 2, Tabs::modulationTab }, { 7, Tabs::mixTab }, { -1, Tabs::mixTab },
        { "junk", Tabs::soundTab },
    };
    for (const auto& row : rows)
    {
        closeEditor();
        settings().setValue (brc::PropertyStorage::openedSoundDesignTab, row.stored);
        openEditor();
        ASSERT_FALSE (editor().isFirstEditorOfInstance());
        EXPECT_EQ (tabs().getActiveIndex(), row.opened) << row.stored.toString();
        EXPECT_EQ ((int) window().panelsSettings[openTab], (int) row.opened) << row.stored.toString();
    }

    // The first editor of a processor opens "Sound" whatever was stored.
    PluginProcessor fresh (false, brc::EngineOptions {});
    fresh.getEngine().getPropertyStorage().setValue (brc::PropertyStorage::openedSoundDesignTab, 3);
    auto* first = dynamic_cast<brc::PluginEditor*> (fresh.createEditorIfNeeded());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (pageOf (*first).tabContainer.getActiveIndex(), (size_t) Tabs::soundTab);
    fresh.editorBeingDeleted (first);
    delete first;
}

//==============================================================================
// One tab button's look: a body only while inactive, dim or bright name and icon, and the
// 100 ms hover fade of the body, stepped on the animation clock.

TEST (SoundTabButton, OnlyAnInactiveTabHasABodyAndTheHoverFadesItDarkerIn100Ms)
{
    juce::int64 now = 1000;
    brc::AnimationTimer::setClockForTesting ([&] { return now; });

    Tabs::SoundPanelTabButton b ("Mix");
    b.setIcon ("<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 256 256'>"
               "<rect fill='#000000' x='0' y='0' width='256' height='256'/></svg>");
    b.setBounds (0, 0, 300, 42);
    ASSERT_TRUE (b.hasIcon);
    EXPECT_EQ (b.tabArea, juce::Rectangle<int> (0, 0, 300, 34));

    const juce::Colour grey (0xff808080), dark (0xff1c1d1e);
    const auto paint = [&] (juce::Colour under, bool highlighted)
    { return orvelle::uitest::paintImage (300, 42, [&] (juce::Graphics& g) { b.paintButton (g, highlighted, false); }, under); };
    const auto idleBody = grey.overlaidWith (juce::Colour (0x1a1c1d1e));
    const auto hoverBody = grey.overlaidWith (juce::Colour (0x4c1c1d1e));
    const auto icon = b.iconArea.toNearestInt().reduced (3);
    const auto text = b.textArea.toNearestInt();

    // Inactive: the body over the tab area (not the 8 px under it), the dim icon and name.
    auto image = paint (grey, false);
    EXPECT_TRUE (orvelle::uitest::isNear (image.getPixelAt (10, 17), idleBody, 2));
    EXPECT_TRUE (orvelle::uitest::isNear (image.getPixelAt (150, 38), grey, 1));
    image = paint (dark, false);
    EXPECT_GT (orvelle::uitest::countNear (image, icon, dark.overlaidWith (juce::Colour (0x99ffffff)), 6), 20);
    EXPECT_EQ (orvelle::uitest::countNear (image, text, brc::Palette::text, 6), 0);

    // Highlighted or active: bright icon and name; active draws no body of its own.
    for (bool active : { false, true })
    {
        SCOPED_TRACE (active);
        b.setToggleState (active, juce::dontSendNotification);
        image = paint (dark, ! active);
        EXPECT_GT (orvelle::uitest::countNear (image, icon, brc::Palette::text, 6), 20);
        EXPECT_GT (orvelle::uitest::countNear (image, text, brc::Palette::text, 30), 5);
    }
    EXPECT_TRUE (orvelle::uitest::isNear (paint (grey, false).getPixelAt (10, 17), grey, 1));
    b.setToggleState (false, juce::dontSendNotification);

    // The hover darkens the body over 0.1 s, then rests; leaving fades it back.
    const auto event = [&] { return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10, 10 }, {}, 1.0f, 0, 0, 0, 0,
                                                      &b, &b, juce::Time::getCurrentTime(), { 10, 10 }, juce::Time::getCurrentTime(), 0, false); };
    b.mouseEnter (event());
    EXPECT_TRUE (b.isTimerRunning());
    now += 50;
    b.timerCallback();
    EXPECT_NEAR (b.hoverValue.position, 0.5f, 1e-3f);
    now += 60;
    b.timerCallback();
    EXPECT_FLOAT_EQ (b.hoverValue.position, 1.0f);
    EXPECT_FALSE (b.isTimerRunning());
    EXPECT_TRUE (orvelle::uitest::isNear (paint (grey, false).getPixelAt (10, 17), hoverBody, 2));

    b.mouseExit (event());
    now += 100;
    b.timerCallback();
    EXPECT_FLOAT_EQ (b.hoverValue.position, 0.0f);
    EXPECT_FALSE (b.isTimerRunning());
    EXPECT_TRUE (orvelle::uitest::isNear (paint (grey, false).getPixelAt (10, 17), idleBody, 2));

    brc::AnimationTimer::setClockForTesting (nullptr);
}
