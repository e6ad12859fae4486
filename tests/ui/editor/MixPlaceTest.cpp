// The "Mix" tab in the editor: the master effect chain on the sound-design page, mirroring the
// engine's master chain and editing it.

#include "EditorTestSupport.h"

#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/sound/CrossfaderPanel.h"
#include "ui/editor/sound/VolumePanel.h"
#include "ui/fx/MasterFXsTab.h"

using namespace orvelle::edtest;
using brc::PanelID;

// Each test starts with the master chain emptied and the editor open on the Mix tab, then either
// changes the engine and checks the panels, or works a panel and checks the engine. Chain edits
// reach the slots only after a resync and some message handling, so flush() stands between an edit
// and its checks. mixTab() finds the tab through the window, which must be on the sound-design
// page.
class MixPlace : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        auto& list = masterChain();
        // Removing index 0 moves the next effect into its place, so the loop needs no counter.
        // Each removal has to shorten the list at once, because no messages are handled in
        // between.
        while (! list.getFXs().empty())
            list.removeFx (0);
        openEditor();
        window().setPanel (PanelID::soundDesign);
        // The null undo manager keeps this tab switch out of the undo history.
        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", (int) brc::SoundPanelTabContainer::mixTab, nullptr);
        flush();
    }

    // Static, so that the lambda without captures in the slot test can call it.
    static brc::FXList& masterChain() { return *engine().getFXManager().getFXList ("MasterFx-MasterFx0"); }

    static void flush()
    {
        // Each round completes the chain's pending resync before the interface runs, so work that
        // one round queues is picked up by the next.
        for (int round = 0; round < 3; ++round)
        {
            masterChain().flushPendingResync();
            settle (20);
        }
    }

    /** Visible, and every parent up to the editor is. */
    bool shownInEditor (juce::Component& c)
    {
        for (auto* p = &c; p != nullptr && p != (juce::Component*) &editor(); p = p->getParentComponent())
            if (! p->isVisible())
                return false;
        // A detached component whose parents are all visible walks off the top of its own tree and
        // gets here too, so membership of the editor is tested separately.
        return editor().isParentOf (&c);
    }

    brc::MasterFXsTab& mixTab()
    {
        // The checks here are EXPECT because ASSERT returns void, which a function returning a
        // reference cannot do.
        auto* page = dynamic_cast<brc::SoundDesignPanel*> (window().getSoundDesignPanel());
        EXPECT_NE (page, nullptr);
        auto* tab = dynamic_cast<brc::MasterFXsTab*> (page->getMixTab());
        EXPECT_NE (tab, nullptr);
        return *tab;
    }
};

TEST_F (MixPlace, TheSoundDesignPageShowsTheMasterChain)
{
    auto& tab = mixTab();
    EXPECT_TRUE (shownInEditor (tab));
    auto& page = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
    EXPECT_EQ (tab.getBounds(), page.tabContainer.getPageArea().toNearestInt());

    // Crossfader 112 px and volume 120 px at the sides (their panels come with the sound tabs).
    const auto chainBounds = tab.getMasterChainPanel().getBounds();
    // The side panels are 112 and 120 px wide and each leaves 8 px free: the chain starts at 112 +
    // 8 = 120 and ends 120 + 8 = 128 before the right edge. A tab 1000 px wide gives it 120 to
    // 872.
    EXPECT_EQ (chainBounds.getX(), 120);
    EXPECT_EQ (chainBounds.getRight(), tab.getWidth() - 128);
    EXPECT_EQ (chainBounds.getHeight(), tab.getHeight());
}

TEST_F (MixPlace, SlotsFollowTheEngineChainAndEditIt)
{
    auto& panel = mixTab().getMasterChainPanel();
    EXPECT_TRUE (panel.getSlots().empty());

    engine().getUndoManager().beginNewTransaction();
    // An index of -1 appends, so the slots come out as Reverb, then Delay.
    masterChain().insertFx ("Reverb", -1);
    masterChain().insertFx ("Delay", -1);
    flush();
    // This must be an ASSERT, as the lines below index the slots.
    ASSERT_EQ (panel.getSlots().size(), 2u);
    EXPECT_EQ (panel.getSlots()[0]->moduleInfo.type, "Reverb");
    EXPECT_TRUE (shownInEditor (*panel.getSlots()[1]));

    // The remove button of the first slot removes the reverb from the engine's chain.
    panel.getSlots()[0]->removeButton.triggerClick();
    // triggerClick only posts the click, so the removal happens while messages are pumped. Each
    // try also flushes the resync, as the chain may still have one pending.
    EXPECT_TRUE (orvelle::test::pumpUntil ([] { masterChain().flushPendingResync(); return masterChain().getFXs().size() == 1; }));
    flush();
    ASSERT_EQ (panel.getSlots().size(), 1u);
    EXPECT_EQ (panel.getSlots()[0]->moduleInfo.type, "Delay");
}

