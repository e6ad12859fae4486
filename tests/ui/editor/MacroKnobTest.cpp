// The top bar's macro knobs: the dial's colours following the macro's mappings, the dial drag
// as one undo step and one host gesture, host automation moving the dial without a write back,
// the hover messages and the help text, a knob on an unknown id, and typing in the name ended by
// Return or Escape with the keys after it reaching the window again.

#include "FocusSupport.h"
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/editor/macros/MacroParamKnob.h"

namespace
{
using orvelle::uitest::countNear;
namespace Palette = brc::Palette;

const juce::String attackId { "Synth-ADSR1-Attack" };

juce::MouseEvent mouseOn (juce::Component& origin, juce::Point<float> p, juce::Point<float> downAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &origin, &origin, now, downAt, now, 1, dragged };
}

/** Records the help bar calls. */
struct HelpEditor : brc::DetachedEditorInterface
{
    void showHelpText (std::string_view t, bool) override { shown = juce::String (t.data(), t.size()); }
    void hideHelpText (bool) override { ++hides; }
    juce::String shown;
    int hides = 0;
};

/** Collects the hover messages the knobs post, as "<id> <letter>". */
struct HoverMessages : brc::MessageListener
{
    explicit HoverMessages (brc::MacroManager& m) : manager (m) { manager.addListener (this, true); }
    ~HoverMessages() { manager.removeListener (this); }
    void messageReceived (const brc::Message& m) override
    {
        if (m.is (brc::messageIds::MacroKnobHovered) || m.is (brc::messageIds::MacroKnobLeft))
            heard.add (m.getMessageID() + " " + m.tree.getProperty (brc::ids::messageValue).toString());
    }
    brc::MacroManager& manager;
    juce::StringArray heard;
};

/** Sources of the parameter's notifications. */
struct Heard : brc::AudioParam::Listener
{
    void audioParamChanged (const juce::String&, int, float, int source) override { sources.add (source); }
    juce::Array<int> sources;
};

/** The host's view: the gestures juce's parameter listeners are told of. */
struct Gestures : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? starts : ends)++; }
    int starts = 0, ends = 0;
};

class MacroKnob : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override { engine().getMacroManager().removeAllMappingsOfTarget (attackId); }
    void TearDown() override
    {
        engine().getMacroManager().removeAllMappingsOfTarget (attackId);
        for (auto id : { "macroA", "macroB" })
            param (id)->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
        settle();
    }

    static brc::AudioParam* param (const juce::String& id) { return engine().getParameterManager().getParam (id); }
    static void settle() { orvelle::test::runTimersFor (40); }

    HelpEditor editor;
};

TEST_F (MacroKnob, TheDialTurnsFromGreyToThePackColoursWithTheFirstMappingAndBackWithTheLast)
{
    brc::MacroParamKnob knob (engine(), editor, "macroA");
    knob.setBounds (0, 0, 158, 42);
    knob.setValue (knob.getMaximum(), juce::dontSendNotification); // the value arc covers the ring

    const auto centre = knob.dialArea.getCentre().toInt();
    const juce::Rectangle<int> disc (centre.x - 6, centre.y - 8, 3, 16); // left of the letter
    const juce::Rectangle<int> ringTop (centre.x - 2, (int) knob.dialArea.getY() + 2, 4, 3);
    const auto packColour = brc::MacroDropTarget::packColourOrAccent (engine());

    struct Step { bool mapped; };
    for (auto step : { Step { false }, Step { true }, Step { false } })
    {
        SCOPED_TRACE (step.mapped);
        if (step.mapped)
            ASSERT_NE (engine().getMacroManager().addMapping (attackId, "macroA"), nullptr);
        else
            engine().getMacroManager().removeAllMappingsOfTarget (attackId);

        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return knob.hasMappings() == step.mapped; }));
        const auto img = orvelle::uitest::renderComponent (knob, 158, 42, Palette::background);
        const auto expectedDisc = step.mapped ? packColour : Palette::background.overlaidWith (Palette::text.withAlpha (0.2f));
        // Unmapped, the translucent value arc lies over the translucent track.
        const auto expectedValue = step.mapped ? packColour : expectedDisc.overlaidWith (Palette::text.withAlpha (0.6f));
        EXPECT_GT (countNear (img, disc, expectedDisc, 8), 24);
        EXPECT_GT (countNear (img, ringTop, expectedValue, 8), 6);
        EXPECT_EQ (knob.nameEditor.findColour (juce::TextEditor::textColourId),
                   step.mapped ? juce::Colours::white : Palette::text.withAlpha (0.8f));
    }

    // The other macro's knob never counted attack's mapping.
    brc::MacroParamKnob other (engine(), editor, "macroB");
    ASSERT_NE (engine().getMacroManager().addMapping (attackId, "macroA"), nullptr);
    settle();
    EXPECT_TRUE (knob.hasMappings());
    EXPECT_FALSE (other.hasMappings());
}

