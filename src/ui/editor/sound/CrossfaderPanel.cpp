/*
 * Stacks two gain knobs and two balance sliders around a vertical crossfader, with level meters
 * behind it. The meters turn four module readings into 0..1 levels on a timer and repaint only on
 * change. The panel listens to the four controls both as mouse listener and as slider listener,
 * and swaps the "A" or "B" caption for the control's value text while it is hovered or dragged.
 * The meter columns and the crossfade bars use matching geometry, so their numbers have to change
 * together.
 */
#include "ui/editor/sound/CrossfaderPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/RangeHelpers.h"
#include "ui/fx/SoundPanelCallbacks.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
CrossfaderVuMeters::CrossfaderVuMeters (Engine& e)
    : engine (e), module (e.getGraph().findModule ("MasterFx-MasterFx0-Crossfader1")),
      meterRange (RangeHelpers::makeRange ("decibel_ableton", -40.0f, 3.0f))
{
    setInterceptsMouseClicks (false, false);
}

CrossfaderVuMeters::~CrossfaderVuMeters()
{
    stopTimer();
}

float CrossfaderVuMeters::levelFor (float v) const
{
    // Zero and negative readings skip the logarithm, which has no finite result for them. A
    // reading of 0.5 becomes about -6 dB, and 0 becomes -100, which the next line raises to -60.
    const float db = v > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (v)) : -100.0f;
    return meterRange.convertTo0to1 (juce::jlimit (-60.0f, 3.0f, db));
}

void CrossfaderVuMeters::timerCallback()
{
    if (module == nullptr)
        return;

    // Only moving meters repaint: silent ones leave the window at rest.
    std::array<float, 4> now {};

    for (int i = 0; i < 4; ++i)
        now[(size_t) i] = levelFor (module->meterValue (i));

    if (now == levels)
        return;

    levels = now;
    repaint();
}

void CrossfaderVuMeters::resized()
{
    const auto b = getLocalBounds().toFloat();
    // The 20 px insets equal those in getCrossfadeBars(), so meters and bars cover the same
    // travel. At a height of 240 the upper columns run from 20 to 120 and the lower ones from 120
    // to 220.
    meterArea = { b.getX(), b.getY() + 20.0f, b.getWidth(), juce::jmax (0.0f, b.getHeight() - 40.0f) };
    const float half = juce::jmax (0.0f, meterArea.getHeight() / 2.0f);
    const float cx = meterArea.getX() + (meterArea.getWidth() - 18.0f) / 2.0f;
    // The columns are 18 px wide and 28 px apart, which leaves a 10 px gap around the centre.
    columnUpperLeft = { cx - 14.0f, meterArea.getY(), 18.0f, half };
    columnUpperRight = { cx + 14.0f, meterArea.getY(), 18.0f, half };
    columnLowerLeft = { cx - 14.0f, meterArea.getY() + half, 18.0f, half };
    columnLowerRight = { cx + 14.0f, meterArea.getY() + half, 18.0f, half };
}

void CrossfaderVuMeters::paint (juce::Graphics& g)
{
    g.setColour (Palette::teal);
    for (auto [c, l] : { std::pair { columnUpperLeft, levels[0] }, std::pair { columnUpperRight, levels[1] } })
    {
        // The upper meters grow upwards from the middle: with a 100 px column at y 20, level 0.25
        // fills from 95 to 120. The lower ones below grow downwards from the same middle.
        const float y = c.getY() + (1.0f - l) * c.getHeight();
        g.fillRect (juce::Rectangle<float> (c.getX(), y, c.getWidth(), juce::jmax (0.0f, c.getBottom() - y)));
    }

    g.setColour (Palette::orange);
    for (auto [c, l] : { std::pair { columnLowerLeft, levels[2] }, std::pair { columnLowerRight, levels[3] } })
        g.fillRect (juce::Rectangle<float> (c.getX(), c.getY(), c.getWidth(), juce::jmax (0.0f, c.getHeight() * l)));

    // Painted last so that the 2 px centre line covers the joint where the meters meet.
    g.setColour (Palette::control);
    const int w = getWidth() - 16;
    g.fillRect (juce::Rectangle<int> ((getWidth() - w) / 2, (getHeight() - 2) / 2, w, 2));
}

