/*
 * Turns an LFO's shape, level and rate into a cached white image that paint uses as a stencil for
 * colour. Parameter callbacks and list selections set the shape or level and redraw that image.
 * The timer tracks the rate and the playhead, and it redraws the image only for a new rate, since
 * the playhead is added in paint. Everything that draws the wave goes through renderWave, which
 * needs the image that resized creates.
 */
#include "ui/visual/WaveDisplay.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "dsp/sources/Lfo.h"
#include "graph/AudioGraph.h"
#include "params/AudioParam.h"

#include <cmath>

namespace brc
{
WaveDisplay::WaveDisplay (Engine& e, const juce::String& lfoModuleId, const juce::String& phaseId, juce::Colour displayColour,
                          const juce::String& comboName)
    : juce::ComboBox (comboName),
      engine (e),
      phaseParamId (phaseId),
      colour (displayColour)
{
    const auto id = [&] (const char* name) { return lfoModuleId + "-" + name; };
    shapeParam = dynamic_cast<ChoiceParam*> (engine.getParam (id ("Shape")));
    hostSyncParam = dynamic_cast<BoolParam*> (engine.getParam (id ("Hostsync")));
    speedParam = dynamic_cast<FloatParam*> (engine.getParam (id ("Speed")));
    levelParam = dynamic_cast<FloatParam*> (engine.getParam (id ("Level")));
    speedBpmParam = dynamic_cast<ChoiceParam*> (engine.getParam (id ("Speed_bpm")));

    if (shapeParam != nullptr)
    {
        // Item ids start at 1, so a choice index is the selected id minus one. The items must be
        // there before the attachment is made, because it selects the current one at once.
        addItemList (shapeParam->getChoices(), 1);
        shapeAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*shapeParam, *this, nullptr);
    }

    // The face is the wave: the combo box's own text stays hidden.
    for (auto* child : getChildren())
        child->setVisible (false);

    lfo = dynamic_cast<Lfo*> (engine.getGraph().findModule (lfoModuleId));
    outModule = engine.getGraph().findModule ("MasterFx-MasterFx0-OutModule1");

    shapeBridge = std::make_unique<ParamUiBridge> (shapeParam, [this] (float v, int) { shapeArrived (v); });
    levelBridge = std::make_unique<ParamUiBridge> (levelParam, [this] (float v, int) { levelArrived (v); });
}

WaveDisplay::~WaveDisplay()
{
    // The timer and the bridges' callbacks use this object's members, and the attachment refers to
    // its combo box part, so all of them end before anything else is torn down.
    stopTimer();
    shapeBridge = nullptr;
    levelBridge = nullptr;
    shapeAttachment = nullptr;
}

float WaveDisplay::syncedRateFactor (const juce::String& division)
{
    // Each longer division halves the factor. In renderWave "1/64" gives 10 * 0.5 = 5 cycles and
    // "1/16" gives 1.25, while "1/8" and longer fall under the 0.1 floor there and show one cycle.
    if (division == "1/64") return 0.5f;
    if (division == "1/32") return 0.25f;
    if (division == "1/16") return 0.125f;
    if (division == "1/8") return 0.0625f;
    if (division == "1/4") return 0.03125f;
    if (division == "1/2") return 0.015625f;
    return 0.0f;
}

void WaveDisplay::shapeArrived (float plainIndex)
{
    // The inner jmax keeps the upper limit at 0 when the list is empty.
    shapeIndex = juce::jlimit (0, juce::jmax (0, getNumItems() - 1), juce::roundToInt (plainIndex));
    renderWave (shapeIndex);
    repaint();
}

void WaveDisplay::levelArrived (float value)
{
    level = value;
    renderWave (shapeIndex);
    repaint();
}

void WaveDisplay::valueChanged (juce::Value& value)
{
    juce::ComboBox::valueChanged (value);

    const int index = getSelectedId() - 1;

    // With nothing selected the id is 0 and the index -1, so the last shape stays.
    if (index < 0 || index >= getNumItems())
        return;

    shapeIndex = index;
    renderWave (shapeIndex);
    repaint();
}