TEST_F (MacroKnob, ADialDragIsOneUndoStepAndOneGestureAndSweepsTheRangeInTwiceItsHeight)
{
    brc::MacroParamKnob knob (engine(), editor, "macroA");
    knob.setBounds (0, 0, 158, 42);
    auto* macro = param ("macroA");
    ASSERT_EQ (knob.getMouseDragSensitivity(), 84);

    Heard heard;
    Gestures gestures;
    macro->addListener (&heard);
    macro->juce::AudioProcessorParameter::addListener (&gestures);
    auto& undo = engine().getUndoManager();
    undo.beginNewTransaction();
    const int transactionsBefore = undo.getUndoDescriptions().size();

    const auto down = knob.dialArea.getCentre();
    knob.mouseDown (mouseOn (knob, down, down, false));
    for (float dy : { 20.0f, 50.0f, 84.0f, 100.0f })
        knob.mouseDrag (mouseOn (knob, down.translated (0, -dy), down, true));
    knob.mouseUp (mouseOn (knob, down.translated (0, -100.0f), down, true));

    EXPECT_NEAR (macro->get(), 1.0f, 1e-5f); // 84 px up swept the whole range
    EXPECT_EQ (undo.getUndoDescriptions().size(), transactionsBefore + 1);
    EXPECT_EQ (undo.getUndoDescription(), "MacroKnob Slider Drag");
    EXPECT_EQ (gestures.starts, 1);
    EXPECT_EQ (gestures.ends, 1);
    ASSERT_GE (heard.sources.size(), 3); // every intermediate value is written
    for (int s : heard.sources)
        EXPECT_EQ (s, brc::ParamChangeSource::control);

    // Presses and drags that start on the handle or on the name field never turn the dial.
    heard.sources.clear();
    gestures.starts = 0;
    macro->setValueAndStore (0.5f, brc::ParamChangeSource::typedValue);
    heard.sources.clear();
    for (juce::Component* origin : { (juce::Component*) &knob.handle, (juce::Component*) &knob.nameEditor })
    {
        knob.mouseDown (mouseOn (*origin, { 5, 5 }, { 5, 5 }, false));
        knob.mouseDrag (mouseOn (*origin, { 5, -80 }, { 5, 5 }, true));
        knob.mouseUp (mouseOn (*origin, { 5, -80 }, { 5, 5 }, true));
    }
    EXPECT_NEAR (macro->get(), 0.5f, 1e-6f);
    EXPECT_TRUE (heard.sources.isEmpty());
    EXPECT_EQ (gestures.starts, 0);

    macro->removeListener (&heard);
    macro->juce::AudioProcessorParameter::removeListener (&gestures);
}

TEST_F (MacroKnob, HostAutomationTurnsTheDialWithoutWritingBack)
{
    brc::MacroParamKnob knob (engine(), editor, "macroB");
    auto* macro = param ("macroB");
    Heard heard;
    macro->addListener (&heard);

    macro->setValueFromHost (0.75f);
    EXPECT_NEAR (knob.getValue(), (double) macro->get(), 1e-6);
    EXPECT_NEAR (macro->get(), 0.75f, 1e-6f);
    EXPECT_FALSE (heard.sources.contains (brc::ParamChangeSource::control));

    macro->removeListener (&heard);
}

