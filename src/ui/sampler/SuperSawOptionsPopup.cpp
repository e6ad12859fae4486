/*
 * Builds the super oscillator's parameter controls, lays them out in a grid under a painted title,
 * and closes the popup on outside presses. Both combo boxes share one look, which can paint a
 * fixed caption in place of the selected choice. SuperSawPopupCloser watches presses while active
 * and asks keepsOpen() before it hides the popup. The popup can also be built without an editor,
 * in which case a detached one serves its controls.
 */
#include "ui/sampler/SuperSawOptionsPopup.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
void SuperSawOptionsPopup::ComboLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent()))
    {
        const auto fixed = box->getProperties()["fixedText"].toString();
        if (fixed.isNotEmpty() && label.getText() != fixed)
        {
            const auto shown = label.getText();
            // The label's text is swapped just for the drawing and then put back, both times
            // without notification, so listeners see no change. With "Layout" as the fixed text,
            // the box paints "Layout" while its selection stays as it was.
            label.setText (fixed, juce::dontSendNotification);
            MinimalComboBoxLAF::drawLabel (g, label);
            label.setText (shown, juce::dontSendNotification);
            return;
        }
    }
    MinimalComboBoxLAF::drawLabel (g, label);
}

SuperSawOptionsPopup::SuperSawOptionsPopup (Engine& engine, EditorInterface* editorToUse, juce::Colour accent, const juce::String& prefix)
    : PopupComponentBetter (editorToUse != nullptr ? editorToUse->getMainWindow() : nullptr), comboLook (&engine.getPropertyStorage())
{
    hideOnMouseExit = false; // opened and closed by clicks
    // The controls take a reference, so a null editor is replaced by noEditor. That member is
    // declared before the controls and is therefore destroyed after them.
    EditorInterface& editor = editorToUse != nullptr ? *editorToUse : static_cast<EditorInterface&> (noEditor);

    waveBox = std::make_unique<ParamComboBox> (engine, makeParamID (prefix, "super_wave_type"));
    waveBox->helpText = "Pick the waveform for stacked oscillators";
    voicesSlider = std::make_unique<ParamNumberSlider> (engine, editor, makeParamID (prefix, "num_osc"), accent, 2);
    voicesSlider->helpText = "Pick how many oscillators play in unison";
    voicesSlider->setColour (juce::ComboBox::textColourId, accent);
    voicesSlider->setColour (juce::ComboBox::arrowColourId, accent);
    stackBox = std::make_unique<ParamComboBox> (engine, makeParamID (prefix, "stack"));
    stackBox->helpText = "Pick how oscillators are stacked";
    stackBox->comboBox.getProperties().set ("fixedText", "Layout");
    detuneSlider = std::make_unique<ParamSlider> (engine, editor, makeParamID (prefix, "detune"), accent);
    detuneSlider->helpText = "Set how far oscillators are detuned";
    mixSlider = std::make_unique<ParamSlider> (engine, editor, makeParamID (prefix, "mix"), accent);
    mixSlider->helpText = "Blend main and stacked oscillators";
    widthControl = std::make_unique<StereoParamControl> (engine, editor, makeParamID (prefix, "width"));
    widthControl->helpText = "Set stereo width of the super oscillator";
    widthControl->accent = accent;
    widthControl->showTitle = true;

    comboLook.setColour (juce::ComboBox::focusedOutlineColourId, accent);
    comboLook.setColour (juce::PopupMenu::highlightedTextColourId, accent);
    // The look holds a separate popupLook, which needs the accent colour set as well.
    comboLook.popupLook.setColour (juce::PopupMenu::highlightedTextColourId, accent);
    for (auto* box : { waveBox.get(), stackBox.get() })
        box->comboBox.setLookAndFeel (&comboLook);

    for (juce::Component* c : std::initializer_list<juce::Component*> { waveBox.get(), voicesSlider.get(), stackBox.get(), detuneSlider.get(),
                                                                       mixSlider.get(), widthControl.get() })
        addAndMakeVisible (c);

    // Setting the size leads to resized(), which dereferences every control, so this has to follow
    // their creation.
    setSize (boxWidth, boxHeight);
}

