/*
 * Drives the parameter-bound controls (knobs, sliders, number fields, switches, combo boxes,
 * labels and menus) against a live engine and checks both directions: what a control writes to its
 * parameter, and how it follows a write made elsewhere. Most tests share a fixture that puts the
 * attack parameter at its default and then empties the undo history, so undo checks start from
 * nothing. Input comes from hand-built mouse events, synchronous setValue calls or a window peer;
 * results are read from the parameter, recorded host gestures, the undo manager and rendered
 * pixels. Writes from the message thread reach controls at once, while writes from another thread
 * wait for the message loop, so the threaded tests pump it before reading.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/editor/EditorInterface.h"
#include "graph/Connection.h"
#include "graph/NodeManager.h"
#include "core/PropertyStorage.h"
#include "params/MacroManager.h"
#include "params/ModManager.h"
#include "params/ParameterManager.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/controls/ValueLabels.h"
#include "ui/toolkit/popups/MacroDot.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

const juce::String attackId { "Synth-ADSR1-Attack" };  // 0.001..2 s, skew 0.3, default 0.005
// Used where a menu must list modulation sources as well as macros; the attack's menu offers the
// macros alone.
const juce::String cutoffId { "Synth-AnalogFilter1-Cutoff" }; // modulatable
// A class local to a function can neither hold static data members nor use the function's own
// locals, so the stress test's slider subclass reports here. It is atomic because the increments
// it looks for would come from a second thread.
std::atomic<int> stressOffThread { 0 };

/** The editor as the controls see it: a main window and a help bar that records. */
struct TestEditor : juce::Component, brc::DetachedEditorInterface
{
    // The hover test relies on this size: its outside point (600, 500) is off the knob but still
    // within the window.
    TestEditor() { setSize (800, 600); }
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer. The text is copied, which lets the tests read it after the caller's buffer has
    // gone.
    void showHelpText (std::string_view text, bool) override { help = juce::String (text.data(), text.size()); }
    // An empty text stands for hidden help, which is what the tests check for.
    void hideHelpText (bool) override { help = {}; }
    juce::Component* getMainWindow() override { return this; }
    juce::String help;
};

/** Records what a parameter's listeners hear, and the host's gestures. */
struct ParamRecorder : brc::AudioParam::Listener
{
    explicit ParamRecorder (brc::AudioParam& p) : param (p)
    {
        // One recorder joins two lists. The first call is for changes together with their source;
        // the qualified one names the JUCE base class's own list, through which gestures are
        // reported.
        param.addListener (this);
        param.juce::AudioProcessorParameter::addListener (this);
    }

    ~ParamRecorder() override
    {
        // The parameter belongs to the engine and outlives the recorder, and JUCE's list keeps a
        // bare pointer, so a registration left behind would be called after the recorder is gone.
        param.juce::AudioProcessorParameter::removeListener (this);
        stopListeningToAllParams();
    }

    // One entry is added for each notification, so comparing with a one-element vector proves both
    // the source and that there was a single write.
    void audioParamChanged (const juce::String&, int, float, int source) override { sources.push_back (source); }
    // JUCE declares this pure virtual, so it has to exist; the other callback already covers value
    // changes.
    void parameterValueChanged (int, float) override {}
    // A complete gesture reads { true, false }. A nested or repeated one would lengthen the
    // vector, and an unfinished one would end in true.
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    brc::AudioParam& param;
    std::vector<int> sources;
    std::vector<bool> gestures;
};

// A test's local controls are destroyed before the fixture's members, so the editor reference they
// were given stays valid for their whole life. Controls that were added as children take
// themselves out of the editor when destroyed, as JUCE components do.
class ParamControls : public EngineSuite
{
protected:
    void SetUp() override
    {
        auto* p = engine().getParam (attackId);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why attack() can
        // dereference the pointer without a check.
        ASSERT_NE (p, nullptr);
        p->setValueAndStore (p->getDefaultPlainValue(), brc::ParamChangeSource::storedValueChange);
        // Cleared after the write above, so that nothing the reset may have recorded can pass for
        // an undo step of the test.
        engine().getUndoManager().clearUndoHistory();
    }

    brc::AudioParam& attack() { return *engine().getParam (attackId); }

    /** A synthetic drag on a slider from one point to another. */
    static void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        // The handlers are called directly rather than through a window, so no enter, exit or
        // hover state accompanies the drag. Tests that depend on the pointer being over a control
        // send events through a peer instead.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto t = juce::Time::getCurrentTime();
        // The button counts as held during the press and both moves; the release carries the keys
        // alone, as a real one would.
        const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        c.mouseDown ({ source, from, down, 1.0f, 0, 0, 0, 0, &c, &c, t, from, t, 1, false });
        // The drag passes through the midpoint so that the control sees two moves: from (30, 30)
        // to (30, 0) it goes by way of (30, 15). A control that opened an undo step or a gesture
        // per move would be caught by this. The press position stays at the start in each event,
        // so distances are measured from there.
        c.mouseDrag ({ source, (from + to) / 2.0f, down, 1.0f, 0, 0, 0, 0, &c, &c, t, from, t, 1, false });
        c.mouseDrag ({ source, to, down, 1.0f, 0, 0, 0, 0, &c, &c, t, from, t, 1, true });
        c.mouseUp ({ source, to, mods, 1.0f, 0, 0, 0, 0, &c, &c, t, from, t, 1, true });
    }

    TestEditor editor;
};

TEST_F (ParamControls, ADragIsOneUndoStepAndOneHostGesture)
{
    brc::ParamKnob knob (engine(), editor, attackId, Palette::accent, 2);
    knob.setBounds (0, 0, 60, 90);
    // Created after the knob, so whatever the knob does while binding is not recorded and the
    // vectors hold the drag alone.
    ParamRecorder recorder (attack());
    const auto before = attack().convertFrom0to1 (attack().getValue());

    drag (knob, { 30, 30 }, { 30, 0 }); // up raises the value
    const auto after = attack().convertFrom0to1 (attack().getValue());
    EXPECT_GT (after, before);
    EXPECT_FLOAT_EQ ((float) knob.getValue(), after);

    EXPECT_EQ (recorder.gestures, (std::vector<bool> { true, false }));
    // The loop below would pass without checking anything if the vector were empty, so an empty
    // one stops the test here.
    ASSERT_FALSE (recorder.sources.empty());

    for (const auto s : recorder.sources)
        EXPECT_EQ (s, brc::ParamChangeSource::control);

    auto& undo = engine().getUndoManager();
    // The description is the name of the transaction the drag opened, and it differs between kinds
    // of control.
    EXPECT_EQ (undo.getUndoDescription(), "ParamKnob Slider Drag");
    EXPECT_TRUE (undo.undo());
    EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), before, 1.0e-6f);
    // One undo emptied the history, so both moves of the drag went into a single transaction.
    EXPECT_FALSE (undo.canUndo());

    // The knob follows the undo (a stored-value change), on the message thread.
    EXPECT_NEAR ((float) knob.getValue(), before, 1.0e-6f);

    // A 60-pixel knob takes 120 pixels for the full range.
    EXPECT_EQ (knob.getMouseDragSensitivity(), 120);
}

TEST_F (ParamControls, EveryKindNamesItsDragTransaction)
{
    brc::ParamSlider slider (engine(), editor, attackId, Palette::accent);
    slider.setBounds (0, 0, 200, 60);
    // The slider is dragged sideways and the number field below upwards. Each description is read
    // straight after its own drag, because the undo manager reports the latest step and the second
    // drag covers up the first.
    drag (slider, { 100, 40 }, { 150, 40 });
    EXPECT_EQ (engine().getUndoManager().getUndoDescription(), "Param Slider Drag");

    brc::ParamNumberSlider number (engine(), editor, attackId, Palette::accent, 0);
    number.setBounds (0, 0, 80, 30);
    drag (number, { 40, 15 }, { 40, 5 });
    EXPECT_EQ (engine().getUndoManager().getUndoDescription(), "NumberParam Slider Drag");
    EXPECT_EQ (number.getMouseDragSensitivity(), 120);
}

