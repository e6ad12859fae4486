// The macro page: the macro-to-angle mapping both ways, the blob and the two macros following
// each other (with the blob program shown in a view, as on a machine with OpenGL), and the
// macros' names bound to the preset and renamed in place.

#include "UiTestSupport.h"

#include "core/Engine.h"
#include "library/PresetManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroPanel.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/visual/BlobView.h"
#include "ui/visual/VisualizerPrograms.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt, bool dragged,
                          juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, downAt, now, 1, dragged };
}

class MacroPage : public orvelle::uitest::EngineSuite
{
protected:
    void TearDown() override
    {
        for (auto id : { "macroA", "macroB" })
            param (id)->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
    }

    static brc::AudioParam* param (const juce::String& id) { return engine().getParameterManager().getParam (id); }
    static juce::ValueTree mappingsTree()
    {
        return engine().getPresetManager().getPresetState().getChildWithName ("MACROMAPPINGS");
    }

    brc::DetachedEditorInterface editor;
};

TEST (MacroPageAngles, MacroValuesAndBlobAnglesMapOntoEachOther)
{
    struct Case { float value, tilt, turn; };
    for (auto c : { Case { 0.5f, 0.0f, 0.0f }, Case { 0.0f, pi / 8, -pi / 4 }, Case { 1.0f, -pi / 8, pi / 4 },
                    Case { 0.25f, pi / 16, -pi / 8 },
                    Case { -1.0f, pi / 8, -pi / 4 }, Case { 2.0f, -pi / 8, pi / 4 } }) // clamped
    {
        SCOPED_TRACE (c.value);
        EXPECT_NEAR (brc::MacroPanel::tiltForMacroA (c.value), c.tilt, 1e-6f);
        EXPECT_NEAR (brc::MacroPanel::turnForMacroB (c.value), c.turn, 1e-6f);
        const float back = juce::jlimit (0.0f, 1.0f, c.value);
        EXPECT_NEAR (brc::MacroPanel::macroAForTilt (c.tilt), back, 1e-6f);
        EXPECT_NEAR (brc::MacroPanel::macroBForTurn (c.turn), back, 1e-6f);
    }

    // Angles beyond the blob's stops give the end values.
    EXPECT_FLOAT_EQ (brc::MacroPanel::macroAForTilt (-1.0f), 1.0f);
    EXPECT_FLOAT_EQ (brc::MacroPanel::macroBForTurn (3.0f), 1.0f);
}

TEST_F (MacroPage, TheBlobAndTheMacrosMoveTogetherBothWays)
{
    brc::MacroPanel page (engine(), editor);
    page.setBounds (0, 0, 1520, 1024);
    page.attachBlobProgram (&engine().getVisualizerPrograms().getBlobProgram());
    auto& blob = *page.blobView;
    blob.setBounds (0, 0, 1520, 1024);
    EXPECT_NEAR (param ("macroA")->get(), 0.0f, 1e-6f); // showing the program wrote nothing back

    // The macros turn the blob, whoever moves them.
    brc::MacroParamKnob knobA (engine(), editor, "macroA");
    for (float v : { 0.5f, 1.0f, 0.0f })
    {
        param ("macroB")->setValueAndStore (v, brc::ParamChangeSource::control);
        EXPECT_NEAR (blob.getYaw(), v * pi / 2 - pi / 4, 1e-5f) << v;
    }
    param ("macroA")->setValueFromHost (0.5f);
    EXPECT_NEAR (blob.getPitch(), 0.0f, 1e-5f);
    page.sliderB->setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (blob.getYaw(), pi / 8, 1e-5f);

    // Dragging the blob far upward stops it at -pi/8 and sets macro A to 1; the top-bar knob follows.
    const juce::Point<float> centre (760.0f, 512.0f);
    blob.mouseDown (mouseOn (blob, centre, centre, false));
    blob.mouseDrag (mouseOn (blob, centre.translated (0, -900), centre, true));
    blob.mouseUp (mouseOn (blob, centre.translated (0, -900), centre, true));
    EXPECT_NEAR (blob.getPitch(), -pi / 8, 1e-5f);
    EXPECT_FLOAT_EQ (param ("macroA")->get(), 1.0f);
    EXPECT_FLOAT_EQ ((float) knobA.getValue(), 1.0f);
    EXPECT_FLOAT_EQ ((float) page.sliderA->getValue(), 1.0f);

    // ...and far downward at +pi/8 with macro A at 0; a sideways drag moves macro B alone.
    blob.mouseDown (mouseOn (blob, centre, centre, false));
    blob.mouseDrag (mouseOn (blob, centre.translated (0, 900), centre, true));
    EXPECT_NEAR (blob.getPitch(), pi / 8, 1e-5f);
    EXPECT_FLOAT_EQ (param ("macroA")->get(), 0.0f);
    blob.mouseDrag (mouseOn (blob, centre.translated (-2000, 900), centre, true));
    EXPECT_FLOAT_EQ (param ("macroB")->get(), 0.0f);
    EXPECT_FLOAT_EQ (param ("macroA")->get(), 0.0f);

    page.attachBlobProgram (nullptr);
}

