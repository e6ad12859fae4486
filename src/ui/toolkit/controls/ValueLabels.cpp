/*
 * Shows values as editable text with a hover underline and turns typed text back into values. A
 * value goes through valueToText into the label without notification; typed text comes back
 * through labelTextChanged(), loses its name part when a name is shown, becomes a plain value in
 * textToValue and is written into the label again in its formatted form. A flag held during such
 * rewrites makes labelTextChanged() return early. The hover helpers drive one animated value per
 * label, which paintValueLabel() draws.
 */
#include "ui/toolkit/controls/ValueLabels.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
// Only the second part counts: "A|B|C" gives "B".
juce::String shortNameFromParamName (const juce::String& name)
{
    const auto tokens = juce::StringArray::fromTokens (name, "|", "");

    if (tokens.isEmpty())
        return "N/A";

    return tokens.size() > 1 ? tokens[1] : juce::String();
}

namespace
{
// The label hears the pointer leave its open editor, so the underline goes with it. This is the
// label's own business: its owners replace onEditorShow for the editor's look.
void listenToEditor (juce::Label& label, juce::TextEditor* field)
{
    // The editor's events then arrive in the label's own mouse methods with the editor as
    // eventComponent, which exitHover() uses to tell the two apart.
    if (field != nullptr)
        field->addMouseListener (&label, false);
}
} // namespace

// Only the first ": " splits: "A: B: 3" gives "B: 3", while "3" comes back whole.
juce::String valuePartOf (const juce::String& typed)
{
    // The label's editor opens with the whole text selected, so a user who types a plain number
    // has replaced the name too: that number is the value.
    return typed.contains (": ") ? typed.fromFirstOccurrenceOf (": ", false, false) : typed;
}

void paintValueLabel (juce::Graphics& g, juce::Label& label, float hover, float fade, juce::Colour textColour,
                      juce::Colour hoverTextColour, juce::Colour underlineColour)
{
    const auto colour = textColour.interpolatedWith (hoverTextColour, hover).interpolatedWith (Palette::control, fade);

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = label.getFont();
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        g.setColour (colour.withMultipliedAlpha (alpha));
        g.setFont (font);
        // As many lines as fit in the height: 40 over a font height of 15 gives 2, and an area
        // lower than one line still gets 1.
        g.drawFittedText (label.getText(), area, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());

    // The underline follows the text's width, at most the label's: text 60 wide at hover 0.5 gives
    // a length of 30.
    const auto tw = juce::jmin (label.getFont().getStringWidthFloat (label.getText()), (float) label.getWidth());
    const auto length = tw * hover;

    if (length <= 0.0f)
        return;

    const auto b = label.getLocalBounds().toFloat();
    const auto just = label.getJustificationType();
    float centre = b.getCentreX();

    // The line grows both ways from the text's middle: for left-aligned text 60 wide at x 0 that
    // is 30, so a length of 30 spans 15 to 45.
    if (just.testFlags (juce::Justification::left))
        centre = b.getX() + tw / 2.0f;
    else if (just.testFlags (juce::Justification::right))
        centre = b.getRight() - tw / 2.0f;

    g.setColour (underlineColour.interpolatedWith (Palette::control, fade));
    g.fillRect (juce::Rectangle<float> (centre - length / 2.0f, b.getBottom() - 1.0f, length, 1.0f));
}

namespace
{
void setUpEditableLabel (juce::Label& label, const juce::Font& font, juce::Colour textColour)
{
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Editing starts on a single click; the last false makes a loss of focus keep the typed text
    // instead of discarding it.
    label.setEditable (true, false, false);
    label.setBorderSize (juce::BorderSize<int> (0));
}

void hoverIn (AnimatedValue& hover, AnimationTimer& timer)
{
    hover.restart (true);
    timer.startAnimationTimer (50);
}

void hoverOut (AnimatedValue& hover, AnimationTimer& timer)
{
    hover.restart (false);
    timer.startAnimationTimer (50);
}

/** The underline comes in when the pointer enters; once an editor was open it waits for the
    pointer to come back before it animates again. */
void enterHover (const juce::Label& label, AnimatedValue& hover, AnimationTimer& timer, bool& animationEnabled)
{
    if (animationEnabled)
        hoverIn (hover, timer);

    // Set after the test above, so when the flag was off this entry only re-arms it, and the
    // animation starts with the next exit or entry.
    if (! label.isBeingEdited())
        animationEnabled = true;
}

void exitHover (const juce::Label& label, const juce::MouseEvent& e, AnimatedValue& hover, AnimationTimer& timer,
                bool& animationEnabled)
{
    if (e.eventComponent != &label)
    {
        // The pointer left the open editor: the underline goes with it.
        hoverOut (hover, timer);
        animationEnabled = true;
    }
    else if (label.isBeingEdited())
    {
        // The pointer went from the label into its editor: the underline stays, and the flag holds
        // the animation until the pointer leaves the editor or comes back to the closed label.
        animationEnabled = false;
    }
    else if (animationEnabled)
    {
        hoverOut (hover, timer);
    }
}

void advanceHover (AnimatedValue& hover, AnimationTimer& timer, juce::Component& label)
{
    if (! hover.isResting())
        hover.advance (timer.deltaSeconds);

    // Tested again after the step, so the one that reaches the end also stops the timer; the
    // repaint below still draws the final position.
    if (hover.isResting())
        timer.stopTimer();

    label.repaint();
}
} // namespace