TEST_F (ParamControls, DoubleClickAndAltClickReturnToTheDefault)
{
    brc::ParamKnob knob (engine(), editor, attackId, Palette::accent, 2);
    // Synchronous notification runs the write to the parameter before setValue returns, so the
    // next line can read it without running the message loop. Starting from 1.5 also makes a
    // return to 0.005 visible.
    knob.setValue (1.5, juce::sendNotificationSync);
    ASSERT_NEAR (attack().convertFrom0to1 (attack().getValue()), 1.5f, 1.0e-4f);

    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    // The return value is in plain units, here seconds, and not the 0..1 proportion.
    EXPECT_NEAR (knob.getDoubleClickReturnValue(), 0.005, 1.0e-6);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    const juce::Point<float> at (30, 30);
    knob.setBounds (0, 0, 60, 90);
    knob.mouseDoubleClick ({ source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &knob, &knob, t, at, t, 2, false });
    EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), 0.005f, 1.0e-5f);

    // A single click with Alt does the same; a plain click leaves the value.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    struct Case { const char* press; juce::ModifierKeys mods; float after; };
    for (const auto& c : { Case { "plain click", left, 1.5f }, Case { "Alt-click", altLeft, 0.005f } })
    {
        SCOPED_TRACE (c.press);
        // Both cases start again from 1.5. Without this the knob would still hold the default from
        // the double-click, and the Alt case would pass without doing anything.
        knob.setValue (1.5, juce::sendNotificationSync);
        knob.mouseDown ({ source, at, c.mods, 1.0f, 0, 0, 0, 0, &knob, &knob, t, at, t, 1, false });
        knob.mouseUp ({ source, at, c.mods.withoutMouseButtons(), 1.0f, 0, 0, 0, 0, &knob, &knob, t, at, t, 1, false });
        EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), c.after, 1.0e-4f);
        EXPECT_NEAR ((float) knob.getValue(), c.after, 1.0e-4f);
    }
}

TEST_F (ParamControls, EveryKindShowsItsCursorAndTheArrowWhileDisabled)
{
    using Cursor = juce::MouseCursor;
    // Case keeps a reference to one of these cursors, so they have to be declared before the array
    // and outlive it.
    const Cursor hand (Cursor::PointingHandCursor), upDown (Cursor::UpDownResizeCursor), arrow (Cursor::NormalCursor);
    const auto sustainId = "Synth-ADSR1-Sustain";

    // Holding the controls by their common base lets one loop check the cursor of five kinds that
    // have different constructors.
    struct Case { const char* kind; std::unique_ptr<brc::ParamControlBase> control; const Cursor& enabled; };
    Case cases[] = {
        { "knob", std::make_unique<brc::ParamKnob> (engine(), editor, attackId, Palette::accent, 2), hand },
        { "slider", std::make_unique<brc::ParamSlider> (engine(), editor, attackId, Palette::accent), hand },
        { "number field", std::make_unique<brc::ParamNumberSlider> (engine(), editor, attackId, Palette::accent, 0), upDown },
        { "stereo width", std::make_unique<brc::StereoParamControl> (engine(), editor, sustainId), upDown },
        { "compressor band", std::make_unique<brc::OTTCompParamSlider> (engine(), editor, sustainId, Palette::accent), hand },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        EXPECT_TRUE (c.control->getMouseCursor() == c.enabled);
        c.control->setEnabled (false);
        EXPECT_TRUE (c.control->getMouseCursor() == arrow);
        // Enabling again must bring back the kind's own cursor. A control that merely overwrote
        // its cursor with the arrow on disabling would pass the check above and fail the one
        // below.
        c.control->setEnabled (true);
        EXPECT_TRUE (c.control->getMouseCursor() == c.enabled);
    }
}

TEST_F (ParamControls, TypedValuesGoThroughTheParametersOwnTextAndRange)
{
    brc::ParamSlider slider (engine(), editor, attackId, Palette::accent);
    ParamRecorder recorder (attack());
    auto& label = slider.valueLabel;

    // The attack's text reads milliseconds and seconds; 250 ms is 0.25 in the plain range.
    label.setText ("250 ms", juce::sendNotificationSync);
    // The text goes through the parameter's parser: "250 ms" becomes 0.25 s, which is stored as a
    // proportion of about (0.249 / 1.999)^0.3 = 0.535 and converted back here.
    EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), 0.25f, 1.0e-3f);
    // After the entry the label shows the parameter's own wording of the stored value, whatever
    // form was typed.
    EXPECT_EQ (label.getText(), attack().getText (attack().getValue(), 0));
    // A typed entry has its own source, distinct from a drag's, and causes exactly one
    // notification, wrapped in one gesture.
    EXPECT_EQ (recorder.sources, (std::vector<int> { brc::ParamChangeSource::typedValue }));
    EXPECT_EQ (recorder.gestures, (std::vector<bool> { true, false }));
    EXPECT_NEAR (slider.getValue(), 0.25, 1.0e-3);

    // Out of range: clamped by the parameter's own range.
    label.setText ("10 s", juce::sendNotificationSync);
    EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), 2.0f, 1.0e-4f);

    // Typing leaves an undo step just as dragging does; SetUp emptied the history, so the step
    // found here comes from these entries.
    EXPECT_TRUE (engine().getUndoManager().canUndo());
}

TEST_F (ParamControls, NamedValueLabelsReadANumberTypedWithOrWithoutTheName)
{
    // The editor opens with the whole "Name: value" text selected, so a typed number usually
    // replaces the name too.
    brc::ParamValueLabel label (engine(), attackId, true);
    // The second half of the test repeats the entries on an ordinary label that an attachment ties
    // to the parameter. The label is declared first so that the attachment is destroyed before it.
    juce::Label plain;
    brc::LabelParameterAttachment attachment (attack(), plain, true, nullptr);
    // Checked before the name is cut out, because upToFirstOccurrenceOf returns the whole text
    // when the separator does not occur, and the later comparisons would then be built on a wrong
    // name.
    ASSERT_TRUE (label.getText().contains (": "));
    const auto name = label.getText().upToFirstOccurrenceOf (": ", false, false);

    struct Case { juce::String typed; float plain; };
    // The three forms are the label's own name, a bare value and some other name before the colon.
    // The last one shows that the name is dropped without being compared.
    const Case cases[] = { { name + ": 250 ms", 0.25f }, { "400 ms", 0.4f }, { "Anything: 0.1 s", 0.1f } };

    for (const auto& c : cases)
    {
        label.setText (c.typed, juce::sendNotificationSync);
        EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), c.plain, 2.0e-3f) << c.typed;
        // However the value was typed, the label puts the name back in front of it.
        EXPECT_EQ (label.getText(), name + ": " + attack().getText (attack().getValue(), 0)) << c.typed;
    }

    // The first loop ended at 0.1 s and this one begins with 250 ms, so each entry changes the
    // value and none can pass on what the previous one left.
    for (const auto& c : cases)
    {
        plain.setText (c.typed, juce::sendNotificationSync);
        EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), c.plain, 2.0e-3f) << "attachment: " << c.typed;
    }

    // A parameter change rewrites the text without writing the parameter back.
    ParamRecorder recorder (attack());
    attack().setValueWithSource (attack().convertTo0to1 (1.0f), brc::ParamChangeSource::macro);
    // Both labels have rewritten their text by now. Had either written the value back to the
    // parameter, a second entry would stand beside the macro's.
    EXPECT_EQ (recorder.sources, (std::vector<int> { brc::ParamChangeSource::macro }));
    EXPECT_EQ (label.getText(), name + ": " + attack().getText (attack().getValue(), 0));
    EXPECT_EQ (plain.getText(), attack().getText (attack().getValue(), 0));
}

TEST_F (ParamControls, TwoControlsOnOneParameterFollowEachOther)
{
    brc::ParamKnob a (engine(), editor, attackId, Palette::accent, 2);
    brc::ParamSlider b (engine(), editor, attackId, Palette::accent);

    // The change travels from one control to the parameter and from there to the other control. On
    // the message thread this is complete when setValue returns, so no pumping is needed before
    // the check.
    a.setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (b.getValue(), 0.8, 1.0e-6);
    b.setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (a.getValue(), 0.3, 1.0e-6);
    // getFloatValue reads the leading number and ignores the unit, so the label's text is compared
    // in milliseconds: 0.3 s gives 300.
    EXPECT_NEAR (b.valueLabel.getText().getFloatValue(), 300.0f, 1.0f); // "300 ms" follows too
}

TEST_F (ParamControls, ParameterChangesFromOtherThreadsArriveOnTheMessageThreadCoalesced)
{
    // Overrides the hook that runs when a parameter change reaches the control and counts the
    // calls, noting those made off the message thread. Plain integers suffice because they are
    // read after the host thread has been joined.
    struct Watched : brc::ParamKnob
    {
        using ParamKnob::ParamKnob;
        void valueUpdatedFromParameter() override
        {
            ++updates;
            offThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        }
        int updates = 0, offThread = 0;
    } knob (engine(), editor, attackId, Palette::accent, 2);

    // The writes climb from 0.005 to 1.0 as proportions, so the last one stands for the top of the
    // range, 2 s.
    std::thread host ([this]
    {
        for (int i = 1; i <= 200; ++i)
            attack().setValueWithSource ((float) i / 200.0f, brc::ParamChangeSource::macro);
    });
    host.join();

    // The test itself runs on the message thread, which was blocked in join() and has delivered
    // nothing yet. A count above zero here would mean that the hook ran on the host's thread.
    EXPECT_EQ (knob.updates, 0); // nothing touched the slider on the host's thread
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return knob.updates > 0; }));
    // Runs on a little after the first update so that late deliveries are counted as well before
    // the totals are checked.
    orvelle::test::runTimersFor (50);
    EXPECT_EQ (knob.offThread, 0);
    EXPECT_LT (knob.updates, 200); // coalesced
    // Coalescing may drop values in between but not the last one: the knob ends at 2.0, the value
    // of the 200th write.
    EXPECT_NEAR (knob.getValue(), 2.0, 1.0e-4);
}

