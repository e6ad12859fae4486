// The waveform overlay of the sample editors: handles dragged with synthetic mouse events move
// the sample's points within their order, snapping, auto-scroll, undo steps, and an offline
// render of the sampler playing the range the drag left.
#include "EditorTestSupport.h"
#include "SamplerTestSupport.h"
#include "UiTestSupport.h"

#include "BinaryData.h"

#include "core/Colours.h"
#include "core/Identifiers.h"
#include "dsp/sources/Sampler.h"
#include "library/samples/AudioAnalyzer.h"
#include "ui/sampler/PlayPositionOverlay.h"
#include "ui/sampler/SampleEditorOverlay.h"
#include "ui/editor/HelpComponent.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"
#include "ui/sampler/SamplerTimeHandle.h"
#include "ui/visual/WaveformView.h"

namespace
{
namespace ids = brc::ids;
using orvelle::uitest::EngineSuite;

juce::MouseEvent mouseAt (juce::Component& source, juce::Component& relativeTo, juce::Point<float> p, juce::Point<float> downAt,
                          bool dragged, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    const auto local = source.getLocalPoint (&relativeTo, p);
    const auto down = source.getLocalPoint (&relativeTo, downAt);
    return { juce::Desktop::getInstance().getMainMouseSource(), local, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &source, &source, now, down, now, 1, dragged };
}

class Overlay : public EngineSuite
{
protected:
    void SetUp() override
    {
        view = std::make_unique<brc::WaveformView> (engine(), "overlayTest", brc::Palette::teal);
        overlay = std::make_unique<brc::SampleEditorOverlay> (engine(), *view, brc::Palette::teal);
        overlay->setBounds (0, 0, 420, 120); // wave area 10 .. 410: 400 px for the whole sample
        view->setBounds (overlay->getWaveArea().toNearestInt());
    }

    void TearDown() override
    {
        overlay.reset();
        view.reset();
    }

    /** A sample of `frames` frames (a ramp, so a render shows which frames play) bound to the
        overlay and the view, with the given properties. */
    brc::Sample::Ptr bind (const std::vector<std::pair<juce::Identifier, juce::var>>& properties, int frames = 4000)
    {
        juce::ValueTree tree ("SAMPLE");

        for (const auto& [key, value] : properties)
            tree.setProperty (key, value, nullptr);

        brc::Sample::Ptr s (new brc::Sample (tree, &undo));
        s->setAudio (orvelle::samplertest::makeSignal (2, frames, [] (int, int i) { return (float) i; }), 44100.0);
        view->setSample (s);
        overlay->setSample (s);
        overlay->resized();
        return s;
    }

    float xOf (float p) const { return overlay->xForPosition (p); }

    /** Presses the handle at its centre, drags it to overlay x, releases. */
    void drag (brc::SamplerTimeHandle& handle, float toX, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        auto& o = *overlay;
        const auto from = handle.getBounds().getCentre().toFloat();
        const juce::Point<float> to (toX, from.y);
        o.mouseDown (mouseAt (handle, o, from, from, false, mods));
        o.mouseDrag (mouseAt (handle, o, to, from, true, mods));
        o.mouseUp (mouseAt (handle, o, to, from, true, mods));
    }

