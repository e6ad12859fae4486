#pragma once

#include "core/Message.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/controls/ParamUiBridge.h"
#include "ui/toolkit/popups/ParamPopMenu.h"
#include "ui/toolkit/popups/PopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brc
{
class Engine;
class EditorInterface;
class AudioParam;

/**
    The picture of a synth filter module: the magnitude of a fixed two-section model of the
    filter (low-pass, band-pass or high-pass at 44100 Hz) as a gradient-filled curve over -30..+30
    dB, with a handle whose x is the cutoff (on the cutoff parameter's own skewed axis) and whose
    y is the resonance. Dragging the pressed handle writes both parameters (absolute: the handle
    jumps to the pointer, pinned to the plot's edges); hovering it, or a macro drag anywhere,
    shows a popup with the two parameters' rows; right-click or ctrl-click opens the cutoff's
    modulation menu.

    Parameter changes reach the display through the toolkit's bridges: a change made on another
    thread (host automation) only stores the value, and the curve is computed again on the
    message thread. The curve holds one point per pixel column of the plot, whatever its width.

    Message thread only.
*/
/** The display's popup: the toolkit's parameter list with a delayed hide of its own. */
class FilterResponsePopup : public PopupParamList
{
public:
    using PopupParamList::PopupParamList;

    /** Hides after the hide delay unless shown again first. */
    void scheduleHide()
    {
        shown = false;
        startTimer (hideDelayMs);
    }
};

class FilterResponse : public juce::Component,
                       public MessageListener,
                       public FadingComp
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void valueChanged (FilterResponse*) {}
        virtual void dragStarted (FilterResponse*) {}
        virtual void dragEnded (FilterResponse*) {}
    };

    /** Filter types of the filter module's "Type" parameter. */
    enum Type
    {
        lowpass = 0,
        bandpass = 1,
        highpass = 2
    };

    struct CurvePoint
    {
        float x = 0, y = 0; ///< pixel column; pixels below the plot top
        double frequency = 0; ///< Hz
    };

    /** The model: two biquads (b0 b1 b2 a1 a2) and the values they were designed from. */
    struct FilterCurve
    {
        std::vector<CurvePoint> points;
        double sectionA[5] {}, sectionB[5] {};
        float resonance = 0, cutoffHz = 0;
        int type = 0;

        void updateCoefficients();

        /** Magnitude (linear) of the model at f Hz. */
        double magnitudeAt (double frequency) const;

        /** A resonant low-pass section for damping exponent e (1/Q = 10^e) at angle phi. */
        static void designSection (double* section, float exponent, float phi);
        static double sectionMagnitude (const double* section, double w);
    };

    FilterResponse (Engine& engine, EditorInterface& editor, const juce::String& cutoffParamId,
                    const juce::String& resonanceParamId, const juce::String& typeParamId, juce::Colour colour);
    ~FilterResponse() override;

    void setHelpText (const juce::String& text) { helpText = text; }
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void messageReceived (const Message&) override;
    void onAlphaChanged() override;

    void updateCurve();
    void updateHandlePosition();
    void updatePopupPosition();
    void showParamPopMenu();

    const FilterCurve& getCurve() const noexcept { return curve; }
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    ControlHandle& getHandle() noexcept { return handle; }
    FilterResponsePopup& getPopup() noexcept { return *popup; }
    ParamPopMenu* getParamPopMenu() const noexcept { return popMenu.get(); }
    const juce::NormalisableRange<float>& getFrequencyRange() const noexcept { return frequencyRange; }

    static constexpr int handleSize = 24;

private:
    void parameterArrived (int which, float value);
    bool fromHandle (const juce::MouseEvent&) const;
    bool handleActive() const;
    static bool menuModifiers();

    juce::String helpText;
    juce::ListenerList<Listener> listeners;
    AudioParam* cutoffParam;
    AudioParam* resonanceParam;
    AudioParam* typeParam;
    juce::Rectangle<int> plotArea;
    ControlHandle handle;
    FilterCurve curve;
    std::unique_ptr<ParamPopMenu> popMenu;
    juce::Colour colour;
    std::unique_ptr<FilterResponsePopup> popup;
    Engine& engine;
    EditorInterface& editor;
    juce::Point<float> dragPosition;
    juce::NormalisableRange<float> frequencyRange, resonanceRange;
    std::unique_ptr<ParamUiBridge> cutoffBridge, resonanceBridge, typeBridge;
    bool handlePressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponse)
};
} // namespace brc