TEST_F (ParamControls, AControlForAnUnknownIdDoesNothingAnywhere)
{
    brc::ParamKnob knob (engine(), editor, "No-Such-Param", Palette::accent, 2);
    brc::ParamSlider slider (engine(), editor, "No-Such-Param", Palette::accent);
    EXPECT_FALSE (knob.isBound());
    EXPECT_EQ (knob.getMacroDot(), nullptr);

    knob.setBounds (0, 0, 60, 90);
    // From here on each way into a control is tried without a parameter behind it: dragging, the
    // menu, typing, a macro message and a drop. The checks at the end look for traces of them all
    // together.
    drag (knob, { 30, 30 }, { 30, 0 });
    knob.showParamPopMenu();
    EXPECT_EQ (knob.getParamMenu(), nullptr);
    slider.valueLabel.setText ("12", juce::sendNotificationSync);
    knob.messageReceived (brc::Message (juce::ValueTree ("MESSAGE").setProperty ("messageID", "MacroDragStart", nullptr)));
    const juce::DragAndDropTarget::SourceDetails macro (juce::var ("macroA"), nullptr, {});
    EXPECT_FALSE (knob.isInterestedInDragSource (macro));
    knob.itemDragEnter (macro);
    // The drop is delivered although the knob has just declined it, so the handler has to cope
    // with an unbound control by itself and cannot rely on the question having been asked.
    knob.itemDropped (macro); // as if juce delivered it anyway: nothing mapped, no brackets left
    EXPECT_FALSE (knob.highlighted);
    EXPECT_FALSE (engine().getMacroManager().hasMapping ("No-Such-Param", "macroA"));
    // The history was empty at the start, so this shows that neither the drag, the typed text nor
    // the drop opened an undo step.
    EXPECT_FALSE (engine().getUndoManager().canUndo());
    (void) renderComponent (knob, 60, 90);

    // An unbound number field has no value text to show (the slider's own would read
    // "0.0000000") and no name for a caption: it paints nothing, whatever its style.
    for (int style = 0; style <= 3; ++style)
    {
        SCOPED_TRACE ("style " + juce::String (style));
        // Rendered on a plain background so that any ink stands out; an empty rectangle from
        // inkBounds means that no pixel differs from the background by more than the tolerance.
        brc::ParamNumberSlider field (engine(), editor, "No-Such-Param", Palette::accent, style);
        EXPECT_EQ (orvelle::uitest::inkBounds (renderComponent (field, 140, 60, Palette::background), Palette::background, 2),
                   juce::Rectangle<int>());
    }

    brc::ToggleButtonSwitch notBool (engine(), attackId, "x", 0); // not a boolean parameter
    EXPECT_FALSE (notBool.isBound());
    // triggerClick posts the click as a message rather than running it, so the timers line after
    // it is what lets the click arrive.
    notBool.triggerClick();
    orvelle::test::runTimersFor (5);
}

TEST_F (ParamControls, MacroIdsNeverRegisterWithTheMacroManager)
{
    // Counts the broadcast messages that reach a knob and passes them on, so the knob still
    // behaves as usual.
    struct Counting : brc::ParamKnob
    {
        using ParamKnob::ParamKnob;
        void messageReceived (const brc::Message& m) override { ++received; ParamKnob::messageReceived (m); }
        int received = 0;
    };

    const auto send = [this]
    {
        juce::ValueTree tree ("MESSAGE");
        tree.setProperty ("messageID", "MacroDragEnd", nullptr);
        // Sent synchronously, so the counters can be read as soon as the call returns.
        engine().getMacroManager().sendMessage (new brc::Message (tree), brc::MessageBroadcaster::sendNow);
    };

    {
        // This knob edits a macro itself, and so has no use for messages about mapping macros. The
        // second knob, on an ordinary parameter, proves that the message was really sent.
        Counting macroKnob (engine(), editor, "macroA", Palette::accent, 1);
        Counting other (engine(), editor, attackId, Palette::accent, 1);
        send();
        EXPECT_EQ (macroKnob.received, 0);
        EXPECT_EQ (other.received, 1);
    }

    // There is no value to compare here. A registration that outlived its knob would make this
    // call reach a destroyed object, so the check is that the broadcast comes back.
    send(); // both gone: nothing is reached
}

//==============================================================================
TEST_F (ParamControls, KnobArcIsAccentUpToTheValueAngleAndGreysOutWithTheFade)
{
    brc::ParamKnob knob (engine(), editor, attackId, juce::Colour (0xffff0000), 0);
    knob.setBounds (0, 0, 96, 96);
    knob.setValue (1.0, juce::dontSendNotification); // a proportion of about 0.81 with the skew

    // The sample points are computed from the knob's own geometry, so the test does not depend on
    // fixed pixel positions for the arc.
    const auto angle = knob.getValueAngle();
    const auto d = knob.getDiameter(), t = knob.getRingThickness();
    // The radius of the middle of the ring: half the diameter less half the ring's thickness.
    // Sampling there keeps clear of the antialiased edges.
    const auto r = d / 2.0f - t / 2.0f;
    // Angles run clockwise from the top, as in JUCE's rotary sliders, hence sine for x and a
    // subtracted cosine for y. Angle 0 gives (48, 48 - r) and a quarter turn gives (48 + r, 48).
    const auto at = [&] (float a) { return juce::Point<float> (48.0f + r * std::sin (a), 48.0f - r * std::cos (a)).toInt(); };

    auto image = renderComponent (knob, 96, 96);
    const auto start = knob.getRotaryParameters().startAngleRadians;
    // The samples lie just short of the value, near the start of the arc and just past the value.
    // The last uses a wide tolerance, because there the colour must not even be close to the
    // accent.
    EXPECT_TRUE (isNear (image.getPixelAt (at (angle - 0.1f).x, at (angle - 0.1f).y), juce::Colour (0xffff0000), 12));
    EXPECT_TRUE (isNear (image.getPixelAt (at (start + 0.2f).x, at (start + 0.2f).y), juce::Colour (0xffff0000), 12));
    EXPECT_FALSE (isNear (image.getPixelAt (at (angle + 0.15f).x, at (angle + 0.15f).y), juce::Colour (0xffff0000), 80));

    // The image is rendered again without running the message loop, so the greyed look has to be
    // in place when this call returns.
    knob.fadeIn (false);
    image = renderComponent (knob, 96, 96);
    EXPECT_TRUE (isNear (image.getPixelAt (at (angle - 0.1f).x, at (angle - 0.1f).y), Palette::control, 6));
}

TEST_F (ParamControls, SliderFillRunsFromTheStartOrFromTheCentre)
{
    brc::ParamSlider slider (engine(), editor, attackId, juce::Colour (0xff00ff00));
    slider.setBounds (0, 0, 200, 60);

    // The 44-pixel block is centred: caption row at 8, track row at 28; the handle travels 12..188.
    EXPECT_EQ (slider.trackArea, juce::Rectangle<float> (12, 28, 176, 24));
    slider.setValue (slider.proportionOfLengthToValue (0.0), juce::dontSendNotification);
    // The value was set without notification, so nothing has told the control to lay itself out
    // again; calling the hook by hand moves the handle.
    slider.valueUpdatedFromParameter();
    EXPECT_EQ (slider.handle.getBounds().getCentre(), juce::Point<int> (12, 40));
    EXPECT_FLOAT_EQ (slider.getFillBounds().getWidth(), 0.0f);

    slider.setValue (slider.proportionOfLengthToValue (1.0), juce::dontSendNotification);
    slider.valueUpdatedFromParameter();
    EXPECT_EQ (slider.handle.getBounds().getCentre(), juce::Point<int> (188, 40));
    // The bar reaches 7 pixels beyond the handle's travel at both ends, so a full fill runs from 5
    // to 195 while the handle's centre stops at 188.
    EXPECT_EQ (slider.getFillBounds(), juce::Rectangle<float> (5, 38, 190, 4));

    slider.setValue (slider.proportionOfLengthToValue (0.25), juce::dontSendNotification);
    // Hidden so that the sampled pixels show the bar and not the handle on top of it.
    slider.handle.setVisible (false);
    auto image = renderComponent (slider, 200, 60);
    // At a quarter the fill ends at 5 + 0.25 * 190 = 52.5, so x = 30 is filled and x = 80 is not.
    EXPECT_TRUE (isNear (image.getPixelAt (30, 40), juce::Colour (0xff00ff00), 20));
    EXPECT_FALSE (isNear (image.getPixelAt (80, 40), juce::Colour (0xff00ff00), 60));

    slider.fillFromCentre = true;
    // Measured from the centre, the same value fills from 52.5 to 100, which is 47.5 wide. The two
    // samples below therefore swap their results.
    EXPECT_EQ (slider.getFillBounds(), juce::Rectangle<float> (52.5f, 38, 47.5f, 4));
    image = renderComponent (slider, 200, 60);
    EXPECT_FALSE (isNear (image.getPixelAt (30, 40), juce::Colour (0xff00ff00), 60));
    EXPECT_TRUE (isNear (image.getPixelAt (80, 40), juce::Colour (0xff00ff00), 20));
}

