/*
 * Builds, lays out and paints one LFO's panel and keeps its two overlaid rate fields in step with
 * the sync parameter. A change arrives in audioParamChanged on whatever thread made it, is stored
 * in the atomic isSynced, and reaches the fields through handleAsyncUpdate, called directly on the
 * message thread or posted to it. The constructor sends the starting value down the same path
 * before it registers as a listener. resized stores titleArea and waveArea, which paint then draws
 * from.
 */
#include "ui/editor/sound/LfoPanel.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
constexpr int numberStyle = 2;
} // namespace

LfoPanel::LfoPanel (Engine& e, EditorInterface& ed, const juce::String& moduleId, juce::Colour accent)
    : InnerPanel (e, ed, moduleId, accent),
      shapeSelector (e, &ed, 1, accent, moduleId),
      syncSwitch (e, makeParamID (moduleId, "hostsync"), "Bpm", 1),
      bipolarSwitch (e, makeParamID (moduleId, "bipolar"), "Bi-Pole", 1),
      rateBpm (e, ed, makeParamID (moduleId, "speed_bpm"), accent, numberStyle),
      rateHz (e, ed, makeParamID (moduleId, "speed"), accent, numberStyle),
      fadeSlider (e, ed, makeParamID (moduleId, "fadeIn"), accent, numberStyle),
      levelSlider (e, ed, makeParamID (moduleId, "level"), accent),
      waveDisplay (e, moduleId, makeParamID (moduleId, "phase"), accent, "WaveDisplay")
{
    rateBpm.setLabelText ("Rate");
    rateBpm.helpText = "LFO speed in beat divisions";
    addChildComponent (rateBpm);

    rateHz.setLabelText ("Rate");
    rateHz.helpText = "LFO speed in Hz";
    addChildComponent (rateHz);

    // Without a sync parameter neither rate field ever shows.
    syncParam = engine.getParam (makeParamID (moduleId, "hostsync"));
    if (syncParam != nullptr)
    {
        // syncParam must already be set here, as audioParamChanged returns at once while it is
        // null. Both rate fields start hidden, so this call is what first makes one of them
        // visible. The index and the source are ignored there.
        audioParamChanged (syncParam->getParameterID(), -1, syncParam->get(), ParamChangeSource::editorResend);
        syncParam->addListener (this);
    }

    fadeSlider.setLabelText ("Fade");
    fadeSlider.helpText = "Fade-in time for the LFO";
    addAndMakeVisible (fadeSlider);

    levelSlider.helpText = "LFO amount";
    levelSlider.setSliderStyle (juce::Slider::LinearVertical);
    levelSlider.hideName = true;
    // The column has no room for the value: a bubble on its left shows it while hovered.
    levelSlider.showValueBubbleOnHover (4);
    addAndMakeVisible (levelSlider);

    syncSwitch.trackOnColour = accent;
    syncSwitch.helpText = "Turn on to sync speed to tempo. Turn off for Hz rate";
    syncSwitch.setLabelText ("BPM Sync");
    addAndMakeVisible (syncSwitch);

    bipolarSwitch.trackOnColour = accent;
    bipolarSwitch.helpText = "Turn on for bipolar (+/-) LFO";
    addAndMakeVisible (bipolarSwitch);

    addAndMakeVisible (waveDisplay);
    addAndMakeVisible (shapeSelector);

    // The casts give the braced list a single element type; the mixed pointer types would
    // otherwise leave it nothing to deduce.
    for (auto* c : { static_cast<FadingComp*> (&rateBpm), static_cast<FadingComp*> (&rateHz),
                     static_cast<FadingComp*> (&fadeSlider), static_cast<FadingComp*> (&levelSlider),
                     static_cast<FadingComp*> (&syncSwitch), static_cast<FadingComp*> (&bipolarSwitch),
                     static_cast<FadingComp*> (&waveDisplay) })
        addFadingComp (c);
    addFadingComp (&shapeSelector);

    displayTitle = titleForModule (moduleId);
}

LfoPanel::~LfoPanel()
{
    // The listener goes before the pending update is cancelled. In the other order a change from
    // another thread could queue a new update between the two steps, and it would be left pending
    // on a dying object.
    if (syncParam != nullptr)
        syncParam->removeListener (this);
    cancelPendingUpdate();
}

juce::String LfoPanel::titleForModule (const juce::String& moduleId)
{
    // "Modulation-Modulation0-Lfo1" splits into three parts, and only the last one starts with
    // "Lfo", which gives "LFO 1". A part such as "Lfo3" passes the prefix test but matches neither
    // name, so it leaves the result as it was.
    juce::String result;
    for (const auto& part : juce::StringArray::fromTokens (moduleId, "-", {}))
    {
        if (! part.startsWith ("Lfo"))
            continue;
        if (part == "Lfo1")
            result = "LFO 1";
        else if (part == "Lfo2")
            result = "LFO 2";
    }
    return result;
}

