#include "ui/editor/sound/InnerPanel.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
InnerPanel::InnerPanel (Engine& e, EditorInterface& ed, const juce::String& t, juce::Colour c)
    : engine (e), editor (ed), title (t), colour (c), isNested (false)
{
}

InnerPanel::InnerPanel (InnerPanel& parent)
    : juce::Component(), FadingCompContainer(), engine (parent.engine), editor (parent.editor), title (parent.title), colour (parent.colour), isNested (true)
{
}

void InnerPanel::paint (juce::Graphics& g)
{
    if (isNested)
        return;
    g.setColour (Palette::background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
}

void InnerPanel::paintTitle (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setFont (getFont (6));
    g.setColour (colour);
    g.drawText (title, area, juce::Justification::centredLeft, true);
}
} // namespace brc
