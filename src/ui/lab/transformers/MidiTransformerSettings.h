#pragma once

#include "chords/TransformerConfig.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace brc
{
class Engine;

/** A number field of the transformer pages: its caption (the component name) in textDim above
    the value the toolkit's NumberSlider draws, and the help bar text while hovered. A vertical
    drag or the mouse wheel changes the value, a double-click or Alt-click returns it to its
    default, and a Shift-click opens a text field over the value (never over the caption) in
    which a value is typed in the unit the field shows. A plain click changes nothing. Message
    thread only. */
class SettingsNumberSlider : public NumberSlider
{
public:
    explicit SettingsNumberSlider (Engine& engine);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Opens the text field over the value, holding the value's text. */
    void showTextEntry();
    bool isTypingValue() const noexcept { return valueLabel.isBeingEdited(); }

    /** The caption's strip (the top 16 pixels) and the value's area below it, 2 pixels clear of
        the caption's glyphs, which reach a little below their strip. */
    juce::Rectangle<int> getCaptionArea() const noexcept { return getLocalBounds().removeFromTop (captionHeight); }
    juce::Rectangle<int> getValueArea() const noexcept { return getLocalBounds().withTrimmedTop (captionHeight + 2); }

    juce::String helpText;

    static constexpr int captionHeight = 16;
};

/** Sets a number field's caption, lays it out again and repaints it. Message thread. */
void setControlCaption (NumberSlider& slider, const juce::String& text);

/**
    The base of the settings pages of the palette's transformers. A page edits one
    TransformerConfig, writing straight into its tree (no undo), and hands each change to the
    transformer player (applyChanges). A page without a configuration shows nothing.

    A page reads the configuration once, when it is built; the panel rebuilds it to show changes
    made elsewhere. Message thread only.
*/
class MidiTransformerSettings : public juce::Component
{
public:
    MidiTransformerSettings (Engine& engine, juce::ReferenceCountedObjectPtr<TransformerConfig> config);
    ~MidiTransformerSettings() override;

    /** The page's preferred size at (0, 0); empty for the bare page. */
    virtual juce::Rectangle<int> getPreferredBounds() const { return {}; }

    TransformerConfig* getConfig() const noexcept { return config.get(); }

    /** Hands the edited configuration to the player: for an arpeggiator, its nine arpeggiator
        values are copied into every arpeggiator configuration first and the player reloads
        whatever is active; for any other type the player reloads only when this configuration's
        black key is the active one. */
    void applyChanges();

    /** Writes a value into the configuration's tree (no undo) when it differs from the stored
        one or the property is missing. */
    static void writeValue (juce::ValueTree tree, const juce::Identifier& property, const juce::var& value);
    void writeValue (const juce::Identifier& property, const juce::var& value);

    /** The combo-box item of a stored modulation source: 1..3 -> 2..4, anything else 1. */
    static int itemForModSource (int source) noexcept;

    /** Fills and wires a modulation-source selector whose "None" writes source 0 and amount 0,
        and whose other items write their source and the given amount. */
    void setupModulationSourceBox (juce::ComboBox& box, const juce::Identifier& source, const juce::Identifier& amount,
                                   float velocityAmount, float modWheelAmount, float pitchWheelAmount);

    /** Fills a selector with the four sources and selects the stored one (no notification),
        gives it the page's look and adds it; the caller sets onChange. */
    void prepareModulationSourceBox (juce::ComboBox& box, int storedSource);

    /** A selector's change: "None" writes source 0 and, when noneClearsAmount, amount 0; items
        2..4 write source 1..3 and their amount; then applyChanges. */
    void applyModulationChoice (juce::ComboBox& box, const juce::Identifier& source, const juce::Identifier& amount,
                                std::array<float, 3> amounts, bool noneClearsAmount);

    /** The caption style of the pages' labels. */
    static void styleLabel (juce::Label& label);

    /** Styles and adds the caption of a control that has none of its own (the modulation
        selectors). */
    void addCaption (juce::Label& caption, const juce::String& text);

    /** Places a caption in the 16 pixels that end 4 pixels above the row of a 36-pixel combo box
        centred in its 40-pixel row, as wide as the box. */
    static void placeCaptionAbove (juce::Label& caption, const juce::Component& box);

    /** The value a typed text asks for: the number it starts with (after any sign), divided by
        the divisor (100 for a field shown in percent), or the value of a name the field shows
        (case ignored); a text with neither keeps the field's value. */
    static double parseTypedValue (const juce::String& text, double current, double divisor = 1.0,
                                   const std::vector<std::pair<juce::String, double>>& names = {});

    /** Adds, captions and ranges a number field with its start value (no notification), the
        value a double-click or Alt-click returns to, its value text and its help text. */
    void setupNumberSlider (SettingsNumberSlider& slider, juce::Slider::Listener* listener, const juce::String& caption,
                            double min, double max, double interval, double defaultValue, double startValue,
                            std::function<juce::String (double)> textFromValue, const juce::String& help,
                            std::function<double (const juce::String&)> valueFromText = {});

protected:
    /** The grid cell of a combo box: 36 pixels high, centred in its row. */
    static juce::GridItem comboItem (juce::Component& box);

    Engine& engine;
    juce::ReferenceCountedObjectPtr<TransformerConfig> config;
    MinimalComboBoxLAF comboLook;

    /** The combo boxes given comboLook, reset in the destructor. */
    juce::Array<juce::Component::SafePointer<juce::ComboBox>> lookedBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTransformerSettings)
};
} // namespace brc
