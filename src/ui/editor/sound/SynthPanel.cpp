/*
 * Lays out one engine's controls under its oscilloscope and decides when the oscilloscope may be
 * seen. The constructor binds the controls to parameter ids built from two module ids and, with
 * OpenGL, connects the view to the engine's visualizer program. The view starts hidden behind the
 * cover; valueTreePropertyChanged then swaps the two as the panels tree changes. Child order
 * matters, since the cover lies over the view and the mono/poly switch over both.
 */
#include "ui/editor/sound/SynthPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/PanelManager.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"
#include "ui/visual/ContextManager.h"
#include "ui/visual/VisualizerPrograms.h"

namespace brc
{
namespace
{
// A hand pointing down: cuff, palm with two curled fingers and the thumb, the index finger
// stretched down.
const char* const handDownIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 256 256'><g fill='#000000'>"
    "<rect x='88' y='8' width='100' height='30' rx='8'/>"
    "<rect x='80' y='46' width='116' height='104' rx='30'/>"
    "<rect x='80' y='110' width='40' height='138' rx='20'/>"
    "<circle cx='144' cy='150' r='20'/><circle cx='178' cy='140' r='18'/>"
    "<path d='M82 72 L50 108 A14 14 0 0 0 70 128 L96 100 Z'/></g></svg>";

constexpr int numberStyle = 2;
} // namespace

// The two ids serve different parameters: wave, octave, pitch and volume belong to the oscillator
// module, while mono/poly and the visualizer program go by the engines module.
SynthPanel::SynthPanel (Engine& e, EditorInterface& ed, juce::Colour c, const juce::String& oscillatorModuleId,
                        const juce::String& enginesId)
    : engine (e), editor (ed), colour (c), enginesModuleId (enginesId),
      waveSelector (e, &ed, 0, c, oscillatorModuleId),
      octave (e, ed, oscillatorModuleId + "-Octave", c, numberStyle),
      pitch (e, ed, oscillatorModuleId + "-Pitch", c, numberStyle),
      volume (e, ed, oscillatorModuleId + "-Vol", c, numberStyle),
      monoPoly (e, enginesId + "-Monopoly", {})
{
    if (editor.isOpenGLEnabled())
    {
        oscilloscope = std::make_unique<OscilloscopeView> (colour);
        // A reference to the engine's own program, not a copy: the colours set here change that
        // program, and the view keeps a pointer to it.
        auto& program = OscilloscopeView::programForModule (engine.getVisualizerPrograms(), enginesModuleId);
        program.setBackgroundColour (Palette::background);
        program.setLineColour (colour);
        oscilloscope->setProgram (&program);
        oscilloscope->followPresetLoads (engine.getPresetManager());
        if (auto* context = editor.getOpenGLContextManager())
            context->addRenderView (oscilloscope.get());
        addChildComponent (*oscilloscope);
    }

    octave.helpText = "Shift pitch by octaves";
    pitch.helpText = "Shift pitch by semitones";
    volume.helpText = "Output volume";

    monoPoly.setClickingTogglesState (true);
    monoPoly.buttonStyle = 3;
    monoPoly.pillShape = true;
    monoPoly.mainColour = colour.withAlpha (1.0f);
    monoPoly.secondColour = Palette::textDim;
    if (auto icon = juce::Drawable::createFromImageData (handDownIcon, std::strlen (handDownIcon)))
        monoPoly.setIcon (icon.get(), 7);
    monoPoly.setPadding (0.0f, 0.0f);
    monoPoly.setTooltip ("Mono/Poly");
    monoPoly.helpText = "When on, only the chord\xe2\x80\x99s root note plays";
    monoPoly.ignoreOwnChanges = false;

    addAndMakeVisible (waveSelector);
    addAndMakeVisible (pitch);
    addAndMakeVisible (octave);
    addAndMakeVisible (volume);

    addFadingComp (&waveSelector);
    addFadingComp (&pitch);
    addFadingComp (&octave);
    addFadingComp (&monoPoly);
    addFadingComp (&volume);
    // From here on oscilloscope may be null, because it exists only with OpenGL. Each use in this
    // class has to test it.
    if (oscilloscope != nullptr)
        addFadingComp (oscilloscope.get());

    addAndMakeVisible (cover);

    // Null when the main window is not a PanelManager. No listener is registered then, and
    // coveredCheck reports false.
    panels = dynamic_cast<PanelManager*> (editor.getMainWindow());
    if (panels != nullptr)
        panels->panelsSettings.addListener (this);

    // A dialog over the window covers the oscilloscope: it keeps its picture until the dialog goes.
    if (oscilloscope != nullptr)
        oscilloscope->coveredCheck = [this] { return panels != nullptr && ! panels->getDialogStack().empty(); };

    // Added last to lie in front of the cover and the oscilloscope, whose corner it overlaps. Its
    // earlier place in the fading list has no effect on this.
    addAndMakeVisible (monoPoly);
}

SynthPanel::~SynthPanel()
{
    if (panels != nullptr)
        panels->panelsSettings.removeListener (this);
}

void SynthPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != juce::Identifier ("openedPanelID") && property != juce::Identifier ("soundPanelOpenTabButtonId"))
        return;

    // A property that is not set reads as 0, so it counts as the first panel or the "Sound" tab.
    const bool show = (int) tree.getProperty ("openedPanelID") == 0 && (int) tree.getProperty ("soundPanelOpenTabButtonId") == 0;

    cover.setVisible (true);
    if (oscilloscope != nullptr)
        oscilloscope->setVisible (false);

    // The delay equals a full tab change, 100 ms of waiting plus 100 ms of fading in. Each change
    // schedules its own call with the value of show it computed, so the call of the latest change
    // runs last and settles the state.
    SafeAsyncCall::after (uncoverDelayMilliseconds, this, [this, show]
    {
        cover.setVisible (! show);
        if (oscilloscope != nullptr)
            oscilloscope->setVisible (show);
    });
}

void SynthPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    g.setColour (Palette::panel);
    g.fillPath (bottomBand);

    g.setColour (Palette::text.withAlpha (0.2f));
    // Both dividers are placed from the controls' bounds, so they follow the grid. The offsets are
    // larger than the 12 pixel column gap, which puts them inside the flexible columns.
    g.fillRect (octave.getX() - 20, octave.getY(), 1, octave.getHeight());
    g.fillRect (volume.getX() - 24, volume.getY(), 1, volume.getHeight());
}

void SynthPanel::resized()
{
    const auto b = getLocalBounds();
    bottomBand.clear();
    bottomBand.addRoundedRectangle ((float) b.getX(), (float) (b.getBottom() - 68), (float) b.getWidth(), 68.0f, 16.0f, 16.0f,
                                    false, false, true, true);

    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;
    juce::Grid grid;
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::center;
    grid.templateRows = { Track (Fr (1)) };
    // The fixed columns take 568 and the five gaps 60; the two flexible ones share the rest. In a
    // panel 800 wide the grid has 784, so each gets (784 - 628) / 2 = 78, octave starts at 482 and
    // volume ends at 792. The empty items below fill the flexible columns, without them the
    // controls would move up into the wrong ones.
    grid.templateColumns = { Track (Px (372)), Track (Fr (1)), Track (Px (64)), Track (Px (60)), Track (Fr (1)), Track (Px (72)) };
    grid.columnGap = Px (12);
    grid.rowGap = Px (12);
    grid.items = {
        juce::GridItem (waveSelector).withMargin (juce::GridItem::Margin (0.0f, 0.0f, 0.0f, -4.0f)).withHeight (52.0f),
        juce::GridItem(),
        juce::GridItem (octave).withHeight (52.0f),
        juce::GridItem (pitch).withHeight (52.0f),
        juce::GridItem(),
        juce::GridItem (volume).withHeight (52.0f),
    };
    // Centres the row in the band: 52 high inside 68, with 8 pixels above and below.
    grid.performLayout ({ b.getX() + 8, b.getBottom() - 60, std::max (0, b.getWidth() - 16), 52 });

    // The 92 is the 68 of the band plus 12 above and 12 below the view. At a height of 300 the
    // view runs from 12 to 220 and the band starts at 232.
    const juce::Rectangle<int> scope (b.getX(), b.getY() + 12, std::max (0, b.getWidth()), std::max (0, b.getHeight() - 92));
    cover.setBounds (scope);
    if (oscilloscope != nullptr)
        oscilloscope->setBounds (scope);

    // Uses the same 92 as the view, so the switch stays on its lower edge. At 800 x 300 it covers
    // 760 to 792 across and 191 to 223 down, 3 pixels past the view's bottom.
    monoPoly.setBounds (b.getX() + std::max (0, b.getWidth() - 16) - 24, b.getY() + std::max (0, b.getHeight() - 92) - 17, 32, 32);
}
} // namespace brc
