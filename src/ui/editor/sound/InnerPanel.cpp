/*
 * Paints the background and title the sound panels share, and finds the ancestor that can carry a
 * component's macro dot. isNested, fixed by the constructor used, alone decides whether paint
 * draws.
 */
#include "ui/editor/sound/InnerPanel.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
InnerPanel::InnerPanel (Engine& e, EditorInterface& ed, const juce::String& t, juce::Colour c)
    : engine (e), editor (ed), title (t), colour (c), isNested (false)
{
}

// The title and colour are copies, so a later change to the parent's does not reach this panel.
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

juce::Component* findMacroDotHost (juce::Component& component, int side, int offset)
{
    if (side != 0 && side != 1)
        return nullptr;

    const auto onScreen = component.localAreaToGlobal (component.getLocalBounds().toFloat());

    for (auto* ancestor = component.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        const auto r = ancestor->getLocalArea (nullptr, onScreen);
        // x is the dot's left edge, 16 short of its centre. On side 0 with offset 0, a component
        // at x 10 gives -6, so this ancestor is refused and the next one out is tried.
        const float x = side == 0 ? r.getX() - (float) (offset + 16) : r.getRight() - 16.0f + (float) offset;
        const float y = r.getY() - 16.0f;

        if (x >= 0.0f && y >= 0.0f && x + 32.0f <= (float) ancestor->getWidth() && y + 32.0f <= (float) ancestor->getHeight())
            return ancestor;
    }

    return nullptr;
}

void InnerPanel::paintTitle (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setFont (getFont (6));
    g.setColour (colour);
    g.drawText (title, area, juce::Justification::centredLeft, true);
}
} // namespace brc
