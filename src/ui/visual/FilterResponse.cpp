/*
 * Draws a filter's response as a curve with a handle that sets cutoff across and resonance upward.
 * The curve is computed from the parameters, not measured from audio. Parameter changes arrive
 * through the bridges in parameterArrived, which recomputes the curve, moves the handle and the
 * popup, and repaints. A drag moves the handle at once and writes the parameters, whose changes
 * return by that same path. Macro messages and hovering open and close the popup with the
 * parameter rows.
 */
#include "ui/visual/FilterResponse.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/AudioParam.h"
#include "params/MacroManager.h"
#include "ui/editor/EditorInterface.h"

#include <cmath>
#include <complex>

namespace brc
{
namespace
{
constexpr float piF = 3.1415927f;
// The curve is modelled at this fixed rate, whatever rate the audio runs at; half of it is the
// 22050 used below.
constexpr double modelRate = 44100.0;
} // namespace

//==============================================================================
void FilterResponse::FilterCurve::designSection (double* section, float exponent, float phi)
{
    // Fills one second-order section: three numerator coefficients for z^2, z and 1, then the
    // denominator's for z and 1 (its z^2 coefficient is 1). It is a low-pass with gain 1 at 0 Hz
    // and 0 at half the rate. The gain at phi is 1/(2k), or 10^-exponent, so a smaller exponent
    // means a higher peak. With exponent 0 and phi pi/2, k is 0.5, beta 1/6, gamma 0 and alpha
    // 1/3.
    const double k = 0.5 * std::pow (10.0, (double) exponent);
    const double s = (double) std::sin (phi), c = (double) std::cos (phi);
    const double beta = 0.5 * (1.0 - k * s) / (1.0 + k * s);
    const double gamma = (0.5 + beta) * c;
    const double alpha = (0.5 + beta - gamma) / 2.0;
    section[0] = alpha;
    section[1] = 2.0 * alpha;
    section[2] = alpha;
    section[3] = -2.0 * gamma;
    section[4] = 2.0 * beta;
}

double FilterResponse::FilterCurve::sectionMagnitude (const double* s, double w)
{
    // Evaluates the section on the unit circle at z = e^(iw), with w in radians per sample. A
    // section of zeros gives 0, as its denominator is still z^2.
    const auto z1 = std::polar (1.0, w), z2 = std::polar (1.0, 2.0 * w);
    const auto num = s[0] * z2 + s[1] * z1 + s[2];
    const auto den = z2 + s[3] * z1 + s[4];
    return std::abs (num) / std::abs (den);
}

void FilterResponse::FilterCurve::updateCoefficients()
{
    const float r = resonance;
    const float d = cutoffHz / 22050.0f;
    // The mirrored angle swaps 0 Hz and half the rate, so the low-pass design can also serve as a
    // high-pass. A cutoff of 5512.5 Hz gives theta pi/4 and thetaMirrored 3pi/4.
    const float theta = piF * d, thetaMirrored = piF * (1.0f - d);
    // Resonance 0, 0.5 and 1 give 0.7, 0 and -0.7, so one section's gain at the cutoff is about
    // 0.2, 1 and 5.
    const float exponent = 0.7f * (1.0f - 2.0f * r);

    std::fill (std::begin (sectionA), std::end (sectionA), 0.0);
    std::fill (std::begin (sectionB), std::end (sectionB), 0.0);

    switch (type)
    {
        case lowpass:
            designSection (sectionB, exponent, theta);
            break;
        case bandpass:
            designSection (sectionB, exponent, theta);
            // Used below the cutoff. The factor 0.7 makes this side react less to resonance: at
            // resonance 1 its gain is about 3.1 at the cutoff, against 5 for the other.
            designSection (sectionA, 0.7f * exponent, thetaMirrored);
            break;
        case highpass:
            designSection (sectionA, exponent, thetaMirrored);
            break;
        default:
            break;
    }
}

double FilterResponse::FilterCurve::magnitudeAt (double frequency) const
{
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / modelRate;
    const double wMirrored = 2.0 * juce::MathConstants<double>::pi * (22050.0 - frequency) / modelRate;

    switch (type)
    {
        case lowpass:
        {
            // Squaring stands for two identical sections in series, so resonance 1 gives about 25
            // at the cutoff, or 28 dB.
            const auto h = sectionMagnitude (sectionB, w);
            return h * h;
        }
        case bandpass:
        {
            const auto h = (float) (frequency < (double) cutoffHz ? sectionMagnitude (sectionA, wMirrored) : sectionMagnitude (sectionB, w));
            return (double) (h * h);
        }
        case highpass:
        {
            const auto h = sectionMagnitude (sectionA, wMirrored);
            return h * h;
        }
        default:
            return 0.0;
    }
}

//==============================================================================
FilterResponse::FilterResponse (Engine& e, EditorInterface& ed, const juce::String& cutoffParamId,
                                const juce::String& resonanceParamId, const juce::String& typeParamId, juce::Colour displayColour)
    : cutoffParam (e.getParam (cutoffParamId)),
      resonanceParam (e.getParam (resonanceParamId)),
      typeParam (e.getParam (typeParamId)),
      handle (e),
      colour (displayColour),
      engine (e),
      editor (ed)
{
    jassert (cutoffParam != nullptr && resonanceParam != nullptr && typeParam != nullptr);

    if (cutoffParam != nullptr)
        frequencyRange = cutoffParam->getNormalisableRange();
    if (resonanceParam != nullptr)
        resonanceRange = resonanceParam->getNormalisableRange();

    handle.setSize (handleSize, handleSize);
    handle.setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    handle.centreColour = colour;
    handle.ringColour = Palette::background;
    handle.addMouseListener (this, false);
    addAndMakeVisible (handle);

    popup = std::make_unique<FilterResponsePopup> (engine, editor, editor.getMainWindow(), colour);
    popup->addParam (cutoffParam, "Freq.");
    popup->addParam (resonanceParam, "Res.");
    for (auto& row : popup->rows)
    {
        auto& label = row->valueLabel;
        label.setColour (juce::TextEditor::textColourId, colour);
        label.setColour (juce::Label::textWhenEditingColourId, colour);
        label.setColour (juce::TextEditor::focusedOutlineColourId, colour);
        label.setColour (juce::CaretComponent::caretColourId, colour);
        label.setColour (juce::Label::outlineWhenEditingColourId, colour);
    }

    // The rows' dots show with the list (mapped rows only) and leave a moment after it.
    popup->onShow = [this]
    {
        for (auto& row : popup->rows)
            row->dot->updateVisibility();
    };
    popup->onHide = [this]
    {
        for (auto& row : popup->rows)
            row->dot->hide (true, true);
    };

    // Changes from other threads are stored by the bridges and delivered on the message thread.
    cutoffBridge = std::make_unique<ParamUiBridge> (cutoffParam, [this] (float v, int) { parameterArrived (0, v); });
    resonanceBridge = std::make_unique<ParamUiBridge> (resonanceParam, [this] (float v, int) { parameterArrived (1, v); });
    typeBridge = std::make_unique<ParamUiBridge> (typeParam, [this] (float v, int) { parameterArrived (2, v); });

    engine.getMacroManager().addListener (this, true);
}

FilterResponse::~FilterResponse()
{
    // Sources of callbacks go first: the bridges' lambdas capture this and move the popup, so they
    // must be gone before the popup is.
    engine.getMacroManager().removeListener (this);
    cutoffBridge = nullptr;
    resonanceBridge = nullptr;
    typeBridge = nullptr;
    handle.removeMouseListener (this);
    popup = nullptr;
    popMenu = nullptr;
}

void FilterResponse::parameterArrived (int which, float value)
{
    if (which == 0)
        curve.cutoffHz = value;
    else if (which == 1)
        curve.resonance = value;
    else
        curve.type = (int) value;

    updateCurve();
    updateHandlePosition();
    // The popup is placed from the handle's bounds, so the handle has to move first.
    updatePopupPosition();
    repaint();
}

void FilterResponse::resized()
{
    // Inset by half a handle so that a handle centred on the edge of the plot still lies inside
    // the component.
    plotArea = getLocalBounds().reduced (handleSize / 2);
    plotArea.setSize (juce::jmax (0, plotArea.getWidth()), juce::jmax (0, plotArea.getHeight()));
    updateCurve();
}

void FilterResponse::updateCurve()
{
    const int numPoints = juce::jmax (0, plotArea.getWidth());
    curve.points.resize ((size_t) numPoints);
    curve.updateCoefficients();

    const auto plotH = (double) plotArea.getHeight();
    for (int i = 0; i < numPoints; ++i)
    {
        auto& point = curve.points[(size_t) i];
        const auto p = juce::jlimit (0.0, 1.0, (double) i / (double) numPoints);
        // The same range places the handle, so a frequency has the same x on the curve and under
        // the handle.
        point.frequency = (double) frequencyRange.convertFrom0to1 ((float) p);
        point.x = (float) i;

        const auto m = curve.magnitudeAt (point.frequency);
        // The plot height spans +30 dB to -30 dB with 0 dB in the middle: at 120 px, m = 1 gives y
        // = 60 and m = 10 gives 20. A magnitude of 0 gives infinity, or NaN when the plot has no
        // height; the steps below turn both into the bottom.
        double y = m > 30.0 ? 0.0 : plotH - (20.0 * std::log10 (m) + 30.0) * plotH / 60.0;
        if (std::isnan (y))
            y = (double) getHeight();
        // Held to the component's height, not the plot's. paint compares y with exactly this value
        // to find columns that lie on the floor.
        point.y = (float) juce::jlimit (0.0, (double) getHeight(), y);
    }
}

void FilterResponse::updateHandlePosition()
{
    const auto x = (float) plotArea.getX() + (float) plotArea.getWidth() * frequencyRange.convertTo0to1 (juce::jlimit (frequencyRange.start, frequencyRange.end, curve.cutoffHz));
    const auto y = (float) plotArea.getY()
                   + (float) plotArea.getHeight() * (1.0f - resonanceRange.convertTo0to1 (juce::jlimit (resonanceRange.start, resonanceRange.end, curve.resonance)));
    handle.setCentrePosition ((int) x, (int) y);
}

void FilterResponse::updatePopupPosition()
{
    const auto content = popup->getContentSize();
    auto* main = editor.getMainWindow();
    const auto handleBounds = main != nullptr ? main->getLocalArea (this, handle.getBounds()) : localAreaToGlobal (handle.getBounds());
    // The whole popup is its body (no margins), so the rows are laid out in it.
    popup->bodyArea = { 0, 0, content.x, content.y };
    // Centred over the handle with a 12 px gap: a handle centre at x 300, its top at 200 and
    // content of 120 x 50 give a position of (240, 138).
    popup->setBounds (handleBounds.getCentreX() - content.x / 2, handleBounds.getY() - 12 - content.y, content.x, content.y);
    // setBounds triggers a layout only when the size changes, so the rows are laid out explicitly.
    popup->resized();
}

void FilterResponse::showParamPopMenu()
{
    if (cutoffParam == nullptr)
        return;

    // Built on first use and kept; update runs before each showing. The menu is tied to the cutoff
    // parameter, wherever the click was.
    if (popMenu == nullptr)
        popMenu = std::make_unique<ParamPopMenu> (engine, cutoffParam->getParameterID(), nullptr);

    popMenu->update();
    popMenu->showFor (editor.getMainWindow());
}

//==============================================================================
void FilterResponse::paint (juce::Graphics& g)
{
    const auto curveColour = colour.interpolatedWith (Palette::control, alpha);
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto plotX = (float) plotArea.getX(), plotY = (float) plotArea.getY();
    const auto& points = curve.points;

    juce::Path path;
    switch (curve.type)
    {
        case lowpass:
        {
            // Starts 10 px outside the left and bottom edges so that the stroke there is out of
            // sight.
            path.startNewSubPath (-10.0f, H + 10.0f);
            path.lineTo (-10.0f, plotY + (points.empty() ? H : points.front().y));
            for (size_t i = 0; i < points.size(); ++i)
            {
                // The first column on the floor ends the curve; the points after it are dropped.
                if (points[i].y >= H)
                {
                    path.lineTo (plotX + (float) i, H + 10.0f);
                    break;
                }
                path.lineTo (plotX + (float) i, plotY + points[i].y);
            }
            path.lineTo (W, H + 10.0f);
            break;
        }
        case bandpass:
        {
            // The path opens at the first column above the floor and skips those on it. It stays
            // open, so the stroke follows just the curve while the fill closes it with a straight
            // line. If all columns are on the floor, the path is empty and nothing is drawn.
            bool started = false;
            for (size_t i = 0; i < points.size(); ++i)
            {
                if (! started)
                {
                    if (points[i].y < H)
                    {
                        path.startNewSubPath (plotX + (float) i, plotY + points[i].y);
                        started = true;
                    }
                }
                else if (points[i].y != H)
                {
                    path.lineTo (plotX + (float) i, plotY + points[i].y);
                }
            }
            break;
        }
        case highpass:
        {
            if (points.empty())
                break;
            path.startNewSubPath (plotX, plotY + points.front().y);
            for (size_t i = 1; i < points.size(); ++i)
                if (points[i].y != H)
                    path.lineTo (plotX + (float) i, plotY + points[i].y);
            path.lineTo (W + 10.0f, plotY + points.back().y);
            path.lineTo (W + 10.0f, H + 10.0f);
            break;
        }
        default:
            break;
    }

    if (path.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (curveColour.withAlpha (0.4f), 0.0f, 0.0f, curveColour.withAlpha (0.0f), 0.0f, H, false));
    g.fillPath (path);
    g.setColour (curveColour);
    g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

//==============================================================================
bool FilterResponse::fromHandle (const juce::MouseEvent& e) const
{
    return e.eventComponent == &handle;
}

bool FilterResponse::handleActive() const
{
    // Pressed counts as active even when the pointer has left the handle, as in a fast drag.
    return handlePressed || handle.isMouseOverOrDragging();
}

bool FilterResponse::menuModifiers()
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    return mods.isCtrlDown() || mods.isRightButtonDown();
}

void FilterResponse::mouseDown (const juce::MouseEvent& e)
{
    const bool right = e.mods.isRightButtonDown();
    if (! right && fromHandle (e))
    {
        handlePressed = true;
        handle.startHoverIn();
        handle.setPressed (true);
        updateHandlePosition();
        updatePopupPosition();
        // A listener may delete this component, so the checker is asked before any member is used
        // again.
        juce::Component::BailOutChecker checker (this);
        listeners.callChecked (checker, [this] (Listener& l) { l.dragStarted (this); });
        if (checker.shouldBailOut())
            return;
    }

    if (right || e.mods.isCtrlDown() || menuModifiers())
        showParamPopMenu();
}

void FilterResponse::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || ! handleActive() || plotArea.isEmpty())
        return;

    const auto p = e.getEventRelativeTo (this).position;
    const auto px = (float) plotArea.getX(), py = (float) plotArea.getY();
    const auto pw = (float) plotArea.getWidth(), ph = (float) plotArea.getHeight();
    // Both values run 0..1, with y turned so that up is more. In a plot at (10, 10) of 200 x 100,
    // the point (60, 35) gives 0.25 and 0.75. The empty-plot test above rules out division by
    // zero.
    dragPosition = { (juce::jlimit (px, px + pw, p.x) - px) / pw, 1.0f - (juce::jlimit (py, py + ph, p.y) - py) / ph };

    curve.cutoffHz = frequencyRange.convertFrom0to1 (dragPosition.x);
    curve.resonance = resonanceRange.convertFrom0to1 (dragPosition.y);
    updateHandlePosition();
    updatePopupPosition();

    // The writes come back through the bridges, which compute the curve again.
    const auto cutoff = curve.cutoffHz, resonance = curve.resonance;
    // A display built for ids the engine does not have moves its handle and writes nothing.
    if (cutoffParam != nullptr)
        cutoffParam->setValueAndStore (cutoff, ParamChangeSource::control);
    if (resonanceParam != nullptr)
        resonanceParam->setValueAndStore (resonance, ParamChangeSource::control);

    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.valueChanged (this); });
}

