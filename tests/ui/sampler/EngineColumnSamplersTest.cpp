// The sampler panels in the Sound tab's engine columns: each column shows its own engine's
// single-sample and multi-key panels when its type is a sampler, bound to that engine's managers
// and colour, and a creation from a drop on engine B's column lands in engine B.

#include "SamplerUiFixtures.h"

#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/sampler/ChromatSamplerPanel.h"
#include "ui/sampler/SimplerSamplerPanel.h"

namespace
{
using namespace orvelle::samplerui;

// Opens the editor on the sound design panel with its first tab selected, so that the engine
// columns are there to inspect. The tests then switch an engine's type through its parameter and
// look at the panels in that engine's column.
class EngineColumnSamplers : public InstrumentSuite
{
protected:
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        window().setPanel (brc::PanelID::soundDesign);
        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", 0, nullptr);
        settle (20);
    }

    brc::EnginesTab& tab()
    {
        auto& page = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
        auto* t = dynamic_cast<brc::EnginesTab*> (page.tabContainer.getPage (brc::SoundPanelTabContainer::soundTab));
        EXPECT_NE (t, nullptr);
        return *t;
    }

    // Selects an engine's type the way a host would: the index is converted to the parameter's 0
    // to 1 range and sent with the host as its source. Index 0 is the multi-key sampler and 1 the
    // single-sample one, the same numbers getEnginePanel takes. The longer settle gives the column
    // time to swap panels.
    static void setType (const juce::String& engines, int index)
    {
        auto& p = *dynamic_cast<brc::ChoiceParam*> (engine().getParam (engines + "-Selected"));
        p.setValueWithSource (p.convertTo0to1 ((float) index), brc::ParamChangeSource::host);
        settle (250);
    }
};

TEST_F (EngineColumnSamplers, EachColumnShowsItsOwnEnginesSamplerPanels)
{
    const struct
    {
        int column;
        const char* engines;
        const char* simpler;
        const char* instruments;
        juce::Colour colour;
    } columns[] = {
        { 0, "Synth-Engines1", "Simpler-A", "Instrument-A", brc::Palette::teal },
        { 1, "Synth-Engines2", "Simpler-B", "Instrument-B", brc::Palette::orange },
    };

    // Each round checks one column while the other serves as the control, so the second round
    // repeats the checks with the roles exchanged.
    for (const auto& c : columns)
    {
        auto& column = c.column == 0 ? tab().engineA : tab().engineB;
        auto* multi = dynamic_cast<brc::ChromatSamplerPanel*> (column.getEnginePanel (0));
        auto* single = dynamic_cast<brc::SimplerSamplerPanel*> (column.getEnginePanel (1));
        ASSERT_NE (multi, nullptr) << c.engines;
        ASSERT_NE (single, nullptr) << c.engines;
        // Compares addresses: the panel must hold this engine's very manager, not one that merely
        // looks the same.
        EXPECT_EQ (&multi->instrumentManager, engine().getInstrumentManager (c.instruments));
        EXPECT_EQ (multi->colour, c.colour);
        // Bound to its own engine's sampler: that engine's warp switch moves its warp box alone.
        auto* other = dynamic_cast<brc::SimplerSamplerPanel*> ((c.column == 0 ? tab().engineB : tab().engineA).getEnginePanel (1));
        ASSERT_NE (other, nullptr);
        // Column 0 uses "Synth-Sampler1-Warp" and column 1 "Synth-Sampler2-Warp".
        auto* warp = engine().getParam (juce::String ("Synth-Sampler") + (c.column == 0 ? "1" : "2") + "-Warp");
        ASSERT_NE (warp, nullptr);
        // 1.0 is the top of the normalised range. Which item that selects does not matter here,
        // only that the box leaves "Off".
        warp->setValueFromHost (1.0f);
        settle (20);
        EXPECT_NE (single->sampleEditor.warpBox.combo.getText(), "Off") << c.engines;
        EXPECT_EQ (other->sampleEditor.warpBox.combo.getText(), "Off") << c.engines;
        // Switched back because in the next round this column is the control and its box must read
        // "Off".
        warp->setValueFromHost (0.0f);
        settle (20);

        setType (c.engines, 1);
        EXPECT_TRUE (single->isVisible()) << c.engines;
        EXPECT_FALSE (multi->isVisible()) << c.engines;
        // The panel fills the column below a 32 px strip: in a column 400 px high it would start
        // at 32 and be 368 high.
        EXPECT_EQ (single->getBounds(), juce::Rectangle<int> (0, 32, column.getWidth(), column.getHeight() - 32));

        // Going to 1 and then to 0 makes each panel be seen both shown and hidden.
        setType (c.engines, 0);
        EXPECT_TRUE (multi->isVisible()) << c.engines;
        EXPECT_FALSE (single->isVisible()) << c.engines;
        EXPECT_EQ (multi->instrumentEditor.getBounds(), multi->getLocalBounds());
    }
}

