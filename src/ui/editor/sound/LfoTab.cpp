/*
 * Creates the two LFO panels, the connection list and the two lower control groups, binds them to
 * fixed module ids, and places them with two nested grids. The outer grid sets the columns and
 * rows, and the inner one divides the cell left under the LFO panels.
 */
#include "ui/editor/sound/LfoTab.h"
#include "core/Colours.h"
#include "ui/editor/sound/LfoKeyboardControls.h"
#include "ui/editor/sound/LfoPanel.h"
#include "ui/editor/sound/ModRampControls.h"

namespace brc
{
LfoTab::LfoTab (Engine& e, EditorInterface& ed)
    : engine (e),
      editor (ed),
      lfo1Panel (std::make_unique<LfoPanel> (e, ed, "Modulation-Modulation0-Lfo1", Palette::accent)),
      lfo2Panel (std::make_unique<LfoPanel> (e, ed, "Modulation-Modulation0-Lfo2", Palette::accent)),
      connections (e, ed),
      keyboardControls (std::make_unique<LfoKeyboardControls> (e, ed, "Synth-KeyFollow1", "Modulation-Modulation0-Lfo1",
                                                                "Modulation-Modulation0-Lfo2", Palette::accent)),
      rampControls (std::make_unique<ModRampControls> (e, ed, "Modulation-Modulation0-PerformMod1", Palette::accent))
{
    setName ("LfoTab");
    // The cast gives the list one pointer type, as connections is held by value while the others
    // come from unique_ptr<juce::Component>.
    for (auto* c : { lfo1Panel.get(), lfo2Panel.get(), keyboardControls.get(), rampControls.get(),
                     static_cast<juce::Component*> (&connections) })
        addAndMakeVisible (*c);
}

LfoTab::~LfoTab() = default;

void LfoTab::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;

    // A placeholder that is never shown: the outer grid gives it the third row's bounds, which the
    // inner grid then fills.
    juce::Component bottomRow;
    juce::Grid outer;
    outer.templateColumns = { Track (Fr (1)), Track (Px (440)) };
    outer.templateRows = { Track (Px (200)), Track (Px (200)), Track (Fr (1)) };
    outer.columnGap = Px (12);
    outer.rowGap = Px (12);
    // Areas are grid lines, and the end lines are exclusive: 1, 2, 4, 3 covers rows 1 to 3 of
    // column 2.
    outer.items = {
        juce::GridItem (*lfo1Panel).withArea (1, 1),
        juce::GridItem (*lfo2Panel).withArea (2, 1),
        juce::GridItem (bottomRow).withArea (3, 1),
        juce::GridItem (connections).withArea (1, 2, 4, 3),
    };
    outer.performLayout (getLocalBounds());

    juce::Grid inner;
    inner.templateColumns = { Track (Fr (2)), Track (Fr (1)) };
    inner.templateRows = { Track (Fr (1)) };
    inner.columnGap = Px (12);
    inner.items = { juce::GridItem (*keyboardControls), juce::GridItem (*rampControls) };
    // The placeholder's bounds are already in this component's coordinates. At a width of 1052 the
    // left column is 600; less the gap of 12, the two groups get 392 and 196.
    inner.performLayout (bottomRow.getBounds());
}
} // namespace brc
