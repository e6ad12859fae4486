/*
 * Ties a juce::Slider to one engine parameter in both directions. User moves come in through the
 * slider listener and become parameter writes; parameter changes come in through the bridge and
 * move the slider silently, with updatingFromParameter set so that they are not written back. Drag
 * start and end wrap the writes in one undo transaction and one gesture. Hover, macro messages and
 * drops work the value label and the macro dot, which is placed in the main window's coordinates
 * and so is positioned again before it is shown. With no parameter the constructor stops early,
 * and the handlers check for that.
 */
#include "ui/toolkit/controls/ParamControl.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/EditorInterface.h"
#include "params/MacroManager.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/popups/MacroDot.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace brc
{
ParamControl<juce::Slider>::ParamControl (Engine& engineToUse, EditorInterface& editorToUse, const juce::String& paramId,
                                          const juce::Colour& accentColour)
    : MacroDropTarget (engineToUse, editorToUse, paramId),
      valueLabel (engineToUse, paramId, false),
      accent (accentColour),
      param (engineToUse.getParam (paramId))
{
    // Without a parameter there is no bridge, dot or listener; registeredWithMacros stays false,
    // so the destructor skips the macro manager.
    if (param == nullptr)
        return;

    setRepaintsOnMouseActivity (true);
    bridge = std::make_unique<ParamUiBridge> (param, [this] (float v, int source) { parameterChanged (v, source); });

    // The range goes in before the value, because setValue clamps to the slider's current range:
    // with juce's default of 0 to 10, a value of 440 would end up as 10.
    const auto& r = param->getNormalisableRange();
    setNormalisableRange (juce::NormalisableRange<double> (r.start, r.end, r.interval, r.skew, false));
    setDoubleClickReturnValue (true, (double) param->convertFrom0to1 (param->getDefaultValue()),
                               juce::ModifierKeys::altModifier);
    setValue ((double) param->convertFrom0to1 (param->getValue()), juce::dontSendNotification);

    // The label's mouse events come here too, so leaving the label runs mouseExit again and can
    // hide what an earlier exit left showing.
    valueLabel.addMouseListener (this, false);
    valueLabel.accent = accent;
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    valueLabel.setColour (juce::CaretComponent::caretColourId, accent);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, accent);
    addChildComponent (valueLabel);

    ownDot = std::make_unique<MacroDot> (engine, paramId, editor.getMainWindow(), &editor);
    macroDot = ownDot.get();
    macroDot->hide (true, true);

    addFadingComp (&valueLabel);
    addListener (this);

    if (! paramId.contains ("macro"))
    {
        engine.getMacroManager().addListener (this, false);
        registeredWithMacros = true;
    }
}

// The bridge goes first, so no parameter change can reach a control that is being taken apart. The
// menu was given the dot's pointer, so it goes before the dot, and macroDot is cleared before its
// owner deletes the object.
ParamControl<juce::Slider>::~ParamControl()
{
    bridge = nullptr;

    if (registeredWithMacros)
        engine.getMacroManager().removeListener (this);

    removeListener (this);
    popupMenu = nullptr;
    macroDot = nullptr;
    ownDot = nullptr;
}

bool ParamControl<juce::Slider>::isHoveredOrEditing() const
{
    // Hovering the control alone is not editing: a press on it or a child (the handle, the
    // label), the pointer on the value label, or the label's open text field.
    return isMouseButtonDown (true) || valueLabel.isMouseOver (true) || valueLabel.isBeingEdited();
}

void ParamControl<juce::Slider>::setLabelText (const juce::String& text)
{
    nameOverride = text;
    resized(); // the caption's width places the number fields' dot
    repaint();
}

juce::String ParamControl<juce::Slider>::getCaption() const
{
    if (nameOverride.isNotEmpty())
        return nameOverride;

    return param != nullptr ? shortNameFromParamName (param->getName (1024)) : juce::String();
}

void ParamControl<juce::Slider>::setMacroDotPlacement (int anchor, int offset)
{
    dotAnchor = anchor;
    dotOffset = offset;
    positionMacroDot();
}

void ParamControl<juce::Slider>::positionMacroDot()
{
    if (macroDot == nullptr)
        return;

    auto* owner = editor.getMainWindow();

    if (owner == nullptr)
        return;

    macroDot->setCentrePosition (owner->getLocalPoint (this, getMacroDotAnchor()));
}