TEST_F (MacroKnob, EveryPartPostsTheHoverButOnlyTheStripShowsTheHelpText)
{
    brc::MacroParamKnob knob (engine(), editor, "macroB");
    knob.setBounds (0, 0, 158, 42);
    knob.helpText = "Turn macro B";
    HoverMessages messages (engine().getMacroManager());

    knob.mouseEnter (mouseOn (knob.handle, { 3, 3 }, { 3, 3 }, false));
    knob.mouseEnter (mouseOn (knob.nameEditor, { 3, 3 }, { 3, 3 }, false));
    EXPECT_TRUE (editor.shown.isEmpty());
    knob.mouseEnter (mouseOn (knob, { 50, 20 }, { 50, 20 }, false));
    EXPECT_EQ (editor.shown, "Turn macro B");

    // Nothing is under the mouse any more: the knob says it was left and hides the help text.
    knob.mouseExit (mouseOn (knob, { 500, 20 }, { 500, 20 }, false));
    EXPECT_EQ (editor.hides, 1);

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return messages.heard.size() >= 4; }));
    EXPECT_EQ (messages.heard.joinIntoString (","),
               "MacroKnobHovered B,MacroKnobHovered B,MacroKnobHovered B,MacroKnobLeft B");
}

TEST_F (MacroKnob, AKnobOnAnUnknownIdTurnsButWritesAndPostsNothing)
{
    brc::MacroParamKnob knob (engine(), editor, "macroC");
    knob.setBounds (0, 0, 158, 42);
    HoverMessages messages (engine().getMacroManager());
    EXPECT_EQ (knob.param, nullptr);
    EXPECT_EQ (knob.letter, "");

    const auto down = knob.dialArea.getCentre();
    knob.mouseEnter (mouseOn (knob, down, down, false));
    knob.mouseDown (mouseOn (knob, down, down, false));
    knob.mouseDrag (mouseOn (knob, down.translated (0, -40), down, true));
    knob.mouseUp (mouseOn (knob, down.translated (0, -40), down, true));
    knob.mouseExit (mouseOn (knob, { 500, 20 }, { 500, 20 }, false));
    orvelle::uitest::renderComponent (knob, 158, 42);
    settle();
    EXPECT_TRUE (messages.heard.isEmpty());
}

/** The window a name field lives in, as the standalone's is: it takes the keys that no component
    holding the focus takes, and counts the note keys among them. */
struct KeyWindow : juce::Component
{
    KeyWindow() { setWantsKeyboardFocus (true); }
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.getTextCharacter() == 's')
            ++noteKeys;
        return true;
    }
    int noteKeys = 0;
};

TEST_F (MacroKnob, ReturnKeepsATypedNameEscapePutsTheOldOneBackAndEitherHandsTheKeysBack)
{
    // The name is the preset's, as the top bar binds it.
    juce::ValueTree mappings ("MACROMAPPINGS");
    mappings.setProperty ("macro_a_label", "Air", nullptr);

    struct Case { int endKey; const char* typed; const char* kept; };
    for (const auto& c : { Case { juce::KeyPress::escapeKey, "Bells", "Air" }, Case { juce::KeyPress::returnKey, "Bells", "AirBells" },
                           Case { juce::KeyPress::escapeKey, "", "AirBells" } })
    {
        SCOPED_TRACE (juce::String (c.endKey == juce::KeyPress::escapeKey ? "Escape after " : "Return after ") + c.typed);
        KeyWindow window;
        brc::MacroParamKnob knob (engine(), editor, "macroA");
        knob.nameEditor.getTextValue().referTo (mappings.getPropertyAsValue ("macro_a_label", nullptr));
        window.setBounds (0, 0, 300, 60);
        knob.setBounds (0, 0, 158, 42);
        window.addAndMakeVisible (knob);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return orvelle::uitest::holdWindowFocus (window); }));

        const auto before = mappings["macro_a_label"].toString();
        knob.nameEditor.grabKeyboardFocus();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return orvelle::uitest::holdWindowFocus (window) && knob.nameEditor.hasKeyboardFocus (false); }));
        knob.nameEditor.moveCaretToEnd();
        auto* peer = window.getPeer();

        for (auto character : juce::String (c.typed))
            peer->handleKeyPress (juce::KeyPress (character, 0, character));

        EXPECT_EQ (knob.nameEditor.getText(), before + c.typed);

        peer->handleKeyPress (juce::KeyPress (c.endKey));
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! knob.nameEditor.hasKeyboardFocus (true); }));
        EXPECT_EQ (knob.nameEditor.getText(), c.kept);
        EXPECT_EQ (mappings["macro_a_label"].toString(), c.kept);

        // The keys after it play notes instead of typing into the name.
        for (int i = 0; i < 4; ++i)
            peer->handleKeyPress (juce::KeyPress ('s', 0, 's'));

        EXPECT_EQ (window.noteKeys, 4);
        EXPECT_EQ (mappings["macro_a_label"].toString(), c.kept);
        window.removeFromDesktop();
    }
}
} // namespace