//==============================================================================
TEST_F (ParamControls, TheMenuListsModulationsAndMacrosAndItsEntriesChangeThem)
{
    brc::ParamPopMenu menu (engine(), cutoffId, nullptr);
    auto entries = menu.describe();
    // Five covers the two headings, the separator and the two macros. The check also protects the
    // indexing below, which counts from the end because the number of modulation sources in
    // between depends on the engine.
    ASSERT_GE (entries.size(), 5);
    EXPECT_EQ (entries[0], "Modulations");
    EXPECT_TRUE (entries.contains ("---"));
    EXPECT_EQ (entries[entries.size() - 3], "Macros");
    EXPECT_EQ (entries[entries.size() - 2], "Macro A");
    EXPECT_EQ (entries[entries.size() - 1], "Macro B");

    // Every modulation source of the engine is listed, in source order.
    const auto records = brc::getModulationsFor (engine(), cutoffId);
    EXPECT_EQ ((int) records.size(), (int) engine().getModManager().getSources().size());

    // Macros: choosing maps, the next update shows it ticked, choosing again unmaps.
    ASSERT_TRUE (menu.choose ("Macro B"));
    EXPECT_TRUE (engine().getMacroManager().hasMapping (cutoffId, "macroB"));
    // The texts come from the last update, so after a change the menu has to be updated before the
    // entry can be found under its new name with "[remove]".
    menu.update();
    EXPECT_TRUE (menu.describe().contains ("Macro B [remove]"));
    ASSERT_TRUE (menu.choose ("Macro B [remove]"));
    EXPECT_FALSE (engine().getMacroManager().hasMapping (cutoffId, "macroB"));

    // The other macro's entry, chosen while one macro drives the parameter, hands it over.
    ASSERT_TRUE (menu.choose ("Macro A"));
    // Without this update the menu would still describe the state before Macro A was mapped.
    menu.update();
    ASSERT_TRUE (menu.choose ("Macro B"));
    EXPECT_TRUE (engine().getMacroManager().hasMapping (cutoffId, "macroB"));
    // A parameter has at most one macro here: choosing B while A is mapped removes A's mapping as
    // well as adding B's.
    EXPECT_FALSE (engine().getMacroManager().hasMapping (cutoffId, "macroA"));
    menu.update();
    EXPECT_TRUE (menu.describe().contains ("Macro A"));
    EXPECT_TRUE (menu.describe().contains ("Macro B [remove]"));
    ASSERT_TRUE (menu.choose ("Macro B [remove]"));
    menu.update();

    // A modulation: choosing connects the source to the parameter's modulation input.
    const auto& first = records.front();
    // The graph has connections of its own, so the test compares with the count before the change:
    // one more after connecting, the same again after removing.
    const auto connectionsBefore = engine().getNodeManager().getConnectionList().size();
    ASSERT_TRUE (menu.choose (first.name));
    EXPECT_EQ (engine().getNodeManager().getConnectionList().size(), connectionsBefore + 1);
    menu.update();
    EXPECT_TRUE (menu.describe().contains (first.name + " [remove]"));
    ASSERT_TRUE (menu.choose (first.name + " [remove]"));
    EXPECT_EQ (engine().getNodeManager().getConnectionList().size(), connectionsBefore);
}

TEST_F (ParamControls, NonModulatableOrUnknownParametersOfferOnlyTheMacros)
{
    // Two different reasons lead to the same short menu: the attack exists but takes no
    // modulation, and the other id names no parameter.
    for (const auto& id : { attackId, juce::String ("No-Such-Param") })
    {
        brc::ParamPopMenu menu (engine(), id, nullptr);
        EXPECT_EQ (menu.describe(), (juce::StringArray { "Macros", "Macro A", "Macro B" })) << id;
    }

    brc::ParamPopMenu unknown (engine(), "No-Such-Param", nullptr);
    // The result is ignored on purpose. The entry is offered even for an unknown id, and what
    // counts is that choosing it creates no mapping.
    unknown.choose ("Macro A");
    EXPECT_FALSE (engine().getMacroManager().hasMapping ("No-Such-Param", "macroA"));
    // The last part of the id has its first letter lowered and gains "ModIn", while the parts
    // before it stay as they are. An id without dashes is treated as one such part.
    EXPECT_EQ (brc::toModInputId ("Synth-AnalogFilter1-Cutoff"), "Synth-AnalogFilter1-cutoffModIn");
    EXPECT_EQ (brc::toModInputId ("gain"), "gainModIn");
}

TEST_F (ParamControls, HelpMenuLinksGoThroughTheInjectableOpener)
{
    juce::StringArray opened;
    // The previous opener is kept because it has to be put back before the test ends: this one
    // refers to the local array, which dies with the test.
    const auto previous = brc::HelpMenu::setUrlOpener ([&] (const juce::URL& url) { opened.add (url.toString (false)); return true; });
    const auto guide = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("guide", ".md");
    ASSERT_TRUE (guide.replaceWithText ("guide"));
    // The locator holds its own copy of the file object, so it does not depend on the local
    // variable. The guide is a real temporary file under an unused name, deleted at the end.
    const auto previousLocator = brc::HelpMenu::setGuideLocator ([guide] { return guide; });

    auto& storage = engine().getPropertyStorage();
    // Switched on first so that the toggle further down has a definite direction, from on to off.
    storage.setValue (brc::PropertyStorage::helpTipsEnabled, true);
    brc::HelpMenu::handleResult (3, storage);
    brc::HelpMenu::handleResult (4, storage);
    brc::HelpMenu::handleResult (9, storage);
    const auto address = juce::URL (guide).toString (false);
    // The comparison is exact: three results were handled and the guide was opened twice, so one
    // of them opened nothing.
    EXPECT_EQ (opened, (juce::StringArray { address, address }));

    brc::HelpMenu::handleResult (5, storage);
    // The fallback passed here is true, so the check succeeds only if false was really stored and
    // not if the property were simply absent.
    EXPECT_FALSE ((bool) storage.getValue (brc::PropertyStorage::helpTipsEnabled, true));
    brc::HelpMenu::setUrlOpener (previous);
    brc::HelpMenu::setGuideLocator (previousLocator);
    guide.deleteFile();
}

//==============================================================================
TEST_F (ParamControls, MacroDotLetters)
{
    // A dot on a macro's own id shows that macro's letter without any mapping. A dot on an
    // ordinary parameter shows the letter of the macro mapped to it, or nothing.
    brc::MacroDot own (engine(), "macroB", &editor);
    own.refreshMacroLetter();
    EXPECT_EQ (own.getLetter(), "B");

    brc::MacroDot dot (engine(), cutoffId, &editor);
    dot.refreshMacroLetter();
    EXPECT_EQ (dot.getLetter(), "");
    engine().getMacroManager().addMapping (cutoffId, "macroA");
    // The mapping was made directly in the manager, so the letter is refreshed by hand before it
    // is read.
    dot.refreshMacroLetter();
    EXPECT_EQ (dot.getLetter(), "A");
    engine().getMacroManager().removeMapping (cutoffId, "macroA");
}

TEST_F (ParamControls, CaptionsComeFromTheParameterName)
{
    EXPECT_EQ (brc::shortNameFromParamName ("Filter|Cutoff"), "Cutoff");
    // The text after the bar is taken as it stands, including a leading space. A name without a
    // bar gives an empty caption, and an empty name gives "N/A".
    EXPECT_EQ (brc::shortNameFromParamName ("Filter | Cutoff"), " Cutoff");
    EXPECT_EQ (brc::shortNameFromParamName ("Cutoff"), "");
    EXPECT_EQ (brc::shortNameFromParamName (""), "N/A");
    EXPECT_EQ (brc::makeParamID ("Synth-Lfo1", "rate"), "Synth-Lfo1-Rate");
    EXPECT_EQ (brc::StereoParamControl::widthText (0.0f), "Off");
    EXPECT_EQ (brc::StereoParamControl::widthText (1.0f), "100 %");
    // The width is shown as a rounded percentage, 50.4 becoming 50. Zero is a word of its own,
    // "Off", rather than "0 %".
    EXPECT_EQ (brc::StereoParamControl::widthText (0.504f), "50 %");
}

