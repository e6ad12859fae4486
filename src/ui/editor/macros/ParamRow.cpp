/*
 * Lays out and paints one row, with the caption drawn directly by paint() and the value shown by a
 * child label bound to the same parameter ID. A null parameter becomes an empty ID for both the
 * drop target and the label, and turns drops off.
 */
#include "ui/editor/macros/ParamRow.h"

#include "core/Colours.h"
#include "params/AudioParam.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/MacroDot.h"

namespace brc
{
namespace
{
juce::String idOf (const AudioParam* param)
{
    return param != nullptr ? param->getParameterID() : juce::String();
}
} // namespace

ParamRow::ParamRow (Engine& e, EditorInterface& ed, AudioParam* p, const juce::String& c, juce::Colour colour)
    : MacroDropTarget (e, ed, idOf (p)), param (p), caption (c), captionColour (colour), valueLabel (e, idOf (p), false)
{
    valueLabel.setFont (getFont (14, false));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    valueLabel.setColour (juce::Label::textColourId, Palette::text);
    valueLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    valueLabel.setEditable (true, false, false);
    valueLabel.setBorderSize ({ 0, 0, 0, 0 });
    addAndMakeVisible (valueLabel);
}

ParamRow::~ParamRow()
{
    // macroDot is a plain pointer to the object dot owns, so it is cleared before that object is
    // deleted.
    macroDot = nullptr;
    dot = nullptr;
}

void ParamRow::setDot (std::unique_ptr<MacroDot> newDot)
{
    dot = std::move (newDot);
    // Taken from dot, since newDot is empty after the move.
    macroDot = dot.get();
}

bool ParamRow::isInterestedInDragSource (const SourceDetails&)
{
    return param != nullptr;
}

juce::String ParamRow::getCaptionText() const
{
    // Also returns an empty caption when there is no parameter, which keeps the call below from
    // dereferencing null.
    if (caption.isNotEmpty() || param == nullptr)
        return caption;

    return shortNameFromParamName (param->getName (128));
}

void ParamRow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    g.setFont (getFont (14, false));
    g.setColour (captionColour);
    g.drawText (getCaptionText(), b.getX() + 4, b.getY() + 4, juce::jmax (0, b.getWidth() - 8),
                juce::jmax (0, b.getHeight() - 8), juce::Justification::centredLeft, false);
    paintDropHighlight (g, b, 5);
}

void ParamRow::resized()
{
    const auto b = getLocalBounds();
    const int iw = juce::jmax (0, b.getWidth() - 8);
    const int m = juce::jmin (iw, 50);
    // A 200 px row gives iw 192 and m 50, so the label spans 146 to 196 and leaves a 4 px margin.
    // At 40 px the label shrinks to 32.
    valueLabel.setBounds (b.getX() + iw - m + 4, b.getY() + 4, m, juce::jmax (0, b.getHeight() - 8));
}
} // namespace brc
