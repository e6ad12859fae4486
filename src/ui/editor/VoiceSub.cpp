/*
 * Builds the voice settings: voice count, pan spread of the two samplers, note stealing and glide.
 * The pan sliders are tied to engine parameters by their IDs, while the other three controls share
 * values with the SETTINGS branch of the preset's tree through bindToPreset.
 */
#include "ui/editor/VoiceSub.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"

namespace brc
{
VoiceSub::VoiceSub (Engine& e, EditorInterface& editor)
    : engine (e),
      stealingControl (e, "Note Stealing"),
      glideSwitch (e, "Glide Stolen", 1),
      comboLook (&e.getPropertyStorage())
{
    voicesSlider = std::make_unique<NumberSlider> (engine, Palette::accent.getARGB(), 1);
    // Whole numbers from 1 to 32, so the voice count can't reach zero.
    voicesSlider->setNormalisableRange (juce::NormalisableRange<double> (1.0, 32.0, 1.0));
    voicesRow = std::make_unique<CaptionedRow> ("Voices", *voicesSlider);
    addAndMakeVisible (*voicesRow);

    panA = std::make_unique<ParamNumberSlider> (engine, editor, "Synth-MultiSampler1-PanSpread", Palette::accent, 2);
    panB = std::make_unique<ParamNumberSlider> (engine, editor, "Synth-MultiSampler2-PanSpread", Palette::accent, 2);

    for (auto* p : { panA.get(), panB.get() })
    {
        p->helpText = "Pans voices to the left and right as they play";
        p->setCaptionLayout (false); // the row names the field
    }

    panARow = std::make_unique<CaptionedRow> ("Pan A", *panA);
    panBRow = std::make_unique<CaptionedRow> ("Pan B", *panB);
    addAndMakeVisible (*panARow);
    addAndMakeVisible (*panBRow);

    stealingControl.helpText = "Pick how voices get stolen";
    stealingControl.comboBox.setLookAndFeel (&comboLook);
    // The IDs are what the preset stores as voiceMode, so changing them would change the meaning
    // of saved presets. JUCE keeps ID 0 for "nothing selected".
    stealingControl.comboBox.addItem ("Normal", 1);
    stealingControl.comboBox.addItem ("Protect Highest Lowest", 2);
    addAndMakeVisible (stealingControl);

    setUpSettingsSwitch (glideSwitch, "Glide stolen");
    addAndMakeVisible (glideSwitch);

    bindToPreset();
    engine.getPresetManager().addPresetStateListener (this);
}

VoiceSub::~VoiceSub()
{
    engine.getPresetManager().removePresetStateListener (this);
    // A look must no longer be in use when it is destroyed, so the combo box lets go of comboLook
    // first.
    stealingControl.comboBox.setLookAndFeel (nullptr);
}

// The values refer to the tree they were taken from, so a replaced tree needs a new call. Edits
// through them can be undone.
void VoiceSub::bindToPreset()
{
    auto settings = engine.getPresetManager().getPresetState().getChildWithName ("SETTINGS");

    if (! settings.isValid())
        return;

    auto* undo = &engine.getUndoManager();
    voicesSlider->getValueObject().referTo (settings.getPropertyAsValue ("numVoice", undo));
    stealingControl.comboBox.getSelectedIdAsValue().referTo (settings.getPropertyAsValue ("voiceMode", undo));
    glideSwitch.getToggleStateValue().referTo (settings.getPropertyAsValue ("glideStolen", undo));
}

void VoiceSub::resized()
{
    auto r = getLocalBounds();
    // Cuts a gap and then a row off the top of what is left, each limited to the remaining height,
    // so rows that don't fit shrink to nothing.
    auto row = [&r] (juce::Component& c, int w, int h, int gapBefore)
    {
        r.removeFromTop (juce::jmin (gapBefore, r.getHeight()));
        c.setBounds (r.removeFromTop (juce::jmin (h, r.getHeight())).withWidth (w));
    };

    // At full height the rows start at y = 0, 74, 148, 222 and 308 and end at 358. With only 300
    // px, stealingControl still ends at 284 and the glide switch gets a height of zero.
    row (*voicesRow, 72, 54, 0);
    row (*panARow, 72, 54, 20);
    row (*panBRow, 72, 54, 20);
    row (stealingControl, 196, 62, 20);
    row (glideSwitch, switchRowWidth (glideSwitch, 86), 50, 24);
}
} // namespace brc