TEST_F (MacroPage, NamesFollowThePresetAndARightClickRenamesUndoably)
{
    brc::MacroPanel page (engine(), editor);
    page.setBounds (0, 0, 1520, 1024);
    auto mappings = mappingsTree();
    ASSERT_TRUE (mappings.isValid());

    mappings.setProperty ("macro_b_label", "Wobble", nullptr);
    EXPECT_EQ (page.labelB.getText(), "Wobble");

    // A loaded preset without a name for macro A shows none.
    auto& state = engine().getPresetManager().getPresetState();
    auto replacement = state.createCopy();
    replacement.getChildWithName ("MACROMAPPINGS").removeProperty ("macro_a_label", nullptr);
    replacement.getChildWithName ("MACROMAPPINGS").setProperty ("macro_b_label", "Sweep", nullptr);
    state = replacement;
    EXPECT_EQ (page.labelA.getText(), "");
    EXPECT_EQ (page.labelB.getText(), "Sweep");

    // A left click edits nothing; a right click opens the field, Return writes the name.
    page.mouseDown (mouseOn (page.labelB, { 5, 5 }, { 5, 5 }, false));
    EXPECT_EQ (page.labelB.getCurrentTextEditor(), nullptr);
    page.mouseDown (mouseOn (page.labelB, { 5, 5 }, { 5, 5 }, false,
                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    auto* field = page.labelB.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    auto& undo = engine().getUndoManager();
    undo.beginNewTransaction();
    field->setText ("Growl");
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); // answered by a posted command
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return page.labelB.getCurrentTextEditor() == nullptr; }));
    EXPECT_EQ (mappingsTree().getProperty ("macro_b_label").toString(), "Growl");
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (mappingsTree().getProperty ("macro_b_label").toString(), "Sweep");
    EXPECT_EQ (page.labelB.getText(), "Sweep");
}
} // namespace

namespace
{
/** An editor that says it uses OpenGL (without a context): the page shows the blob program. */
struct GlEditor : brc::DetachedEditorInterface
{
    bool isOpenGLEnabled() override { return true; }
};

TEST_F (MacroPage, TheBlobAndTheNumbersKeepToTheStageAndTheInkStandsApartFromTheBlob)
{
    GlEditor gl;
    brc::MacroPanel page (engine(), gl);
    page.setBounds (0, 0, 1520, 1024);
    ASSERT_NE (page.blobView->getBlobProgram(), nullptr);

    // Nothing of the blob or the macros under the top bar, the navigation or the keyboard.
    for (juce::Component* c : { (juce::Component*) page.blobView.get(), (juce::Component*) page.sliderA.get(),
                                (juce::Component*) page.sliderB.get(), (juce::Component*) &page.labelA,
                                (juce::Component*) &page.labelB })
    {
        EXPECT_TRUE (page.getStage().contains (c->getBounds())) << c->getBounds().toString();
        for (auto bar : { juce::Rectangle<int> (0, 0, 1520, 138), { 0, 0, 64, 1024 }, { 64, 738, 1408, 286 } })
            EXPECT_FALSE (c->getBounds().intersects (bar)) << c->getBounds().toString();
    }

    // The ink follows the blob's background: dark on a light one, light on a dark one.
    auto environment = page.blobView->getLiveConfig().getOrCreateChildWithName ("ENVIRONMENT", nullptr);
    struct Case { const char* background; juce::Colour ink; };
    for (const auto& c : { Case { "fffcc400", brc::Palette::background }, Case { "ff0e2a3b", brc::Palette::text },
                           Case { "ffffffff", brc::Palette::background }, Case { "ff1c1d1e", brc::Palette::text } })
    {
        SCOPED_TRACE (c.background);
        environment.setProperty ("backgroundColor", c.background, nullptr);
        EXPECT_EQ (page.getInk(), c.ink);
        EXPECT_EQ (page.sliderA->accent, c.ink);
        EXPECT_EQ (page.labelB.findColour (juce::Label::textColourId), c.ink.withAlpha (0.6f));
    }

    page.attachBlobProgram (nullptr);
}

TEST_F (MacroPage, AnEmptyNameShowsWhichMacroItIs)
{
    brc::MacroPanel page (engine(), editor);
    page.setBounds (0, 0, 1520, 1024);
    auto mappings = mappingsTree();
    mappings.removeProperty ("macro_a_label", nullptr);
    ASSERT_EQ (page.labelA.getText(), "");

    // The placeholder's ink in the name's place; a name replaces it.
    const auto inked = [&]
    {
        const auto image = orvelle::uitest::renderComponent (page.labelA, page.labelA.getWidth(), page.labelA.getHeight(),
                                                             brc::Palette::background);
        return orvelle::uitest::countNotNear (image, image.getBounds(), brc::Palette::background, 30);
    };
    const int placeholderInk = inked();
    EXPECT_GT (placeholderInk, 20);
    EXPECT_EQ (page.labelA.getText(), ""); // shown, not stored

    mappings.setProperty ("macro_a_label", "W", nullptr);
    EXPECT_EQ (page.labelA.getText(), "W");
    EXPECT_LT (inked(), placeholderInk); // one letter, not "Macro A"
}
} // namespace