TEST_F (ParamControls, SwitchesAndCombosFollowTheirParameterBothWays)
{
    auto* on = engine().getParam ("Synth-Engines1-On");
    auto* selected = engine().getParam ("Synth-Engines1-Selected");
    ASSERT_NE (on, nullptr);
    ASSERT_NE (selected, nullptr);

    brc::ToggleButtonSwitch toggle (engine(), "Synth-Engines1-On", "Layer", 0);
    ASSERT_TRUE (toggle.isBound());
    const bool before = on->getValue() >= 0.5f;
    toggle.triggerClick();
    orvelle::test::runTimersFor (5);
    // Compared with the state found at the start and not with a fixed one, so the test works
    // whichever way the parameter was set.
    EXPECT_EQ (on->getValue() >= 0.5f, ! before);

    on->setValueAndStore (before ? 1.0f : 0.0f, brc::ParamChangeSource::control); // another control's write
    // The write above returned the parameter to its first state without touching the switch, so
    // the switch must have followed by listening.
    EXPECT_EQ (toggle.getToggleState(), before);

    brc::ParamComboBox combo (engine(), "Synth-Engines1-Selected");
    ASSERT_EQ (combo.comboBox.getNumItems(), 4);
    combo.comboBox.setSelectedItemIndex (2, juce::sendNotificationSync);
    // Four items share the range 0..1 evenly, so index 2 lies at 2 / (4 - 1). In the other
    // direction the top of the range selects index 3.
    EXPECT_NEAR (selected->getValue(), 2.0f / 3.0f, 1.0e-5f);
    selected->setValueAndStore (selected->convertFrom0to1 (1.0f), brc::ParamChangeSource::control);
    EXPECT_EQ (combo.comboBox.getSelectedItemIndex(), 3);

    // Greyed out with its section: text and arrow turn control.
    combo.alpha = 1.0f;
    // An alpha of 1 means fully greyed out. The field is set directly, so the handler has to be
    // called for the colours to follow.
    combo.onAlphaChanged();
    EXPECT_EQ (combo.comboBox.findColour (juce::ComboBox::textColourId), Palette::control);
}

TEST_F (ParamControls, ComboCaptionsSitAboveTheBoxOpenTheListAndFade)
{
    // A press on the caption opens the list, as a press on the box does.
    ignoreXErrors();
    TestEditor window;
    // The window is declared before the box so that the box is destroyed first and leaves a parent
    // that still exists.
    brc::ComboBox plain (engine());
    plain.comboBox.addItemList ({ "Chords", "Notes" }, 1);
    plain.comboBox.setSelectedId (1, juce::dontSendNotification);
    plain.setCaption ("Play mode");
    plain.setBounds (10, 10, 200, 70);
    window.addAndMakeVisible (plain);
    window.addToDesktop (0);
    window.setVisible (true);

    ASSERT_GE ((float) plain.comboBox.getY(), plain.captionArea.getBottom());
    ASSERT_LE (plain.comboBox.getBottom(), plain.getHeight());
    click (plain, plain.captionArea.getCentre());
    // The list opens through the message loop, so the test waits for it instead of looking at
    // once. The same goes for closing it, which must finish before the window leaves the desktop.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&plain] { return plain.comboBox.isPopupActive(); }));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&plain] { return ! plain.comboBox.isPopupActive(); }));
    window.removeFromDesktop();

    // The caption is dim at rest and turns control when the box is greyed out.
    const auto area = plain.captionArea.toNearestInt();
    auto image = renderComponent (plain, 200, 70);
    // Glyph edges are blended with the background, so pixels near the colour are counted rather
    // than looked up at a fixed position.
    EXPECT_GT (countNear (image, area, Palette::textDim, 40), 0);
    plain.alpha = 1.0f;
    plain.onAlphaChanged();
    image = renderComponent (plain, 200, 70);
    EXPECT_EQ (countNear (image, area, Palette::textDim, 40), 0);
    EXPECT_GT (countNear (image, area, Palette::control, 40), 0);

    // A bound box with its caption shown: the parameter's short name above the box in every
    // layout style, the caret after the caption's text, nothing drawn outside the control.
    for (int style : { 0, 1, 2, 7 })
    {
        SCOPED_TRACE (style);
        brc::ParamComboBox bound (engine(), "Synth-Engines1-Selected", style);
        bound.showCaption = true;
        bound.showArrow = true;
        bound.setBounds (0, 0, 220, 80);
        EXPECT_EQ (bound.getCaptionText(), brc::shortNameFromParamName (engine().getParam ("Synth-Engines1-Selected")->getName (1024)));
        EXPECT_TRUE (bound.getCaptionText().isNotEmpty());
        EXPECT_GE ((float) bound.comboBox.getY(), bound.captionArea.getBottom());
        EXPECT_LE (bound.comboBox.getBottom(), bound.getHeight());
        EXPECT_GE (bound.captionArea.getY(), 0.0f);

        const auto shot = renderComponent (bound, 220, 80, Palette::background);
        const auto caption = bound.captionArea.toNearestInt();
        const auto arrow = bound.getArrowArea().toNearestInt();
        // Only the part of the caption to the left of the caret is searched. The clipped image
        // starts at x = 0, so the ink is in the caption's coordinates, and the comparison below
        // subtracts the caption's left edge from the caret's to match.
        const auto textInk = inkBounds (shot.getClippedImage (caption.withRight (arrow.getX())), Palette::background);
        EXPECT_FALSE (textInk.isEmpty());
        EXPECT_GT (countNotNear (shot, arrow, Palette::background, 24), 0);
        EXPECT_LT (textInk.getRight(), arrow.getX() - caption.getX());
    }

    // The style that adds height to the box gives it 16 pixels more.
    brc::ParamComboBox flat (engine(), "Synth-Engines1-Selected", 0), tall (engine(), "Synth-Engines1-Selected", 1);
    // The two boxes differ in nothing but their style, so the difference in height can come from
    // nowhere else.
    for (auto* b : { &flat, &tall })
    {
        b->showCaption = true;
        b->setBounds (0, 0, 220, 80);
    }
    EXPECT_EQ (tall.comboBox.getHeight() - flat.comboBox.getHeight(), 16);

    // Without a caption the box is the whole control.
    brc::ParamComboBox bare (engine(), "Synth-Engines1-Selected");
    bare.setBounds (0, 0, 150, 30);
    EXPECT_EQ (bare.comboBox.getBounds(), bare.getLocalBounds());
}

TEST_F (ParamControls, OnOffButtonsAndTheirUndoSteps)
{
    auto* on = engine().getParam ("Synth-Engines1-On");
    auto& undo = engine().getUndoManager();
    // The parameter starts from a known off state, and the history is emptied afterwards so that
    // this write cannot be taken for the button's step.
    on->setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);
    undo.clearUndoHistory();

    brc::ParamRoundedButton text (engine(), "Synth-Engines1-On", "Layer");
    ASSERT_TRUE (text.isBound());
    text.triggerClick();
    orvelle::test::runTimersFor (5);
    EXPECT_EQ (on->getValue(), 1.0f);
    EXPECT_EQ (undo.getUndoDescription(), "Button Clicked");

    brc::ParamIconToggle icon (engine(), "Synth-Engines1-On");
    EXPECT_TRUE (icon.getToggleState());
    EXPECT_EQ (icon.getButtonText(), juce::String()); // an icon button: no text to draw beside the icon
    // A named step goes in first. The description checked after the click then shows that the icon
    // toggle does not label its step as the text button does.
    undo.beginNewTransaction ("Before");
    icon.triggerClick();
    orvelle::test::runTimersFor (5);
    EXPECT_EQ (on->getValue(), 0.0f);
    EXPECT_NE (undo.getUndoDescription(), "Button Clicked");
    EXPECT_FALSE (text.getToggleState()); // the other button follows

    // Under the pointer the toggle's own help text follows the button's; leaving hides it.
    editor.addAndMakeVisible (icon);
    // The button was given the engine but no editor, so it is made a child of one before its help
    // text is tested.
    icon.setBounds (0, 0, 40, 40);
    icon.helpText = "Button help";
    icon.toggleHelpText = "Toggle help";
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent over (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f }, {}, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &icon, &icon, now, { 20.0f, 20.0f }, now, 0, false);
    icon.mouseEnter (over);
    // The editor keeps the last text it was given, so this also checks that the toggle's text
    // comes after the button's.
    EXPECT_EQ (editor.help, "Toggle help");
    icon.mouseExit (over);
    EXPECT_EQ (editor.help, "");
    editor.removeChildComponent (&icon);

    // An id that names no on/off parameter toggles visually and writes nothing.
    const auto attackBefore = attack().getValue();
    brc::ParamIconToggle stray (engine(), attackId);
    // The attack exists but is not an on/off parameter, so the button stays unbound. It still
    // flips its own state when clicked, and the parameter is compared before and after.
    EXPECT_FALSE (stray.isBound());
    stray.triggerClick();
    orvelle::test::runTimersFor (5);
    EXPECT_TRUE (stray.getToggleState());
    EXPECT_EQ (attack().getValue(), attackBefore);

    // A three-choice parameter at 0.5 selects the second item.
    auto* mode = engine().getParam ("Modulation-Modulation0-Trigger1-Mode");
    ASSERT_NE (mode, nullptr);
    mode->setValueAndStore (mode->convertFrom0to1 (0.5f), brc::ParamChangeSource::control);
    brc::ParamComboBox combo (engine(), "Modulation-Modulation0-Trigger1-Mode");
    // The combo box is built after the write, so this checks that it reads its parameter when
    // constructed. Three choices lie at 0, 0.5 and 1, which makes 0.5 index 1.
    EXPECT_EQ (combo.comboBox.getSelectedItemIndex(), 1);
    mode->setValueAndStore (mode->convertFrom0to1 (0.0f), brc::ParamChangeSource::storedValueChange);
}

