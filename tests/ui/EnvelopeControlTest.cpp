/*
 * Drives a four-stage envelope control against real engine parameters and checks both directions
 * between them. Parameter writes must move the handles and the curve, and handle drags must write
 * back with the control's own source tag. Mouse events are built by hand and passed straight to
 * the control's mouse methods, and the dot timer's callback is called directly, so outcomes don't
 * depend on a real pointer or on timing. The tests share the fixture's control, the four
 * parameters and the engine's undo history, which the setup resets first. Expected pixels come
 * from one fixed layout: a 12 pixel margin round a 400 by 200 plot cut into four segments.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/toolkit/controls/ADSRParamControl.h"

namespace
{
using namespace orvelle::uitest;

// Stages are numbered 1 to 4 (attack, decay, sustain, release) throughout, and 0 means no stage. A
// test that needs linked fields or missing parameters builds a second control on the same engine.
class EnvelopeControl : public EngineSuite
{
protected:
    void SetUp() override
    {
        // Gives each test the same starting values whatever the engine held before. An unknown id
        // ends the setup with a fatal failure, so googletest skips the test body and param() never
        // dereferences null.
        for (const auto* id : ids)
        {
            auto* p = engine().getParam (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueAndStore (p->getDefaultPlainValue(), brc::ParamChangeSource::storedValueChange);
        }

        // Cleared after the resets, because later checks on canUndo() and the undo description
        // must see only what a drag recorded.
        engine().getUndoManager().clearUndoHistory();
        control = std::make_unique<brc::ADSRParamControl> (engine(), juce::Colour (0xff00ccff), ids[0], ids[1], ids[2], ids[3],
                                                           "", "", "Synth-ADSR1", nullptr, nullptr, nullptr, nullptr);
        // 424 by 224 less 12 on each side leaves 400 by 200. A full time value is therefore 100
        // pixels wide, and a level of 0.25 lies 150 pixels below the top. Another size would
        // invalidate the coordinates in the tests.
        control->setBounds (0, 0, 424, 224);
    }

    void TearDown() override { control = nullptr; }

    // Takes the 1-based stage, the same number getHandle() takes, and maps it to the 0-based id
    // array.
    brc::AudioParam& param (int stage) { return *engine().getParam (ids[stage - 1]); }

    // Presses, drags and releases the left button on one handle. The target is in the control's
    // coordinates, so a test can name a plot position, even one outside the plot.
    void dragHandle (int stage, juce::Point<float> to)
    {
        auto& handle = control->getHandle (stage);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto t = juce::Time::getCurrentTime();
        const auto at = handle.getBounds().getCentre().toFloat();
        // The events name the handle as their component, so positions must be relative to it. The
        // handle's position is read again at each call because the drag itself moves the handle;
        // an offset taken once would be wrong for the release.
        const auto local = [&] (juce::Point<float> p) { return p - handle.getPosition().toFloat(); };
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        control->mouseDown ({ source, local (at), mods, 1, 0, 0, 0, 0, &handle, &handle, t, local (at), t, 1, false });
        control->mouseDrag ({ source, local (to), mods, 1, 0, 0, 0, 0, &handle, &handle, t, local (at), t, 1, true });
        control->mouseUp ({ source, local (to), {}, 1, 0, 0, 0, 0, &handle, &handle, t, local (at), t, 1, true });
    }

    // The order must follow the stage numbers, since param() and the constructor calls index into
    // it.
    const char* ids[4] { "Synth-ADSR1-Attack", "Synth-ADSR1-Decay", "Synth-ADSR1-Sustain", "Synth-ADSR1-Release" };
    std::unique_ptr<brc::ADSRParamControl> control;
};

TEST_F (EnvelopeControl, HandlesSitOnTheCornersOfTheParametersPositions)
{
    EXPECT_EQ (control->segmentWidth, 100);

    // Set from elsewhere (another control): attack and decay full, sustain 0.25, release 0.5.
    param (1).setValueAndStore (2.0f, brc::ParamChangeSource::control);
    param (2).setValueAndStore (10.0f, brc::ParamChangeSource::control);
    param (3).setValueAndStore (0.25f, brc::ParamChangeSource::control);
    // setValueAndStore() takes a plain value while the handle follows the 0 to 1 position, so the
    // midpoint is converted first.
    param (4).setValueAndStore (param (4).convertFrom0to1 (0.5f), brc::ParamChangeSource::control);

    // Full attack ends at 12 + 100 = 112, at the top of the plot.
    EXPECT_EQ (control->getHandle (1).getBounds().getCentre(), juce::Point<int> (112, 12));
    // Full decay adds another 100 pixels, and sustain 0.25 puts the corner at 12 + 0.75 * 200 =
    // 162.
    EXPECT_EQ (control->getHandle (2).getBounds().getCentre(), juce::Point<int> (212, 12 + 150));
    EXPECT_EQ (control->getHandle (3).getBounds().getCentre(), juce::Point<int> (312, 162));
    // The release starts at 312 and half of its segment is 50 pixels, giving 362; its end lies on
    // the baseline at 12 + 200 = 212.
    EXPECT_EQ (control->getHandle (4).getBounds().getCentre(), juce::Point<int> (362, 212));

    // The curve passes through the corners in the accent colour.
    for (auto& h : { 1, 2, 3, 4 })
        control->getHandle (h).setVisible (false);

    // Rendered with the handles hidden, so the sampled pixels belong to the curve and not to a
    // handle sitting on a corner.
    const auto image = renderComponent (*control, 424, 224);
    EXPECT_TRUE (isNear (image.getPixelAt (262, 162), juce::Colour (0xff00ccff), 30)); // the sustain plateau
    // The curve's starting corner, one row above the baseline. The attack climbs steeply here, and
    // the colour tolerance is wider than on the flat plateau.
    EXPECT_TRUE (isNear (image.getPixelAt (12, 211), juce::Colour (0xff00ccff), 60));
}

TEST_F (EnvelopeControl, DraggingWritesWithSourceSixAsOneNamedUndoStep)
{
    // Keeps the source of each change in order, so the test can tell who wrote the value as well
    // as what it became.
    struct Recorder : brc::AudioParam::Listener
    {
        void audioParamChanged (const juce::String&, int, float, int source) override { sources.push_back (source); }
        std::vector<int> sources;
    } recorder;
    param (3).addListener (&recorder);

    // y = 2 is above the plot's top at 12, so the level must clamp to 1 instead of overshooting.
    dragHandle (3, { 312.0f, 2.0f }); // above the plot
    EXPECT_FLOAT_EQ (param (3).getValue(), 1.0f);
    EXPECT_EQ (engine().getUndoManager().getUndoDescription(), "Sustain Value Drag");
    ASSERT_FALSE (recorder.sources.empty());
    EXPECT_EQ (recorder.sources.back(), brc::ParamChangeSource::envelopeControl);

    dragHandle (3, { 312.0f, 300.0f }); // below the plot
    EXPECT_FLOAT_EQ (param (3).getValue(), 0.0f);

    // Without a limit this would be (400 - 12) / 100 = 3.88; the value stops at 1 and the handle
    // at 112.
    dragHandle (1, { 400.0f, 12.0f }); // beyond a quarter of the plot
    EXPECT_FLOAT_EQ (param (1).getValue(), 1.0f);
    EXPECT_EQ (control->getHandle (1).getBounds().getCentre().x, 112);
    dragHandle (1, { -40.0f, 12.0f });
    EXPECT_FLOAT_EQ (param (1).getValue(), 0.0f);

    // The release segment starts at three quarters whatever attack and decay are.
    EXPECT_EQ (control->getHandle (3).getBounds().getCentre().x, 312);
    // The recorder lives on this function's stack while the parameter belongs to the engine, so it
    // has to leave the listener list before the function returns.
    param (3).removeListener (&recorder);
}

TEST_F (EnvelopeControl, ARightButtonDragChangesNothingAndItsOwnWritesDoNotMoveItAgain)
{
    const float before = param (1).getValue();
    auto& handle = control->getHandle (1);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> at (12.0f, 12.0f), to (90.0f, 12.0f);
    control->mouseDown ({ source, at, right, 1, 0, 0, 0, 0, &handle, &handle, t, at, t, 1, false });
    control->mouseDrag ({ source, to, right, 1, 0, 0, 0, 0, &handle, &handle, t, at, t, 1, true });
    control->mouseUp ({ source, to, {}, 1, 0, 0, 0, 0, &handle, &handle, t, at, t, 1, true });
    // An exact comparison, since no write at all may happen, not even one that rounds back to the
    // same value.
    EXPECT_EQ (param (1).getValue(), before);
    EXPECT_FLOAT_EQ (control->attack, before);
    // 0 means no handle is held, so the right press left no drag pending.
    EXPECT_EQ (control->dragHandle, 0);

    // A change carrying the control's own source is not taken up a second time; any other is.
    param (1).setValueAndStore (param (1).convertFrom0to1 (1.0f), brc::ParamChangeSource::envelopeControl);
    EXPECT_FLOAT_EQ (control->attack, before);
    // The parameter already holds this value from the write above. Only the source differs, so the
    // control must be notified even when a write leaves the value unchanged.
    param (1).setValueAndStore (param (1).convertFrom0to1 (1.0f), brc::ParamChangeSource::control);
    EXPECT_FLOAT_EQ (control->attack, 1.0f);
    EXPECT_EQ (control->getHandle (1).getBounds().getCentre().x, 112);
}

TEST_F (EnvelopeControl, HoveringALinkedFieldOrItsChildLightsTheMatchingHandle)
{
    // Declared before the control that receives their addresses, so they are destroyed after it.
    juce::Component attackField, sustainField, sustainCaption;
    sustainField.addAndMakeVisible (sustainCaption);
    brc::ADSRParamControl linked (engine(), juce::Colours::white, ids[0], ids[1], ids[2], ids[3], "", "", "Synth-ADSR1",
                                  &attackField, nullptr, &sustainField, nullptr);
    linked.setBounds (0, 0, 424, 224);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    // A buttonless event whose component is the hovered field. The control has to find the handle
    // from that component, or from its parent in the caption's case.
    const auto over = [&] (juce::Component& c) { return juce::MouseEvent (source, {}, {}, 1, 0, 0, 0, 0, &c, &c, t, {}, t, 0, false); };

    linked.mouseEnter (over (sustainCaption));
    EXPECT_TRUE (linked.getHandle (3).hover.rising);
    EXPECT_FALSE (linked.getHandle (1).hover.rising);
    linked.mouseExit (over (sustainCaption));
    EXPECT_FALSE (linked.getHandle (3).hover.rising);

    linked.mouseEnter (over (attackField));
    EXPECT_TRUE (linked.getHandle (1).hover.rising);
    EXPECT_FALSE (linked.getHandle (3).hover.rising);
}

TEST_F (EnvelopeControl, VoiceDotsFollowTheirEnvelopeAtEightyHertz)
{
    // The dots move at 80 Hz while the editor shows in a window, and not at all otherwise.
    EXPECT_FALSE (control->isTimerRunning());
    {
        orvelle::uitest::ignoreXErrors();
        juce::Component window;
        window.setSize (500, 300);
        auto* parent = control->getParentComponent();
        window.addAndMakeVisible (*control);
        window.addToDesktop (0);
        window.setVisible (true);
        // 1000 / 80 is 12.5, and the timer interval is a whole number of milliseconds, hence 12.
        EXPECT_EQ (control->getTimerInterval(), 12);
        window.removeChildComponent (control.get());
        EXPECT_FALSE (control->isTimerRunning());
        window.removeFromDesktop();

        if (parent != nullptr)
            parent->addAndMakeVisible (*control);
    }

    ASSERT_EQ (control->getNumDots(), 32);

    // Stands in for the engine's voices: given a voice index, it returns the stage and the current
    // level. Stage 0 is an idle voice.
    control->voiceState = [] (int voice) -> std::pair<int, float>
    {
        if (voice == 3) return { 2, 0.75f };  // decaying
        if (voice == 5) return { 4, 0.0f };   // level 0: no dot
        if (voice == 6) return { 1, 1.5f };   // above 1: no dot
        return { 0, 0.0f };
    };

    // Called by hand because the control is out of the window again and its timer is stopped.
    control->timerCallback();
    EXPECT_TRUE (control->getDot (3).isVisible());
    EXPECT_FALSE (control->getDot (5).isVisible());
    EXPECT_FALSE (control->getDot (6).isVisible());
    EXPECT_FALSE (control->getDot (0).isVisible());
    EXPECT_EQ (control->getDot (3).getBounds().getCentre(), control->pointOnEnvelope (0.75f, 2).roundToInt());
    // The height follows from the level alone: 0.75 lies a quarter of the way down, at 12 + 50 =
    // 62.
    EXPECT_EQ (control->getDot (3).getBounds().getCentre().y, 12 + juce::roundToInt (0.25f * 200.0f));

    // With sustain 0 the release lies on the baseline: a releasing voice sits at its start.
    param (3).setValueAndStore (0.0f, brc::ParamChangeSource::control);
    // Level 0.01 is above anything on a release that runs from 0 to 0, so no point of the line
    // matches it. The dot must still get a defined place, x = 312.
    control->voiceState = [] (int voice) -> std::pair<int, float> { return voice == 2 ? std::pair { 4, 0.01f } : std::pair { 0, 0.0f }; };
    control->timerCallback();
    EXPECT_TRUE (control->getDot (2).isVisible());
    EXPECT_EQ (control->getDot (2).getBounds().getCentre().x, 312);

    // The real voices of an idle engine show nothing.
    control->voiceState = nullptr;
    // A fresh control keeps its own way of reading voices, which the fixture's control had
    // replaced above.
    brc::ADSRParamControl real (engine(), juce::Colours::white, ids[0], ids[1], ids[2], ids[3], "", "", "Synth-ADSR1",
                                nullptr, nullptr, nullptr, nullptr);
    real.setBounds (0, 0, 424, 224);
    real.timerCallback();

    for (int v = 0; v < real.getNumDots(); ++v)
        EXPECT_FALSE (real.getDot (v).isVisible());
}

TEST_F (EnvelopeControl, MissingParametersAreSkipped)
{
    // Attack and sustain name no parameter; decay and release do.
    brc::ADSRParamControl partial (engine(), juce::Colours::white, "nope", ids[1], "nope", ids[3], "", "", "Synth-ADSR1",
                                   nullptr, nullptr, nullptr, nullptr);
    partial.setBounds (0, 0, 424, 224);
    // A drag with no press before it, on the control itself and not on a handle, must be harmless.
    partial.mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), { 50, 50 }, {}, 1, 0, 0, 0, 0, &partial,
                         &partial, juce::Time::getCurrentTime(), { 50, 50 }, juce::Time::getCurrentTime(), 1, true });

    float before[4];
    for (int stage = 1; stage <= 4; ++stage)
        before[stage - 1] = param (stage).getValue();

    // Moves by an offset in the handle's own coordinates. The offset isn't corrected for the
    // handle moving, so the checks below ask only whether a value changed, not what it became.
    auto drag = [&partial] (int stage, juce::Point<float> by)
    {
        auto& handle = partial.getHandle (stage);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto t = juce::Time::getCurrentTime();
        const auto at = handle.getLocalBounds().getCentre().toFloat();
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        partial.mouseDown ({ source, at, mods, 1, 0, 0, 0, 0, &handle, &handle, t, at, t, 1, false });
        partial.mouseDrag ({ source, at + by, mods, 1, 0, 0, 0, 0, &handle, &handle, t, at, t, 1, true });
        partial.mouseUp ({ source, at + by, {}, 1, 0, 0, 0, 0, &handle, &handle, t, at, t, 1, true });
    };

    // Drags on the handles without a parameter write nothing and open no undo step.
    drag (1, { 60.0f, 0.0f });
    drag (3, { 0.0f, 80.0f });
    // Holds only because the setup emptied the history and nothing has been recorded since.
    EXPECT_FALSE (engine().getUndoManager().canUndo());
    for (int stage = 1; stage <= 4; ++stage)
        EXPECT_EQ (param (stage).getValue(), before[stage - 1]) << "stage " << stage;

    // The decay's handle still drives its parameter, as one undo step.
    drag (2, { 50.0f, 0.0f });
    EXPECT_NE (param (2).getValue(), before[1]);
    EXPECT_EQ (param (1).getValue(), before[0]);
    EXPECT_EQ (param (3).getValue(), before[2]);
    EXPECT_TRUE (engine().getUndoManager().canUndo());

    // The envelope is drawn.
    EXPECT_FALSE (orvelle::uitest::inkBounds (renderComponent (partial, 424, 224), juce::Colours::black).isEmpty());
}
} // namespace
