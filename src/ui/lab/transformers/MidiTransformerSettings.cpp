/*
 * Supplies the number field and the page base that the transformer settings are built from. A
 * modulation selector's change goes through applyModulationChoice(), which writes source and
 * amount into the configuration's tree with writeValue() and then calls applyChanges() to have the
 * player reload. Setup code sets start values without notification, so building a page writes
 * nothing back. The page owns the look that its combo boxes use and has to detach it before it
 * goes.
 */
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
// Indexed by the stored source, while the item id is one higher because ComboBox keeps 0 for no
// selection: source 2 is "Mod Wheel", item 3.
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

void SettingsNumberSlider::resized()
{
    // The text field covers the value only, so the caption stays readable while typing. The
    // number sits at the bottom of the value area, under the caption this field paints itself.
    NumberSlider::resized();
    // The base layout has run by now, and its value area and label bounds are replaced here. In a
    // field 40 pixels high the area is 22 high from y = 18; a 14-pixel font trims 8 off the top,
    // so the number occupies y = 26 to 40.
    const auto area = getValueArea().toFloat();
    const auto numberHeight = juce::jmin (area.getHeight(), getValueFont (style, compactFonts).getHeight());
    valueArea = area.withTrimmedTop (area.getHeight() - numberHeight);
    valueLabel.setBounds (getValueArea());
}

// Goes straight to juce::Slider, past NumberSlider's own handler, so that plain drags and
// Alt-clicks work as in any JUCE slider.
void SettingsNumberSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    if (e.mods.isShiftDown() && ! e.mods.isPopupMenu())
        showTextEntry();
}

void SettingsNumberSlider::mouseUp (const juce::MouseEvent& e)
{
    // The toolkit field opens its text field on any click; here only a Shift-click does.
    juce::Slider::mouseUp (e);
}

void SettingsNumberSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The editor is closed first, and true discards what was typed, so that text cannot overwrite
    // the default which the slider's double-click handling sets below.
    if (valueLabel.isBeingEdited())
        valueLabel.hideEditor (true);

    showText = true;
    valueLabel.setVisible (false);
    repaint();
    juce::Slider::mouseDoubleClick (e);
}

void SettingsNumberSlider::showTextEntry()
{
    // Reverses what mouseDoubleClick() sets. The label needs its text before showEditor(), which
    // copies it into the editor, and must be visible by then because a hidden component cannot
    // take the keyboard focus.
    showText = false;
    repaint();
    valueLabel.setBounds (getValueArea());
    valueLabel.showValue ((float) getValue());
    valueLabel.setVisible (true);
    valueLabel.showEditor();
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
    // setName() alone neither lays out nor repaints a child component, hence the two calls after
    // it.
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
    // A derived page's members are destroyed before this runs, and their safe pointers have become
    // null. A box that is still alive must let go of comboLook, which is destroyed right after
    // this body.
    for (auto& box : lookedBoxes)
        if (box != nullptr)
            box->setLookAndFeel (nullptr);
}

// The tree is passed by value, but a ValueTree is a handle to shared data, so the write reaches
// the original. An invalid tree is ignored.
void MidiTransformerSettings::writeValue (juce::ValueTree tree, const juce::Identifier& property, const juce::var& value)
{
    if (! tree.isValid())
        return;

    // A missing property is written even if the value equals its default, so that it ends up
    // stored. The comparison is loose about type: a stored 1.0 counts as equal to 1 and stays as
    // it is.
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
    // Items are appended, so a box may go through this only once; a second call would repeat the
    // ids, which ComboBox does not allow.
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

    // Choosing item 3 writes source 2 and amounts[1]. With nothing selected the id is 0, which
    // counts as "None" if noneClearsAmount is set and otherwise writes nothing.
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

    // Comes after both writes, so the player reloads with a matching source and amount.
    applyChanges();
}