TEST_F (ParamControls, SwitchShowsItsParametersNearerStateAndSnapsWhenShown)
{
    auto* on = engine().getParam ("Synth-Engines1-On");
    on->setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);

    brc::ToggleButtonSwitch toggle (engine(), "Synth-Engines1-On", "Layer", 0);
    toggle.setBounds (0, 0, 60, 40);

    // A macro or the host may send a value between the two: the parameter keeps the nearer of
    // them, and the switch shows what the parameter (and so the sound) is, its knob at that end.
    auto& onOff = dynamic_cast<brc::BoolParam&> (*on);
    struct Case { float sent; bool on; };
    // The halfway value counts as on: 0.49 gives off and 0.5 gives on. The order mixes both
    // directions, so the switch has to move back and forth rather than keep an earlier state.
    for (const auto& c : { Case { 1.0f, true }, Case { 0.99f, true }, Case { 0.49f, false }, Case { 0.5f, true },
                           Case { 0.01f, false }, Case { 0.0f, false } })
    {
        SCOPED_TRACE (c.sent);
        on->setValueWithSource (c.sent, brc::ParamChangeSource::macro);
        EXPECT_EQ (on->getValue(), c.on ? 1.0f : 0.0f);
        EXPECT_EQ (onOff.isOn(), c.on);
        EXPECT_EQ (toggle.getToggleState(), c.on);
        // The knob's position is already at its end here without the message loop having run.
        EXPECT_EQ (toggle.toggle.position, c.on ? 1.0f : 0.0f);
    }

    on->setValueWithSource (1.0f, brc::ParamChangeSource::macro);

    // Caption row above a 17-pixel track, 40 wide.
    const auto f = toggle.font.getHeight();
    // The block is the caption, a gap of 3 and the track of 17, so f + 20 high and centred in 40
    // pixels. With a font height of 14 it would start at (40 - 34) / 2 = 3 and the track at 3 + 14
    // + 3 = 20.
    EXPECT_EQ (toggle.switchArea, juce::Rectangle<float> (0.0f, (40.0f - (f + 20.0f)) / 2.0f + f + 3.0f, 40.0f, 17.0f));

    // A hidden switch whose state changed snaps when shown again.
    toggle.setVisible (false);
    // Changed while hidden and without notification, so the knob is still at the on end until the
    // switch is shown. No timer is run before the check below, which rules out a slide.
    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.setVisible (true);
    EXPECT_EQ (toggle.toggle.position, 0.0f);
    on->setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);
}

TEST_F (ParamControls, SwitchSlidesItsKnobToTheEndOfItsStateAndSwitchingOnTwiceDoesNotRestart)
{
    brc::ToggleButtonSwitch toggle (engine(), "Switch", 1);
    toggle.setButtonText ("Sync");
    toggle.setBounds (0, 0, 60, 60);
    const auto track = toggle.switchArea; // 40 x 20 under the caption
    ASSERT_EQ (track.getWidth(), 40.0f);
    ASSERT_EQ (track.getHeight(), 20.0f);
    const int y = juce::roundToInt (track.getCentreY());

    // Off: the knob (background) at the left end on the dim track; on: at the right end on teal.
    struct Case { bool on; int knobX, trackX; juce::Colour trackColour; };
    // The knob rests half the track's height, 10 pixels, in from either end: at 10 when off and at
    // 40 - 10 = 30 when on. The track is sampled on the side the knob has left free.
    for (const auto& c : { Case { false, 10, 31, Palette::textDim }, Case { true, 30, 6, juce::Colour (0xff8ae2da) } })
    {
        SCOPED_TRACE (c.on);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        // Puts the knob straight at its end, so the image shows a resting switch and not a slide
        // in progress.
        toggle.toggle.snap (c.on);
        const auto image = renderComponent (toggle, 60, 60);
        EXPECT_TRUE (isNear (image.getPixelAt (c.knobX, y), Palette::background, 6));
        EXPECT_TRUE (isNear (image.getPixelAt (c.trackX, y), c.trackColour, 6));
    }

    // A click switches off and slides; once at rest, a second "off" (a hover, another state
    // message) starts nothing.
    toggle.triggerClick();
    // Delivers the posted click. The loop above left the switch on, so this click turns it off.
    orvelle::test::flushMessages();
    EXPECT_FALSE (toggle.getToggleState());
    // A running timer means that the slide is under way; the wait below ends when the switch stops
    // the timer itself.
    EXPECT_TRUE (toggle.isTimerRunning());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! toggle.isTimerRunning(); }));
    EXPECT_EQ (toggle.toggle.position, 0.0f);
    // Going over the button and back makes JUCE report a changed button state although the toggle
    // state is the same. That must not set the timer going again.
    toggle.setState (juce::Button::buttonOver);
    toggle.setState (juce::Button::buttonNormal);
    EXPECT_FALSE (toggle.isTimerRunning());
    EXPECT_EQ (toggle.toggle.position, 0.0f);
}

//==============================================================================
TEST_F (ParamControls, StressAHostThreadAutomatesAHundredParametersWhileControlsExist)
{
    std::vector<brc::AudioParam*> params;

    for (auto* p : engine().getParameterManager().getAllParams())
        if (p != nullptr && dynamic_cast<brc::FloatParam*> (p) != nullptr && params.size() < 100)
            params.push_back (p);

    // An exact count: the loop stops collecting at a hundred, so a smaller number would mean that
    // the engine has too few float parameters for the test to put its full load on.
    ASSERT_EQ (params.size(), 100u);

    // Calls the real update first and then notes the thread, so the layout work of a live slider
    // is part of the load.
    struct Counting : brc::ParamSlider
    {
        using ParamSlider::ParamSlider;
        void valueUpdatedFromParameter() override
        {
            ParamSlider::valueUpdatedFromParameter();
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++stressOffThread;
        }
    };

    // Components cannot be copied or moved, so the vector holds pointers to them and can grow
    // without touching the sliders.
    std::vector<std::unique_ptr<Counting>> controls;

    for (auto* p : params)
    {
        controls.push_back (std::make_unique<Counting> (engine(), editor, p->getParameterID(), Palette::accent));
        controls.back()->setBounds (0, 0, 200, 60);
    }

    std::atomic<bool> stop { false };
    // A host's automation arrives between its blocks. A thread that never pauses can keep the
    // message thread off the parameters' listener locks for as long as the scheduler allows (seen
    // once under ThreadSanitizer on a loaded machine: the message thread never got back to its
    // timers), so this one yields after each round and ends on its own after the wait ceiling,
    // whatever became of the message thread.
    std::thread host ([&]
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds (orvelle::test::waitCeilingMilliseconds);

        for (int round = 0; ! stop.load() && std::chrono::steady_clock::now() < bound; ++round)
        {
            // Each parameter gets a different value and each round shifts them by one step, so
            // every write is a change. In round 5, parameter 98 gets (103 % 100) / 99, about 0.03.
            for (size_t i = 0; i < params.size(); ++i)
                params[i]->setValueWithSource ((float) ((round + (int) i) % 100) / 99.0f, brc::ParamChangeSource::macro);

            std::this_thread::yield();
        }
    });

    orvelle::test::runTimersFor (400);
    // The flag is set before joining; otherwise join() would block the message thread until the
    // host's loop reached its time limit.
    stop = true;
    host.join();

    // Once the host stops and the message loop has run, every control shows its parameter.
    orvelle::test::runTimersFor (100);
    // Hands over whatever is still waiting, so the comparison below sees the last value the host
    // wrote and not an earlier one.
    brc::ParamUiBridge::deliverAllPending();

    EXPECT_EQ (stressOffThread.load(), 0);

    for (size_t i = 0; i < params.size(); ++i)
        EXPECT_NEAR (controls[i]->getValue(), params[i]->convertFrom0to1 (params[i]->getValue()), 1.0e-4)
            << params[i]->getParameterID();

    // The sliders go before the parameters are reset, so they do not react to the writes that
    // follow.
    controls.clear();

    for (auto* p : params)
        p->setValueWithSource (p->getDefaultValue(), brc::ParamChangeSource::storedValueChange);
}
} // namespace

