#pragma once

#include "ui/editor/sound/ADSRTab.h"
#include "ui/editor/sound/InnerPanel.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"
#include "ui/visual/FilterResponse.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The filter of one engine (nested in its controls page): the type selector (with a curve icon
    per type) and the key-follow switch in a 28 px row at the top, the response display (drag
    sideways for cutoff, up and down for resonance) in the middle, and the dry/wet and drive
    fields in a 68 px row at the bottom. Every control is bound to the filter module's own
    parameters; the key-follow switch writes one undo step per click and follows automation.

    Message thread only.
*/
class FilterPanel : public InnerPanel
{
public:
    FilterPanel (InnerPanel& parent, const juce::String& filterModuleId);
    ~FilterPanel() override;

    void resized() override;

    FilterComboBoxLNF comboLook;
    ParamRoundedButton keyFollow;
    ParamNumberSlider drive, dryWet;
    ParamComboBox type;
    FilterResponse response;
};

/**
    The "Controls" page of an engine column: the filter on the left and the envelopes on the
    right at 1 : 2, over a rounded band behind both panels' bottom rows, a thin separator
    between them. Nested in its column, whose fade container takes over the controls'.

    Message thread only.
*/
class ControlsPanel : public InnerPanel
{
public:
    /** The filter module and the amplitude, filter and pitch envelope modules. */
    ControlsPanel (InnerPanel& parent, const juce::String& filterModuleId, const juce::String& envelope1Id,
                   const juce::String& envelope2Id, const juce::String& envelope3Id);

    void paint (juce::Graphics&) override;
    void resized() override;

    FilterPanel filter;
    ModPanel envelopes;

private:
    juce::Path bottomBand;
};
} // namespace brc