// With dotAnchor 1, dotOffset -5 and a width of 100 the dot is centred at (95, 0). An anchor other
// than 0 or 1 gives the origin and ignores the offset.
juce::Point<int> ParamControl<juce::Slider>::getMacroDotAnchor() const
{
    if (dotAnchor == 0)
        return { dotOffset, 0 };

    if (dotAnchor == 1)
        return { getWidth() + dotOffset, 0 };

    return {};
}

void ParamControl<juce::Slider>::showParamPopMenu()
{
    if (param == nullptr)
        return;

    if (popupMenu == nullptr)
        popupMenu = std::make_unique<ParamPopMenu> (engine, param->getParameterID(), macroDot);

    popupMenu->update();
    popupMenu->showFor (editor.getMainWindow());
}

void ParamControl<juce::Slider>::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));

    if (macroDot != nullptr && macroTargetEnabled)
    {
        positionMacroDot();
        macroDot->updateVisibility();
    }

    if (showValueLabelOnHover && param != nullptr)
        valueLabel.setVisible (true);

    if (onHoverChanged)
        onHoverChanged (true);
}

void ParamControl<juce::Slider>::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    // Moving onto the child label also counts as an exit from the control. Returning here keeps
    // the label, dot and help text until the pointer leaves the label, the button is up and the
    // editor is closed.
    if (isHoveredOrEditing())
        return;

    if (showValueLabelOnHover)
        valueLabel.setVisible (false);

    if (macroDot != nullptr && macroTargetEnabled)
        macroDot->hide (true, true);

    hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));

    if (onHoverChanged)
        onHoverChanged (false);
}

void ParamControl<juce::Slider>::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        showParamPopMenu();
}

void ParamControl<juce::Slider>::enablementChanged()
{
    setMouseCursor (isEnabled() ? enabledCursor : juce::MouseCursor::NormalCursor);
}

void ParamControl<juce::Slider>::onAlphaChanged()
{
    repaint();
}

void ParamControl<juce::Slider>::messageReceived (const Message& message)
{
    if (macroDot == nullptr)
        return;

    const auto id = message.getMessageID();

    // Visibility is tested for showing the dot but not for hiding it, so a control that has faded
    // out since still takes its dot away.
    const bool visible = isShowing() && getAlpha() > 0.0f
                         && (getParentComponent() == nullptr || getParentComponent()->getAlpha() > 0.0f);

    if (id == "MacroKnobHovered")
    {
        if (visible)
        {
            positionMacroDot();
            macroDot->updateForMacro (message.tree.getProperty ("messageValue").toString());
        }
    }
    else if (id == "MacroDragStart")
    {
        if (visible)
        {
            positionMacroDot();
            macroDot->updateVisibility();
        }
    }
    else if (id == "MacroKnobLeft" || id == "MacroDragEnd")
    {
        macroDot->hide (true, true);
    }
}

void ParamControl<juce::Slider>::itemDropped (const SourceDetails& details)
{
    if (param == nullptr)
    {
        endHighlight();
        return;
    }

    positionMacroDot();
    MacroDropTarget::itemDropped (details);
}

void ParamControl<juce::Slider>::parameterChanged (float plainValue, int)
{
    // The guard covers the hook below as well, so slider changes made in valueUpdatedFromParameter
    // are not forwarded as user changes.
    const juce::ScopedValueSetter<bool> guard (updatingFromParameter, true);
    setValue ((double) plainValue, juce::dontSendNotification);
    valueUpdatedFromParameter();
}

void ParamControl<juce::Slider>::sliderValueChanged (juce::Slider*)
{
    if (updatingFromParameter || param == nullptr)
        return;

    beforeForwardingUserChange();

    if (ignoreUiEcho)
    {
        // Dereferencing the bridge relies on the constructor making it whenever param is set. The
        // scope marks the write as this control's own, so it is not reported back here; with
        // ignoreUiEcho off it comes back through parameterChanged.
        const ParamUiBridge::ScopedOwnWrite own (*bridge);
        param->setValueAndStore ((float) getValue(), ParamChangeSource::control);
    }
    else
    {
        param->setValueAndStore ((float) getValue(), ParamChangeSource::control);
    }
}

void ParamControl<juce::Slider>::sliderDragStarted (juce::Slider*)
{
    if (param == nullptr)
        return;

    // Writes up to sliderDragEnded share this transaction. Both ends test the same param, which is
    // not reassigned after construction, so each gesture begun is also ended.
    engine.getUndoManager().beginNewTransaction (getDragTransactionName());
    param->beginChangeGesture();
}

void ParamControl<juce::Slider>::sliderDragEnded (juce::Slider*)
{
    if (param != nullptr)
        param->endChangeGesture();
}
} // namespace brc