// Splitting the text needs no engine, so this is a plain test without the fixture.
TEST (NumberSliderText, AValueTextSplitsIntoNumberAndUnit)
{
    struct Case { const char* text; const char* number; const char* unit; };
    for (const auto& c : { Case { "5.0 ms", "5.0", "ms" }, Case { "Off", "Off", "" }, Case { "", "", "" },
                           Case { "-1 oct", "-1", "oct" }, Case { "1 2 3", "1", "2" } })
    {
        // The text is split at spaces: the first word is the number, the second the unit, and
        // further words are dropped, as "1 2 3" shows. A single word such as "Off" has an empty
        // unit.
        const auto [number, unit] = brc::ParamNumberSlider::splitValueText (c.text);
        EXPECT_EQ (number, c.number) << c.text;
        EXPECT_EQ (unit, c.unit) << c.text;
    }
}

TEST_F (ParamControls, ANumberFieldsCaptionSitsAboveItsNumberAndLightsWhenHighlighted)
{
    // An interface without a window or help bar behind it is enough here, since the field is only
    // laid out and painted.
    brc::DetachedEditorInterface detached;
    brc::ParamNumberSlider field (engine(), detached, attackId, Palette::teal, 2);
    field.setBounds (0, 0, 90, 60);
    // Trimmed because the short name keeps a space that follows the bar in the parameter's name.
    EXPECT_EQ (field.getCaption().trim(), juce::String ("Attack"));
    const auto caption = field.captionArea.toNearestInt(), value = field.valueArea.toNearestInt();
    // Both rectangles were rounded from fractions to whole pixels, so an overlap of one pixel is
    // allowed.
    EXPECT_LE (caption.getBottom(), value.getY() + 1);

    const auto render = [&] { return orvelle::uitest::renderComponent (field, 90, 60, Palette::background); };
    auto image = render();
    const int dimAtRest = orvelle::uitest::countNear (image, caption, Palette::textDim, 20);
    EXPECT_GT (dimAtRest, 8);                                                    // dim at rest
    EXPECT_GT (orvelle::uitest::countNear (image, value, Palette::teal, 40), 8); // the number
    EXPECT_EQ (orvelle::uitest::countNear (image, caption, Palette::text, 20), 0);
    field.alwaysHighlighted = true;
    image = render();
    // Not compared with zero: the blended edges of the brighter letters may still pass for the dim
    // colour. Less than half of the count at rest shows that the caption has changed.
    EXPECT_LT (orvelle::uitest::countNear (image, caption, Palette::textDim, 20), dimAtRest / 2);
    EXPECT_GT (orvelle::uitest::countNear (image, caption, Palette::text, 20), 8);

    // The owner's caption replaces the parameter's name; the macro page's variant has none.
    field.setLabelText ("Atk");
    EXPECT_EQ (field.getCaption(), juce::String ("Atk"));
    brc::ParamNumberSlider big (engine(), detached, attackId, Palette::teal, 3);
    image = orvelle::uitest::renderComponent (big, 300, 130, Palette::background);
    EXPECT_EQ (orvelle::uitest::countNear (image, { 0, 0, 300, 20 }, Palette::textDim, 20), 0);
    // The number centred, not drawn from the left edge.
    EXPECT_GT (orvelle::uitest::countNear (image, { 100, 0, 100, 130 }, Palette::teal, 40), 50);
    // No ink in the left 50 columns, while the middle third has plenty, so the number is centred
    // in the 300 pixels.
    EXPECT_EQ (orvelle::uitest::countNear (image, { 0, 0, 50, 130 }, Palette::teal, 40), 0);
}

/** The runs of columns holding ink of the colour in the area: one per glyph (or per group of
    touching glyphs) of a line of text. */
static int inkRuns (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ink)
{
    int runs = 0;
    bool inRun = false;

    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        bool inked = false;
        // A column counts as inked at its first matching pixel, so the search stops there.
        for (int y = area.getY(); y < area.getBottom() && ! inked; ++y)
            inked = orvelle::uitest::isNear (image.getPixelAt (x, y), ink, 90);
        // A run is counted where ink begins after a bare column. Columns reading bare, ink, ink,
        // bare, ink make two runs, and a run that touches the right edge of the area is counted as
        // well.
        runs += inked && ! inRun ? 1 : 0;
        inRun = inked;
    }

    return runs;
}

TEST_F (ParamControls, ANumberFieldNarrowsItsValueSoTheUnitAlwaysShows)
{
    // The layers' volume fields are 72 px wide; "-8.0 dB" drawn at full width lost the "B".
    brc::DetachedEditorInterface detached;
    const juce::String volumeId ("Synth-AnalogOscillator1-Vol");
    auto* volume = engine().getParam (volumeId);
    ASSERT_NE (volume, nullptr);
    // The plain value is kept so that the parameter can be put back when the loop is over.
    const auto before = volume->get();

    // The values differ in sign and number of digits, so that the text needs different widths in
    // the same field.
    for (float dB : { -8.0f, 2.5f, -17.5f, 0.0f })
    {
        SCOPED_TRACE (dB);
        volume->setValueAndStore (dB, brc::ParamChangeSource::typedValue);
        orvelle::test::runTimersFor (20);

        // Every glyph of the value and its unit, as runs of inked columns (a glyph cut away at
        // the field's edge is a run fewer), and the ink clear of that edge (a glyph cut in two
        // runs into it).
        int lastInked = 0;
        // Builds and paints a fresh field of the given width, returns its number of runs and
        // leaves the last inked column in the captured variable. That column is searched over the
        // full width, not just the value's area.
        const auto glyphs = [&] (int width)
        {
            brc::ParamNumberSlider field (engine(), detached, volumeId, Palette::teal, 2);
            const auto image = orvelle::uitest::renderComponent (field, width, 52, Palette::background);
            const auto area = field.valueArea.toNearestInt();
            lastInked = 0;
            for (int x = 0; x < width; ++x)
                if (orvelle::uitest::countNear (image, { x, area.getY(), 1, area.getHeight() }, Palette::teal, 90) > 0)
                    lastInked = x;
            return inkRuns (image, area, Palette::teal);
        };
        // The two calls run in the order written, so lastInked belongs to the 72-pixel field when
        // it is checked below. Swapping them would test the wide field's edge.
        const int wide = glyphs (200), narrow = glyphs (72);
        // Two fields that painted nothing would also have equal counts, so a minimum is asked for
        // before they are compared.
        EXPECT_GE (wide, 3);
        EXPECT_EQ (narrow, wide) << "every glyph of the value and its unit shows in 72 px";
        // The last column is 71. Ink up to 70 leaves at least that one bare.
        EXPECT_LE (lastInked, 72 - 2) << "no glyph runs into the field's edge";
    }

    volume->setValueAndStore (before, brc::ParamChangeSource::typedValue);
}

/** One press (and release, without a drag) with the given buttons and keys. */
static void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys buttonsAndKeys, bool release = true)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    c.mouseDown ({ source, at, buttonsAndKeys, 1.0f, 0, 0, 0, 0, &c, &c, t, at, t, 1, false });

    // Leaving out the release keeps the control in its pressed state, so a test can examine what
    // shows while the button is down.
    if (release)
        c.mouseUp ({ source, at, buttonsAndKeys.withoutMouseButtons(), 1.0f, 0, 0, 0, 0, &c, &c, t, at, t, 1, false });
}

TEST_F (ParamControls, NumberFieldPressesTypeOpenTheMenuOrShowTheLineCursor)
{
    using Mods = juce::ModifierKeys;
    const Mods left (Mods::leftButtonModifier), right (Mods::rightButtonModifier);
    const Mods shift (Mods::leftButtonModifier | Mods::shiftModifier), ctrl (Mods::leftButtonModifier | Mods::ctrlModifier);

    // The two flags give the expected effect of the press. When both are false the press should
    // show the line cursor, except with the right button.
    struct Case { int variant; Mods mods; bool types; bool menu; };
    const Case cases[] = {
        { 0, left, false, false }, { 0, shift, true, false }, { 0, right, false, true }, { 0, ctrl, false, true },
        { 2, shift, true, false }, { 2, right, false, true },
        // The macro page's big field: no typing on Shift, no menu on the right button; Ctrl still opens it.
        { 3, shift, false, false }, { 3, right, false, false }, { 3, ctrl, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("variant " + juce::String (c.variant) + " mods " + juce::String (c.mods.getRawFlags()));
        brc::ParamNumberSlider field (engine(), editor, cutoffId, Palette::accent, c.variant);
        editor.addAndMakeVisible (field);
        field.setBounds (10, 10, 140, 60);

        // Pressed without a release, because the cursor checked below lasts only until the button
        // goes up.
        press (field, { 40, 30 }, c.mods, false);
        EXPECT_EQ (field.valueLabel.isBeingEdited(), c.types);
        EXPECT_EQ (field.showText, ! c.types);
        // dismissAllActiveMenus tells whether a menu was open, so this one call both checks for
        // the menu and begins to close it.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu);
        // A press that neither types nor opens the menu shows the line cursor until the release
        // (the right button excepted).
        EXPECT_EQ (field.getMouseCursor() == brc::getNumberFieldPressCursor(), ! c.types && ! c.menu && c.mods != right);

        const auto t = juce::Time::getCurrentTime();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        // The release that press() left out, sent by hand once the pressed state has been checked.
        field.mouseUp ({ source, { 40, 30 }, {}, 1.0f, 0, 0, 0, 0, &field, &field, t, { 40, 30 }, t, 1, false });
        EXPECT_TRUE (field.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
        // A dismissed menu goes away through the message loop. The wait keeps it from being found
        // by the next case.
        EXPECT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));

        if (c.types)
        {
            // Closing the text field paints the number again; a double-click also discards it.
            field.valueLabel.hideEditor (true);
            EXPECT_TRUE (field.showText);
            EXPECT_FALSE (field.valueLabel.isVisible());
        }
    }
}