TEST_F (MixPlace, TheCrossfaderAndMainVolumePanelsFillTheSideSlotsAndTheBubbleShowsOverTheWindow)
{
    auto& tab = mixTab();
    auto* volume = dynamic_cast<brc::VolumePanel*> (tab.getVolumePanel());
    ASSERT_NE (volume, nullptr);
    EXPECT_TRUE (shownInEditor (*volume));
    EXPECT_EQ (volume->getBounds(), juce::Rectangle<int> (tab.getWidth() - 120, 0, 120, tab.getHeight()));

    // The second crossfader panel moves with the Sound tab's: both are bound to one parameter.
    auto* crossfader = dynamic_cast<brc::CrossfaderPanel*> (tab.getCrossfaderPanel());
    ASSERT_NE (crossfader, nullptr);
    EXPECT_TRUE (shownInEditor (*crossfader));
    EXPECT_EQ (crossfader->getBounds(), juce::Rectangle<int> (0, 0, 112, tab.getHeight()));
    auto* level = engine().getParam ("MasterFx-MasterFx0-Crossfader1-Level");
    ASSERT_NE (level, nullptr);
    level->setValueWithSource (0.25f, brc::ParamChangeSource::host);
    // Both sides are positions from 0 to 1, so the check holds whatever range or skew the slider
    // has. Nothing is pumped after the change: the slider has to follow within the call.
    EXPECT_NEAR (crossfader->crossfader.valueToProportionOfLength (crossfader->crossfader.getValue()), 0.25, 0.01);
    // The setter takes a normalised value, hence the conversion of the plain default. This puts
    // the level back after the test's change.
    level->setValueWithSource (level->convertTo0to1 (level->getDefaultPlainValue()), brc::ParamChangeSource::host);

    // The threshold bubble lives in the main window, beside the slider, with the limiter's text.
    auto& master = *volume->masterSlider;
    auto& slider = *master.thresholdSlider;
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent enter (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 20.0f }, {}, 0.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &slider, &slider, now, { 2.0f, 20.0f }, now, 0, false);
    // The hand-made event names the threshold slider as its component but goes straight to the
    // master slider's handler, so no real pointer has to move.
    master.mouseEnter (enter);
    ASSERT_TRUE (master.thresholdPopup->isShown());
    EXPECT_EQ (master.thresholdPopup->getParentComponent(), (juce::Component*) &window());
    EXPECT_EQ (master.thresholdPopup->label.getText(), "0 dB");
    master.mouseExit (enter);
    // The bubble may stay in the window for a while after the exit, so its removal is waited for.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return master.thresholdPopup->getParentComponent() == nullptr; }));
}

TEST_F (MixPlace, TheMixTabScreenshotShowsTheCrossfaderChainAndMainPanels)
{
    editor().setZoom (1.0f);
    settle (700);
    // A snapshot taken while components still move or fade would hold half-finished positions and
    // colours.
    ASSERT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));

    const auto image = window().createComponentSnapshot (window().getLocalBounds(), true, 1.0f);
    const auto folder = juce::File (ORVELLE_EDITOR_SHOTS_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile ("page-0-sound-design-mix.png");
    // A FileOutputStream on an existing file writes at its end, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));

    // The "Main" title, the fader's dark track and the crossfader's teal "A" caption.
    auto* volume = dynamic_cast<brc::VolumePanel*> (mixTab().getVolumePanel());
    ASSERT_NE (volume, nullptr);
    // Moves a component's own area into the snapshot by the difference of the screen positions: a
    // component at (500, 300) in a window at (100, 50) is shifted by (400, 250). Zoom and snapshot
    // scale are both 1, so these units are image pixels.
    const auto inWindow = [&] (juce::Component& c, juce::Rectangle<int> area)
    { return area + c.getScreenPosition() - window().getScreenPosition(); };
    // Text edges are blended, so the counts ask for a minimum of roughly matching pixels and not
    // an exact number.
    EXPECT_GT (orvelle::uitest::countNear (image, inWindow (*volume, volume->titleArea.toNearestInt()), brc::Palette::textDim, 40), 20);
    auto& master = *volume->masterSlider;
    EXPECT_GT (orvelle::uitest::countNear (image, inWindow (master, master.meterAreaLeft.toNearestInt()), brc::Palette::background, 40), 100);
    EXPECT_GT (orvelle::uitest::countNear (image, inWindow (*mixTab().getCrossfaderPanel(), { 0, 0, 112, 44 }), brc::Palette::teal, 40), 5);
}