//==============================================================================
ParamValueLabel::ParamValueLabel (Engine& engineToUse, const juce::String& parameterId, bool withName)
    : engine (engineToUse),
      showName (withName),
      accent (Palette::accent), secondary (Palette::text), textColour (Palette::textDim),
      param (engineToUse.getParam (parameterId))
{
    hover.duration = 0.14f;
    hover.snap (false);

    if (param != nullptr)
    {
        // A double copy for textToValue; the last false measures the skew from the start of the
        // range, not symmetrically around its middle.
        const auto& r = param->getNormalisableRange();
        range = juce::NormalisableRange<double> (r.start, r.end, r.interval, r.skew, false);
    }

    // The parameter reads text as a 0..1 value, which the range turns into a plain one: 0.5 in a
    // linear range of 0 to 10 gives 5.
    textToValue = [this] (const juce::String& text)
    {
        return param != nullptr ? (float) range.convertFrom0to1 ((double) param->getValueForText (text)) : 0.0f;
    };
    valueToText = [this] (float plain)
    {
        return param != nullptr ? param->getText (param->convertTo0to1 (plain), 0) : juce::String();
    };

    setUpEditableLabel (*this, brc::getFont (33), textColour);
    addListener (this);

    if (param != nullptr)
    {
        bridge = std::make_unique<ParamUiBridge> (param, [this] (float v, int) { parameterChanged (v); });
        updatingText = true;
        // getValue() is 0..1, while getDisplayText() wants a plain value. valueToText must be set
        // by now, or the bare number would be shown.
        setText (getDisplayText (param->convertFrom0to1 (param->getValue())), juce::dontSendNotification);
        updatingText = false;
    }

    setLookAndFeel (&lookAndFeel);
}

// The bridge goes first, so no parameter change reaches a label being taken down. The look and
// feel is a member and dies before the juce::Label base, which must not keep a pointer to it.
ParamValueLabel::~ParamValueLabel()
{
    bridge = nullptr;
    stopTimer();
    removeListener (this);
    setLookAndFeel (nullptr);
}

juce::String ParamValueLabel::getDisplayText (float plainValue) const
{
    const auto valueText = valueToText ? valueToText (plainValue) : juce::String (plainValue);

    if (! showName || param == nullptr)
        return valueText;

    auto name = shortNameFromParamName (param->getName (32));

    if (name == "N/A")
        name = {};

    // A name "Osc|level" with the value text "50" gives "Level: 50".
    if (name.isNotEmpty())
        name = name.substring (0, 1).toUpperCase() + name.substring (1);

    return name + ": " + valueText;
}

void ParamValueLabel::parameterChanged (float plainValue)
{
    const juce::ScopedValueSetter<bool> guard (updatingText, true);
    setText (getDisplayText (plainValue), juce::dontSendNotification);
}

void ParamValueLabel::labelTextChanged (juce::Label*)
{
    if (updatingText || param == nullptr)
        return;

    const auto typed = getText();
    const auto value = textToValue (showName ? valuePartOf (typed) : typed);

    {
        const juce::ScopedValueSetter<bool> guard (updatingText, true);
        setText (getDisplayText (value), juce::dontSendNotification);
    }

    // Opened before the write, so the typed value gets an undo step of its own.
    engine.getUndoManager().beginNewTransaction ("Value Label Entry");
    param->beginChangeGesture();
    {
        // The label has already written the new text; its own notification is not needed.
        const ParamUiBridge::ScopedOwnWrite own (*bridge);
        param->setValueAndStore (value, ParamChangeSource::typedValue);
    }
    param->endChangeGesture();
}

void ParamValueLabel::paint (juce::Graphics& g)
{
    paintValueLabel (g, *this, hover.position, alpha, textColour, secondary, accent);
}

void ParamValueLabel::mouseEnter (const juce::MouseEvent& e)
{
    juce::Label::mouseEnter (e);
    enterHover (*this, hover, *this, hoverAnimationEnabled);
}

void ParamValueLabel::mouseExit (const juce::MouseEvent& e)
{
    juce::Label::mouseExit (e);
    exitHover (*this, e, hover, *this, hoverAnimationEnabled);

    if (auto* parent = getParentComponent())
        parent->repaint();
}

