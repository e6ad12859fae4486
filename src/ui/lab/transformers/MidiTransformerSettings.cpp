#include "ui/lab/transformers/MidiTransformerSettings.h"

#include "chords/ChordManager.h"
#include "chords/TransformerConfigList.h"
#include "chords/TransformerPlayer.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
const char* const modSourceNames[] = { "None", "Velocity", "Mod Wheel", "Pitch Wheel" };
}

//==============================================================================
SettingsNumberSlider::SettingsNumberSlider (Engine& e) :
    NumberSlider (e, Palette::accent.getARGB(), 0)
{
}

void SettingsNumberSlider::paint (juce::Graphics& g)
{
    g.setColour (Palette::textDim);
    g.setFont (getFont (26));
    g.drawText (getName(), getLocalBounds().removeFromTop (16), juce::Justification::centredLeft, true);
    NumberSlider::paint (g);
}

void SettingsNumberSlider::mouseEnter (const juce::MouseEvent& e)
{
    NumberSlider::mouseEnter (e);

    if (helpText.isNotEmpty())
        showHelpTextFor (*this, helpText);
}

void SettingsNumberSlider::mouseExit (const juce::MouseEvent& e)
{
    NumberSlider::mouseExit (e);

    if (helpText.isNotEmpty())
        hideHelpTextFor (*this, helpText);
}

void setControlCaption (NumberSlider& slider, const juce::String& text)
{
    slider.setName (text);
    slider.resized();
    slider.repaint();
}

//==============================================================================
MidiTransformerSettings::MidiTransformerSettings (Engine& e, juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    engine (e), config (std::move (c)), comboLook (&e.getPropertyStorage())
{
}

MidiTransformerSettings::~MidiTransformerSettings()
{
    for (auto& box : lookedBoxes)
        if (box != nullptr)
            box->setLookAndFeel (nullptr);
}

void MidiTransformerSettings::writeValue (juce::ValueTree tree, const juce::Identifier& property, const juce::var& value)
{
    if (! tree.isValid())
        return;

    if (! tree.hasProperty (property) || tree.getProperty (property) != value)
        tree.setProperty (property, value, nullptr);
}

void MidiTransformerSettings::writeValue (const juce::Identifier& property, const juce::var& value)
{
    if (config != nullptr)
        writeValue (config->state, property, value);
}

int MidiTransformerSettings::itemForModSource (int source) noexcept
{
    return source >= 1 && source <= 3 ? source + 1 : 1;
}

void MidiTransformerSettings::prepareModulationSourceBox (juce::ComboBox& box, int storedSource)
{
    for (int i = 0; i < 4; ++i)
        box.addItem (modSourceNames[i], i + 1);

    box.setSelectedId (itemForModSource (storedSource), juce::dontSendNotification);
    box.setLookAndFeel (&comboLook);
    lookedBoxes.add (&box);
    addAndMakeVisible (box);
}

void MidiTransformerSettings::applyModulationChoice (juce::ComboBox& box, const juce::Identifier& source,
                                                     const juce::Identifier& amount, std::array<float, 3> amounts,
                                                     bool noneClearsAmount)
{
    const int id = box.getSelectedId();

    if (id >= 2 && id <= 4)
    {
        writeValue (source, id - 1);
        writeValue (amount, amounts[(size_t) (id - 2)]);
    }
    else if (id == 1 || noneClearsAmount)
    {
        writeValue (source, 0);

        if (noneClearsAmount)
            writeValue (amount, 0.0f);
    }

    applyChanges();
}

void MidiTransformerSettings::setupModulationSourceBox (juce::ComboBox& box, const juce::Identifier& source,
                                                        const juce::Identifier& amount, float velocityAmount,
                                                        float modWheelAmount, float pitchWheelAmount)
{
    const int stored = config != nullptr ? (int) config->state.getProperty (source, 0) : 0;
    prepareModulationSourceBox (box, stored);
    box.onChange = [this, &box, source, amount, velocityAmount, modWheelAmount, pitchWheelAmount]
    {
        applyModulationChoice (box, source, amount, { velocityAmount, modWheelAmount, pitchWheelAmount }, true);
    };
}

void MidiTransformerSettings::styleLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setMinimumHorizontalScale (1.0f);
    label.setFont (getFont (26));
    label.setColour (juce::Label::textColourId, Palette::textDim);
}

void MidiTransformerSettings::setupNumberSlider (SettingsNumberSlider& slider, juce::Slider::Listener* listener,
                                                 const juce::String& caption, double min, double max, double interval,
                                                 double defaultValue, double startValue,
                                                 std::function<juce::String (double)> textFromValue,
                                                 const juce::String& help)
{
    addAndMakeVisible (slider);
    setControlCaption (slider, caption);
    slider.setRange (min, max, interval);
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    slider.setValue (startValue, juce::dontSendNotification);
    slider.addListener (listener);
    slider.textFromValueFunction = std::move (textFromValue);
    slider.helpText = help;
}

juce::GridItem MidiTransformerSettings::comboItem (juce::Component& box)
{
    return juce::GridItem (box).withHeight (36.0f).withAlignSelf (juce::GridItem::AlignSelf::center);
}

void MidiTransformerSettings::applyChanges()
{
    if (config == nullptr)
        return;

    auto& manager = engine.getChordManager();
    auto& player = manager.getTransformerPlayer();

    if (config->getType() == TransformerType::arpeggiator)
    {
        // The edited page's view of each value (stored, or the default while missing).
        const std::pair<juce::Identifier, juce::var> shared[] = {
            { ids::tc_arp_direction, config->arpDirection.get() },
            { ids::tc_arp_note_duration, config->arpNoteDuration.get() },
            { ids::tc_arp_gate_factor, config->arpGateFactor.get() },
            { ids::tc_arp_octave_start, config->arpOctaveStart.get() },
            { ids::tc_arp_octave_length, config->arpOctaveLength.get() },
            { ids::tc_arp_note_duration_mod_source, config->arpNoteDurationModSource.get() },
            { ids::tc_arp_note_duration_mod_amount, config->arpNoteDurationModAmount.get() },
            { ids::tc_arp_gate_factor_mod_source, config->arpGateFactorModSource.get() },
            { ids::tc_arp_gate_factor_mod_amount, config->arpGateFactorModAmount.get() },
        };

        for (auto* other : manager.getTransformerConfigs().getObjects())
            if (other != nullptr && other->getType() == TransformerType::arpeggiator)
                for (const auto& [id, value] : shared)
                    writeValue (other->state, id, value);

        player.reloadActiveConfig();
        return;
    }

    if (player.getActiveKey() == config->getBlackKeyPitch() && config->getBlackKeyPitch() >= 0)
        player.reloadActiveConfig();
}
} // namespace brc