TEST_F (ParamControls, NumberFieldDoubleClickClosesTheTextFieldAndReturnsToTheDefault)
{
    brc::ParamNumberSlider field (engine(), editor, attackId, Palette::accent, 1);
    editor.addAndMakeVisible (field);
    field.setBounds (10, 10, 140, 60);
    // Moved away from the default, so that the return to 0.005 at the end is a real change.
    field.setValue (1.5, juce::sendNotificationSync);

    press (field, { 40, 30 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (field.valueLabel.isBeingEdited());

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    field.mouseDoubleClick ({ source, { 40, 30 }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &field, &field,
                              t, { 40, 30 }, t, 2, false });
    // The text being edited is discarded. If closing the field entered it instead, the old value
    // could come back over the default.
    EXPECT_FALSE (field.valueLabel.isBeingEdited());
    EXPECT_TRUE (field.showText);
    EXPECT_NEAR (attack().convertFrom0to1 (attack().getValue()), 0.005f, 1.0e-5f);
}

TEST_F (ParamControls, StereoWidthPopupFollowsAPresetRebindAndTakesTheAccent)
{
    brc::StereoParamControl width (engine(), editor, "Synth-ADSR1-Sustain"); // a 0..1 parameter
    editor.addAndMakeVisible (width);
    width.setBounds (100, 100, 60, 30);
    // The popup is used through its pointer in the rest of the test, so the test stops here if
    // there is none.
    ASSERT_NE (width.popupLabel, nullptr);
    auto& sustain = *engine().getParam ("Synth-ADSR1-Sustain");

    // A new preset's state binds without telling the host's listeners: the popup reads it again.
    sustain.setValueWithSource (sustain.convertTo0to1 (0.37f), brc::ParamChangeSource::presetBinding);
    EXPECT_NEAR (width.getValue(), 0.37, 1.0e-4);
    // The popup's text is read without pumping: a binding made on the message thread has updated
    // it when the call returns, and 0.37 reads as 37 %.
    EXPECT_EQ (width.popupLabel->label.getText(), "37 %");
    sustain.setValueWithSource (0.0f, brc::ParamChangeSource::presetBinding);
    EXPECT_EQ (width.popupLabel->label.getText(), "Off");

    width.setAccentColour (Palette::teal);
    EXPECT_EQ (width.accent, Palette::teal);
    // The ids come from different enumerations, so they are cast to int to share one list.
    for (const auto id : { (int) juce::TextEditor::focusedOutlineColourId, (int) juce::CaretComponent::caretColourId,
                           (int) juce::Label::outlineWhenEditingColourId })
        EXPECT_EQ (width.popupLabel->label.findColour (id), Palette::teal) << id;

    // Hovering alone is not editing: the caption stays dim until a press or the popup is in use.
    EXPECT_FALSE (width.isHoveredOrEditing());
    // Opening the popup's own text editor is enough to count as editing, although the pointer is
    // nowhere near the control. Closing it ends that state.
    width.popupLabel->label.showEditor();
    EXPECT_TRUE (width.isHoveredOrEditing()) << "the popup's value is being typed";
    width.popupLabel->label.hideEditor (true);
    EXPECT_FALSE (width.isHoveredOrEditing());
}

TEST_F (ParamControls, HoverShowsTheHelpAPressKeepsItOffTheControlAndTheReleaseOutsideHidesIt)
{
    // Real pointer events through the window's peer, so the controls see the pointer and buttons.
    orvelle::uitest::ignoreXErrors();
    // Events sent through a peer need a component that is on the desktop, so the editor becomes a
    // real window for this test.
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    // Positions are relative to the window. The button state goes with each event, and JUCE works
    // out enter, drag, release and exit from the sequence.
    const auto send = [&] (juce::Point<int> p, bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(),
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    brc::ParamKnob knob (engine(), editor, attackId, Palette::accent, 2);
    knob.helpText = "Envelope attack";
    editor.addAndMakeVisible (knob);
    knob.setBounds (100, 100, 60, 90);
    const juce::Point<int> centre (130, 130), outside (600, 500);

    // The pointer is first placed off the knob, so that the next event is a real entry wherever
    // the pointer was before.
    send (outside, false);
    send (centre, false);
    EXPECT_EQ (editor.help, "Envelope attack");
    EXPECT_TRUE (knob.valueLabel.isVisible());
    EXPECT_FALSE (knob.isHoveredOrEditing()); // hovering alone: the track and caption stay dim

    send (centre, true);
    EXPECT_TRUE (knob.isHoveredOrEditing());
    // While the button is held JUCE keeps sending events to the component that was pressed, so the
    // knob is still in use although the pointer is at (600, 500).
    send (outside, true); // dragged off the knob: label and help stay
    EXPECT_EQ (editor.help, "Envelope attack");
    EXPECT_TRUE (knob.valueLabel.isVisible());

    send (outside, false); // released outside: they go
    // Hiding takes a turn of the message loop after the release, hence the wait.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return editor.help.isEmpty(); }));
    EXPECT_FALSE (knob.valueLabel.isVisible());
    EXPECT_FALSE (knob.isHoveredOrEditing());

    editor.removeChildComponent (&knob);
    editor.removeFromDesktop();
}

TEST_F (ParamControls, ASliderDragFromItsHandleIsRelativeAndOneGestureAndItsRightClickOpensTheMenu)
{
    const juce::String sustainId { "Synth-ADSR1-Sustain" }; // 0..1, linear
    auto& sustain = *engine().getParam (sustainId);
    sustain.setValueAndStore (0.25f, brc::ParamChangeSource::typedValue);
    brc::ParamSlider slider (engine(), editor, sustainId, Palette::accent);
    editor.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 200, 60); // the track runs 12..188: 176 pixels for the range
    // Starts listening after the value has been set, so the gesture list holds the drag alone.
    ParamRecorder recorder (sustain);

    auto& h = slider.handle;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> grip (12, 12); // the handle's centre, in its own coordinates
    // The events name the handle as their component and use its coordinates, yet they are passed
    // to the slider's handlers, which have to translate them.
    const auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    { return juce::MouseEvent (source, at, mods, 1.0f, 0, 0, 0, 0, &h, &h, t, grip, t, 1, dragged); };

    // Half the track's length to the right, dragged by the handle: from a quarter to three quarters.
    // A real pointer's handle events are relative to where the handle is at that moment.
    const auto atSliderX = [&] (float x) { return juce::Point<float> (x, 40.0f) - h.getPosition().toFloat(); };
    // The handle's centre starts at 12 + 0.25 * 176 = 56 and its left edge at 44. The first move
    // to x = 100 is 56 in the handle's coordinates. The handle then stands at 88, so the move to
    // 144 is 56 again. The lambda reads the position anew for each event for this reason.
    slider.mouseDown (event (grip, left, false));
    slider.mouseDrag (event (atSliderX (56.0f + 44.0f), left, true));
    slider.mouseDrag (event (atSliderX (56.0f + 88.0f), left, true));
    slider.mouseUp (event (atSliderX (56.0f + 88.0f), {}, true));
    EXPECT_NEAR (sustain.convertFrom0to1 (sustain.getValue()), 0.75f, 0.01f);
    EXPECT_EQ (recorder.gestures, (std::vector<bool> { true, false }));
    EXPECT_EQ (engine().getUndoManager().getUndoDescription(), "Param Slider Drag");
    // The handle's centre ends at 12 + 132 = 144, exactly where the pointer was released.
    EXPECT_EQ (h.getBounds().getCentre().x, 12 + (int) (0.75f * 176.0f));

    // A press on the bar away from the handle does not jump.
    click (slider, { 30.0f, 40.0f });
    // A jump to the pressed point would have given about (30 - 12) / 176 = 0.1, far from the 0.75
    // that has to remain.
    EXPECT_NEAR (sustain.convertFrom0to1 (sustain.getValue()), 0.75f, 0.01f);

    // The right button on the handle opens the parameter menu, as on the bar.
    slider.mouseDown (event (grip, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false));
    slider.mouseUp (event (grip, {}, false));
    EXPECT_NE (slider.getParamMenu(), nullptr);
    // The first call confirms that the menu is open and dismisses it; the wait below lets it
    // finish closing before the slider leaves the editor.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));
    editor.removeChildComponent (&slider);
}
