/*
 * Draws the response curves of several filter bands and their sum over a logarithmic frequency
 * axis, with a draggable handle for each band. resized builds the frequency table and grid paths
 * that paint relies on. Handles are placed from the slider values and a drag writes back to the
 * sliders, while the curves come from the coefficient objects given to addBand. mouseMove chooses
 * the hovered band, and mouseDrag, mouseWheelMove and the thicker stroke in paint act on that
 * choice.
 */
#include "ui/visual/FilterVisualizer.h"

#include "core/Colours.h"

#include <cmath>

namespace brc
{
template <typename T>
FilterVisualizer<T>::FilterVisualizer (Engine& ownerEngine, const juce::Colour& displayColour)
    : engine (ownerEngine),
      colour (displayColour)
{
    // These constants make gainToY reach the plot's top at maxDb and its bottom at minDb, so they
    // depend on both limits. With limits of -30 and +30 the span is 60, the bias 1 and the scale 1
    // / (1 + tanh(1)), about 0.568, which puts 0 dB 56.8 % of the way down.
    dbSpan = maxDb - minDb;
    dbBias = 2.0f * maxDb / dbSpan;
    dbScale = 1.0f / (dbBias + std::tanh (-2.0f * minDb / dbSpan));
}

template <typename T>
FilterVisualizer<T>::~FilterVisualizer()
{
    for (auto* band : bands)
        band->handle->removeMouseListener (this);
}

// A null slider is allowed and leaves that axis of the handle fixed. The sliders are kept as plain
// pointers, so they must outlive their use here. The handle passes its mouse events to this
// component, which is why the mouse methods convert positions with getEventRelativeTo.
template <typename T>
void FilterVisualizer<T>::addBand (typename Coefficients::Ptr coefficients, juce::Colour bandColour,
                                   juce::Slider* frequencySlider, juce::Slider* gainSlider, juce::Slider* qSlider,
                                   const juce::String& helpText)
{
    auto* band = bands.add (new Band());
    band->coefficients = coefficients;
    band->colour = bandColour;
    band->frequencySlider = frequencySlider;
    band->gainSlider = gainSlider;
    band->qSlider = qSlider;
    band->handle = std::make_unique<ControlHandle> (engine, bands.size() - 1);
    band->handle->addMouseListener (this, false);
    band->handle->helpText = helpText;
    band->handle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    band->handle->centreColour = bandColour;
    band->handle->ringColour = Palette::background;
    updateHandlePosition (bands.size() - 1);
    addAndMakeVisible (*band->handle);
}

template <typename T>
juce::Point<int> FilterVisualizer<T>::handleCentre (const Band& band) const
{
    const auto f = band.frequencySlider != nullptr ? (float) band.frequencySlider->getValue() : minFrequency;
    const auto db = band.gainSlider != nullptr ? (float) band.gainSlider->getValue() : 0.0f;
    return { (int) frequencyToX (f), (int) gainToY (db) };
}

template <typename T>
void FilterVisualizer<T>::updateHandlePosition (int index)
{
    if (auto* band = bands[index])
    {
        const auto centre = handleCentre (*band);
        const auto half = ControlHandle::size / 2;
        band->handle->setBounds (centre.x - half, centre.y - half, ControlHandle::size, ControlHandle::size);
    }
}

template <typename T>
void FilterVisualizer<T>::updateHandlePositions()
{
    for (int i = 0; i < bands.size(); ++i)
        updateHandlePosition (i);

    for (auto* band : bands)
        band->handle->setVisible (band->enabled && handleCentre (*band) != juce::Point<int>());

    repaint();
}

template <typename T>
void FilterVisualizer<T>::setBandEnabled (int index, bool enabled)
{
    if (auto* band = bands[index])
    {
        band->enabled = enabled;
        // mouseWheelMove tests only the index, not the enabled flag, so clearing it here keeps the
        // wheel from changing the Q of a band just switched off.
        if (! enabled && hoveredBand == index)
            hoveredBand = -1;
        updateHandlePositions();
    }
}

// With these constants the logarithm's argument comes to frequency / 20, so each decade takes a
// third of the width: 20 Hz falls on the left margin, 200 Hz a third of the way along. The
// frequency must be above 0.
template <typename T>
float FilterVisualizer<T>::frequencyToX (float frequency) const
{
    const auto w = (float) getWidth() - leftMargin - rightMargin;
    return leftMargin + w * std::log (1.0f + 999.0f * (frequency - 20.0f) / 19980.0f) / std::log (1000.0f);
}

template <typename T>
float FilterVisualizer<T>::xToFrequency (float x) const
{
    const auto w = (float) getWidth() - leftMargin - rightMargin;
    if (w <= 0.0f)
        return minFrequency;
    return (std::exp (std::log (1000.0f) * x / w) - 1.0f) / 999.0f * 19980.0f + 20.0f;
}

template <typename T>
float FilterVisualizer<T>::gainToY (float db) const
{
    const auto avail = (float) getHeight() - bottomMargin - topMargin;
    if (avail <= 0.0f)
        return 0.0f;

    // Boosts are linear, while cuts are squeezed through tanh. Its slope at 0 is 1, so the two
    // halves join at 0 dB without a kink.
    const auto c = db < 0.0f ? dbBias + std::tanh (-2.0f * db / dbSpan) : dbBias - 2.0f * db / dbSpan;
    return topMargin + avail * dbScale * c;
}

template <typename T>
float FilterVisualizer<T>::positionToValue (float y) const
{
    const auto avail = (float) getHeight() - bottomMargin - topMargin;
    if (avail <= 0.0f)
        return minDb;

    // Undoes gainToY; v is positive below the 0 dB line. Far enough below the plot v reaches 1,
    // where atanh is no longer finite, and the last test turns that into minDb.
    const auto v = (y - topMargin) / avail / dbScale - dbBias;
    const auto db = v > 0.0f ? std::atanh (v) * dbSpan * -0.5f : v * -0.5f * dbSpan;
    return std::isfinite (db) ? db : minDb;
}

template <typename T>
void FilterVisualizer<T>::resized()
{
    // One entry per pixel column with both ends included: columns 10 to 309 give 300. paint uses
    // one index for all three arrays, so they must keep the same length.
    xStart = (int) frequencyToX (minFrequency);
    numFrequencies = juce::jmax (0, (int) frequencyToX (maxFrequency) - xStart + 1);

    frequencies.resize (numFrequencies);
    for (int j = 0; j < numFrequencies; ++j)
        frequencies.set (j, (double) xToFrequency ((float) (xStart + j)));

    magnitudes.resize (numFrequencies);
    magnitudes.fill (1.0);
    summedDb.resize (numFrequencies);

    const auto w = (float) getWidth() - leftMargin - rightMargin;

    dbGridPath.clear();
    // gridStepDb is cut to an integer divisor, so it must be at least 1. A 60 dB span with a step
    // of 10 gives seven lines.
    for (int k = 0; k <= (int) (maxDb - minDb) / (int) gridStepDb; ++k)
    {
        const auto y = (float) (int) gainToY (maxDb - (float) k * gridStepDb);
        dbGridPath.startNewSubPath (leftMargin - labelOffset, y);
        dbGridPath.lineTo (leftMargin + w + labelOffset, y);
    }

    minorFrequencyGridPath.clear();
    majorFrequencyGridPath.clear();
    const auto yTop = (float) (int) gainToY (maxDb) - labelOffset;
    const auto yBottom = (float) (int) gainToY (minDb) + labelOffset;

    // The step is the decade of f: 10 from 20 up to 100, then 100 up to 1000. Writing the rounded
    // value back stops float error from leaving f just short of 100 and taking the smaller step
    // again.
    for (float f = minFrequency; f <= maxFrequency; f += std::pow (10.0f, std::floor (std::log10 (f))))
    {
        const auto rounded = juce::roundToInt (f);
        const auto x = (float) (int) frequencyToX ((float) rounded);
        const bool major = rounded == 20 || rounded == 50 || rounded == 100 || rounded == 500 || rounded == 1000
                           || rounded == 5000 || rounded == 10000 || rounded == 20000;
        auto& path = major ? majorFrequencyGridPath : minorFrequencyGridPath;
        path.startNewSubPath (x, yTop);
        path.lineTo (x, yBottom);
        f = (float) rounded;
    }
}

template <typename T>
float FilterVisualizer<T>::clampedY (float db, int yTop, int yBottomLimit) const
{
    return juce::jlimit ((float) yTop, (float) yBottomLimit, gainToY (db));
}

template <typename T>
void FilterVisualizer<T>::paint (juce::Graphics& g)
{
    const auto label = Palette::control.withMultipliedAlpha (0.9f).interpolatedWith (Palette::control.withAlpha (0.6f), alpha);

    g.setColour (label);
    for (auto f : { 100.0f, 1000.0f, 10000.0f })
    {
        if (f < minFrequency || f > maxFrequency)
            continue;
        const auto text = f < 1000.0f ? juce::String ((int) f) : juce::String ((int) (f / 1000.0f)) + "k";
        // Wide enough for "100" and "10k" whole: a narrower box cuts them to "10".
        g.drawText (text, juce::Rectangle<float> (frequencyToX (f) - 20.0f, (float) (int) gainToY (minDb) + labelOffset, 40.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (label.withMultipliedAlpha (0.8f));
    g.strokePath (dbGridPath, juce::PathStrokeType (0.5f));
    g.setColour (label.withMultipliedAlpha (0.9f));
    g.strokePath (majorFrequencyGridPath, juce::PathStrokeType (1.0f));
    g.setColour (label.withMultipliedAlpha (0.8f));
    g.strokePath (minorFrequencyGridPath, juce::PathStrokeType (0.5f));

    if (numFrequencies <= 0)
        return;

    summedDb.fill (baseGain);
    const int yTop = juce::jmax (0, (int) gainToY (maxDb));
    const int yBottom = juce::jmax (yTop, (int) gainToY (minDb));
    // Curves deeper than the range are held one pixel inside the strip excluded from the clip
    // below, which keeps most of their flat run out of sight.
    const int yLimit = yBottom + (int) labelOffset + 1;
    const auto yZero = (float) (int) gainToY (0.0f);
    const auto xEnd = (float) (int) frequencyToX (maxFrequency);

    juce::Graphics::ScopedSaveState saved (g);
    g.excludeClipRegion ({ 0, yBottom + (int) labelOffset, getWidth(), getHeight() - yBottom - (int) labelOffset });

    for (int b = bands.size(); --b >= 0;)
    {
        auto& band = *bands[b];
        if (! band.enabled)
            continue;

        // sampleRate has to match the rate the coefficients were designed for, or the curve shifts
        // along the frequency axis.
        if (band.coefficients != nullptr)
            band.coefficients->getMagnitudeForFrequencyArray (frequencies.getRawDataPointer(), magnitudes.getRawDataPointer(),
                                                              (size_t) numFrequencies, sampleRate);

        juce::Path path;
        for (int j = 0; j < numFrequencies; ++j)
        {
            const auto m = magnitudes[j];
            // The floor keeps a zero magnitude from giving minus infinity, which would also spoil
            // the sum. A magnitude of 0.5 gives about -6 dB.
            const auto level = m > 0.0 ? juce::jmax (-100.0f, (float) (20.0 * std::log10 (m))) : -100.0f;
            const auto point = juce::Point<float> ((float) (xStart + j), clampedY (level, yTop, yLimit));
            if (j == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
            // Adding decibels multiplies the magnitudes: -6 and -6 give -12 dB. The level goes in
            // before any clamping to the plot, so a band beyond the visible range still counts.
            summedDb.getReference (j) += level;
        }

        g.setColour (fade (colour.withMultipliedAlpha (0.7f)));
        g.strokePath (path, juce::PathStrokeType (b == hoveredBand ? 2.5f : 1.0f));
        path.lineTo (xEnd, yZero);
        path.lineTo ((float) xStart, yZero);
        path.closeSubPath();
        g.setColour (fade (band.colour.withMultipliedAlpha (0.3f)));
        g.fillPath (path);
    }

    juce::Path summed;
    summed.startNewSubPath ((float) xStart, clampedY (summedDb[0], yTop, yLimit));
    for (int i = xStart + 1; i <= (int) xEnd && i - xStart < numFrequencies; ++i)
        summed.lineTo ((float) i, clampedY (summedDb[i - xStart], yTop, yLimit));

    g.setColour (fade (colour));
    g.strokePath (summed, juce::PathStrokeType (3.0f));
    summed.lineTo (xEnd, (float) yBottom);
    summed.lineTo ((float) xStart, (float) yBottom);
    summed.closeSubPath();
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.4f), 0.0f, 0.0f, colour.withAlpha (0.0f), 0.0f, 120.0f, false));
    g.fillPath (summed);
}

template <typename T>
void FilterVisualizer<T>::mouseMove (const juce::MouseEvent& event)
{
    const auto pointer = event.getEventRelativeTo (this).getPosition();
    hoveredBand = -1;

    // The last band is tried first, matching the handles' stacking, where a later one lies in
    // front. The limit is a squared distance, so the radius is about 13.4 pixels.
    for (int b = bands.size(); --b >= 0;)
    {
        if (! bands[b]->enabled)
            continue;
        if (handleCentre (*bands[b]).getDistanceSquaredFrom (pointer) < 180)
        {
            hoveredBand = b;
            break;
        }
    }
}

template <typename T>
void FilterVisualizer<T>::mouseDrag (const juce::MouseEvent& event)
{
    // An index of -1 gives null here. JUCE sends no mouseMove while a button is held, so the band
    // chosen before the press stays the dragged one, even across another handle.
    auto* band = bands[hoveredBand];
    if (band == nullptr || ! band->enabled)
        return;

    const auto position = event.getEventRelativeTo (this).position;
    if (band->frequencySlider != nullptr)
        band->frequencySlider->setValue (xToFrequency (position.x), juce::sendNotificationAsync);
    if (band->gainSlider != nullptr)
        band->gainSlider->setValue (positionToValue (position.y), juce::sendNotificationAsync);
    // The slider already holds its new, range-limited value although its listeners hear of it
    // later, so the handle shows what the slider accepted.
    updateHandlePosition (hoveredBand);
}

template <typename T>
void FilterVisualizer<T>::mouseDoubleClick (const juce::MouseEvent& event)
{
    for (int b = 0; b < bands.size(); ++b)
    {
        if (event.eventComponent == bands[b]->handle.get())
        {
            // A listener may delete this component: the checker then stops the remaining calls,
            // and the return below touches no member.
            listeners.callChecked (juce::Component::BailOutChecker (this),
                                   [b] (Listener& l) { l.bandDoubleClicked (b); });
            return;
        }
    }
}

template <typename T>
void FilterVisualizer<T>::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (auto* band = bands[hoveredBand])
        if (band->qSlider != nullptr)
            band->qSlider->mouseWheelMove (event.getEventRelativeTo (band->qSlider), wheel);
}

template <typename T>
void FilterVisualizer<T>::onAlphaChanged()
{
    for (auto* band : bands)
    {
        band->handle->alpha = alpha;
        band->handle->onAlphaChanged();
    }
    repaint();
}

// The member functions are defined in this source file, so other files can link only against the
// types instantiated here; another sample type needs its own line.
template class FilterVisualizer<double>;
} // namespace brc
