/*
 * Controls start from the values stored in the config, and a change travels back the other way: it
 * is written under its identifier, and for the rate box and the sliders applyChanges follows. The
 * rate is stored as a note length, not as an item number, so the table and nearestArpRateItem
 * translate between the two. The layout runs the grid first and then hangs the captions on the
 * boxes it has placed.
 */
#include "ui/lab/transformers/ArpTransformerSettings.h"

#include "core/Identifiers.h"

#include <cmath>

namespace brc
{
// Runs from longest to shortest, which the tie rule of nearestArpRateItem relies on. A triplet is
// two thirds of its straight note: 1/4T is 0.25 * 2 / 3 = 1/6. Moving an entry changes its item
// id.
const std::array<ArpRateChoice, 10> arpRateChoices { {
    { "1/1", 1.0f },
    { "1/2", 0.5f },
    { "1/2T", 1.0f / 3.0f },
    { "1/4", 0.25f },
    { "1/4T", 1.0f / 6.0f },
    { "1/8", 0.125f },
    { "1/8T", 1.0f / 12.0f },
    { "1/16", 0.0625f },
    { "1/16T", 1.0f / 24.0f },
    { "1/32", 0.03125f },
} };

// No exact match is needed: for 0.3 the entry 1/2T is 0.033 away and 1/4 is 0.05 away, so index 2
// wins and the result is 3. Lengths beyond the table land on its ends: 2.0 gives 1, 0.01 gives 10.
int nearestArpRateItem (float noteDuration) noexcept
{
    int best = 0;
    float bestDistance = std::abs (arpRateChoices[0].value - noteDuration);

    for (int i = 1; i < (int) arpRateChoices.size(); ++i)
    {
        const float distance = std::abs (arpRateChoices[(size_t) i].value - noteDuration);

        // Strictly smaller, so a tie leaves the earlier entry: 0.75 is 0.25 away from both 1.0 and
        // 0.5 and stays at item 1.
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return best + 1;
}

namespace
{
juce::String directionText (double value)
{
    // Slider values are doubles, hence the rounding; 1 and whatever lies outside 2 to 5 reads
    // "Up".
    switch ((int) std::lround (value))
    {
        case 2: return "Down";
        case 3: return "UpDn";
        case 4: return "DnUp";
        case 5: return "Rand";
        default: return "Up";
    }
}
} // namespace

// The config must not be null: its stored values are read without a further check.
ArpTransformerSettings::ArpTransformerSettings (Engine& e, juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    MidiTransformerSettings (e, std::move (c)), directionSlider (e), gateSlider (e), octaveSpanSlider (e)
{
    jassert (config != nullptr);

    styleLabel (rateCaption);
    rateCaption.setText ("Rate", juce::dontSendNotification);
    addAndMakeVisible (rateCaption);

    for (int i = 0; i < (int) arpRateChoices.size(); ++i)
        rateBox.addItem (arpRateChoices[(size_t) i].text, i + 1);

    // A stored length between two rates shows as the nearest one, but the config keeps its own
    // value until a rate is chosen.
    rateBox.setSelectedId (nearestArpRateItem (config->arpNoteDuration.get()), juce::dontSendNotification);
    rateBox.setTooltip ("Sets the note duration for the arpeggiator");
    rateBox.onChange = [this]
    {
        const int id = rateBox.getSelectedId();

        // An id of 0 means no selection and writes nothing; id 4 reads index 3, a length of 0.25.
        if (id >= 1 && id <= (int) arpRateChoices.size())
            writeValue (ids::tc_arp_note_duration, arpRateChoices[(size_t) (id - 1)].value);

        applyChanges();
    };
    rateBox.setLookAndFeel (&comboLook);
    lookedBoxes.add (&rateBox);
    addAndMakeVisible (rateBox);

    // The two modulation selectors are captioned: two "None" boxes side by side say nothing.
    addCaption (rateModCaption, "Rate Mod");
    addCaption (gateModCaption, "Gate Mod");

    prepareModulationSourceBox (rateModBox, config->arpNoteDurationModSource.get());
    rateModBox.onChange = [this]
    {
        applyModulationChoice (rateModBox, ids::tc_arp_note_duration_mod_source, ids::tc_arp_note_duration_mod_amount,
                               { 1.0f, 1.0f, 1.0f }, false);
    };

    // The typed names must map to the numbers directionText turns into the same names.
    setupNumberSlider (directionSlider, this, "Direction", 1.0, 5.0, 1.0, 1.0, config->arpDirection.get(),
                       directionText, "Sets the direction of the arpeggiator pattern",
                       [this] (const juce::String& text)
                       {
                           return parseTypedValue (text, directionSlider.getValue(), 1.0,
                                                   { { "Up", 1.0 }, { "Down", 2.0 }, { "UpDn", 3.0 }, { "DnUp", 4.0 }, { "Rand", 5.0 } });
                       });
    setupNumberSlider (gateSlider, this, "Gate", 0.1, 2.0, 0.01, 1.0, config->arpGateFactor.get(),
                       [] (double v) { return juce::String (v * 100.0) + "%"; },
                       "Controls note length as a percentage of the duration",
                       [this] (const juce::String& text) { return parseTypedValue (text, gateSlider.getValue(), 100.0); });
    // Gives short gates more of the travel: the halfway position is 0.1 + 1.9 * 0.25 = 0.575
    // instead of 1.05.
    gateSlider.setSkewFactor (0.5);
    setupNumberSlider (octaveSpanSlider, this, "Oct. Span", 1.0, 3.0, 1.0, 1.0, config->arpOctaveLength.get(),
                       [] (double v) { return juce::String ((int) std::lround (v)); },
                       "Sets the span of octaves covered by the arpeggiator (1 to 3)");

    prepareModulationSourceBox (gateModBox, config->arpGateFactorModSource.get());
    gateModBox.onChange = [this]
    {
        applyModulationChoice (gateModBox, ids::tc_arp_gate_factor_mod_source, ids::tc_arp_gate_factor_mod_amount,
                               { 1.0f, 1.0f, 1.0f }, false);
    };
}

ArpTransformerSettings::~ArpTransformerSettings()
{
    for (auto* s : { &directionSlider, &gateSlider, &octaveSpanSlider })
        s->removeListener (this);

    for (auto* b : { &rateBox, &rateModBox, &gateModBox })
        b->setLookAndFeel (nullptr);
}

void ArpTransformerSettings::sliderValueChanged (juce::Slider* slider)
{
    // The value is written first, because applyChanges copies what is set here to the other
    // arpeggiators.
    if (slider == &directionSlider)
        writeValue (ids::tc_arp_direction, (int) directionSlider.getValue());
    else if (slider == &gateSlider)
        writeValue (ids::tc_arp_gate_factor, (float) gateSlider.getValue());
    else if (slider == &octaveSpanSlider)
        writeValue (ids::tc_arp_octave_length, (int) octaveSpanSlider.getValue());

    applyChanges();
}

void ArpTransformerSettings::resized()
{
    // At the preferred 280 x 292 this leaves 264 x 276; the caption strip and its gap take 20, and
    // the four rows with three gaps need 232 of the remaining 256.
    auto inner = getLocalBounds().reduced (8);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    auto strip = inner.removeFromTop (juce::jmin (16, inner.getHeight()));
    inner.removeFromTop (juce::jmin (4, inner.getHeight()));

    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;
    juce::Grid grid;
    grid.templateColumns = { Track (Fr (2)), Track (Fr (3)) };
    grid.templateRows = { Track (Px (40)), Track (Px (40)), Track (Px (40)), Track (Px (40)) };
    grid.columnGap = Px (12);
    grid.rowGap = Px (24);
    // Items fill the grid row by row, so the empty ones hold the right column free and keep the
    // octave slider on a row of its own.
    grid.items = { comboItem (rateBox), comboItem (rateModBox),
                   juce::GridItem (gateSlider), comboItem (gateModBox),
                   juce::GridItem (directionSlider), juce::GridItem(),
                   juce::GridItem (octaveSpanSlider), juce::GridItem() };
    grid.performLayout (inner);

    // Must follow performLayout, since the captions copy the boxes' new positions. The gate
    // source's caption goes above its box, where the 24 px row gap leaves room.
    rateCaption.setBounds (rateBox.getX(), strip.getY(), rateBox.getWidth(), strip.getHeight());
    rateModCaption.setBounds (rateModBox.getX(), strip.getY(), rateModBox.getWidth(), strip.getHeight());
    placeCaptionAbove (gateModCaption, gateModBox);
}
} // namespace brc
