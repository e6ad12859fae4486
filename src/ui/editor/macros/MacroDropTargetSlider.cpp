/*
 * Keeps a slider and one parameter in step in both directions. A user move arrives through the
 * slider's own listener and is written to the parameter; a parameter change arrives in
 * audioParamChanged and is set on the slider silently, so it is not written back. Drag start and
 * end enclose the writes in one undo transaction and one host gesture.
 */
#include "ui/editor/macros/MacroDropTargetSlider.h"

#include "core/Engine.h"
#include "params/ParameterManager.h"

namespace brc
{
MacroDropTargetSlider::MacroDropTargetSlider (Engine& e, EditorInterface& ed, const juce::String& id, MacroDot* dot,
                                              juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox)
    : juce::Slider (style, textBox), MacroDropTarget (e, ed, id), param (e.getParameterManager().getParam (id))
{
    macroDot = dot;

    if (param == nullptr)
        return;

    const auto& r = param->getNormalisableRange();
    // Only start and end are taken over, so the slider's travel is linear. An end below the start
    // is raised to it, which keeps the range from being reversed.
    setNormalisableRange ({ (double) r.start, (double) juce::jmax (r.start, r.end) });
    // The parameter's lower limit (the limiter's threshold keeps one) holds for drags and typed
    // values alike.
    if (const auto minimum = param->getMacroMinimum())
        lowerLimit = *minimum;

    // A double click, or a single click with alt held, returns to the default.
    setDoubleClickReturnValue (true, (double) param->getDefaultPlainValue(), juce::ModifierKeys::altModifier);
    // Set silently and before listening starts, so that building the slider does not write to the
    // parameter.
    setValue ((double) param->get(), juce::dontSendNotification);
    addListener (this);
    param->addListener (this);
}

MacroDropTargetSlider::~MacroDropTargetSlider()
{
    if (param != nullptr)
        param->removeListener (this);

    removeListener (this);
}

double MacroDropTargetSlider::snapValue (double attemptedValue, juce::Slider::DragMode mode)
{
    // Raised to the limit before the base class sees it: with a lowerLimit of -40, an attempted
    // -55 becomes -40.
    return juce::Slider::snapValue (juce::jmax ((double) lowerLimit, attemptedValue), mode);
}

void MacroDropTargetSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    paintDropHighlight (g, getLocalBounds(), 10);
}

void MacroDropTargetSlider::sliderValueChanged (juce::Slider*)
{
    if (param != nullptr)
    {
        // Marks changes reported during this write as the slider's own; the flag is restored when
        // the scope ends.
        const juce::ScopedValueSetter<bool> own (writing, true);
        param->setValueAndStore ((float) getValue(), ParamChangeSource::control);
    }
}

void MacroDropTargetSlider::sliderDragStarted (juce::Slider*)
{
    if (param == nullptr)
        return;

    // Opened once at drag start, so the drag's writes undo together. Without an undo manager only
    // the host gesture is made.
    if (auto* undo = param->getUndoManager())
        undo->beginNewTransaction ("MasterVolumeSlider Slider Drag");

    param->beginChangeGesture();
}

void MacroDropTargetSlider::sliderDragEnded (juce::Slider*)
{
    if (param != nullptr)
        param->endChangeGesture();
}

void MacroDropTargetSlider::audioParamChanged (const juce::String&, int, float value, int source)
{
    // Only its own writes are not echoed back: another control's (source 1 too) moves it.
    if (writing)
        return;

    // Changes reach parameters on the message thread (the parameter layer hands a host's over).
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    // A silent set skips the slider's own callbacks too, which is why onValueChange is called by
    // hand below.
    setValue ((double) value, juce::dontSendNotification);

    if (onValueChange)
        onValueChange();

    if (source == ParamChangeSource::presetBinding && onDragEnd)
        onDragEnd();
}
} // namespace brc
