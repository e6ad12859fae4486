/*
 * Creates the engine columns, their insert chains and the crossfader on fixed module ids, and sets
 * them on a three-column, two-row grid.
 */
#include "ui/editor/sound/EnginesTab.h"

#include "core/Colours.h"

namespace brc
{
EnginesTab::EnginesTab (Engine& engine, EditorInterface& editor)
    : engineA (engine, editor, Palette::teal, EngineColumnIds::forEngine (0)),
      engineB (engine, editor, Palette::orange, EngineColumnIds::forEngine (1)),
      insertsA (engine, editor, "InsertFx-InsertFx0", Palette::teal),
      insertsB (engine, editor, "InsertFx-InsertFx1", Palette::orange),
      crossfader (engine, editor, "MasterFx-MasterFx0-Crossfader1")
{
    for (auto* c : std::initializer_list<juce::Component*> { &engineA, &engineB, &insertsA, &insertsB, &crossfader })
        addAndMakeVisible (*c);
}

void EnginesTab::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;

    juce::Grid grid;
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    // The inserts take what the fixed columns and two gaps leave: in a tab 1000 px wide, 1000 -
    // 656 - 112 - 16 = 216 px.
    grid.templateColumns = { Track (Px (656)), Track (Fr (1)), Track (Px (112)) };
    grid.templateRows = { Track (Fr (1)), Track (Fr (1)) };
    grid.columnGap = Px (8);
    grid.rowGap = Px (8);
    // Areas name grid lines as row start, column start, row end, column end, so 1, 3, 3, 4 covers
    // both rows of the third column.
    grid.items = {
        juce::GridItem (engineA).withArea (1, 1),
        juce::GridItem (insertsA).withArea (1, 2),
        juce::GridItem (engineB).withArea (2, 1),
        juce::GridItem (insertsB).withArea (2, 2),
        juce::GridItem (crossfader).withArea (1, 3, 3, 4),
    };
    grid.performLayout (getLocalBounds());
}
} // namespace brc
