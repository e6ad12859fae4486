/*
 * Renders a WaveDisplay into an image and compares the stroke, column by column, with the shape
 * table of the LFO it shows. The tests set the LFO's parameters through the engine, call
 * timerCallback by hand where the rate has changed, then pass the picture to expectWave. Shape and
 * level changes made on the message thread are expected to show at once, while those from another
 * thread need the message loop to run. The engine is shared by the suite, so TearDown puts the
 * parameters back to their defaults.
 */
#include "CurveProbes.h"
#include "UiTestSupport.h"

#include "dsp/sources/Lfo.h"
#include "graph/AudioGraph.h"
#include "params/AudioParam.h"
#include "ui/visual/WaveDisplay.h"

#include <thread>

namespace
{
using namespace orvelle::uitest;

// Pure red on the black of paintImage, which lets expectWave find the stroke by the red channel
// alone.
const juce::Colour displayColour { 0xffff0000 };
const juce::String lfoId = "Modulation-Modulation0-Lfo1";

class WaveDisplayFixture : public EngineSuite
{
protected:
    void SetUp() override
    {
        display = std::make_unique<brc::WaveDisplay> (engine(), lfoId, lfoId + "-Phase", displayColour, "WaveDisplay");
        display->setBounds (0, 0, 400, 80);
        lfo = dynamic_cast<brc::Lfo*> (engine().getGraph().findModule (lfoId));
        // A fatal failure here skips the test body, so the tests can use lfo without checking it.
        ASSERT_NE (lfo, nullptr);
    }

    void TearDown() override
    {
        // The display goes first, so that it does not react to the resets below.
        display = nullptr;
        for (auto* name : { "Shape", "Level", "Speed", "Speed_bpm", "Hostsync" })
            param (name).resetToDefault();
    }

    brc::AudioParam& param (const char* name) { return *engine().getParam (lfoId + "-" + name); }
    // Takes the plain value, not the normalised one; callers with a 0 to 1 position convert it
    // first.
    void set (const char* name, float plain) { param (name).setValueAndStore (plain, brc::ParamChangeSource::control); }

    juce::Image render()
    {
        return paintImage (display->getWidth(), display->getHeight(), [this] (juce::Graphics& g) { display->paint (g); });
    }

    /** Compares the drawn wave with the LFO's own table, repeated `cycles` times and scaled by
        `level`, in every column that is not at a jump of the shape. */
    void expectWave (const juce::Image& image, int shape, float cycles, float level)
    {
        const auto& table = lfo->getShapeTable (shape);
        const int n = brc::WaveDisplay::tableSize, W = image.getWidth();
        // The wave keeps 2 px clear above and below: at height 80, half is 38 and centre 40, so at
        // level 1 a table value of 1 is expected at row 2.5 and -1 at row 78.5.
        const float half = (float) (image.getHeight() - 4) / 2.0f, centre = half + 2.0f;
        // Maps a column to a table entry, wrapping after each cycle: at width 400 and 2.5 cycles,
        // column 160 is where the second cycle begins.
        const auto sampleAt = [&] (int i) { return table[(size_t) (((int) ((float) i * (float) n / (float) W * cycles)) % n)]; };

        int checked = 0;
        for (int x = 2; x < W - 2; x += 3)
        {
            const auto s = sampleAt (x);
            const auto expected = centre - half * level * s + 0.5f;

            // Every column: the expected point lies on the drawn stroke's span in that column.
            int top = -1, bottom = -1;
            // Finds the stroke's vertical span in this column; top stays -1 when nothing is drawn,
            // which fails the check below.
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getRed() > 100)
                {
                    top = top < 0 ? y : top;
                    bottom = y + 1;
                }
            EXPECT_TRUE (top >= 0 && expected >= (float) top - 1.5f && expected <= (float) bottom + 1.5f)
                << "column " << x << ": " << expected << " outside " << top << ".." << bottom;
            ++checked;

            // Where the shape is locally flat, the stroke is centred on it.
            bool flat = true;
            // Flat means that no column within 4 px differs by more than 1 px at full level. On
            // slopes the stroke covers many rows, so its centre would be a poor measure there.
            for (int dx = -4; dx <= 4; ++dx)
                flat = flat && std::abs (sampleAt (juce::jlimit (0, W - 1, x + dx)) - s) * half <= 1.0f;
            if (flat)
            {
                EXPECT_NEAR (strokeRow (image, x), expected, 1.5f) << "column " << x;
            }
        }
        // Guards against a pass with hardly any columns compared; a width of 400 gives 132.
        EXPECT_GT (checked, 20);
    }

    std::unique_ptr<brc::WaveDisplay> display;
    brc::Lfo* lfo = nullptr;
};

TEST_F (WaveDisplayFixture, DrawsTheLfosShapeScaledByItsLevel)
{
    struct Case
    {
        int shape;
        float level;
    };
    set ("Hostsync", 0.0f);
    set ("Speed", param ("Speed").convertFrom0to1 (0.0f)); // one cycle
    // The display takes up the new rate in its timer callback, so this comes after both rate
    // parameters are set.
    display->timerCallback();

    for (auto c : { Case { 0, 1.0f }, Case { 1, 0.5f }, Case { 2, 0.8f }, Case { 3, 1.0f }, Case { 4, 0.7f } })
    {
        SCOPED_TRACE (juce::String (c.shape) + " at " + juce::String (c.level));
        set ("Shape", (float) c.shape);
        set ("Level", c.level);
        EXPECT_EQ (display->getShapeIndex(), c.shape);
        expectWave (render(), c.shape, 1.0f, c.level);
    }

    // Level 1 spans 2 px from the top to 2 px from the bottom.
    set ("Shape", 0.0f);
    set ("Level", 1.0f);
    // The high tolerance leaves out the faint antialiased edge of the stroke.
    const auto ink = inkBounds (render(), juce::Colours::black, 100);
    EXPECT_NEAR (ink.getY(), 0, 1);
    EXPECT_NEAR (ink.getBottom(), 80, 1);
}

