/*
 * Builds the strum's page from four sliders and three modulation selectors, filled from the
 * configuration in the constructor. Slider moves arrive in sliderValueChanged, which stores the
 * value and then calls applyChanges, while each selector has its own handler that goes through
 * applyModulationChoice. The layout pairs a slider with its selector in each of the first three
 * rows.
 */
#include "ui/lab/transformers/StrumTransformerSettings.h"

#include "core/Identifiers.h"

#include <cmath>

namespace brc
{
namespace
{
// Keeps trailing zeros, so 0.6 reads "0.60" and the text does not change length as the slider
// moves within one sign.
juce::String twoDecimals (double v)
{
    return juce::String (v, 2);
}
} // namespace

StrumTransformerSettings::StrumTransformerSettings (Engine& e, juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    MidiTransformerSettings (e, std::move (c)), timeSlider (e), voicingSlider (e), tiltSlider (e), humanizeSlider (e)
{
    // The base has taken over c, so the inherited config is what the setup below reads, and it
    // must not be null.
    jassert (config != nullptr);

    // Each modulation selector is captioned: a column of "None" boxes says nothing on its own.
    addCaption (timeModCaption, "Time Mod");
    addCaption (voicingModCaption, "Voicing Mod");
    addCaption (tiltModCaption, "Tilt Mod");

    setupNumberSlider (timeSlider, this, "Time", 0.05, 2.0, 0.01, 0.6, config->strumTime.get(),
                       [] (double v) { return twoDecimals (v) + "s"; }, "Sets the total time for the strum effect");
    // A skew below 1 gives the short times more of the travel. With 0.5 the position is squared:
    // halfway along is 0.05 + 1.95 * 0.25, or about 0.54 s, where a linear slider would stand near
    // 1.03 s.
    timeSlider.setSkewFactor (0.5);
    prepareModulationSourceBox (timeModBox, config->strumTimeModSource.get());
    timeModBox.onChange = [this]
    {
        applyModulationChoice (timeModBox, ids::tc_strum_time_mod_source, ids::tc_strum_time_mod_amount,
                               { 1.0f, -0.6f, -1.0f }, false);
    };

    setupNumberSlider (voicingSlider, this, "Voicing", -3.0, 3.0, 1.0, 0.0, config->strumVoicing.get(),
                       [] (double v) { return juce::String ((int) std::lround (v)); },
                       "Selects a chord voicing or inversion. 0 uses the original chord notes.");
    prepareModulationSourceBox (voicingModBox, config->strumVoicingModSource.get());
    voicingModBox.onChange = [this]
    {
        applyModulationChoice (voicingModBox, ids::tc_strum_voicing_mod_source, ids::tc_strum_voicing_mod_amount,
                               { 1.0f, 2.0f, 2.0f }, false);
    };

    setupNumberSlider (tiltSlider, this, "Tilt", -1.0, 1.0, 0.01, 0.0, config->strumTilt.get(), twoDecimals,
                       "Accentuates the volume of high/low notes in the strum");
    prepareModulationSourceBox (tiltModBox, config->strumTiltModSource.get());
    tiltModBox.onChange = [this]
    {
        applyModulationChoice (tiltModBox, ids::tc_strum_tilt_mod_source, ids::tc_strum_tilt_mod_amount,
                               { 0.5f, 1.0f, 2.0f }, false);
    };

    setupNumberSlider (humanizeSlider, this, "Humanize", 0.0, 1.0, 0.01, 0.3, config->strumRandomness.get(),
                       twoDecimals,
                       "Adds subtle random timing and velocity variations to make strums sound more natural and human");
}

StrumTransformerSettings::~StrumTransformerSettings()
{
    // The sliders are still alive here, as members are destroyed after the destructor's body, so
    // listener and look can be detached from both groups of controls.
    for (auto* s : { &timeSlider, &voicingSlider, &tiltSlider, &humanizeSlider })
        s->removeListener (this);

    for (auto* b : { &timeModBox, &voicingModBox, &tiltModBox })
        b->setLookAndFeel (nullptr);
}

// The sender is recognised by its address, so a further slider needs its own branch here as well
// as its setup and its removal in the destructor. The value is stored before applyChanges is
// called.
void StrumTransformerSettings::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &timeSlider)
        writeValue (ids::tc_strum_time, (float) timeSlider.getValue());
    else if (slider == &voicingSlider)
        writeValue (ids::tc_strum_voicing, (int) voicingSlider.getValue());
    else if (slider == &tiltSlider)
        writeValue (ids::tc_strum_tilt, (float) tiltSlider.getValue());
    else if (slider == &humanizeSlider)
        writeValue (ids::tc_strum_randomness, (float) humanizeSlider.getValue());

    applyChanges();
}

void StrumTransformerSettings::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;
    juce::Grid grid;
    grid.templateColumns = { Track (Fr (2)), Track (Fr (3)) };
    grid.templateRows = { Track (Px (40)), Track (Px (40)), Track (Px (40)), Track (Px (40)) };
    grid.columnGap = Px (12);
    // The gap is wide enough for a caption of 16 pixels with 4 below it, and leaves 4 more under
    // the row above. A smaller gap would push the captions into the sliders' rows.
    grid.rowGap = Px (24);
    // Unplaced items fill the cells from left to right, so each slider must be followed by its
    // selector. Humanize has no selector and spans both columns of the fourth row.
    grid.items = { juce::GridItem (timeSlider), comboItem (timeModBox),
                   juce::GridItem (voicingSlider), comboItem (voicingModBox),
                   juce::GridItem (tiltSlider), comboItem (tiltModBox),
                   juce::GridItem (humanizeSlider).withArea (4, 1, 5, 3) };
    // A 16-pixel strip and a 4-pixel gap above the rows hold the first selector's caption; the
    // others sit in the row gaps.
    auto inner = getLocalBounds().reduced (8);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    inner.removeFromTop (juce::jmin (20, inner.getHeight()));
    grid.performLayout (inner);

    // Captions are placed relative to their selectors, so this has to wait until performLayout has
    // set the boxes' bounds.
    placeCaptionAbove (timeModCaption, timeModBox);
    placeCaptionAbove (voicingModCaption, voicingModBox);
    placeCaptionAbove (tiltModCaption, tiltModBox);
}
} // namespace brc