void LfoPanel::audioParamChanged (const juce::String& parameterID, int, float value, int)
{
    if (syncParam == nullptr || parameterID != syncParam->getParameterID())
        return;

    // The state is stored before either branch, because handleAsyncUpdate takes no argument and
    // reads it from here. Any value other than zero counts as synced.
    isSynced.store (value != 0.0f);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // An update still queued by another thread would only repeat the swap made on the next
        // line, so it is dropped.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        // Components may be touched only on the message thread. Changes that come in before it
        // gets round to the callback collapse into one: on, off, on leads to a single update that
        // reads the last state.
        triggerAsyncUpdate();
    }
}

void LfoPanel::handleAsyncUpdate()
{
    if (syncParam == nullptr)
        return;

    const bool synced = isSynced.load();
    rateBpm.setVisible (synced);
    rateHz.setVisible (! synced);
}

void LfoPanel::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Px = juce::Grid::Px;
    using Fr = juce::Grid::Fr;

    // These two are never added as children. They stand in for the columns so that the grid
    // computes bounds that can be read back below.
    juce::Component leftCell, centreCell;
    juce::Grid outer;
    outer.templateColumns = { Track (Px (180)), Track (Fr (1)), Track (Px (68)) };
    outer.templateRows = { Track (Fr (1)) };
    outer.items = {
        juce::GridItem (leftCell),
        juce::GridItem (centreCell),
        juce::GridItem (levelSlider).withMargin (juce::GridItem::Margin (8.0f, 12.0f, 8.0f, 12.0f)),
    };
    outer.performLayout (getLocalBounds());

    const auto left = leftCell.getBounds();
    // A 180 px column less 12 px on each side leaves 156, which the inner grid splits into two
    // columns of 76 with a gap of 4. Its rows and gaps add up to 164 px, so a panel 200 px high,
    // with 176 inside, has 12 to spare.
    const juce::Rectangle<int> leftArea (left.getX() + 12, left.getY() + 12, juce::jmax (left.getWidth() - 24, 0),
                                         juce::jmax (left.getHeight() - 24, 0));
    juce::Component titleCell;
    juce::Grid inner;
    inner.templateColumns = { Track (Fr (1)), Track (Fr (1)) };
    inner.templateRows = { Track (Px (24)), Track (Px (54)), Track (Px (54)) };
    inner.columnGap = Px (4);
    inner.rowGap = Px (16);
    inner.items = {
        juce::GridItem (titleCell).withArea (1, 1),
        juce::GridItem (rateHz).withArea (2, 1),
        juce::GridItem (syncSwitch).withArea (2, 2),
        juce::GridItem (fadeSlider).withArea (3, 1),
        juce::GridItem (bipolarSwitch).withArea (3, 2),
    };
    inner.performLayout (leftArea);
    titleArea = titleCell.getBounds().toFloat();
    // Only rateHz is a grid item; rateBpm takes the same place after the layout, whichever of them
    // is showing.
    rateBpm.setBounds (rateHz.getBounds());

    waveArea = centreCell.getBounds().toFloat();
    const auto& w = waveArea;
    waveDisplay.setBounds (juce::Rectangle<float> (w.getX() + 12.0f, w.getY() + 12.0f, juce::jmax (w.getWidth() - 24.0f, 0.0f), 96.0f)
                               .toNearestInt());
    // In a panel 200 px high the display runs from 12 to 108, so the selector starts at 120 and
    // gets the remaining 80 px. In a panel too low for that its height stops at zero.
    const int selectorY = waveDisplay.getBottom() + 12;
    shapeSelector.setBounds (juce::roundToInt (w.getX()), selectorY, juce::roundToInt (w.getWidth()),
                             juce::jmax (juce::roundToInt (w.getBottom()) - selectorY, 0));
}

void LfoPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);

    const auto selector = shapeSelector.getBounds().toFloat();
    const float top = selector.getY();
    g.setColour (Palette::background);
    // The darker backdrop covers the centre column from its top down to the selector, and shrinks
    // to nothing if the selector starts above it.
    g.fillRect (juce::Rectangle<float> (waveArea.getX(), juce::jmin (top, waveArea.getY()), waveArea.getWidth(),
                                        juce::jmax (top - waveArea.getY(), 0.0f)));

    g.setFont (getFont (24));
    g.setColour (colour);
    g.drawText (displayTitle, titleArea, juce::Justification::topLeft, false);

    g.setColour (Palette::text.withAlpha (0.3f));
    // One-pixel lines mark the selector's left and right edges; the right one is moved in by its
    // own width to stay inside.
    g.fillRect (juce::Rectangle<float> (selector.getX(), selector.getY(), 1.0f, selector.getHeight()));
    g.fillRect (juce::Rectangle<float> (selector.getRight() - 1.0f, selector.getY(), 1.0f, selector.getHeight()));
}
} // namespace brc
