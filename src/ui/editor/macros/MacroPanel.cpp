/*
 * Shows the two macros as number sliders on either side of a blob whose tilt and turn display the
 * same values. A slider or parameter change becomes angles set on the blob; a rotation made on the
 * blob goes through SoundPanelCallbacks to the engine, while a flag keeps the sliders from
 * answering it. The macro names are bound to the preset's state, and the ink of labels and sliders
 * is dark or light according to the stage's brightness.
 */
#include "ui/editor/macros/MacroPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/PanelManager.h"
#include "ui/fx/SoundPanelCallbacks.h"
#include "ui/toolkit/looks/PackColours.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/visual/BlobRenderProgram.h"
#include "ui/visual/BlobView.h"
#include "ui/visual/ContextManager.h"
#include "ui/visual/VisualizerPrograms.h"

namespace brc
{
namespace
{
// The largest angles either way from the middle, in radians: 22.5 degrees of tilt and 45 degrees
// of turn.
constexpr float maxTilt = juce::MathConstants<float>::pi / 8.0f;
constexpr float maxTurn = juce::MathConstants<float>::pi / 4.0f;
} // namespace

// Runs against the value: 0 gives +22.5 degrees, 0.5 gives 0 and 1 gives -22.5. Values outside 0
// to 1 are clamped first.
float MacroPanel::tiltForMacroA (float value) { return (1.0f - juce::jlimit (0.0f, 1.0f, value)) * 2.0f * maxTilt - maxTilt; }
// Runs with the value: 0 gives -45 degrees, 0.5 gives 0 and 1 gives +45.
float MacroPanel::turnForMacroB (float value) { return juce::jlimit (0.0f, 1.0f, value) * 2.0f * maxTurn - maxTurn; }
// The conversion back works on both angles at once; the one not asked for is passed as 0 and its
// half of the pair is dropped.
float MacroPanel::macroAForTilt (float tilt) { return SoundPanelCallbacks::macrosForBlobAngles (tilt, 0.0f).first; }
float MacroPanel::macroBForTurn (float turn) { return SoundPanelCallbacks::macrosForBlobAngles (0.0f, turn).second; }

MacroPanel::MacroPanel (Engine& e, EditorInterface& ed)
    : engine (e), editor (ed),
      macroA (e.getParameterManager().getParam ("macroA")),
      macroB (e.getParameterManager().getParam ("macroB")),
      labelFont (getFont (12, true).withHeight (24.0f).withExtraKerningFactor (-0.02f)),
      dragHint (e)
{
    // Made even without OpenGL, because the rest of the panel uses blobView unchecked for its
    // angles and live config. Only the program and the place in the component tree depend on
    // OpenGL.
    blobView = std::make_unique<BlobView> (engine, editor);

    if (editor.isOpenGLEnabled())
    {
        auto& program = engine.getVisualizerPrograms().getBlobProgram();
        program.connectToMasterOutput();
        blobView->setBlobProgram (&program);

        if (auto* manager = editor.getOpenGLContextManager())
            manager->addRenderView (blobView.get());

        // Added hidden; setVisible shows it together with the panel.
        addChildComponent (*blobView);

        // A dialog over the window covers the blob: it rests until the dialog goes.
        blobView->coveredCheck = [this]
        {
            // A main window that is not a PanelManager counts as not covering the blob.
            auto* panels = dynamic_cast<PanelManager*> (editor.getMainWindow());
            return panels != nullptr && ! panels->getDialogStack().empty();
        };
    }

    const auto setUp = [this] (std::unique_ptr<ParamNumberSlider>& slider, juce::Label& label, const juce::String& id,
                               std::string_view help, const juce::String& name)
    {
        slider = std::make_unique<ParamNumberSlider> (engine, editor, id, Palette::text, 3);
        slider->helpText = help;
        slider->compactFonts = true;
        slider->macroTargetEnabled = false;
        slider->ignoreUiEcho = false;
        // The panel listens to the slider and to its label, so hovering either one changes the
        // label's colour.
        slider->addMouseListener (this, false);
        slider->addListener (this);
        addAndMakeVisible (*slider);

        label.setFont (labelFont);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, ink.withAlpha (0.6f));
        label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // No click opens the editor by itself; mouseDown opens it on a right click.
        label.setEditable (false, false, false);
        label.setBorderSize ({ 0, 0, 0, 0 });
        label.addMouseListener (this, false);
        addAndMakeVisible (label);
        label.setText (name, juce::dontSendNotification);
    };

    setUp (sliderA, labelA, "macroA", "Control all settings linked to Macro A. Drag arrows to assign", "Macro A");
    setUp (sliderB, labelB, "macroB", "Control all settings linked to Macro B. Drag arrows to assign", "Macro B");

    blobView->rotationChanged = [this] (float tilt, float turn) { blobRotated (tilt, turn); };
    addAndMakeVisible (dragHint);

    // Reads both sliders to pose the blob, so it has to follow both setUp calls.
    refreshMacroLabels();
    engine.getPresetManager().addPresetStateListener (this);
    blobView->getLiveConfig().addListener (&lookWatcher);