TEST_F (EngineColumnSamplers, AnInstrumentDroppedOnEngineBsColumnLoadsInEngineB)
{
    setType ("Synth-Engines2", 0);
    auto* multi = dynamic_cast<brc::ChromatSamplerPanel*> (tab().engineB.getEnginePanel (0));
    ASSERT_NE (multi, nullptr);
    auto& managerB = *engine().getInstrumentManager ("Instrument-B");
    // Taken before the drop, so that the check at the end can tell whether the creation leaked
    // into the other engine.
    const auto beforeA = manager().getCurrentInstrument();

    const auto tone = writeTone (sources.getChildFile ("Bells/bell.wav"), 441);
    ASSERT_TRUE (multi->isInterestedInFileDrag ({ tone.getFullPathName() }));
    // The drop itself creates nothing yet: the instrument is made when the create dialog is
    // submitted. Its manager then works on its own, hence the wait for idle, and the settle lets
    // the browse button pick up the new name.
    multi->filesDropped ({ tone.getFullPathName() }, 10, 10);
    ASSERT_TRUE (multi->createDialog.submit());
    ASSERT_TRUE (managerB.waitUntilIdle (10000));
    settle();

    ASSERT_NE (managerB.getCurrentInstrument(), nullptr);
    // The name comes from the file bell.wav, not from its folder Bells.
    EXPECT_EQ (managerB.getCurrentInstrument()->getName(), "bell");
    EXPECT_EQ (manager().getCurrentInstrument(), beforeA) << "engine A keeps its instrument";
    EXPECT_EQ (multi->instrumentEditor.browseButton.getButtonText(), "My Samplers: bell Multi Keys");
    // Replaces the bell in engine B with a new instrument, and waits so that the test does not end
    // while that is still under way.
    managerB.loadNewInstrument();
    ASSERT_TRUE (managerB.waitUntilIdle (10000));
}

TEST_F (EngineColumnSamplers, TheWarpBoxShowsItsItemInTheColumn)
{
    auto& simpler = *engine().getSimplerManager ("Simpler-A");
    const auto tone = writeTone (sources.getChildFile ("shot.wav"), 44100);
    ASSERT_NE (engine().getSampleManager().importSampleFromFile (tone, "Imported"), nullptr);
    engine().getSampleManager().refreshAvailableSamples();
    // The sample is chosen by the uuid of the last import, so the import has to come first.
    // Loading finishes later, which is why the status is polled before the panel is looked at.
    simpler.setSample (engine().getSampleManager().getLastImportedDescriptor().uuid);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return simpler.getSampleStatus() == brc::SamplerInterface::statusReady; }));
    setType ("Synth-Engines1", 1);
    engine().getParam ("Synth-Engines1-On")->setValueWithSource (1.0f, brc::ParamChangeSource::presetBinding);
    settle (20);

    auto& column = tab().engineA;
    auto* single = dynamic_cast<brc::SimplerSamplerPanel*> (column.getEnginePanel (1));
    ASSERT_NE (single, nullptr);
    ASSERT_TRUE (single->sampleEditor.isVisible());
    auto& combo = single->sampleEditor.warpBox.combo;
    // This proves only which item is selected. Whether its text is really drawn is what the
    // rendered image below has to show.
    ASSERT_EQ (combo.getText(), "Off");

    const auto shot = orvelle::uitest::renderComponent (column, column.getWidth(), column.getHeight());
    // The image covers the whole column, so the box's rectangle is converted to column coordinates
    // before it is cut out.
    const auto area = column.getLocalArea (&combo, combo.getLocalBounds());
    ASSERT_FALSE (area.isEmpty());
    // The pixel in the box's top left corner stands for the background, and what differs from it
    // counts as ink. An empty box would fail the minimum size.
    const auto ink = orvelle::uitest::inkBounds (shot.getClippedImage (area), shot.getPixelAt (area.getX(), area.getY()), 16);
    EXPECT_GT (ink.getWidth(), 12) << "the item's text is drawn under the caption";
    EXPECT_GT (ink.getHeight(), 6);

    // Takes the sample out of engine A's sampler again, so that it does not stay loaded after the
    // test.
    simpler.removeAllSamples();
    settle (20);
}
} // namespace
