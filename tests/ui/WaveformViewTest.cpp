/*
 * Feeds two waveform views with generated audio and checks their draw range and the pixels they
 * paint. The fixture hands a four-second sine to a 400 px wide view, so at full range one second
 * is 100 px, and a recorder collects the zoom messages the view sends. The tests call the mouse
 * handlers and paint directly; some first write the view's range fields by hand. The last part
 * renders previews of different lengths and measures how far the ink reaches.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/visual/WaveformView.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

const juce::Colour viewColour { 0xffff0000 };
// Four seconds over 400 px is 10 frames a pixel, half a period of the 50 Hz sine, so each column
// at full range holds a 0.9 peak.
constexpr double rate = 1000.0;
constexpr int frames = 4000; // four seconds

// The drag offset is to minus from, the press position: (200, 50) to (300, 100) reads as 100 px
// right and 50 px down.
juce::MouseEvent dragEvent (juce::Component& target, juce::Point<float> from, juce::Point<float> to, bool dragged = true)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), to, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, from, now, 1, dragged };
}

struct ZoomRecorder : brc::MessageListener
{
    void messageReceived (const brc::Message& m) override
    {
        if (m.is ("ZoomLevelUpdated"))
            ranges.push_back ({ (float) m.tree["startDrawPos"], (float) m.tree["endDrawPos"], (float) m.tree["zoomCoeff"],
                                (float) m.tree["sampleLength"] });
    }
    struct Range
    {
        float start, end, zoom, length;
    };
    std::vector<Range> ranges;
};

class WaveformViewFixture : public EngineSuite
{
protected:
    void SetUp() override
    {
        juce::AudioBuffer<float> audio (1, frames);
        for (int i = 0; i < frames; ++i)
            audio.setSample (0, i, 0.9f * std::sin (2.0f * juce::MathConstants<float>::pi * 50.0f * (float) i / (float) rate));
        sample = new brc::Sample();
        sample->setAudio (audio, rate);

        view = std::make_unique<brc::WaveformView> (engine(), "editor", viewColour);
        view->setBounds (0, 0, 400, 100);
        // The listener goes on before setSample, so the range announced for the new sample is
        // already recorded when a test begins.
        view->addListener (&recorder, false);
        view->setSample (sample);
    }

    // Members are destroyed in reverse order, the recorder before the view, so the view has to let
    // go of it here.
    void TearDown() override { view->removeListener (&recorder); }

    juce::Image render() { return paintImage (400, 100, [this] (juce::Graphics& g) { view->paint (g); }); }

    /** Pixels of the view colour and of the grey in a column. */
    std::pair<int, int> columnInks (const juce::Image& image, int x)
    {
        return { countNear (image, { x, 0, 1, 100 }, viewColour, 40), countNear (image, { x, 0, 1, 100 }, Palette::control, 12) };
    }

    brc::Sample::Ptr sample;
    std::unique_ptr<brc::WaveformView> view;
    ZoomRecorder recorder;
};

TEST_F (WaveformViewFixture, ShowsTheWholeSampleAndColoursTheRegionBetweenTheMarkers)
{
    EXPECT_FLOAT_EQ (view->sampleLength, 4.0f);
    EXPECT_FLOAT_EQ (view->startDrawPos, 0.0f);
    EXPECT_FLOAT_EQ (view->endDrawPos, 4.0f);
    ASSERT_FALSE (recorder.ranges.empty());
    EXPECT_FLOAT_EQ (recorder.ranges.back().length, 4.0f);

    // Markers at 0 and 1: the played colour only.
    auto image = render();
    for (int x : { 20, 200, 380 })
    {
        const auto [played, grey] = columnInks (image, x);
        EXPECT_GT (played, 20) << x;
    }
    int greyWave = 0;
    for (int x = 0; x < 400; ++x)
        greyWave += countNear (image, { x, 0, 1, 100 }, Palette::control, 12) > 2 ? 1 : 0; // more than the centre line
    EXPECT_EQ (greyWave, 0);

    // Start marker at the middle: grey before it, colour after it.
    sample->start = 0.5f;
    // The marker is a fraction of the sample: 0.5 x 4 s = 2 s, drawn at x = 200, so column 100
    // lies before it and 300 after it.
    image = render();
    EXPECT_EQ (columnInks (image, 100).first, 0);
    EXPECT_GT (columnInks (image, 100).second, 20);
    EXPECT_GT (columnInks (image, 300).first, 20);

    // A start marker beyond the visible range: everything in the "before" grey.
    view->startDrawPos = 0.0f;
    // The marker stays at 2 s while the view shows 0 to 1 s. visibleLength has to match end minus
    // start.
    view->endDrawPos = 1.0f;
    view->visibleLength = 1.0f;
    image = render();
    for (int x : { 20, 200, 380 })
    {
        EXPECT_EQ (columnInks (image, x).first, 0) << x;
        EXPECT_GT (columnInks (image, x).second, 20) << x;
    }
}