    for (auto* p : { macroA, macroB })
        if (p != nullptr)
            p->addListener (this);
}

MacroPanel::~MacroPanel()
{
    for (auto* p : { macroA, macroB })
        if (p != nullptr)
            p->removeListener (this);

    engine.getPresetManager().removePresetStateListener (this);
    blobView->getLiveConfig().removeListener (&lookWatcher);
    // Cleared so that the blob cannot call into a panel whose members are already being destroyed.
    blobView->rotationChanged = nullptr;

    for (auto* s : { sliderA.get(), sliderB.get() })
    {
        s->removeListener (this);
        s->removeMouseListener (this);
    }

    labelA.removeMouseListener (this);
    labelB.removeMouseListener (this);
}

void MacroPanel::attachBlobProgram (BlobRenderProgram* program)
{
    // The callback is taken out during the swap, so a rotation reported by the change of program
    // cannot overwrite the macros. It is cleared explicitly because a moved-from std::function
    // need not be empty. The blob is then posed from the sliders again.
    auto callback = std::move (blobView->rotationChanged);
    blobView->rotationChanged = nullptr;
    blobView->setBlobProgram (program);
    blobView->rotationChanged = std::move (callback);
    refreshMacroLabels();
}

void MacroPanel::refreshMacroLabels()
{
    auto mappings = engine.getPresetManager().getPresetState().getChildWithName ("MACROMAPPINGS");

    // Without this node the labels keep their earlier bindings. With it, a typed name goes
    // straight into the preset's state as an undoable change.
    if (mappings.isValid())
    {
        labelA.getTextValue().referTo (mappings.getPropertyAsValue ("macro_a_label", &engine.getUndoManager()));
        labelB.getTextValue().referTo (mappings.getPropertyAsValue ("macro_b_label", &engine.getUndoManager()));
    }

    blobView->setRotation (tiltForMacroA ((float) sliderA->getValue()), turnForMacroB ((float) sliderB->getValue()));
    refreshInk(); // the pack, and with it the window's colour, may have changed
}

//==============================================================================
void MacroPanel::sliderValueChanged (juce::Slider* slider)
{
    // The move came from the blob, which already has the new angles.
    if (updatingFromBlob)
        return;

    // Starts from the blob's present angles and replaces only the axis of the slider that moved:
    // macro A at 0.75 gives a tilt of 0.25 * 45 - 22.5 = -11.25 degrees and leaves the turn alone.
    float tilt = blobView->getPitch(), turn = blobView->getYaw();

    if (slider != sliderB.get())
        tilt = tiltForMacroA ((float) sliderA->getValue());

    if (slider != sliderA.get())
        turn = turnForMacroB ((float) sliderB->getValue());

    blobView->setRotation (tilt, turn);
}

void MacroPanel::audioParamChanged (const juce::String& id, int, float value, int)
{
    // The changed macro uses the value passed in, the other its current one. A missing parameter
    // counts as 0.5, which is angle 0.
    if (id == "macroA")
        blobView->setRotation (tiltForMacroA (value), turnForMacroB (macroB != nullptr ? macroB->get() : 0.5f));
    else if (id == "macroB")
        blobView->setRotation (tiltForMacroA (macroA != nullptr ? macroA->get() : 0.5f), turnForMacroB (value));
}

void MacroPanel::blobRotated (float tilt, float turn)
{
    // Applying the angles changes the macros and so moves the sliders; while the flag is set,
    // sliderValueChanged ignores them. It is restored on return.
    const juce::ScopedValueSetter<bool> fromBlob (updatingFromBlob, true);
    SoundPanelCallbacks::applyBlobAngles (engine, tilt, turn);
}

//==============================================================================
juce::Rectangle<int> MacroPanel::stageOf (juce::Rectangle<int> page)
{
    // A 1280 x 800 page gives a stage of 1168 x 600 at (64, 138). A page 500 px high gives a
    // height of 500 - 138 = 362, and one below 138 px gives 0.
    return page.withTrimmedLeft (64).withTrimmedTop (138).withTrimmedRight (48).withHeight (juce::jmin (600, juce::jmax (0, page.getHeight() - 138)));
}

juce::Colour MacroPanel::windowColour() const
{
    return PackColours::backdrop (engine);
}

juce::Colour MacroPanel::getStageColour() const
{
    if (editor.isOpenGLEnabled() && blobView->getBlobProgram() != nullptr)
    {
        // The preset's background only counts when a blob program draws it. It may be translucent,
        // so it is laid over the window's colour to get what is really seen.
        const auto text = blobView->getLiveConfig().getChildWithName ("ENVIRONMENT").getProperty ("backgroundColor").toString();

        if (text.isNotEmpty())
            return windowColour().overlaidWith (juce::Colour::fromString (text));
    }

    return windowColour();
}