void ParamValueLabel::editorShown (juce::TextEditor* field)
{
    listenToEditor (*this, field);
    juce::Label::editorShown (field);
}

void ParamValueLabel::advanceAnimation()
{
    advanceHover (hover, *this, *this);
}

//==============================================================================
ValueLabel::ValueLabel (Engine& engineToUse, bool withName)
    : engine (engineToUse), showName (withName),
      accent (Palette::accent), secondary (Palette::text), textColour (Palette::textDim)
{
    hover.duration = 0.14f;
    hover.snap (false);

    textToValue = [this] (const juce::String& text)
    {
        // The text is a percentage of the complement: "30 %" gives 30, then 0.3, then 0.7 in the
        // default range; "150" is limited to 100 and gives 0. Text without a number reads as 0 and
        // gives 1.
        const auto n = juce::jlimit (0, 100, juce::roundToInt (text.getFloatValue()));
        const auto p = juce::jlimit (0.0, 1.0, n / 100.0);
        return (float) range.convertFrom0to1 (1.0 - p);
    };
    valueToText = [] (float v)
    {
        // Inverse of textToValue for a 0..1 range only: 0.7 gives "30 %". An owner that changes
        // range has to replace this conversion too.
        const auto x = 1.0f - v;
        return x == 1.0f ? juce::String ("100 %") : juce::String (juce::roundToInt (x * 100.0f)) + " %";
    };

    setUpEditableLabel (*this, brc::getFont (14), textColour);
    addListener (this);
    setLookAndFeel (&lookAndFeel);
}

ValueLabel::~ValueLabel()
{
    stopTimer();
    removeListener (this);
    setLookAndFeel (nullptr);
}

void ValueLabel::showValue (float v)
{
    const juce::ScopedValueSetter<bool> guard (updatingFromParameter, true);
    setText (showName ? labelName + ": " + valueToText (v) : valueToText (v), juce::dontSendNotification);
}

void ValueLabel::labelTextChanged (juce::Label*)
{
    if (updatingFromParameter)
        return;

    const auto typed = getText();
    showValue (textToValue (showName ? valuePartOf (typed) : typed));
}

void ValueLabel::paint (juce::Graphics& g)
{
    paintValueLabel (g, *this, hover.position, alpha, textColour, secondary, accent);
}

void ValueLabel::mouseEnter (const juce::MouseEvent& e)
{
    juce::Label::mouseEnter (e);
    enterHover (*this, hover, *this, hoverAnimationEnabled);
}

void ValueLabel::mouseExit (const juce::MouseEvent& e)
{
    juce::Label::mouseExit (e);
    exitHover (*this, e, hover, *this, hoverAnimationEnabled);
}

void ValueLabel::editorShown (juce::TextEditor* field)
{
    listenToEditor (*this, field);
    juce::Label::editorShown (field);
}

void ValueLabel::advanceAnimation()
{
    advanceHover (hover, *this, *this);
}

//==============================================================================
LabelParameterAttachment::LabelParameterAttachment (juce::RangedAudioParameter& p, juce::Label& l, bool withName,
                                                    juce::UndoManager* undoManager)
    : label (l), parameter (p), showName (withName),
      range (p.getNormalisableRange().start, p.getNormalisableRange().end, p.getNormalisableRange().interval,
             p.getNormalisableRange().skew, false),
      attachment (p, [this] (float plain)
                  {
                      updating = true;
                      label.setText (valueToText (plain), juce::dontSendNotification);
                      updating = false;

                      // Called after the flag is cleared, so a label change made from here with
                      // notification is treated as typed text.
                      if (onValueChanged)
                          onValueChanged();
                  },
                  undoManager)
{
    textToValue = [this] (const juce::String& text)
    { return (float) range.convertFrom0to1 ((double) parameter.getValueForText (text)); };
    valueToText = [this] (float plain) { return parameter.getText (parameter.convertTo0to1 (plain), 0); };

    // Runs the callback above at once, so valueToText must be set before it. onValueChanged cannot
    // be set yet; an owner that needs it for the first value calls sendInitialUpdate() again.
    attachment.sendInitialUpdate();
    label.addListener (this);
}

LabelParameterAttachment::~LabelParameterAttachment()
{
    label.removeListener (this);
}

void LabelParameterAttachment::sendInitialUpdate()
{
    attachment.sendInitialUpdate();
}

void LabelParameterAttachment::labelTextChanged (juce::Label*)
{
    if (updating)
        return;

    const auto typed = label.getText();
    // showName only decides how typed text is split here; a name in the shown text has to come
    // from valueToText.
    const auto value = textToValue (showName ? valuePartOf (typed) : typed);
    updating = true;
    // Rewritten here because an entry equal to the current value makes the attachment send
    // nothing, and no callback would restore the format.
    label.setText (valueToText (value), juce::dontSendNotification);
    updating = false;
    attachment.setValueAsCompleteGesture (value);
}
} // namespace brc