void MidiTransformerSettings::setupModulationSourceBox (juce::ComboBox& box, const juce::Identifier& source,
                                                        const juce::Identifier& amount, float velocityAmount,
                                                        float modWheelAmount, float pitchWheelAmount)
{
    const int stored = config != nullptr ? (int) config->state.getProperty (source, 0) : 0;
    prepareModulationSourceBox (box, stored);
    // The identifiers are captured by value because the parameters are references that may be gone
    // when the callback runs. Capturing the box by reference works because the callback is stored
    // in that box.
    box.onChange = [this, &box, source, amount, velocityAmount, modWheelAmount, pitchWheelAmount]
    {
        applyModulationChoice (box, source, amount, { velocityAmount, modWheelAmount, pitchWheelAmount }, true);
    };
}

void MidiTransformerSettings::styleLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize (juce::BorderSize<int> (0));
    // A scale of 1 keeps JUCE from squeezing a long caption; it is cut short instead.
    label.setMinimumHorizontalScale (1.0f);
    label.setFont (getFont (26));
    label.setColour (juce::Label::textColourId, Palette::textDim);
}

void MidiTransformerSettings::addCaption (juce::Label& caption, const juce::String& text)
{
    styleLabel (caption);
    caption.setText (text, juce::dontSendNotification);
    caption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);
}

void MidiTransformerSettings::placeCaptionAbove (juce::Label& caption, const juce::Component& box)
{
    // Finds the top of the 40-pixel row from the centred box. A box at y = 42 and 36 high has its
    // row at 40, so the caption spans y = 20 to 36.
    const int rowTop = box.getY() - (40 - box.getHeight()) / 2;
    caption.setBounds (box.getX(), rowTop - 20, box.getWidth(), 16);
}

double MidiTransformerSettings::parseTypedValue (const juce::String& text, double current, double divisor,
                                                 const std::vector<std::pair<juce::String, double>>& names)
{
    const auto typed = text.trim();

    // Names are tried first and their values are returned as they are, without the divisor.
    for (const auto& [name, value] : names)
        if (typed.equalsIgnoreCase (name))
            return value;

    auto number = typed;

    // Plus signs are stripped by hand because the character set below lacks them and would yield
    // an empty text. With a divisor of 100, "+50 %" becomes "50" and then 0.5, while a lone "-"
    // has no digit and keeps the current value. The result is not limited to the field's range
    // here.
    while (number.startsWithChar ('+'))
        number = number.substring (1).trimStart();

    number = number.initialSectionContainingOnly ("0123456789.-");

    if (! number.containsAnyOf ("0123456789"))
        return current;

    return number.getDoubleValue() / divisor;
}

void MidiTransformerSettings::setupNumberSlider (SettingsNumberSlider& slider, juce::Slider::Listener* listener,
                                                 const juce::String& caption, double min, double max, double interval,
                                                 double defaultValue, double startValue,
                                                 std::function<juce::String (double)> textFromValue,
                                                 const juce::String& help,
                                                 std::function<double (const juce::String&)> valueFromText)
{
    addAndMakeVisible (slider);
    setControlCaption (slider, caption);
    // The range has to be set before the value, because setValue() clamps to the range in force at
    // that moment.
    slider.setRange (min, max, interval);
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    slider.setValue (startValue, juce::dontSendNotification);
    slider.addListener (listener);
    slider.textFromValueFunction = std::move (textFromValue);

    // A typed value is read in the unit the field shows; a text without a number keeps the value.
    if (valueFromText == nullptr)
        valueFromText = [&slider] (const juce::String& text) { return parseTypedValue (text, slider.getValue()); };

    // The default parser uses a divisor of 1, so a field shown in percent has to bring its own:
    // with the default, "50" would mean 50 and not 0.5.
    slider.valueFromTextFunction = std::move (valueFromText);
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

        // The edited configuration is in this list too, so values it only had as defaults become
        // stored. The player then reloads whichever key is active, since any arpeggiator may have
        // changed.
        for (auto* other : manager.getTransformerConfigs().getObjects())
            if (other != nullptr && other->getType() == TransformerType::arpeggiator)
                for (const auto& [id, value] : shared)
                    writeValue (other->state, id, value);

        player.reloadActiveConfig();
        return;
    }

    // The lower bound matters when no key is assigned: a negative pitch on both sides would
    // otherwise pass as a match and cause a reload.
    if (player.getActiveKey() == config->getBlackKeyPitch() && config->getBlackKeyPitch() >= 0)
        player.reloadActiveConfig();
}
} // namespace brc