void MacroPanel::refreshInk()
{
    // Dark ink on a stage brighter than 0.6, light ink otherwise.
    const auto newInk = getStageColour().getPerceivedBrightness() > 0.6f ? Palette::background : Palette::text;

    if (newInk != ink)
    {
        ink = newInk;

        for (auto* s : { sliderA.get(), sliderB.get() })
        {
            s->accent = ink;
            s->repaint();
        }
    }

    // Done even when the ink is unchanged, since the labels' colours also depend on where the
    // mouse is.
    setLabelColours (false);
    repaint();
}

void MacroPanel::NameLabel::paint (juce::Graphics& g)
{
    // The placeholder stands in only for an empty name that is not being edited; otherwise it
    // would show through under the text editor.
    if (getText().isNotEmpty() || isBeingEdited())
    {
        juce::Label::paint (g);
        return;
    }

    // Fainter than a real name: a text colour of alpha 0.6 gives 0.6 * 0.6 = 0.36.
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (0.6f));
    g.setFont (getFont());
    g.drawFittedText (placeholder, getBorderSize().subtractedFrom (getLocalBounds()), getJustificationType(), 1);
}

//==============================================================================
void MacroPanel::resized()
{
    const auto bounds = getLocalBounds();
    // Kept in a member because paintOverChildren rounds the corners of the same rectangle.
    stage = stageOf (bounds);

    if (editor.isOpenGLEnabled())
        blobView->setBounds (stage);

    const float sliderHeight = ParamNumberSlider::getValueFont (3, true).getHeight();
    juce::FlexBox columns[2];
    juce::Label* labels[] = { &labelA, &labelB };
    ParamNumberSlider* sliders[] = { sliderA.get(), sliderB.get() };

    for (int i = 0; i < 2; ++i)
    {
        columns[i].flexDirection = juce::FlexBox::Direction::column;
        columns[i].justifyContent = juce::FlexBox::JustifyContent::center;
        columns[i].items.add (juce::FlexItem (*labels[i]).withHeight (labelFont.getHeight()));
        columns[i].items.add (juce::FlexItem (*sliders[i]).withHeight (sliderHeight).withMargin ({ 0, 16, 0, 0 }));
    }

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.items.add (juce::FlexItem (304, 196, columns[0]).withFlex (1));
    // An empty spacer that keeps the middle clear for the blob. Spare width goes to the side
    // columns only: a 1332 px row has 1332 - 1232 = 100 px to spare, so each side grows from 304
    // to 354.
    row.items.add (juce::FlexItem (624, 624));
    row.items.add (juce::FlexItem (304, 196, columns[1]).withFlex (1));
    row.performLayout (juce::Rectangle<int> (stage.getX() + 20, stage.getY() + 4, juce::jmax (0, stage.getWidth() - 20),
                                             stage.getHeight()));

    if (! bounds.isEmpty())
        for (auto* s : sliders)
            s->setMouseDragSensitivity (312);

    dragHint.setBounds (bounds);
}

void MacroPanel::paintOverChildren (juce::Graphics& g)
{
    // The stage's corners, rounded in the window's colour over the blob's background.
    juce::Path corners;
    corners.addRectangle (stage);
    corners.addRoundedRectangle (stage.toFloat(), 16.0f);
    // With the even-odd rule the area inside both shapes stays unfilled, leaving just the four
    // corner pieces. Non-zero winding could fill the whole stage and hide the blob.
    corners.setUsingNonZeroWinding (false);
    g.setColour (windowColour());
    g.fillPath (corners);
}

void MacroPanel::setVisible (bool shouldBeVisible)
{
    // The blob's own flag is set as well, since it was added hidden and would not appear with the
    // panel alone.
    if (editor.isOpenGLEnabled())
        blobView->setVisible (shouldBeVisible);

    juce::Component::setVisible (shouldBeVisible);
}

void MacroPanel::setLabelColours (bool entering)
{
    const auto rest = ink.withAlpha (0.6f);
    const auto dim = ink == Palette::text ? Palette::textDim : ink.withAlpha (0.5f);
    // Leaving a label for its slider, or the other way round, still counts as hovering the pair:
    // that exit gives the dim colour, an entry gives ink at 0.4, and with the mouse on neither the
    // label returns to 0.6.
    const auto over = entering ? ink.withAlpha (0.4f) : dim;

    labelA.setColour (juce::Label::textColourId, labelA.isMouseOver (true) || sliderA->isMouseOver (true) ? over : rest);
    labelB.setColour (juce::Label::textColourId, labelB.isMouseOver (true) || sliderB->isMouseOver (true) ? over : rest);
}

void MacroPanel::mouseEnter (const juce::MouseEvent&) { setLabelColours (true); }
void MacroPanel::mouseExit (const juce::MouseEvent&) { setLabelColours (false); }

void MacroPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    // The panel also hears presses on the sliders and on itself, so the component first hit
    // decides; a right click on anything but a label does nothing here.
    if (e.originalComponent == &labelA)
        labelA.showEditor();
    else if (e.originalComponent == &labelB)
        labelB.showEditor();
}
} // namespace brc
