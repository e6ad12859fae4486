#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamUiBridge.h"
#include "ui/toolkit/looks/MenuStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brc
{
class Engine;

/** The caption of a parameter: the part of its name after the first "|" ("Filter | Cutoff"
    gives " Cutoff"), empty when the name has none, "N/A" for an empty name. Any thread. */
juce::String shortNameFromParamName (const juce::String& name);

/**
    Draws a value label (both kinds): the text in its colour blended towards the hover colour
    by the hover value and towards control by the fade, and an accent underline that grows with
    the hover value under the text.
*/
void paintValueLabel (juce::Graphics&, juce::Label&, float hover, float fade, juce::Colour textColour,
                      juce::Colour hoverTextColour, juce::Colour underlineColour);

/**
    The editable value text of one parameter: shows the parameter's value text (optionally after
    its short name and ": "), edits on a single click, and writes a typed value back through the
    parameter's own text conversion and range, as one gesture and one undo step with source 0.
    Parameter changes reach it on the message thread only (ParamUiBridge). An unknown id gives
    an empty label that never writes.

    Message thread only.
*/
class ParamValueLabel : public juce::Label,
                        private juce::Label::Listener,
                        public AnimationTimer,
                        public FadingComp
{
public:
    using CustomLAF = ValueLabelEditorLAF;

    ParamValueLabel (Engine& engine, const juce::String& parameterId, bool showName);
    ~ParamValueLabel() override;

    /** The text shown for a plain value. */
    juce::String getDisplayText (float plainValue) const;

    AudioParam* getParam() const noexcept { return param; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void advanceAnimation() override;
    void onAlphaChanged() override { repaint(); }

    std::function<float (const juce::String&)> textToValue;
    std::function<juce::String (float)> valueToText;

    Engine& engine;
    juce::NormalisableRange<double> range;
    bool updatingText = false;
    bool hoverAnimationEnabled = true;
    AnimatedValue hover;
    bool showName;
    juce::Colour accent, secondary, textColour;

protected:
    /** Listens to the opened editor's pointer, then runs the label's listeners and onEditorShow. */
    void editorShown (juce::TextEditor*) override;
    using juce::Label::Listener::editorShown;

private:
    void labelTextChanged (juce::Label*) override;
    void parameterChanged (float plainValue);

    AudioParam* param;
    CustomLAF lookAndFeel;
    std::unique_ptr<ParamUiBridge> bridge;
};

/**
    An editable value text without a parameter: the owner's textToValue carries the effect.
    The default conversions show and read the complement of a 0..1 value as a percentage.
    Message thread only.
*/
class ValueLabel : public juce::Label,
                   private juce::Label::Listener,
                   public AnimationTimer,
                   public FadingComp
{
public:
    ValueLabel (Engine& engine, bool showName);
    ~ValueLabel() override;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void advanceAnimation() override;
    void onAlphaChanged() override { repaint(); }

    /** Shows a value (name prefixed with showName), without notification. */
    void showValue (float value);

    std::function<float (const juce::String&)> textToValue;
    std::function<juce::String (float)> valueToText;

    Engine& engine;
    juce::Value value, companionA, companionB;
    juce::String labelName;
    juce::NormalisableRange<double> range { 0.0, 1.0 };
    bool updatingFromParameter = false;
    bool hoverAnimationEnabled = true;
    AnimatedValue hover;
    bool showName;
    juce::Colour accent, secondary, textColour;

protected:
    /** Listens to the opened editor's pointer, then runs the label's listeners and onEditorShow. */
    void editorShown (juce::TextEditor*) override;
    using juce::Label::Listener::editorShown;

private:
    void labelTextChanged (juce::Label*) override;
    ValueLabelEditorLAF lookAndFeel;
};

/**
    Binds any label to a parameter through juce::ParameterAttachment: parameter changes rewrite
    the text (on the message thread: the attachment hands changes over itself), typed text is
    converted and sent as one complete gesture. Message thread only.
*/
class LabelParameterAttachment : private juce::Label::Listener
{
public:
    LabelParameterAttachment (juce::RangedAudioParameter& parameter, juce::Label& label, bool showName,
                              juce::UndoManager* undoManager);
    ~LabelParameterAttachment() override;

    /** Sends the current value to the label. */
    void sendInitialUpdate();

    std::function<float (const juce::String&)> textToValue;
    std::function<juce::String (float)> valueToText;
    std::function<void()> onValueChanged;

private:
    void labelTextChanged (juce::Label*) override;

    juce::Label& label;
    juce::RangedAudioParameter& parameter;
    bool showName;
    juce::NormalisableRange<double> range;
    juce::ParameterAttachment attachment;
    bool updating = false;
};

/** The value part of a typed text: what follows the first ": ", or the whole text when it has
    none (the user typed the number alone). */
juce::String valuePartOf (const juce::String& typed);
} // namespace brc
