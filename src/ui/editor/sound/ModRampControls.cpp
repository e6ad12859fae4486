/*
 * Draws a rounded box and shares its width among three number fields, each bound to a parameter id
 * built from the given module id. Painting and layout both use the component's current size, and
 * their offsets must agree so that the fields stay clear of the title.
 */
#include "ui/editor/sound/ModRampControls.h"
#include "core/Colours.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
ModRampControls::ModRampControls (Engine& e, EditorInterface& editor, const juce::String& moduleId, const juce::Colour& a)
    : engine (e),
      accent (a),
      rampTime (e, editor, makeParamID (moduleId, "time"), a, 2),
      rampAmount (e, editor, makeParamID (moduleId, "amount"), a, 2),
      velocityAmount (e, editor, makeParamID (moduleId, "velSense"), a, 2)
{
    addAndMakeVisible (rampTime);
    addAndMakeVisible (rampAmount);
    addAndMakeVisible (velocityAmount);
    rampTime.setLabelText ("Up Time");
    velocityAmount.setLabelText ("Vel > Amt");
}

ModRampControls::~ModRampControls() = default;

void ModRampControls::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    g.setFont (getFont (24));
    g.setColour (accent);
    g.drawText ("Key Ramp", juce::Rectangle<int> (12, 12, juce::jmax (getWidth() - 24, 0), 24),
                juce::Justification::topLeft, false);
}

void ModRampControls::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;

    juce::Grid grid;
    grid.templateColumns = { Track (Fr (1)), Track (Fr (1)), Track (Fr (1)) };
    grid.templateRows = { Track (Fr (1)) };
    grid.columnGap = Px (8);
    grid.rowGap = Px (8);
    grid.alignItems = juce::Grid::AlignItems::center;
    grid.justifyContent = juce::Grid::JustifyContent::spaceBetween;
    grid.items = { juce::GridItem (rampTime), juce::GridItem (rampAmount), juce::GridItem (velocityAmount) };
    // The title occupies y 12 to 36, so the fields start at 52, and 64 is that top plus a 12 pixel
    // bottom margin. A 300 by 120 box gives an area of 276 by 56, and jmax keeps a very small box
    // from producing negative sizes.
    grid.performLayout ({ 12, 52, juce::jmax (getWidth() - 24, 0), juce::jmax (getHeight() - 64, 0) });
}
} // namespace brc