TEST_F (WaveDisplayFixture, RateSetsTheNumberOfCycles)
{
    struct Case
    {
        bool sync;
        float speedNormalised;
        const char* division;
        float cycles;
    };
    set ("Shape", 1.0f); // Triangle: every column can be compared
    // Free running, the count is ten times the normalised speed, but at least 1: 0.45 gives 4.5.
    // Synced, it halves with each longer division, 5, 2.5, 1.25, and then stays at 1. The synced
    // rows hold a Speed that would give a different count when free, 1 for the short divisions and
    // 10 for the long ones, so they also show that Speed is ignored.
    for (auto c : { Case { false, 0.0f, "", 1.0f }, Case { false, 1.0f, "", 10.0f }, Case { false, 0.45f, "", 4.5f },
                    Case { true, 0.0f, "1/64", 5.0f }, Case { true, 0.0f, "1/32", 2.5f }, Case { true, 0.0f, "1/16", 1.25f },
                    Case { true, 1.0f, "1/8", 1.0f }, Case { true, 1.0f, "1/2", 1.0f }, Case { true, 1.0f, "full bar", 1.0f } })
    {
        SCOPED_TRACE (juce::String (c.sync ? "synced " : "free ") + c.division + " " + juce::String (c.speedNormalised));
        set ("Hostsync", c.sync ? 1.0f : 0.0f);
        set ("Speed", param ("Speed").convertFrom0to1 (c.speedNormalised));
        // The choice parameter is set by the index of its text, so the division names above must
        // match its choices exactly.
        if (c.sync)
            set ("Speed_bpm", (float) dynamic_cast<brc::ChoiceParam&> (param ("Speed_bpm")).getChoices().indexOf (c.division));
        display->timerCallback();
        expectWave (render(), 1, c.cycles, 1.0f);
    }
}

TEST_F (WaveDisplayFixture, PlayheadHighlightsOnlyWhileTheOutputSounds)
{
    set ("Shape", 0.0f);
    display->timerCallback();
    EXPECT_EQ (display->getPlayheadX(), 0); // the engine is silent
    const auto plain = render();

    display->updatePlayhead (127.5f);
    // 127.5 lands in the middle of the 400 px width, and the larger value below is held at the
    // right edge.
    EXPECT_EQ (display->getPlayheadX(), 200);
    display->updatePlayhead (1000.0f);
    EXPECT_EQ (display->getPlayheadX(), 400);
    display->updatePlayhead (127.5f);

    const auto lit = render();
    int changedLeft = 0, changedRight = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 400; ++x)
            if (lit.getPixelAt (x, y) != plain.getPixelAt (x, y))
                ++(x < 200 ? changedLeft : changedRight);
    EXPECT_GT (changedLeft, 100);
    EXPECT_EQ (changedRight, 0);
}

TEST_F (WaveDisplayFixture, LevelZeroResizeAndFade)
{
    set ("Shape", 2.0f);
    set ("Level", 0.6f);
    const auto before = render();

    set ("Level", 0.0f); // the last wave stays
    // Compares the amount of ink, not the individual pixels.
    EXPECT_EQ (countNotNear (render(), before.getBounds(), juce::Colours::black, 10),
               countNotNear (before, before.getBounds(), juce::Colours::black, 10));

    display->setSize (300, 60); // blank until the next change
    EXPECT_EQ (countNotNear (render(), { 0, 0, 300, 60 }, juce::Colours::black, 10), 0);
    set ("Level", 0.6f);
    // Speed is left as it was here, so the cycle count comes from the display's own rate factor,
    // limited to between 1 and 10 cycles.
    expectWave (render(), 2, 10.0f * juce::jlimit (0.1f, 1.0f, display->getRateFactor()), 0.6f);

    display->alpha = 0.5f; // any fade hides the wave
    EXPECT_EQ (countNotNear (render(), { 0, 0, 300, 60 }, juce::Colours::black, 10), 0);
}

TEST_F (WaveDisplayFixture, ChoosingAShapeSetsTheParameterAndChangesFromOtherThreadsWaitForTheMessageThread)
{
    set ("Hostsync", 0.0f);
    set ("Speed", param ("Speed").convertFrom0to1 (0.0f));
    display->timerCallback();

    EXPECT_EQ (display->getItemText (2), "Saw");
    display->setSelectedItemIndex (2, juce::sendNotificationSync);
    orvelle::test::runTimersFor (20);
    // getValue is normalised, so it is converted back to the plain shape number before the
    // comparison.
    EXPECT_EQ (juce::roundToInt (param ("Shape").convertFrom0to1 (param ("Shape").getValue())), 2);
    EXPECT_EQ (display->getShapeIndex(), 2);
    expectWave (render(), 2, 1.0f, display->getLevel());

    auto& shape = param ("Shape");
    std::thread host ([&shape] { shape.setValueWithSource (shape.convertTo0to1 (1.0f), brc::ParamChangeSource::host); });
    // Joining first means the write has finished, so the next check shows that the display waits
    // for the message loop and not for the thread. It also keeps the captured reference valid for
    // the thread's whole life.
    host.join();
    EXPECT_EQ (display->getShapeIndex(), 2); // stored only
    // Runs the message loop until the stored change reaches the display; if it never does, the
    // test stops before comparing the wave.
    ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return display->getShapeIndex() == 1; }));
    expectWave (render(), 1, 1.0f, display->getLevel());
}
} // namespace