//==============================================================================
CrossfaderPanel::CrossfaderPanel (Engine& e, EditorInterface& ed, const juce::String& moduleID)
    : engine (e), editor (ed),
      captionFont (getFont (8).withHeight (20.0f)),
      vuMeters (e),
      crossfader (e, ed, moduleID + "-Level")
{
    gainKnobA = std::make_unique<ParamKnob> (engine, editor, moduleID + "-ChAGain", Palette::teal, 3);
    gainKnobB = std::make_unique<ParamKnob> (engine, editor, moduleID + "-ChBGain", Palette::orange, 3);
    balanceSliderA = std::make_unique<ParamSlider> (engine, editor, moduleID + "-ChABal", Palette::teal);
    balanceSliderB = std::make_unique<ParamSlider> (engine, editor, moduleID + "-ChBBal", Palette::orange);

    gainKnobA->helpText = "Change volume for Engine A";
    gainKnobB->helpText = "Change volume for Engine B";
    balanceSliderA->helpText = "Pan Engine A";
    balanceSliderB->helpText = "Pan Engine B";

    for (auto* knob : { gainKnobA.get(), gainKnobB.get() })
        knob->textFromValueFunction = [] (double v) { return SoundPanelCallbacks::formatGainDb (v); };

    for (auto* slider : { balanceSliderA.get(), balanceSliderB.get() })
    {
        slider->textFromValueFunction = [] (double v) { return SoundPanelCallbacks::formatBalance ((float) v); };
        slider->fillFromCentre = true;
        slider->setMacroDotPlacement (1, 8);
    }

    for (auto* c : controls())
    {
        // An unchecked cast: it holds only while controls() returns nothing but ParamKnob and
        // ParamSlider objects.
        auto* control = static_cast<ParamControlBase*> (c);
        control->hideName = true;
        control->ignoreUiEcho = false;
        // With true, events from the control's own children arrive too, so event positions may be
        // relative to any of them.
        c->addMouseListener (this, true);
        c->addListener (this);
        addAndMakeVisible (*c);
    }

    addAndMakeVisible (vuMeters);
    addAndMakeVisible (crossfader);
    // The crossfader and the meters share the same bounds, so the stacking order is pinned to keep
    // the thumb above the meters.
    crossfader.setAlwaysOnTop (true);
    resetCaptions();
}

CrossfaderPanel::~CrossfaderPanel()
{
    // The controls are still alive here; as members they are destroyed only after this body has
    // run.
    for (auto* c : controls())
    {
        c->removeMouseListener (this);
        c->removeListener (this);
    }
}

std::array<juce::Slider*, 4> CrossfaderPanel::controls() const
{
    return { gainKnobA.get(), balanceSliderA.get(), gainKnobB.get(), balanceSliderB.get() };
}

void CrossfaderPanel::resetCaptions()
{
    captionFont = getFont (8).withHeight (20.0f);
    captionA = "A";
    captionB = "B";
}

void CrossfaderPanel::resized()
{
    const auto b = getLocalBounds();
    // The 44 px left free above and below hold the captions that paint() draws.
    const juce::Rectangle<int> area (b.getX() + 12, b.getY() + 44, juce::jmax (0, b.getWidth() - 24), juce::jmax (0, b.getHeight() - 88));

    using Track = juce::Grid::TrackInfo;
    using Px = juce::Grid::Px;
    using Fr = juce::Grid::Fr;
    juce::Grid grid;
    grid.templateColumns = { Track (Fr (1)) };
    // Fixed rows and gaps take 184 + 32 = 216 px and the crossfader gets the rest: a 500 px panel
    // has an area of 412 and leaves it 196.
    grid.templateRows = { Track (Px (66)), Track (Px (26)), Track (Fr (1)), Track (Px (26)), Track (Px (66)) };
    grid.columnGap = grid.rowGap = Px (8);
    grid.justifyItems = juce::Grid::JustifyItems::center;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.justifyContent = juce::Grid::JustifyContent::stretch;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.autoFlow = juce::Grid::AutoFlow::row;
    grid.items = { juce::GridItem (*gainKnobA).withWidth (57), juce::GridItem (*balanceSliderA), juce::GridItem (crossfader),
                   juce::GridItem (*balanceSliderB), juce::GridItem (*gainKnobB).withWidth (57) };
    grid.performLayout (area);
    // Only valid after the grid has placed the crossfader, whose bounds are copied here.
    vuMeters.setBounds (crossfader.getBounds());
}