TEST_F (WaveformViewFixture, DragZoomsAroundThePointerAndScrolls)
{
    view->mouseMove (dragEvent (*view, { 200.0f, 50.0f }, { 200.0f, 50.0f }, false));
    view->mouseDown (dragEvent (*view, { 200.0f, 50.0f }, { 200.0f, 50.0f }, false));
    EXPECT_TRUE (view->showCursorLine);

    // 100 px right at zoom 1: a step of half the length, split around the middle.
    view->mouseDrag (dragEvent (*view, { 200.0f, 50.0f }, { 300.0f, 50.0f }));
    // The step is 0.5 x 4 s = 2 s; the pointer at 200 of 400 px takes 1 s off each end, which
    // leaves 1 to 3 s and a zoom of 2 / 4.
    EXPECT_NEAR (view->startDrawPos, 1.0f, 1.0e-5f);
    EXPECT_NEAR (view->endDrawPos, 3.0f, 1.0e-5f);
    EXPECT_NEAR (view->zoomCoeff, 0.5f, 1.0e-5f);
    EXPECT_NEAR (recorder.ranges.back().start, 1.0f, 1.0e-5f);
    EXPECT_TRUE (sample->waveformView.valid);
    EXPECT_NEAR (sample->waveformView.endDrawPos, 3.0f, 1.0e-5f);

    // Mostly vertical: 50 px down scrolls by sqrt(0.5) x 0.05 x length towards the end.
    view->mouseDrag (dragEvent (*view, { 200.0f, 50.0f }, { 300.0f, 100.0f }));
    // x is still 300 as in the last event, so no zoom is added: horizontal travel counts from the
    // previous event, not from the press. The 0.5 under the root is the zoom, and 0.707 x 0.05 x 4
    // is about 0.141 s.
    const auto scroll = std::sqrt (0.5f) * 0.05f * 4.0f;
    EXPECT_NEAR (view->startDrawPos, 1.0f + scroll, 1.0e-4f);
    EXPECT_NEAR (view->endDrawPos, 3.0f + scroll, 1.0e-4f);

    // A zoom to 1 % or less is refused but still announced.
    const auto before = recorder.ranges.size();
    const auto start = view->startDrawPos, end = view->endDrawPos;
    // y stays at 100, so no scroll mixes in and both ends have to stay where they were.
    view->mouseDrag (dragEvent (*view, { 200.0f, 50.0f }, { 2000.0f, 100.0f }));
    EXPECT_FLOAT_EQ (view->startDrawPos, start);
    EXPECT_FLOAT_EQ (view->endDrawPos, end);
    EXPECT_EQ (recorder.ranges.size(), before + 1);

    view->mouseUp (dragEvent (*view, { 200.0f, 50.0f }, { 2000.0f, 100.0f }));
    EXPECT_FALSE (view->showCursorLine);
    EXPECT_EQ (view->lastDragX, 0.0f);

    // The stored range comes back when the sample is shown again.
    brc::WaveformView again (engine(), "editor", viewColour);
    // This view was never dragged, so its range of about 1.141 to 3.141 s can only come from the
    // sample.
    again.setSample (sample);
    EXPECT_FLOAT_EQ (again.startDrawPos, start);
    EXPECT_FLOAT_EQ (again.endDrawPos, end);
}

