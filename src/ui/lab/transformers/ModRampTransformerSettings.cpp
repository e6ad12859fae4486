/*
 * Builds a single-choice page for the source that modulates the ramp time. The constructor shows
 * the stored choice in the selector, and later changes go back to the configuration through
 * applyModulationChoice. The base class supplies the configuration and the shared styling helpers.
 */
#include "ui/lab/transformers/ModRampTransformerSettings.h"

#include "core/Identifiers.h"

namespace brc
{
ModRampTransformerSettings::ModRampTransformerSettings (Engine& e, juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    MidiTransformerSettings (e, std::move (c))
{
    // The base constructor has taken over c, so the inherited config is used from here on. It must
    // not be null, because it is dereferenced just below.
    jassert (config != nullptr);

    addAndMakeVisible (caption);
    styleLabel (caption);
    caption.setText ("Ramp Time", juce::dontSendNotification);

    // The configuration keeps no cached value of its own for the ramp source: read the tree.
    prepareModulationSourceBox (rampTimeModBox, (int) config->state.getProperty (ids::tc_mr_ramp_time_mod_source, 0));
    rampTimeModBox.onChange = [this]
    {
        applyModulationChoice (rampTimeModBox, ids::tc_mr_ramp_time_mod_source, ids::tc_mr_ramp_time_mod_amount,
                               { 1.0f, 1.0f, 1.0f }, false);
    };
}

ModRampTransformerSettings::~ModRampTransformerSettings()
{
    rampTimeModBox.setLookAndFeel (nullptr);
}

void ModRampTransformerSettings::resized()
{
    using Track = juce::Grid::TrackInfo;
    juce::Grid grid;
    grid.templateColumns = { Track (juce::Grid::Fr (2)), Track (juce::Grid::Fr (3)) };
    grid.templateRows = { Track (juce::Grid::Px (40)) };
    grid.columnGap = juce::Grid::Px (12);
    grid.items = { juce::GridItem (caption), comboItem (rampTimeModBox) };
    // A 300-pixel page gives 284 inside the margins and 272 after the gap, so the columns get
    // about 109 and 163.
    grid.performLayout (getLocalBounds().reduced (8));
}
} // namespace brc