SuperSawOptionsPopup::~SuperSawOptionsPopup()
{
    // The boxes merely borrow comboLook, so they let go of it before the members are destroyed.
    for (auto* box : { waveBox.get(), stackBox.get() })
        box->comboBox.setLookAndFeel (nullptr);
}

bool SuperSawOptionsPopup::isAnyMenuOpen() const
{
    // An open list is not part of the popup's own bounds, so the closer has to ask for it
    // separately.
    return waveBox->comboBox.isPopupActive() || stackBox->comboBox.isPopupActive();
}

void SuperSawOptionsPopup::paint (juce::Graphics& g)
{
    // The box keeps its fixed size and is centred, even if the component has other bounds.
    const auto box = juce::Rectangle<float> ((float) boxWidth, (float) boxHeight).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    // Half a pixel in and one pixel smaller than the 508 x 242 box, so the 1 px line lies fully
    // inside it.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 507.0f, 241.0f, 8.0f, 1.0f);
    g.setColour (Palette::textDim);
    g.setFont (getFont (23));
    g.drawText ("Super Oscillator Options", titleArea.translated (0, -4), juce::Justification::topLeft, true);
}

void SuperSawOptionsPopup::resized()
{
    auto area = getLocalBounds().reduced (24);
    // At full size, 508 x 242 less the 24 px border is 460 x 194, and the height then drops to
    // 178. The lower limit of 0 guards against negative sizes when the popup is very small.
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight() - 16));

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;
    // In a 460 x 178 area, the title's 18 px and two 16 px gaps leave 128 px, so each control row
    // is 64 px high. The columns come to 176, 176 and 60 px after two 24 px gaps.
    grid.templateRows = { Track (Px (18)), Track (Fr (1)), Track (Fr (1)) };
    grid.templateColumns = { Track (Fr (2)), Track (Fr (2)), Track (Px (60)) };
    grid.columnGap = Px (24);
    grid.rowGap = Px (16);

    // A temporary item that lets the grid work out the title's rectangle. It spans the first two
    // columns, and its bounds are kept for paint() because the title is drawn, not a child
    // component.
    juce::Component titleItem;
    grid.items = {
        juce::GridItem (titleItem).withArea (1, 1, 2, 3),
        juce::GridItem (*waveBox).withArea (2, 1),
        juce::GridItem (*mixSlider).withArea (2, 2),
        juce::GridItem (*voicesSlider).withArea (2, 3).withMargin ({ 0, 0, 0, 4 }),
        juce::GridItem (*stackBox).withArea (3, 1),
        juce::GridItem (*detuneSlider).withArea (3, 2),
        juce::GridItem (*widthControl).withArea (3, 3).withMargin ({ 4, 0, 4, 0 }),
    };
    grid.performLayout (area);
    titleArea = titleItem.getBounds();
}

//==============================================================================
SuperSawPopupCloser::SuperSawPopupCloser (SuperSawOptionsPopup* popupToClose, Engine& engineToUse) : popup (popupToClose), engine (engineToUse)
{
}

// A popup that no longer exists also counts as keeping open, since there is nothing to close. The
// position is in screen coordinates because presses can come from components outside the popup's
// own hierarchy.
bool SuperSawPopupCloser::keepsOpen (juce::Point<int> screenPosition) const
{
    if (popup == nullptr || popup->isAnyMenuOpen() || popup->getScreenBounds().contains (screenPosition))
        return true;

    // The active editor is looked up on each press, so no knob pointer is held that could outlive
    // its editor.
    if (auto* editor = getActiveEditorInterface (engine))
        for (auto* knob : { editor->getMacroKnobA(), editor->getMacroKnobB() })
            if (knob != nullptr && knob->getScreenBounds().contains (screenPosition))
                return true;

    return false;
}

void SuperSawPopupCloser::mouseDown (const juce::MouseEvent& e)
{
    // The shown test comes first, so presses after the popup was hidden by another route do not
    // hide it twice.
    if (popup == nullptr || ! popup->isShown() || keepsOpen (e.getScreenPosition()))
        return;

    popup->hide (true, false);
}
} // namespace brc