    juce::UndoManager undo;
    std::unique_ptr<brc::WaveformView> view;
    std::unique_ptr<brc::SampleEditorOverlay> overlay;
};

const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

TEST_F (Overlay, DraggedHandlesKeepStartLoopStartLoopEndEndInOrder)
{
    struct Case
    {
        const char* what;
        int handle; // 0 start, 1 end, 2 loop start, 3 loop end
        float to;   // normalised target of the drag
        float start, loopStart, loopEnd, end;
    };

    // Begin: start 0.1, loop 0.3 .. 0.6, end 0.8, loop on.
    const Case cases[] = {
        { "start inside", 0, 0.2f, 0.2f, 0.3f, 0.6f, 0.8f },
        { "start past loop start drags it along", 0, 0.4f, 0.4f, 0.4f, 0.6f, 0.8f },
        { "start past loop end drags both", 0, 0.7f, 0.7f, 0.7f, 0.7f, 0.8f },
        { "start beyond the end stays at the end", 0, 0.95f, 0.8f, 0.8f, 0.8f, 0.8f },
        { "start left of the sample stops at 0", 0, -0.02f, 0.0f, 0.3f, 0.6f, 0.8f },
        { "end left of loop end pulls it back", 1, 0.5f, 0.1f, 0.3f, 0.5f, 0.5f },
        { "end left of loop start pulls both", 1, 0.2f, 0.1f, 0.2f, 0.2f, 0.2f },
        { "end left of the start stays at the start", 1, 0.05f, 0.1f, 0.1f, 0.1f, 0.1f },
        { "end beyond the sample stops at 1", 1, 1.02f, 0.1f, 0.3f, 0.6f, 1.0f },
        { "loop start before the start", 2, 0.0f, 0.1f, 0.1f, 0.6f, 0.8f },
        { "loop start past loop end", 2, 0.7f, 0.1f, 0.6f, 0.6f, 0.8f },
        { "loop end past the end", 3, 0.9f, 0.1f, 0.3f, 0.8f, 0.8f },
        { "loop end before loop start", 3, 0.2f, 0.1f, 0.3f, 0.3f, 0.8f },
    };

    for (const auto& c : cases)
    {
        auto s = bind ({ { ids::start, 0.1f }, { ids::end, 0.8f }, { ids::loopEnabled, true }, { ids::loopStart, 0.3f }, { ids::loopEnd, 0.6f } });
        brc::SamplerTimeHandle* handles[] = { &overlay->startHandle, &overlay->endHandle, &overlay->loopStartHandle, &overlay->loopEndHandle };
        drag (*handles[c.handle], xOf (c.to), shift);

        EXPECT_NEAR (s->getStart(), c.start, 1.0e-4f) << c.what;
        EXPECT_NEAR (s->getLoopStart(), c.loopStart, 1.0e-4f) << c.what;
        EXPECT_NEAR (s->getLoopEnd(), c.loopEnd, 1.0e-4f) << c.what;
        EXPECT_NEAR (s->getEnd(), c.end, 1.0e-4f) << c.what;
    }
}

TEST_F (Overlay, TheSamplerPlaysTheRangeTheHandlesLeft)
{
    auto s = bind ({ { ids::rootNote, 60 } });
    drag (overlay->startHandle, xOf (0.25f), shift);
    drag (overlay->endHandle, xOf (0.5f), shift);
    ASSERT_NEAR (s->getStart(), 0.25f, 1.0e-4f);
    ASSERT_NEAR (s->getEnd(), 0.5f, 1.0e-4f);

    using namespace orvelle::samplertest;
    ParamSet params;
    params.set ("Synth-Sampler1-On", 1.0f);
    params.set ("Synth-Sampler1-Keyfollow", 1.0f);
    params.set ("Synth-Sampler1-Attack", 0.0f);
    params.set ("Synth-Sampler1-Decay", 1.0f);
    auto sampler = makeModule<brc::Sampler> ("Synth-Voice0-Sampler1", params.context());
    ASSERT_NE (sampler, nullptr);
    sampler->prepare (44100.0, 64);
    sampler->setSample (s);

    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    std::vector<float> out;
    fillPort (*sampler->getInput ("keyfollow_in"), 0.0f);

    for (int b = 0; b < 40; ++b)
    {
        events.clear();

        if (b == 0)
            events.addEvent (noteOn (60, 100, 0));

        sampler->processBlock (events, level, 64);
        const auto* l = sampler->getOutput ("out0")->buffer.getReadPointer (0);
        out.insert (out.end(), l, l + 64);
    }

    // Frame i of the ramp holds i: the note starts at frame 1000 and stops at frame 2000.
    EXPECT_NEAR (out[0], 1000.0f, 2.0f);
    EXPECT_NEAR (out[500], 1500.0f, 3.0f);
    EXPECT_LE (*std::max_element (out.begin(), out.end()), 2001.0f);
    size_t lastSounding = 0;

    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f)
            lastSounding = i;

    EXPECT_NEAR ((double) lastSounding, 1000.0, 3.0);
}