TEST_F (WaveformViewFixture, HorizontalWheelScrollsAndSnapsAtTheEdgesEvenWhenLocked)
{
    // One second of four: the ends, the visible length and the zoom of 1 / 4 have to agree, since
    // the wheel step depends on the zoom.
    view->startDrawPos = 1.0f;
    view->endDrawPos = 2.0f;
    view->zoomCoeff = 0.25f;
    view->visibleLength = 1.0f;
    view->interactionLocked = true;

    // A drag on a locked view does nothing; the pointer is still tracked.
    view->mouseMove (dragEvent (*view, { 120.0f, 50.0f }, { 120.0f, 50.0f }, false));
    EXPECT_EQ (view->pointerX, 120);
    view->mouseDown (dragEvent (*view, { 120.0f, 50.0f }, { 120.0f, 50.0f }, false));
    view->mouseDrag (dragEvent (*view, { 120.0f, 50.0f }, { 320.0f, 50.0f }));
    EXPECT_FALSE (view->showCursorLine);
    EXPECT_FLOAT_EQ (view->startDrawPos, 1.0f);

    // A negative delta moves towards the end, a positive one towards the start.
    juce::MouseWheelDetails wheel { -0.5f, 0.0f, false, false, false }; // shift = 0.5 x 0.25 x 4 = 0.5 s
    view->mouseWheelMove (dragEvent (*view, {}, {}, false), wheel);
    EXPECT_NEAR (view->startDrawPos, 1.5f, 1.0e-5f);
    EXPECT_NEAR (view->endDrawPos, 2.5f, 1.0e-5f);

    wheel.deltaX = 2.0f; // -2 s from 1.5: snaps to the start with the span kept
    view->mouseWheelMove (dragEvent (*view, {}, {}, false), wheel);
    EXPECT_FLOAT_EQ (view->startDrawPos, 0.0f);
    EXPECT_FLOAT_EQ (view->endDrawPos, 1.0f);

    wheel.deltaX = -8.0f; // far past the end: snaps to the end
    view->mouseWheelMove (dragEvent (*view, {}, {}, false), wheel);
    EXPECT_FLOAT_EQ (view->startDrawPos, 3.0f);
    EXPECT_FLOAT_EQ (view->endDrawPos, 4.0f);

    // Inertial events decay with the momentum.
    wheel.deltaX = 0.1f;
    wheel.isInertial = false;
    view->mouseWheelMove (dragEvent (*view, {}, {}, false), wheel);
    // Taken after the plain event, so the check below sees the inertial step alone: 0.1 x 0.25 x 4
    // = 0.1 s, times 0.98 = 0.098 s.
    const auto first = view->startDrawPos;
    wheel.isInertial = true;
    view->mouseWheelMove (dragEvent (*view, {}, {}, false), wheel);
    EXPECT_NEAR (first - view->startDrawPos, 0.1f * 0.5f * 0.5f * 4.0f * 0.98f, 1.0e-4f);
}

TEST_F (WaveformViewFixture, WithoutASampleNothingIsDrawn)
{
    // SetUp has already given the view a sample, so this also covers taking one away.
    view->setSample (nullptr);
    EXPECT_EQ (countNotNear (render(), { 0, 0, 400, 100 }, juce::Colours::black, 4), 0);
}
} // namespace

#include "ui/visual/PreviewWaveformView.h"

namespace
{
using namespace orvelle::uitest;

TEST_F (EngineSuite, PreviewWaveformViewDrawsAtMostTwentySeconds)
{
    struct Case
    {
        float seconds;
        int channels;
        bool firstOnly;
        float filledFraction;
    };
    constexpr double previewRate = 200.0;
    // Above 20 s the filled fraction is 20 over the length: 20 / 30 of 300 px is 200 px, while 10
    // s and 12 s reach the right edge.
    for (auto c : { Case { 30.0f, 1, false, 2.0f / 3.0f }, Case { 10.0f, 1, false, 1.0f }, Case { 30.0f, 2, true, 2.0f / 3.0f },
                    Case { 12.0f, 2, false, 1.0f } })
    {
        SCOPED_TRACE (juce::String (c.seconds) + " s, " + juce::String (c.channels) + " channels");
        const int n = (int) (c.seconds * previewRate);
        // The level flips every 4 frames and the shortest case has 2000 / 300, over 6 frames a
        // pixel, so each column's span holds both levels right up to the end.
        juce::AudioBuffer<float> audio (c.channels, n);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                audio.setSample (ch, i, (i / 4) % 2 == 0 ? 0.8f : -0.8f);

        brc::PreviewWaveformView view (engine(), juce::Colour (0xffff0000));
        view.firstChannelOnly = c.firstOnly;
        view.setBounds (0, 0, 300, 60);
        view.setPreview (new brc::AudioPreview ("p", audio, 0, n, previewRate, 1.0f));
        EXPECT_FLOAT_EQ (view.length, c.seconds);

        const auto image = paintImage (300, 60, [&view] (juce::Graphics& g) { view.paint (g); });
        const auto ink = inkBounds (image, juce::Colours::black, 40);
        EXPECT_NEAR (ink.getRight(), 300.0f * c.filledFraction, 2.0f);

        // The second channel, small and faint, above the first: only without firstChannelOnly.
        const int topInk = countNotNear (image, { 0, 0, 300, 10 }, juce::Colours::black, 20);
        if (c.channels == 2 && ! c.firstOnly)
        {
            // At 0.3 alpha over black a red of 255 comes to about 77: far enough from black to
            // count as ink, too far from full red to count as the view colour.
            EXPECT_GT (topInk, 0);
            EXPECT_EQ (countNear (image, { 0, 0, 300, 11 }, juce::Colour (0xffff0000), 40), 0); // 0.3 alpha
        }
    }

    brc::PreviewWaveformView empty (engine(), juce::Colour (0xffff0000));
    empty.setBounds (0, 0, 300, 60);
    empty.setPreview (nullptr);
    EXPECT_EQ (countNotNear (paintImage (300, 60, [&empty] (juce::Graphics& g) { empty.paint (g); }), { 0, 0, 300, 60 },
                             juce::Colours::black, 4),
               0);
}
} // namespace