// Returns two equal bars, right column first, reaching from the thumb to the centre line. With the
// crossfader at y 0 and 240 high, travel is 200 and the centre 120. A t of 0.75 puts the thumb at
// 70 and gives y 70, height 49; 0.25 puts it at 170 and gives y 121, height 49.
std::array<juce::Rectangle<int>, 2> CrossfaderPanel::getCrossfadeBars() const
{
    const auto s = crossfader.getBounds();
    const int travel = juce::jmax (0, s.getHeight() - 40);
    const auto range = crossfader.getRange();
    // An empty range counts as the middle, which avoids dividing by zero and yields bars of no
    // height.
    const double t = range.getLength() > 0.0 ? juce::jlimit (0.0, 1.0, (crossfader.getValue() - range.getStart()) / range.getLength()) : 0.5;
    const int thumbY = (int) ((1.0 - t) * travel) + s.getY() + 20;
    const int centreY = s.getY() + 20 + travel / 2;
    const int x = s.getX() + (juce::jmax (0, s.getWidth()) - 18) / 2;
    int y, h;

    if (t > 0.5)
    {
        y = thumbY;
        h = juce::jmax (0, centreY - 1 - thumbY);
    }
    else
    {
        // At exactly 0.5 the thumb lies on the centre, so the height comes out as -1 and is
        // clamped to 0.
        y = juce::jmin (thumbY, centreY + 1);
        h = juce::jmax (0, thumbY - (centreY + 1));
    }

    return { juce::Rectangle<int> (x + 14, y, 18, h), juce::Rectangle<int> (x - 14, y, 18, h) };
}

void CrossfaderPanel::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (b.toFloat(), 16.0f);

    const juce::Rectangle<int> captions (b.getX() + 12, b.getY() + 12, juce::jmax (0, b.getWidth() - 24), juce::jmax (0, b.getHeight() - 24));
    g.setFont (captionFont);
    g.setColour (Palette::teal);
    g.drawText (captionA, captions, juce::Justification::centredTop, false);
    g.setColour (Palette::orange);
    g.drawText (captionB, captions, juce::Justification::centredBottom, false);

    g.setColour (Palette::background);
    g.fillRoundedRectangle (crossfader.getBounds().toFloat(), 8.0f);

    const auto bars = getCrossfadeBars();
    // Both bars share one height, so testing the first is enough. The gradient is strongest at the
    // thumb and fades towards the panel's middle.
    if (bars[0].getHeight() > 0)
    {
        const auto top = Palette::text.withAlpha (0.2f);
        const auto faint = Palette::text.withAlpha (0.1f).withMultipliedAlpha (0.5f);
        const int thumbY = crossfader.getValue() > 0.5 ? bars[0].getY() : bars[0].getBottom();
        g.setGradientFill (juce::ColourGradient::vertical (top, (float) thumbY, faint, (float) (b.getY() + b.getHeight() / 2)));

        for (const auto& bar : bars)
            g.fillRect (bar);
    }
}

//==============================================================================
void CrossfaderPanel::captionFromHover (const juce::MouseEvent& e)
{
    // The event may come from the panel, a control or a control's child, so its position is
    // converted for each control in turn. The first hit sets its side's caption; with no hit both
    // return to their letters.
    for (auto* c : controls())
        if (c->getLocalBounds().toFloat().contains (e.getEventRelativeTo (c).position))
        {
            const auto text = c->getTextFromValue (c->getValue());
            (c == gainKnobA.get() || c == balanceSliderA.get() ? captionA : captionB) = text;
            repaint();
            return;
        }

    resetCaptions();
    repaint();
}

void CrossfaderPanel::mouseEnter (const juce::MouseEvent& e) { captionFromHover (e); }
void CrossfaderPanel::mouseDoubleClick (const juce::MouseEvent& e) { captionFromHover (e); }

void CrossfaderPanel::mouseExit (const juce::MouseEvent&)
{
    resetCaptions();
    repaint();
}

void CrossfaderPanel::mouseUp (const juce::MouseEvent&)
{
    // A drag can end outside the panel, where the value text would otherwise remain. If the
    // pointer is still over the panel, the text stays.
    if (! isMouseOver (true))
    {
        resetCaptions();
        repaint();
    }
}

void CrossfaderPanel::sliderValueChanged (juce::Slider* slider)
{
    // Changes that arrive without a pressed button on the panel or its children, such as a value
    // set from code, leave the captions alone.
    if (! isMouseButtonDown (true))
        return;

    const auto text = slider->getTextFromValue (slider->getValue());

    if (slider == gainKnobA.get() || slider == balanceSliderA.get())
        captionA = text;
    else if (slider == gainKnobB.get() || slider == balanceSliderB.get())
        captionB = text;

    repaint();
}
} // namespace brc