TEST_F (Overlay, BarDragsMoveTheWholeRegionWithinItsBounds)
{
    auto s = bind ({ { ids::start, 0.2f }, { ids::end, 0.4f }, { ids::loopEnabled, true }, { ids::loopStart, 0.25f }, { ids::loopEnd, 0.3f } });
    auto& o = *overlay;

    auto barDrag = [&o] (juce::Point<float> from, float dx) {
        const auto to = from.translated (dx, 0.0f);
        o.mouseDown (mouseAt (o, o, from, from, false, shift));
        const int mode = o.dragMode;
        o.mouseDrag (mouseAt (o, o, to, from, true, shift));
        o.mouseUp (mouseAt (o, o, to, from, true, shift));
        return mode;
    };

    // The play bar, 0.1 of the sample (40 px) to the right: both ends move, the loop follows.
    EXPECT_EQ (barDrag ({ (xOf (0.2f) + xOf (0.4f)) / 2.0f, 15.0f }, 40.0f), 3);
    EXPECT_NEAR (s->getStart(), 0.3f, 1.0e-4f);
    EXPECT_NEAR (s->getEnd(), 0.5f, 1.0e-4f);
    EXPECT_GE (s->getLoopStart(), s->getStart());

    // Far to the right it stops at the sample's end, keeping its length.
    overlay->resized();
    const float playMid = (xOf (0.3f) + xOf (0.5f)) / 2.0f;
    barDrag ({ playMid, 15.0f }, 415.0f - playMid);
    EXPECT_NEAR (s->getEnd(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (s->getEnd() - s->getStart(), 0.2f, 1.0e-4f);

    // The loop bar moves the loop, held inside the play region.
    s->loopStart = s->getStart() + 0.05f;
    s->loopEnd = s->getStart() + 0.1f;
    overlay->resized();
    const float ls = s->getLoopStart(), le = s->getLoopEnd();
    const float loopMid = (xOf (ls) + xOf (le)) / 2.0f;
    EXPECT_EQ (barDrag ({ loopMid, 38.0f }, 2.0f - loopMid), 6);
    EXPECT_NEAR (s->getLoopStart(), s->getStart(), 1.0e-4f);
    EXPECT_NEAR (s->getLoopEnd() - s->getLoopStart(), le - ls, 1.0e-4f);
}

TEST_F (Overlay, SnappingPicksTheNearestCrossingTheEarlierOnATie)
{
    auto s = bind ({});
    int code = -1;

    EXPECT_FLOAT_EQ (overlay->snapToMarker (0.37f, code), 0.37f) << "no crossings: clamped only";
    EXPECT_FLOAT_EQ (overlay->snapToMarker (1.4f, code), 1.0f);
    EXPECT_EQ (code, 0);

    s->zeroCrossings.markers = { { 800.0f, 0.2f, 1 }, { 1600.0f, 0.4f, 0 }, { 2400.0f, 0.6f, 1 } };
    s->zeroCrossings.positions = { 0.2f, 0.4f, 0.6f };

    const std::tuple<float, float, int> cases[] = {
        { 0.1f, 0.0f, 0 },  // below the first
        { 0.7f, 1.0f, 0 },  // beyond the last
        { 0.2f, 0.2f, 1 },  // on the first
        { 0.33f, 0.4f, 0 }, // nearer the later
        { 0.25f, 0.2f, 1 }, // nearer the earlier
        { 0.5f, 0.4f, 0 },  // exactly half way: the earlier
    };

    for (const auto& [p, expected, expectedCode] : cases)
    {
        EXPECT_NEAR (overlay->snapToMarker (p, code), expected, 1.0e-6f) << p;
        EXPECT_EQ (code, expectedCode) << p;
    }

    // Without Shift the dragged start lands on a crossing; with Shift it lands where dropped
    // but the loop still records the nearest crossing's direction.
    drag (overlay->startHandle, xOf (0.27f));
    EXPECT_NEAR (s->getStart(), 0.2f, 1.0e-4f);

    s->loopEnabled = true;
    s->end = 1.0f;
    s->loopEnd = 0.9f;
    overlay->resized();
    drag (overlay->loopStartHandle, xOf (0.45f), shift);
    EXPECT_NEAR (s->getLoopStart(), 0.45f, 2.0e-3f);
    EXPECT_EQ (overlay->loopStartCrossing, 0);
}

TEST_F (Overlay, EachDragIsOneNamedUndoStep)
{
    auto s = bind ({ { ids::start, 0.1f }, { ids::end, 0.9f } });
    undo.clearUndoHistory();

    drag (overlay->startHandle, xOf (0.3f), shift);
    drag (overlay->endHandle, xOf (0.7f), shift);
    EXPECT_EQ (undo.getUndoDescription(), "Sample End");

    undo.undo();
    EXPECT_NEAR (s->getEnd(), 0.9f, 1.0e-4f);
    EXPECT_NEAR (s->getStart(), 0.3f, 1.0e-4f);
    EXPECT_EQ (undo.getUndoDescription(), "Sample Start");
    undo.undo();
    EXPECT_NEAR (s->getStart(), 0.1f, 1.0e-4f);
}

TEST_F (Overlay, AutoScrollMovesAZoomedViewAndNeverScrollsBeforeTheSample)
{
    auto s = bind ({ { ids::start, 0.3f }, { ids::end, 0.9f } });
    auto& o = *overlay;
    auto& h = o.startHandle;
    const auto from = h.getBounds().getCentre().toFloat();

    // At zoom 1 a drag outside starts no timer: nothing moves.
    o.mouseDown (mouseAt (h, o, from, from, false, shift));
    o.mouseDrag (mouseAt (h, o, { -30.0f, from.y }, from, true, shift));
    orvelle::test::runTimersFor (200);
    EXPECT_FLOAT_EQ (s->getStart(), 0.3f) << "no auto-scroll while the whole sample shows";
    o.mouseUp (mouseAt (h, o, from, from, true, shift));

    // Zoomed to a tenth, showing a sliver just after the beginning.
    const float length = (float) s->getNumSamples() / 44100.0f;
    view->zoomCoeff = 0.1f;
    view->startDrawPos = 0.01f * length;
    view->endDrawPos = view->startDrawPos + 0.1f * length;
    view->sendZoomLevelUpdated();
    ASSERT_FLOAT_EQ (o.zoom, 0.1f);

    o.mouseDown (mouseAt (h, o, from, from, false, shift));
    o.mouseDrag (mouseAt (h, o, { -420.0f, from.y }, from, true, shift)); // a full width past the left

    for (int i = 0; i < 5; ++i)
        o.autoScrollStep();

    EXPECT_GE (view->startDrawPos, 0.0f);
    EXPECT_NEAR (view->endDrawPos - view->startDrawPos, 0.1f * length, 1.0e-5f) << "scrolling keeps the visible span";
    EXPECT_LT (s->getStart(), 0.3f);
    EXPECT_GE (s->getStart(), 0.0f);

    // Past the right edge: the start advances, never beyond the end; the view stops at the sample's length.
    o.mouseDrag (mouseAt (h, o, { 840.0f, from.y }, from, true, shift));

    for (int i = 0; i < 400; ++i)
        o.autoScrollStep();

    EXPECT_LE (s->getStart(), s->getEnd());
    EXPECT_NEAR (s->getStart(), 0.9f, 1.0e-4f);
    EXPECT_LE (view->endDrawPos, view->sampleLength + 1.0e-5f);
    o.mouseUp (mouseAt (h, o, from, from, true, shift));
    EXPECT_EQ (o.dragMode, 0);
}

TEST_F (Overlay, AZeroZoomOrAnEmptySampleDividesByNothing)
{
    auto s = bind ({ { ids::start, 0.2f } }, 1);
    overlay->zoom = 0.0f;
    overlay->viewLength = 0.0f;
    overlay->resized();
    EXPECT_TRUE (std::isfinite (overlay->xForPosition (0.5f)));

    drag (overlay->endHandle, 300.0f, shift);
    EXPECT_TRUE (std::isfinite (s->getEnd()));
    EXPECT_GE (s->getEnd(), s->getStart());
    overlay->autoScrollStep();
    EXPECT_TRUE (std::isfinite (s->getStart()));

    brc::Sample empty;
    EXPECT_EQ (brc::PlayPositionOverlay::cursorX (0.5f, 300.0f, empty), 0) << "no audio: length 0";
    empty.waveformView.zoomCoeff = 0.0f;
    EXPECT_EQ (brc::PlayPositionOverlay::cursorX (0.5f, 300.0f, empty), 0);
}

TEST_F (Overlay, TurningTheLoopOnPullsItsPointsIntoThePlayRegion)
{
    auto s = bind ({ { ids::start, 0.4f }, { ids::end, 0.6f }, { ids::loopStart, 0.1f }, { ids::loopEnd, 0.9f } });
    EXPECT_FALSE (overlay->loopStartHandle.isVisible());
    s->loopEnabled = true;
    overlay->constrainLoop();
    overlay->resized();

    EXPECT_FLOAT_EQ (s->getLoopStart(), 0.4f);
    EXPECT_FLOAT_EQ (s->getLoopEnd(), 0.6f);
    EXPECT_TRUE (overlay->loopStartHandle.isVisible());
}

TEST_F (Overlay, PaintsThePlayRegionAndTheHoveredFadeOutline)
{
    auto s = bind ({ { ids::start, 0.25f }, { ids::end, 0.75f }, { ids::attack, 0.5f } });
    const auto plain = orvelle::uitest::renderComponent (*overlay, 420, 120);
    overlay->showFadeIn = true;
    const auto outlined = orvelle::uitest::renderComponent (*overlay, 420, 120);

    // The region between the handles is tinted, the outside stays clear.
    const int y = 60;
    EXPECT_FALSE (orvelle::uitest::isNear (plain.getPixelAt ((int) xOf (0.5f), y), juce::Colours::black, 2));
    EXPECT_TRUE (orvelle::uitest::isNear (plain.getPixelAt ((int) xOf (0.1f), y), juce::Colours::black, 2));

    // The fade-in slope from (start, bottom) to (fadeInEnd, top) is drawn only while hovered.
    const juce::Rectangle<int> slope ((int) xOf (0.25f), 20, (int) (xOf (0.5f) - xOf (0.25f)), 90);
    EXPECT_GT (orvelle::uitest::countNear (outlined, slope, brc::Palette::teal, 40),
               orvelle::uitest::countNear (plain, slope, brc::Palette::teal, 40) + 20);
}

class TimeHandle : public EngineSuite
{
};

TEST_F (Overlay, ThePointerIsTheLineOverTheWaveTheArrowsOverABarAndTheHandOverAFlag)
{
    bind ({ { ids::start, 0.2f }, { ids::end, 0.8f } });
    auto& o = *overlay;
    const auto bar = juce::Point<float> ((xOf (0.2f) + xOf (0.8f)) / 2.0f, o.startHandle.getBounds().toFloat().getCentreY());
    const auto wave = juce::Point<float> ((xOf (0.2f) + xOf (0.8f)) / 2.0f, 90.0f);

    o.mouseMove (mouseAt (o, o, bar, bar, false, {}));
    EXPECT_EQ (o.hoverMode, 3);
    EXPECT_TRUE (o.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    o.mouseMove (mouseAt (o, o, wave, wave, false, {}));
    EXPECT_EQ (o.hoverMode, 0);
    EXPECT_TRUE (o.getMouseCursor() == o.getLineCursor());
    EXPECT_FALSE (o.getLineCursor() == juce::MouseCursor (juce::MouseCursor::CrosshairCursor)) << "the picture was read";

    // A move over a flag, heard as the flag's listener, leaves the flag its own pointer.
    const auto flag = o.startHandle.getBounds().toFloat().getCentre();
    o.mouseMove (mouseAt (o.startHandle, o, flag, flag, false, {}));
    EXPECT_EQ (o.hoverMode, 1);
    EXPECT_TRUE (o.startHandle.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE (o.getMouseCursor() == o.getLineCursor());
}

TEST (LineCursorPicture, AThinLightLineInADarkOutlineOnClearAroundTheHotSpot)
{
    const auto image = juce::ImageFileFormat::loadFrom (BinaryData::linecursorbig_png, (size_t) BinaryData::linecursorbig_pngSize);
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), 100);
    ASSERT_EQ (image.getHeight(), 100);

    // Shown at 40 x 40 and scale 2 with the hot spot at (8, 8): (40, 40) of the picture.
    struct Probe { int x, y; const char* what; bool opaque; bool light; };
    const Probe probes[] = {
        { 40, 40, "the hot spot, on the line", true, true },
        { 40, 8, "the line's upper part", true, true },
        { 40, 72, "the line's lower part", true, true },
        { 35, 40, "the outline left of the line", true, false },
        { 45, 40, "the outline right of the line", true, false },
        { 40, 78, "the outline below the line's end", true, false },
        { 52, 40, "clear beside it", false, false },
        { 90, 90, "a far corner", false, false },
    };

    for (const auto& p : probes)
    {
        const auto c = image.getPixelAt (p.x, p.y);
        EXPECT_EQ (c.getAlpha() > 200, p.opaque) << p.what;
        if (p.opaque)
        {
            EXPECT_EQ (c.getBrightness() > 0.8f, p.light) << p.what;
        }
    }

    // Thin: the light part of the row through the hot spot is a few pixels wide.
    int light = 0;
    for (int x = 0; x < 100; ++x)
        light += image.getPixelAt (x, 40).getAlpha() > 200 && image.getPixelAt (x, 40).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GE (light, 3);
    EXPECT_LE (light, 7);
}

/** The overlay inside an open editor, whose help bar shows what the pointer is over. */
class OverlayHelp : public orvelle::edtest::EditorSuite
{
};

TEST_F (OverlayHelp, EnteringTheWaveShowsItsSentenceAndAFlagShowsTheFlagsOwn)
{
    openEditor();
    auto& help = *window().getHelpBar();
    const auto& label = help.getLabel();
    brc::WaveformView view (engine(), "overlayHelp", brc::Palette::teal);
    brc::SampleEditorOverlay overlay (engine(), view, brc::Palette::teal);
    overlay.setBounds (0, 0, 420, 120);
    window().addChildComponent (overlay); // the flags find the help bar through their parents
    juce::Component* under = &overlay;
    help.componentUnderPointer = [&] { return under; };
    const auto at = [] (juce::Component& c) { return mouseAt (c, c, { 5.0f, 5.0f }, { 5.0f, 5.0f }, false, {}); };
    const auto shows = [&] (const juce::String& text)
    { return orvelle::test::pumpUntil ([&] { return label.isVisible() && label.getText() == text; }); };
    const auto hidden = [&] { return orvelle::test::pumpUntil ([&] { return ! label.isVisible(); }); };

    // Without a sentence of its own the overlay leaves the bar alone.
    overlay.mouseEnter (at (overlay));
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (label.isVisible());

    const juce::String sentence = "Drag the flags to set where the sample plays and loops";
    overlay.setHelpText (sentence);
    overlay.mouseEnter (at (overlay));
    EXPECT_TRUE (shows (sentence));

    // Into a flag: the overlay's own leave, then the flag's entry, which the overlay also hears
    // as the flag's listener and must not answer with its own sentence.
    overlay.mouseExit (at (overlay));
    under = &overlay.endHandle;
    overlay.endHandle.mouseEnter (at (overlay.endHandle));
    overlay.mouseEnter (at (overlay.endHandle));
    EXPECT_TRUE (shows ("Choose where playback stops"));
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (label.getText(), "Choose where playback stops");

    // Back onto the wave, then out of it.
    overlay.endHandle.mouseExit (at (overlay.endHandle));
    overlay.mouseExit (at (overlay.endHandle));
    under = &overlay;
    overlay.mouseEnter (at (overlay));
    EXPECT_TRUE (shows (sentence));
    overlay.mouseExit (at (overlay));
    EXPECT_TRUE (hidden());
    help.componentUnderPointer = nullptr;
}

TEST_F (TimeHandle, StartFlagsPointRightWithTheDotNearTheFlatEdge)
{
    brc::SamplerTimeHandle start (engine(), brc::Palette::teal, true);
    brc::SamplerTimeHandle end (engine(), brc::Palette::teal, false);
    start.setSize (28, 30);
    end.setSize (28, 30);

    const auto sb = start.getFlag (true).getBounds();
    EXPECT_LT (start.getDotCentre().x, sb.getCentreX());
    EXPECT_GT (end.getDotCentre().x, end.getFlag (true).getBounds().getCentreX());
    EXPECT_NEAR (start.getDotCentre().x + end.getDotCentre().x, 28.0f, 0.01f) << "mirror images";

    // The tip of a start flag is at its right: the rightmost ink row sits mid-height.
    const auto img = orvelle::uitest::renderComponent (start, 28, 30);
    int tipY = -1;

    for (int x = 27; x >= 0 && tipY < 0; --x)
        for (int y = 0; y < 30; ++y)
            if (! orvelle::uitest::isNear (img.getPixelAt (x, y), juce::Colours::black, 60))
            {
                tipY = y;
                break;
            }

    EXPECT_NEAR (tipY, 15, 3);
}
} // namespace
