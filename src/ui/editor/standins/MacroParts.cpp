/*
 * Puts a drag handle, a knob and an editable name in a row, with handle and knob bound to the same
 * parameter id. The component's own name serves as the fallback text when the label is empty.
 */
#include "ui/editor/standins/MacroParts.h"

#include "core/Colours.h"
#include "ui/editor/EditorIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
MacroParamKnob::MacroParamKnob (Engine& engine, EditorInterface& editor, const juce::String& paramId)
    : handle (engine, paramId), knob (engine, editor, paramId, Palette::accent, 0)
{
    handle.buttonStyle = 4;
    handle.mainColour = handle.secondColour = Palette::text;
    handle.pillShape = true;
    handle.setPadding (0.0f, 0.0f);
    const auto arrows = createEditorDrawable (EditorIcon::dragArrows);
    handle.setIcon (arrows.get(), 4);
    handle.helpText = "Drag a macro onto a control to link it";
    handle.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (handle);
    // Any id other than "macroA" is named "Macro B". The name must be set before the label reads
    // it on the next line.
    setName (paramId == "macroA" ? "Macro A" : "Macro B");
    nameLabel.setText (getName(), juce::dontSendNotification);
    nameLabel.setFont (getFont (23));
    nameLabel.setColour (juce::Label::textColourId, Palette::text);
    // A double click starts editing, a single click does not, and losing the focus keeps the typed
    // text.
    nameLabel.setEditable (false, true, false);
    addAndMakeVisible (knob);
    addAndMakeVisible (nameLabel);
}

void MacroParamKnob::paintOverChildren (juce::Graphics& g)
{
    // A preset without macro names still says which macro the knob is.
    if (nameLabel.getText().isEmpty())
    {
        g.setColour (Palette::textDim);
        g.setFont (nameLabel.getFont());
        // The inset is the label's left border, so the fallback starts where the label's own text
        // would.
        g.drawText (getName(), nameLabel.getBounds().reduced (nameLabel.getBorderSize().getLeft(), 0),
                    juce::Justification::centredLeft, true);
    }
}

void MacroParamKnob::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    box.items.add (juce::FlexItem (handle).withWidth (28).withHeight (28).withMargin ({ 0, 3, 0, 0 }));
    box.items.add (juce::FlexItem (knob).withWidth (42).withHeight (42).withMargin ({ 0, 4, 0, 0 }));
    box.items.add (juce::FlexItem (nameLabel).withFlex (1).withAlignSelf (juce::FlexItem::AlignSelf::stretch));
    box.performLayout (getLocalBounds());
    // Must follow performLayout, which places the knob. In a component 50 high the knob is at 31,
    // 4 with a size of 42, so dialArea is at 32, 5 and measures 40 x 40.
    dialArea = knob.getBounds().toFloat().reduced (1.0f);
}
} // namespace brc
