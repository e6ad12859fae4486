/*
 * Links one drop-down to two parameters, a switch and a choice, in both directions. A pick goes
 * through comboBoxChanged, which writes the switch and, unless "Off" was picked, the choice, both
 * tagged as control changes; audioParamChanged ignores that tag, so the writes do not echo back.
 * Changes with another tag are turned into an item index, which follow selects on the message
 * thread without notifying. Both directions share one numbering: item 0 is "Off" and item k stands
 * for choice k - 1.
 */
#include "ui/sampler/WarpComboBox.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
WarpComboBox::WarpComboBox (Engine& engineToUse, const juce::String& speedParamId, const juce::String& onParamId)
    : accent (Palette::text), engine (engineToUse), font (getFont (33))
{
    speedParam = engine.getParam (speedParamId);
    onParam = engine.getParam (onParamId);

    if (speedParam != nullptr)
        speedParam->addListener (this);
    if (onParam != nullptr)
        onParam->addListener (this);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    combo.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    combo.addItem ("Off", 1);

    // JUCE keeps item id 0 for "nothing selected" and "Off" has id 1, so choice i gets id i + 2
    // and sits at index i + 1. A speed parameter that is null or not a ChoiceParam leaves "Off"
    // alone in the list.
    if (auto* choices = dynamic_cast<ChoiceParam*> (speedParam))
        for (int i = 0; i < choices->getChoices().size(); ++i)
            combo.addItem (choices->getChoices()[i].trim(), i + 2);

    // Mouse events of the box and its children reach this component's mouse methods too, so hover
    // and help text cover the whole control.
    combo.addMouseListener (this, true);
    combo.addListener (this);

    const bool on = onParam != nullptr && onParam->getValue() > 0.0f;
    combo.setSelectedItemIndex (on ? indexForParameters (speedParam != nullptr ? speedParam->getValue() : 0.0f) : 0, juce::dontSendNotification);
    addAndMakeVisible (combo);
}

WarpComboBox::~WarpComboBox()
{
    if (speedParam != nullptr)
        speedParam->removeListener (this);
    if (onParam != nullptr)
        onParam->removeListener (this);
}

int WarpComboBox::indexForParameters (float p) const
{
    const int n = combo.getNumItems();

    if (n <= 1)
        return 0;

    // Spreads 0..1 over the choices, then steps past "Off". With 6 items, p = 0.5 gives round (0.5
    // * 4) + 1 = 3, the third choice.
    return juce::roundToInt (p * (float) std::max (0, n - 2)) + 1;
}

void WarpComboBox::comboBoxChanged (juce::ComboBox*)
{
    if (updating || onParam == nullptr)
        return;

    const int k = combo.getSelectedItemIndex();
    const int n = combo.getNumItems();

    if (k >= 1)
    {
        onParam->setValueAndStore (onParam->convertFrom0to1 (1.0f), ParamChangeSource::control);

        if (speedParam != nullptr)
        {
            // The inverse of indexForParameters: with 6 items, item 3 gives 2 / 4 = 0.5. With a
            // single choice n - 2 is zero, so the division is skipped and the proportion is 0.
            const float proportion = n - 1 <= 1 ? 0.0f : (float) (k - 1) / (float) (n - 2);
            speedParam->setValueAndStore (speedParam->convertFrom0to1 (proportion), ParamChangeSource::control);
        }
    }
    else if (k == 0)
    {
        // The speed parameter keeps its value, and audioParamChanged selects that speed again if
        // the switch is turned on from elsewhere.
        onParam->setValueAndStore (onParam->convertFrom0to1 (0.0f), ParamChangeSource::control);
    }
}

void WarpComboBox::audioParamChanged (const juce::String& id, int, float value, int source)
{
    if (source == ParamChangeSource::control || onParam == nullptr)
        return;

    // Stays -1 for an unknown id and for a speed change while the switch is off, which must leave
    // "Off" selected.
    int index = -1;

    if (id == onParam->getParameterID())
        index = onParam->getValue() <= 0.0f ? 0 : indexForParameters (speedParam != nullptr ? speedParam->getValue() : 0.0f);
    else if (speedParam != nullptr && id == speedParam->getParameterID() && onParam->getValue() > 0.0f)
        index = indexForParameters (speedParam->convertTo0to1 (value));

    if (index < 0)
        return;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        follow (index);
    }
    else
    {
        // The component may be deleted before the posted call runs; the SafePointer is null by
        // then and the call does nothing.
        juce::Component::SafePointer<WarpComboBox> safe (this);
        juce::MessageManager::callAsync ([safe, index] {
            if (safe != nullptr)
                safe->follow (index);
        });
    }
}

void WarpComboBox::follow (int index)
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    combo.setSelectedItemIndex (index, juce::dontSendNotification);
}

void WarpComboBox::resized()
{
    if (! showCaption)
    {
        combo.setBounds (getLocalBounds());
        return;
    }

    // The look sizes the combo's font from the combo's height: ask with the room left under the caption.
    const float f = font.getHeight();
    combo.setSize (getWidth(), std::max (0, getHeight() - (int) f - 3));
    const float a = getLookAndFeel().getComboBoxFont (combo).getHeight();
    // Caption, 3 pixel gap and box text are centred as one block: with height 60, caption 20 and
    // box font 16 the total is 39, so the caption starts at 10.5 and the box at 33.5.
    const float total = f + 3.0f + a;
    const float top = ((float) getHeight() - total) / 2.0f;
    captionArea = { 0.0f, top, (float) getWidth(), std::max (f, 0.0f) };
    combo.setBounds (juce::Rectangle<float> (0.0f, top + f + 3.0f, (float) getWidth(), std::max (a, 0.0f)).toNearestInt());
}

void WarpComboBox::paint (juce::Graphics& g)
{
    if (! showCaption)
        return;

    const auto text = caption.isNotEmpty() ? caption : (speedParam != nullptr ? speedParam->getName (64) : juce::String());
    const bool over = isMouseOver (true);
    const auto base = fade (over ? fade (Palette::text) : fade (Palette::textDim));
    g.setColour (base);
    g.setFont (font);
    g.drawText (text, captionArea, juce::Justification::topLeft, false);
}

void WarpComboBox::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the box arrive here as well, and it opens its list by itself; only clicks outside
    // it, such as on the caption, need this call.
    if (event.eventComponent == this)
        combo.showPopup();
}

void WarpComboBox::mouseEnter (const juce::MouseEvent&)
{
    if (helpText.isNotEmpty())
        if (auto* editor = getActiveEditorInterface (engine))
            editor->showHelpText (helpText.toRawUTF8(), true);

    repaint();
}

void WarpComboBox::mouseExit (const juce::MouseEvent&)
{
    if (helpText.isNotEmpty())
        if (auto* editor = getActiveEditorInterface (engine))
            editor->hideHelpText (true);

    repaint();
}

void WarpComboBox::onAlphaChanged()
{
    // The box paints itself from its own colour ids, so the faded accent has to be pushed into it.
    // A changed accent therefore shows only after this has run.
    combo.setColour (juce::ComboBox::textColourId, fade (accent));
    combo.setColour (juce::ComboBox::arrowColourId, fade (accent));
    repaint();
}
} // namespace brc
