// The whole mapping editor against the engine: a zone dragged on the grid moves the sample's
// key and velocity range, the table shows the same values, and the instrument then plays the
// new mapping (rendered offline through the processor: a note inside the moved zone sounds,
// one outside it does not).

#include "SamplerUiFixtures.h"
#include "core/Engine.h"
#include "params/AudioParam.h"
#include "ui/sampler/SampleMappingDialog.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::samplerui::InstrumentSuite;

/** A left-button event at a point of the plane, in the box's coordinates as they are now (the
    box moves while it is dragged). */
juce::MouseEvent mouseAt (juce::Component& box, juce::Point<int> onPlane, juce::Point<int> downOnPlane, bool dragged)
{
    auto& plane = *box.getParentComponent();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             box.getLocalPoint (&plane, onPlane).toFloat(),
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box, now, box.getLocalPoint (&plane, downOnPlane).toFloat(), now, 1, dragged };
}

/** Drags the box from its local point by (dx, dy) plane pixels in four steps. */
void dragBox (brc::SampleBox& box, juce::Point<int> local, juce::Point<int> by)
{
    const auto from = box.getPosition() + local;
    box.mouseDown (mouseAt (box, from, from, false));
    for (int k = 1; k <= 4; ++k)
        box.mouseDrag (mouseAt (box, from + by * k / 4, from, true));
    box.mouseUp (mouseAt (box, from + by, from, true));
}

class MappingPlayback : public InstrumentSuite
{
protected:
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        loadSoloInstrumentAlone();
        if (HasFatalFailure())
            return;
    }

    void TearDown() override
    {
        processor().releaseResources();
        InstrumentSuite::TearDown();
    }
};

TEST_F (MappingPlayback, AZoneDraggedOnTheGridIsWhatTheInstrumentPlays)
{
    brc::SampleMappingPanel panel (engine(), editor(), manager(), {});
    panel.setSize (1152, 828);
    settle();
    auto& list = panel.sampleListPanel;
    ASSERT_EQ (list.samples.size(), 1);
    auto sample = list.samples[0];

    constexpr float quiet = 1.0e-4f, sounding = 1.0e-2f;
    EXPECT_GT (loudness (50, 100), sounding) << "the imported zone 48-59 plays";
    EXPECT_LT (loudness (76, 100), quiet);

    list.toggleView();
    settle();
    ASSERT_TRUE (list.grid.isVisible());
    auto* box = list.grid.getBox (0);
    ASSERT_NE (box, nullptr);
    const auto plane = list.grid.getPlane().getBounds();
    ASSERT_GT (plane.getHeight(), 100);

    // Move the zone 24 notes up, then pull its top edge down to velocity 63.
    const double nw = plane.getWidth() / 128.0, nh = plane.getHeight() / 128.0;
    dragBox (*box, { box->getWidth() / 2, box->getHeight() / 2 }, { juce::roundToInt (24 * nw), 0 });
    dragBox (*box, { box->getWidth() / 2, 1 }, { 0, juce::roundToInt (64 * nh) });
    settle();

    EXPECT_EQ ((int) sample->state["loNote"], 72);
    EXPECT_EQ ((int) sample->state["hiNote"], 83);
    EXPECT_EQ ((int) sample->state["hiVel"], 63);
    EXPECT_EQ ((int) sample->state["loVel"], 0);

    // The table shows what the grid wrote.
    list.toggleView();
    settle();
    ASSERT_TRUE (list.table.isVisible());
    EXPECT_EQ (list.table.cellText (0, brc::MappingTable::loNoteColumn), "72 (C4)");
    EXPECT_EQ (list.table.cellText (0, brc::MappingTable::hiNoteColumn), "83 (B4)");
    EXPECT_EQ (list.table.cellText (0, brc::MappingTable::hiVelColumn), "63");

    EXPECT_LT (loudness (50, 100), quiet) << "the old zone is silent";
    EXPECT_LT (loudness (76, 100), quiet) << "inside the keys, above the new velocity range";
    EXPECT_GT (loudness (76, 50), sounding) << "inside the moved zone";
    EXPECT_LT (loudness (84, 50), quiet) << "one note past the zone";

    // An edit in the table is heard too, and one undo step of the engine takes it back.
    auto& undo = engine().getUndoManager();
    undo.beginNewTransaction();
    auto* cell = list.table.getCellLabel (0, brc::MappingTable::hiVelColumn);
    ASSERT_NE (cell, nullptr);
    cell->setText ("127", juce::sendNotificationSync);
    undo.beginNewTransaction();
    EXPECT_GT (loudness (76, 100), sounding);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ ((int) sample->state["hiVel"], 63);
    EXPECT_LT (loudness (76, 100), quiet);
}
} // namespace
