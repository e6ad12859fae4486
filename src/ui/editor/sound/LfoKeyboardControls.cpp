/*
 * Builds a row of glide, retrigger, tempo-sync and bend controls, ties each to a parameter id made
 * from a module id and a suffix, and keeps one of two overlaid glide sliders visible. Clicks on
 * the sync switch and changes reported by the parameter bridge both end in updateGlideControl,
 * which asks syncIsOn for the state and sets both visibilities from it. Layout covers the hidden
 * slider too, so a swap needs no new layout pass.
 */
#include "ui/editor/sound/LfoKeyboardControls.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
LfoKeyboardControls::LfoKeyboardControls (Engine& e, EditorInterface& editor, const juce::String& keyFollowId,
                                          const juce::String& lfo1Id, const juce::String&, const juce::Colour& a)
    : engine (e),
      accent (a),
      glideMs (e, editor, makeParamID (keyFollowId, "glide_ms"), a),
      glideBpm (e, editor, makeParamID (keyFollowId, "glide_bpm"), a),
      bendSlider (e, editor, makeParamID (keyFollowId, "bend"), a, 2),
      retrigSwitch (e, makeParamID (lfo1Id, "retrigg"), "Retrig", 1),
      glideSyncSwitch (e, makeParamID (keyFollowId, "glide_bpm_sync"), "Bpm", 1)
{
    addAndMakeVisible (glideMs);
    addAndMakeVisible (retrigSwitch);
    addAndMakeVisible (glideSyncSwitch);
    addAndMakeVisible (bendSlider);
    addChildComponent (glideBpm);

    glideMs.helpText = "Glide time in milliseconds";
    glideBpm.helpText = "Glide time as a beat division";
    bendSlider.helpText = "Bend amount applied by the LFO";
    retrigSwitch.helpText = "Restart the LFO each time a note plays";
    glideSyncSwitch.helpText = "Turn on to sync glide time to tempo";
    glideSyncSwitch.setLabelText ("BPM Sync");
    bendSlider.setLabelText ("Pitch Bend");

    glideSyncSwitch.trackOnColour = accent;
    glideSyncSwitch.onClick = [this] { updateGlideControl(); };

    retrigSwitch.setClickingTogglesState (true);
    retrigSwitch.setButtonText ("Retrig LFOs");
    retrigSwitch.trackOnColour = accent;

    // The glide slider shown follows the sync parameter itself, so a preset or automation that
    // turns sync on or off swaps the sliders as a click does.
    syncParam = engine.getParam (makeParamID (keyFollowId, "glide_bpm_sync"));
    if (syncParam != nullptr)
        syncFollower = std::make_unique<ParamUiBridge> (syncParam, [this] (float, int) { updateGlideControl(); });

    // glideMs was added visible and glideBpm hidden; this call replaces that default with the
    // state the parameter already has, without waiting for a click or a change.
    updateGlideControl();
}

LfoKeyboardControls::~LfoKeyboardControls()
{
    // The bridge's callback captures this, so it goes first, while the sliders it shows and hides
    // still exist.
    syncFollower.reset();
}

bool LfoKeyboardControls::syncIsOn() const
{
    // The normalised value decides, with 0.5 as the limit: 0.5 and 1.0 are on, 0.49 is off. The
    // switch's own state counts only when the engine returned no such parameter.
    return syncParam != nullptr ? syncParam->getValue() >= 0.5f : glideSyncSwitch.getToggleState();
}

void LfoKeyboardControls::updateGlideControl()
{
    const bool synced = syncIsOn();
    glideMs.setVisible (! synced);
    glideBpm.setVisible (synced);
}

void LfoKeyboardControls::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    g.setFont (getFont (24));
    g.setColour (accent);
    g.drawText ("Keyboard", juce::Rectangle<int> (12, 12, juce::jmax (getWidth() - 24, 0), 24),
                juce::Justification::topLeft, false);
}

void LfoKeyboardControls::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Px = juce::Grid::Px;
    using Fr = juce::Grid::Fr;

    // The first column is the design's 90 px, or as wide as "Retrig LFOs" needs in the
    // embedded faces (wider than the design's), so the caption is never cut.
    const auto& caption = retrigSwitch.captionText.isNotEmpty() ? retrigSwitch.captionText : retrigSwitch.getButtonText();
    // A caption 95.3 px wide rounds up to 96 and gets 8 px of slack, so the column is 104 px; one
    // 70 px wide gives 78, and the minimum of 90 holds.
    const int firstColumn = juce::jmax (90, (int) std::ceil (retrigSwitch.font.getStringWidthFloat (caption)) + 8);

    juce::Grid grid;
    grid.templateColumns = { Track (Px (firstColumn)), Track (Fr (1)), Track (Px (80)), Track (Px (80)) };
    grid.templateRows = { Track (Px (54)) };
    grid.columnGap = Px (24);
    grid.rowGap = Px (24);
    grid.alignItems = juce::Grid::AlignItems::center;
    grid.items = {
        juce::GridItem (retrigSwitch).withHeight (48.0f).withWidth ((float) firstColumn).withJustifySelf (juce::GridItem::JustifySelf::center),
        juce::GridItem (glideMs),
        juce::GridItem (glideSyncSwitch),
        juce::GridItem (bendSlider),
    };
    // At a width of 500 the grid gets 476; columns of 90, 80 and 80 and three gaps of 24 leave 154
    // for the glide slider. jmax keeps the area from going negative while the component is very
    // small.
    grid.performLayout ({ 12, 52, juce::jmax (getWidth() - 24, 0), juce::jmax (getHeight() - 64, 0) });
    // As a grid item glideBpm would take a cell of its own, so it copies the bounds of glideMs,
    // which are valid only after performLayout.
    glideBpm.setBounds (glideMs.getBounds());
}
} // namespace brc
