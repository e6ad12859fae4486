/*
 * Keeps a combo box and one choice parameter in step. A choice by the user goes through
 * comboBoxChanged to the parameter; a change of the parameter comes back through audioParamChanged
 * to followParameter, directly on the message thread and through the follower from any other.
 * Hover events run a short animation that only affects the colour used in paint.
 */
#include "ui/fx/FXComboBox.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/fx/FXIcons.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
FXComboBox::FXComboBox (Engine& e, const juce::String& parameterId) :
    juce::ComboBox (juce::String()), accentColour (Palette::accent), font (getFont (33)), engine (e)
{
    hover.duration = 0.1f;
    hover.snap (false);

    parameter = dynamic_cast<ChoiceParam*> (engine.getParam (parameterId));

    if (parameter != nullptr)
        parameter->addListener (this);
    addListener (this);

    if (parameter != nullptr)
    {
        // Ids start at 1 because JUCE keeps 0 for "nothing selected"; followParameter's index + 1
        // depends on it.
        int id = 1;
        for (const auto& choice : parameter->getChoices())
            addItem (choice, id++);
    }

    arrowIcon = brc::Drawable::create (FXIcons::createCaretDown());
    arrowIcon->setColour (accentColour);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (parameter != nullptr)
        followParameter();
}

FXComboBox::~FXComboBox()
{
    stopListeningToAllParams();
    // Cancelled after the parameter listening has stopped, so that no late callback can queue
    // another update.
    follower.cancelPendingUpdate();
    removeListener (this);
}

int FXComboBox::getIdealWidth() const
{
    float widest = 0.0f;
    for (int i = 0; i < getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (getItemText (i)));
    // The 29 pixels are what paint puts round the text: 8 on each side, a gap of 5 and the caret's
    // 8.
    return (int) std::ceil (widest) + 29;
}

void FXComboBox::comboBoxChanged (juce::ComboBox*)
{
    if (updatingFromParameter || parameter == nullptr)
        return;

    const int n = getNumItems();
    const int i = getSelectedItemIndex();
    if (i < 0)
        return;
    // Spreads the indices evenly over 0 to 1: with 5 items, index 2 gives 2 / 4 = 0.5. A single
    // item would divide by zero, so it gives 0.
    const float p = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
    parameter->setValueAndStore (parameter->convertFrom0to1 (p), ParamChangeSource::control);
}

void FXComboBox::audioParamChanged (const juce::String& parameterID, int, float, int source)
{
    // The box's own write in comboBoxChanged carries this source, so it does not come back as a
    // change to follow.
    if (source == ParamChangeSource::control && ignoreUiChanges)
        return;
    if (parameter == nullptr || parameterID != parameter->getParameterID())
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        followParameter();
    else
        follower.triggerAsyncUpdate();
}

void FXComboBox::followParameter()
{
    if (parameter == nullptr)
        return;

    // While this is set comboBoxChanged returns at once, so showing the parameter's value cannot
    // write it back.
    const juce::ScopedValueSetter<bool> guard (updatingFromParameter, true);
    setSelectedId (parameter->getIndex() + 1, juce::dontSendNotification);
    repaint();
}

void FXComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    hover.restart (true);
    startAnimationTimer (50);
    if (! helpText.empty())
        showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void FXComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    hover.restart (false);
    startAnimationTimer (50);
    if (! helpText.empty())
        hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void FXComboBox::advanceAnimation()
{
    hover.advance (deltaSeconds);
    if (hover.isResting())
        stopTimer();
    repaint();
}

void FXComboBox::paint (juce::Graphics& g)
{
    const auto c = accentColour.interpolatedWith (Palette::control, alpha).brighter (0.9f * hover.position);
    auto area = getLocalBounds().toFloat();
    area = { area.getX() + 8.0f, area.getY() + 8.0f, juce::jmax (0.0f, area.getWidth() - 16.0f),
             juce::jmax (0.0f, area.getHeight() - 16.0f) };

    const auto text = getText();
    const float tw = font.getStringWidthFloat (text);
    const float fh = (float) (int) font.getHeight();
    // Centres text, gap and caret as one group: in an area 100 wide, a text of 47 makes a group of
    // 60 and starts 20 from the left.
    const float x0 = area.getX() + (area.getWidth() - (tw + 13.0f)) / 2.0f;
    const float top = area.getY() + (area.getHeight() - fh) / 2.0f;

    g.setColour (c);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (x0, top, tw, fh), juce::Justification::centredLeft, true);

    arrowIcon->setColour (c);
    arrowIcon->get()->drawWithin (g, { x0 + tw + 5.0f, top + (fh - 8.0f) / 2.0f, 8.0f, 8.0f }, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace brc
