/*
 * Builds the controls of a three-band compressor panel, lays them out in a column and feeds the
 * band meters. The constructor looks up the compressor module and starts the timer only if it
 * found one; each tick copies the module's atomic readings into the meters, which the threshold
 * sliders hold by pointer. Layout finds controls by key, so a missing one leaves its slot empty
 * and the others in place. On destruction the timer stops and the sliders let go of the meters.
 */
#include "ui/fx/OTTCompCtrls.h"

#include "core/Engine.h"
#include "dsp/effects/OTTCompressor.h"

namespace brc
{
OTTCompCtrls::OTTCompCtrls (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :
    MasterEffectCtrls (e, ed, std::move (m), c)
{
    // Rows are the bands from low to high; columns are threshold, upward ratio, downward ratio and
    // gain.
    static const std::string helps[3][4] = {
        { "Low band: level where compression starts", "Low band: upward compression", "Low band: downward compression",
          "Low band: output gain" },
        { "Mid band: level where compression starts", "Mid band: upward compression", "Mid band: downward compression",
          "Mid band: output gain" },
        { "High band: level where compression starts", "High band: upward compression",
          "High band: downward compression", "High band: output gain" },
    };

    // A module of another type also gives null, and the panel then runs without meters or timer.
    if (! moduleInfo.id.isEmpty())
        compressor = dynamic_cast<OTTCompressor*> (engine.getGraph().findModule (moduleInfo.id));

    addNumber ("XoverLow", 1, "Split between low and mid bands", "Low");
    addNumber ("XoverHigh", 1, "Split between mid and high bands", "High");

    for (int band = 0; band < 3; ++band)
    {
        // Bands count from 0 in code and meters but from 1 in the keys: band 0 owns "Threshold1".
        const auto n = juce::String (band + 1);
        const auto thresholdKey = "Threshold" + n;
        if (! moduleInfo.id.isEmpty() && engine.getParam (paramId (thresholdKey)) != nullptr)
        {
            auto slider = std::make_unique<OTTCompParamSlider> (engine, editor, paramId (thresholdKey), colour);
            slider->helpText = helps[band][0];
            if (compressor != nullptr)
                slider->setMeters (&meters, band);
            if (band == 1)
                slider->handleWidth = 20;
            controls[thresholdKey] = std::move (slider);
        }
        addNumber ("Ratio" + n + "Up", 1, helps[band][1]);
        addNumber ("Ratio" + n + "Down", 1, helps[band][2]);
        addNumber ("MakeUpGain" + n, 1, helps[band][3]);
    }

    addPresetBox ({ "Default", "Subtle Bus Glue", "Piano and Keys", "Pads", "Vocal" });

    // Both crossovers come before the bands here, while in the layout the high one is last.
    juce::StringArray order { "XoverLow", "XoverHigh" };
    for (int band = 1; band <= 3; ++band)
        order.addArray ({ "Threshold" + juce::String (band), "Ratio" + juce::String (band) + "Up",
                          "Ratio" + juce::String (band) + "Down", "MakeUpGain" + juce::String (band) });

    for (const auto& key : order)
        show (getControl (key));
    show (presetBox.get());

    for (const auto& key : order)
        fadeWith (getControl (key));
    fadeWith (presetBox.get());

    if (compressor != nullptr)
    {
        // Fills the meters at once instead of waiting 20 ms for the first tick.
        updateMeters();
        meterTimer.startTimerHz (50);
    }
}

OTTCompCtrls::~OTTCompCtrls()
{
    // The sliders are kept by the base class, which is destroyed after this class's meters, so
    // they must drop their pointer here, once no further tick can come.
    meterTimer.stopTimer();
    for (int band = 0; band < 3; ++band)
        if (auto* slider = getThreshold (band))
            slider->setMeters (nullptr, -1);
}

OTTCompParamSlider* OTTCompCtrls::getThreshold (int band) const
{
    // Takes a band from 0 to 2; null when the constructor found no threshold parameter and made no
    // slider.
    return dynamic_cast<OTTCompParamSlider*> (getControl ("Threshold" + juce::String (band + 1)));
}

void OTTCompCtrls::updateMeters()
{
    if (compressor == nullptr)
        return;

    for (size_t band = 0; band < 3; ++band)
    {
        // Each value is loaded on its own, so a level and its gain may stem from different
        // updates, which a display can bear.
        const auto levelA = compressor->bandLevelA[band].load (std::memory_order_relaxed);
        const auto levelB = compressor->bandLevelB[band].load (std::memory_order_relaxed);
        // Level and gain come from the same stream: with A at 0.3 and B at 0.5 both are B's. A tie
        // goes to A.
        const bool useB = levelB > levelA;
        const auto gain = (useB ? compressor->bandGainB[band] : compressor->bandGainA[band]).load (std::memory_order_relaxed);
        meters.write ((int) band, useB ? levelB : levelA, gain);
    }
}

void OTTCompCtrls::layoutControls()
{
    // The column's items only point to these boxes, so they must live until performLayout has run.
    juce::FlexBox strips[3];
    for (int band = 0; band < 3; ++band)
    {
        const auto n = juce::String (band + 1);
        auto& strip = strips[band];
        strip.flexDirection = juce::FlexBox::Direction::row;
        strip.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;
        strip.alignItems = juce::FlexBox::AlignItems::center;

        auto item = [this] (const juce::String& key) {
            auto* component = getControl (key);
            return component != nullptr ? juce::FlexItem (*component) : juce::FlexItem();
        };
        const juce::FlexItem::Margin right (0.0f, 12.0f, 0.0f, 0.0f);
        strip.items.add (item ("Ratio" + n + "Up").withWidth (48.0f).withHeight (54.0f).withMargin (right));
        // Takes the rest of the row: in a 384 px strip the fixed items use 158 and the margins 36,
        // leaving 190.
        strip.items.add (item ("Threshold" + n).withHeight (28.0f).withFlex (1.0f).withMargin (right));
        strip.items.add (item ("Ratio" + n + "Down").withWidth (48.0f).withHeight (54.0f).withMargin (right));
        // The make-up gain is wide enough for "29.0 dB".
        strip.items.add (item ("MakeUpGain" + n).withWidth (62.0f).withHeight (54.0f));
    }

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.justifyContent = juce::FlexBox::JustifyContent::center;
    column.alignItems = juce::FlexBox::AlignItems::stretch;
    const juce::FlexItem::Margin below (0.0f, 0.0f, 16.0f, 0.0f);

    auto crossover = [this] (const char* key) {
        auto* component = getControl (key);
        return (component != nullptr ? juce::FlexItem (*component) : juce::FlexItem()).withWidth (84.0f).withHeight (54.0f);
    };
    column.items.add (crossover ("XoverLow").withMargin (below));
    for (auto& strip : strips)
        column.items.add (juce::FlexItem (strip).withHeight (54.0f).withMargin (below));
    column.items.add (crossover ("XoverHigh"));

    const auto t = topStrip;
    // The five rows and four gaps need 5 * 54 + 4 * 16 = 334 px. In a height of 432, centring and
    // the 24 px upward shift put them at 25 to 359, clear of the preset box that starts at 384.
    column.performLayout (juce::Rectangle<float> (t.getX() + 24.0f, t.getY() - 24.0f, juce::jmax (0.0f, t.getWidth() - 48.0f),
                                                  juce::jmax (0.0f, t.getHeight())));

    if (presetBox != nullptr)
        presetBox->setBounds (juce::Rectangle<float> (t.getX(), t.getY() + t.getHeight() - 48.0f, 150.0f, 40.0f).toNearestInt());
}
} // namespace brc
