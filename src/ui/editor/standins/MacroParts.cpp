#include "ui/editor/standins/MacroParts.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
juce::Rectangle<int> MacroDropTarget::getHighlightArea (juce::Component& other)
{
    auto& c = getDropTargetComponent();
    return other.getLocalArea (&c, c.getLocalBounds());
}

MacroParamKnob::MacroParamKnob (Engine& engine, EditorInterface& editor, const juce::String& paramId)
    : knob (engine, editor, paramId, Palette::accent, 0)
{
    setName (paramId == "macroA" ? "Macro A" : "Macro B");
    nameLabel.setText (getName(), juce::dontSendNotification);
    nameLabel.setFont (getFont (23));
    nameLabel.setColour (juce::Label::textColourId, Palette::text);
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
        g.drawText (getName(), nameLabel.getBounds().reduced (nameLabel.getBorderSize().getLeft(), 0),
                    juce::Justification::centredLeft, true);
    }
}

void MacroParamKnob::resized()
{
    auto r = getLocalBounds();
    const int side = juce::jmin (r.getHeight(), r.getWidth());
    dialArea = r.removeFromLeft (side).toFloat();
    knob.setBounds (dialArea.toNearestInt());
    nameLabel.setBounds (r.withTrimmedLeft (6));
}
} // namespace brc