void FilterResponse::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // State is cleared before the listeners run, since one of them may delete this component.
    if (fromHandle (e))
    {
        handlePressed = false;
        handle.setPressed (false);
    }

    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.dragEnded (this); });
}

void FilterResponse::mouseEnter (const juce::MouseEvent& e)
{
    updateHandlePosition();
    updatePopupPosition();

    if (fromHandle (e) || handleActive())
        popup->show();

    if (helpText.isNotEmpty())
    {
        const auto text = helpText.toStdString();
        editor.showHelpText (text, true);
    }

    if (menuModifiers())
        showParamPopMenu();
}

void FilterResponse::mouseExit (const juce::MouseEvent&)
{
    // Moving from the plot onto the handle also causes an exit; counting children as part of the
    // component keeps the popup open.
    if (isMouseOverOrDragging (true) || handleActive())
        return;

    popup->scheduleHide();
    if (helpText.isNotEmpty())
        editor.hideHelpText (true);
}

//==============================================================================
void FilterResponse::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();

    if (id == "MacroDragStart")
    {
        updatePopupPosition();
        if (isShowing())
            popup->show();
    }
    else if (id == "MacroKnobHovered")
    {
        if (! popup->refreshMacroDots())
            return;

        const auto letter = message.tree.getProperty ("messageValue").toString();
        for (auto& row : popup->rows)
        {
            // One matching row is enough, since the popup opens with its rows together.
            if (row->dot->showsMacro() && row->dot->getLetter() == letter)
            {
                updatePopupPosition();
                if (isShowing())
                    popup->show();
                return;
            }
        }
    }
    else if (id == "MacroDragEnd" || id == "MacroKnobLeft")
    {
        popup->scheduleHide();
    }
}

void FilterResponse::onAlphaChanged()
{
    handle.centreColour = colour.interpolatedWith (Palette::control, alpha);
    handle.ringColour = Palette::background;
    handle.repaint();
    repaint();
}
} // namespace brc
