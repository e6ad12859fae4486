#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The frequency response of a set of IIR bands on a logarithmic frequency axis (20 Hz..20 kHz)
    and a dB axis (-20..+20 dB, linear above 0 dB and tanh-compressed below it): a grid, the
    labels 100, 1k and 10k, one filled curve per band, the summed (cascaded) response, and one
    draggable handle per band. Each band reads its frequency, gain and Q from sliders the owner
    keeps; dragging a band writes them back (asynchronously).

    A band can be switched off (setBandEnabled): it is then neither drawn nor counted in the
    summed curve, its handle is hidden and it cannot be hovered or dragged.

    The per-column frequency table and buffers are sized in resized() for any width; paint only
    evaluates the bands and builds paths. Message thread only.
*/
template <typename CoefficientType>
class FilterVisualizer : public juce::Component,
                         public FadingComp
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<CoefficientType>;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void bandDoubleClicked (int band) = 0;
        virtual void bandHook() {}
    };

    struct Band
    {
        typename Coefficients::Ptr coefficients;
        juce::Colour colour;
        juce::Slider* frequencySlider = nullptr;
        juce::Slider* gainSlider = nullptr;
        juce::Slider* qSlider = nullptr;
        std::unique_ptr<ControlHandle> handle;
        bool enabled = true;
    };

    FilterVisualizer (Engine& engine, const juce::Colour& colour);
    ~FilterVisualizer() override;

    /** Appends a band with its handle. Message thread; allocates. */
    void addBand (typename Coefficients::Ptr coefficients, juce::Colour colour, juce::Slider* frequencySlider,
                  juce::Slider* gainSlider, juce::Slider* qSlider, const juce::String& helpText);

    /** Places one band's handle from its sliders (minimum frequency / 0 dB without them). */
    void updateHandlePosition (int band);

    /** Places every handle, shows the enabled ones not at (0, 0), and repaints. */
    void updateHandlePositions();

    /** Switches a band's curve, sum share and handle on or off. */
    void setBandEnabled (int band, bool enabled);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Axis mappings, pixels in component coordinates. */
    float frequencyToX (float frequency) const;
    float xToFrequency (float x) const;
    float gainToY (float db) const;
    float positionToValue (float y) const;

    int getNumBands() const noexcept { return bands.size(); }
    Band& getBand (int index) { return *bands[index]; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    int getNumFrequencies() const noexcept { return numFrequencies; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void onAlphaChanged() override;

    float leftMargin = 0, rightMargin = 0, topMargin = 7, bottomMargin = 15, labelOffset = 3;
    float baseGain = 0;
    double sampleRate = 48000.0;

private:
    juce::Point<int> handleCentre (const Band& band) const;
    float clampedY (float db, int yTop, int yBottomLimit) const;

    int hoveredBand = -1;
    float dbSpan = 0, dbBias = 0, dbScale = 0;
    float minFrequency = 20, maxFrequency = 20000, minDb = -20, maxDb = 20, gridStepDb = 5;
    juce::Path dbGridPath, minorFrequencyGridPath, majorFrequencyGridPath;
    juce::Array<double> frequencies, magnitudes;
    int numFrequencies = 0, xStart = 0;
    juce::Array<float> summedDb;
    Engine& engine;
    juce::Colour colour;
    juce::ListenerList<Listener> listeners;
    juce::OwnedArray<Band> bands;
};

extern template class FilterVisualizer<double>;
} // namespace brc