void WaveDisplay::resized()
{
    juce::ComboBox::resized();
    for (auto* child : getChildren())
        child->setVisible (false);

    if (getWidth() > 0 && getHeight() > 0)
        image = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
}

void WaveDisplay::renderWave (int index)
{
    if (lfo == nullptr || level <= 0.0f || ! image.isValid())
        return;

    const auto& samples = lfo->getShapeTable (index);
    const int n = tableSize;
    const int W = image.getWidth(), H = image.getHeight();

    image.clear (image.getBounds());
    // The 2 pixel margin is half the stroke's width. At a height of 44, full-scale samples at
    // level 1 reach y = 2 and y = 42, and the 4 pixel line still fits.
    const float halfHeight = (float) (H - 4) / 2.0f;
    const float centre = halfHeight + 2.0f;
    const float cycles = 10.0f * juce::jlimit (0.1f, 1.0f, rateFactor);

    juce::Path path;
    for (int i = 0; i < W; ++i)
    {
        // Maps a pixel column to a table sample and wraps at the table's end. With a width of 100
        // and 5 cycles, column 10 reads sample 128 and column 20 is back at sample 0.
        const int sampleIndex = ((int) ((float) i * (float) n / (float) W * cycles)) % n;
        const float y = centre - halfHeight * level * samples[(size_t) sampleIndex];
        if (i == 0)
            path.startNewSubPath ((float) i, y);
        else
            path.lineTo ((float) i, y);
    }

    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (path, juce::PathStrokeType (4.0f));
}

void WaveDisplay::updatePlayhead (float position)
{
    playheadFraction = juce::jlimit (0.0f, (float) (tableSize - 1), position) / (float) (tableSize - 1);
    playheadX = juce::jlimit (0, getWidth(), (int) ((float) getWidth() * playheadFraction));
}

void WaveDisplay::timerCallback()
{
    const auto linear = outModule != nullptr ? outModule->meterValue (0) : 0.0f;
    const auto db = linear > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (linear)) : -100.0f;
    // Maps -60..0 dB to 0..1, so the 0.2 gate below is -48 dB. While the gate is shut the playhead
    // goes to 0, and paint then leaves out the highlight.
    outputLevel = levelRange.convertTo0to1 (juce::jlimit (-60.0f, 0.0f, db));

    const int playheadBefore = playheadX;
    const float rateBefore = rateFactor;
    updatePlayhead (outputLevel > 0.2f && lfo != nullptr ? lfo->meterValue (0) : 0.0f);

    float factor = 0.0f;
    if (hostSyncParam != nullptr && hostSyncParam->isOn())
        factor = speedBpmParam != nullptr ? syncedRateFactor (speedBpmParam->getChoices()[speedBpmParam->getIndex()]) : 0.0f;
    else if (speedParam != nullptr)
        factor = speedParam->getValue();

    if (factor != rateFactor)
    {
        rateFactor = factor;
        renderWave (shapeIndex);
    }

    if (playheadX != playheadBefore || rateFactor != rateBefore)
        repaint();
}

void WaveDisplay::paint (juce::Graphics& g)
{
    if (alpha != 0.0f || ! image.isValid())
        return;

    g.setColour (colour);
    // The last argument fills the image's alpha channel with the current brush, so the white wave
    // takes on the colour or gradient set before it.
    g.drawImageAt (image, 0, 0, true);

    const int x = juce::jmin (playheadX, getWidth());
    // Besides skipping an empty highlight, this keeps the gradient's radius, which is x, above
    // zero.
    if (x > 0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, 0, x, getHeight());
        juce::ColourGradient gradient (colour.withAlpha (0.5f), 0.0f, 0.0f, Palette::text, (float) x, 0.0f, true);
        gradient.addColour (0.999, Palette::text);
        g.setGradientFill (gradient);
        g.drawImageAt (image, 0, 0, true);
    }
}
} // namespace brc
