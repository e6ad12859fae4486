/*
 * Ties one macro parameter to a ring dial, a drag handle and a name field. User drags run through
 * juce::Slider to sliderValueChanged, which writes the parameter; parameter changes come back
 * through audioParamChanged, which moves the dial without a notification. Mapping messages lead to
 * refreshMappings, whose flag picks the colours of the dial and the name. The knob also listens to
 * the mouse on its two children, so the hover handlers see the whole strip, while the press and
 * drag handlers sort events by their original component.
 */
#include "ui/editor/macros/MacroParamKnob.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorIcons.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
MacroParamKnob::MacroParamKnob (Engine& e, EditorInterface& ed, const juce::String& id)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      engine (e), editor (ed), param (e.getParameterManager().getParam (id)), paramID (id),
      letter (id == "macroA" ? "A" : id == "macroB" ? "B" : ""),
      handle (e, id),
      idleValueColour (Palette::text.withAlpha (0.6f)),
      idleTrackColour (Palette::text.withAlpha (0.2f))
{
    // An id without a parameter leaves param null, so each later use of it is guarded.
    if (param != nullptr)
    {
        param->addListener (this);
        const auto& r = param->getNormalisableRange();
        // The dial takes the parameter's own range, interval and skew, and takes them before the
        // value: setValue clamps to the range in force, which until here is the slider's default
        // one.
        setNormalisableRange ({ (double) r.start, (double) r.end, (double) r.interval, (double) r.skew });
        setValue ((double) param->get(), juce::dontSendNotification);
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The angles run clockwise from twelve o'clock, from about 3.52 to 9.05 radians. Their
    // midpoint is 2 pi, so a dial at half travel ends its arc exactly at the top, and the gap lies
    // at the bottom.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.2f - 0.25f, juce::MathConstants<float>::pi * 2.8f + 0.25f, true);

    nameEditor.setText ("Empty", false);
    nameEditor.setFont (getFont (25, false));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameEditor.setBorder ({ 0, 0, 0, 0 });
    nameEditor.addListener (this);
    // With true, events from the components nested inside the text editor reach the knob too;
    // mouseEnter and mouseExit need them to treat the name as part of the knob.
    nameEditor.addMouseListener (this, true);
    // Long names wrap. Return still doesn't insert a line, because a juce editor does that only
    // after setReturnKeyStartsNewLine (true); it calls textEditorReturnKeyPressed instead.
    nameEditor.setMultiLine (true, true);
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::CaretComponent::caretColourId, Palette::text);
    nameEditor.setColour (juce::TextEditor::highlightedTextColourId, Palette::text);
    nameEditor.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    // A preset without macro names still says which macro the knob is.
    nameEditor.setTextToShowWhenEmpty (id == "macroB" ? "Macro B" : "Macro A", Palette::textDim);
    addAndMakeVisible (nameEditor);

    handle.buttonStyle = 4;
    handle.mainColour = Palette::text;
    handle.secondColour = Palette::text.withAlpha (0.6f).withAlpha (1.0f);
    handle.pillShape = true;
    handle.setPadding (0.0f, 0.0f);
    const auto arrows = createEditorDrawable (EditorIcon::dragArrows);
    handle.setIcon (arrows.get(), 4);
    handle.helpText = "Drag a macro onto a control to link it";
    handle.addMouseListener (this, true);
    addAndMakeVisible (handle);

    engine.getMacroManager().addListener (this, true);
    addListener (this);
    // A click on the dial or the handle leaves the keyboard focus where it is; only the name field
    // takes it.
    setMouseClickGrabsKeyboardFocus (false);
    handle.setMouseClickGrabsKeyboardFocus (false);

    // Comes last because it colours the name field and reads the mapping list: a macro that is
    // already mapped shows its pack colours from the first paint, without waiting for a message.
    refreshMappings();
}

// The engine's macro manager and the parameter must still exist here, as both are called to drop
// this listener. The handle and the name field are members and outlive this body, so their
// listeners go now, before the knob's own part is gone.
MacroParamKnob::~MacroParamKnob()
{
    engine.getMacroManager().removeListener (this);

    if (param != nullptr)
        param->removeListener (this);

    removeListener (this);
    handle.removeMouseListener (this);
    nameEditor.removeMouseListener (this);
    nameEditor.removeListener (this);
}

juce::Colour MacroParamKnob::getTrackColour() const
{
    return mapped ? MacroDropTarget::packSecondaryColourOrAccent (engine) : idleTrackColour;
}

juce::Colour MacroParamKnob::getValueColour() const
{
    return mapped ? MacroDropTarget::packColourOrAccent (engine) : idleValueColour;
}

juce::Colour MacroParamKnob::getNameColour() const
{
    return mapped ? juce::Colours::white : Palette::text.withAlpha (0.8f);
}

// Reads the mapping list afresh instead of counting messages, so repeated or reordered messages
// can't leave the flag wrong.
void MacroParamKnob::refreshMappings()
{
    mapped = ! engine.getMacroManager().getMappingsOfMacro (paramID).isEmpty();
    // Both calls are needed: setting the colour id alone doesn't recolour text that is already in
    // a juce editor.
    nameEditor.applyColourToAllText (getNameColour(), true);
    nameEditor.setColour (juce::TextEditor::textColourId, getNameColour());
    repaint();
}

void MacroParamKnob::post (const juce::String& messageId)
{
    engine.getMacroManager().sendMessage (new Message (makeTree (ids::MESSAGE, ids::messageID, messageId,
                                                                 ids::messageValue, letter)),
                                          MessageBroadcaster::sendPosted);
}

//==============================================================================
void MacroParamKnob::resized()
{
    juce::Slider::resized();
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    box.items.add (juce::FlexItem (handle).withWidth (28).withHeight (28).withMargin ({ 0, 3, 0, 0 }));
    // An item without a component only reserves the dial's place. In a strip 200 px wide the
    // handle takes 28 + 3, the dial 42 + 4, and the name the remaining 123.
    box.items.add (juce::FlexItem (42, 42).withMargin ({ 0, 4, 0, 0 }));
    box.items.add (juce::FlexItem (nameEditor).withFlex (1).withAlignSelf (juce::FlexItem::AlignSelf::stretch));
    box.performLayout (getLocalBounds());

    // The bounds are valid only after performLayout. For the full 42 px place the dial area is 40
    // px wide; jmax keeps a squeezed place from giving a negative size.
    const auto place = box.items[1].currentBounds;
    dialArea = { (float) place.getX() + 1.0f, (float) place.getY() + 1.0f,
                 juce::jmax (0.0f, (float) place.getWidth() - 2.0f), juce::jmax (0.0f, (float) place.getHeight() - 2.0f) };
    // This is the number of pixels for a full sweep, which juce requires to be above zero: a knob
    // 42 px high needs a drag of 84 px, and one not yet laid out gets 1.
    setMouseDragSensitivity (juce::jmax (1, getHeight() * 2));
}

void MacroParamKnob::paint (juce::Graphics& g)
{
    const auto rotary = getRotaryParameters();
    const float start = rotary.startAngleRadians, end = rotary.endAngleRadians;
    // The proportion takes the range's skew into account, so the arc shows the dial's travel and
    // not the raw value.
    const float angle = start + (float) valueToProportionOfLength (getValue()) * (end - start);
    const auto c = dialArea.getCentre();
    // Half the stroke width is taken off so that the ring stays inside the dial area. At 40 px the
    // radius is 15.75 and the ring covers 11.5 to 20 px from the centre, clear of the middle disc,
    // whose radius is 9.
    const float r = dialArea.getWidth() * 0.5f - 4.25f;
    const juce::PathStrokeType stroke (8.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    if (r > 0.0f)
    {
        juce::Path track;
        track.addCentredArc (c.x, c.y, r, r, 0.0f, start, end, true);
        g.setColour (getTrackColour());
        g.strokePath (track, stroke);

        juce::Path value;
        value.addCentredArc (c.x, c.y, r, r, 0.0f, start, angle, true);
        g.setColour (getValueColour());
        g.strokePath (value, stroke);
    }

    const auto centre = juce::Rectangle<float> (18.0f, 18.0f).withCentre (c);
    g.setColour (mapped ? MacroDropTarget::packColourOrAccent (engine) : idleTrackColour);
    g.fillEllipse (centre);

    g.setColour (mapped ? Palette::background : idleValueColour);
    g.setFont (getFont (29, false).withHeight (16.8f));
    g.drawFittedText (letter, centre.toNearestInt(), juce::Justification::centred, 1);
}

//==============================================================================
void MacroParamKnob::mouseEnter (const juce::MouseEvent& e)
{
    // Also runs when the pointer enters the handle or the name, so the message can be posted again
    // while the pointer crosses the strip.
    if (param != nullptr)
        post (messageIds::MacroKnobHovered);

    if (! helpText.empty() && e.originalComponent == this)
        editor.showHelpText (helpText, true);

    juce::Slider::mouseEnter (e);
}

void MacroParamKnob::mouseExit (const juce::MouseEvent& e)
{
    // An exit may only mean that the pointer moved between the strip and a child. The "left"
    // message waits until dial, handle and name are all clear of it, whereas the help text belongs
    // to the bare strip and goes as soon as that is left.
    const bool overKnob = isMouseOverOrDragging (false);

    if (! overKnob && ! handle.isMouseOverOrDragging (false) && ! nameEditor.isMouseOver (true) && param != nullptr)
        post (messageIds::MacroKnobLeft);

    if (! overKnob)
    {
        if (! helpText.empty())
            editor.hideHelpText (true);

        repaint();
    }

    juce::Slider::mouseExit (e);
}

// The dial answers presses, drags and double-clicks of its own strip only: the handle starts
// macro drags and the name field takes typing, and neither may open a dial gesture.
void MacroParamKnob::mouseDown (const juce::MouseEvent& e)
{
    if (e.originalComponent == this)
        juce::Slider::mouseDown (e);
}

void MacroParamKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (e.originalComponent == this)
        juce::Slider::mouseDrag (e);
}

void MacroParamKnob::mouseUp (const juce::MouseEvent& e)
{
    if (e.originalComponent == this)
        juce::Slider::mouseUp (e);
}

void MacroParamKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.originalComponent == this)
        juce::Slider::mouseDoubleClick (e);
}

//==============================================================================
void MacroParamKnob::sliderDragStarted (juce::Slider*)
{
    if (param == nullptr)
        return;

    // The transaction opens before the drag's first write, so all the values of one drag are
    // undone together. A parameter without an undo manager still gets its gesture.
    if (auto* undo = param->getUndoManager())
        undo->beginNewTransaction ("MacroKnob Slider Drag");

    param->beginChangeGesture();
}

void MacroParamKnob::sliderDragEnded (juce::Slider*)
{
    // Closes the gesture opened in sliderDragStarted; both test the same pointer, so the calls
    // stay paired.
    if (param != nullptr)
        param->endChangeGesture();
}

void MacroParamKnob::sliderValueChanged (juce::Slider*)
{
    // The flag is set while audioParamChanged moves the dial; a value that came from the parameter
    // must not be written back to it as a user's edit.
    if (updatingFromParameter || param == nullptr)
        return;

    juce::Logger::writeToLog ("MacroKnob::sliderValueChanged: " + paramID);
    param->setValueAndStore ((float) getValue(), ParamChangeSource::control);
}

void MacroParamKnob::audioParamChanged (const juce::String&, int, float value, int)
{
    // Changes reach parameters on the message thread (the parameter layer hands a host's over).
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    // The setter puts the flag back on leaving the scope. Together with dontSendNotification it
    // stops the change from echoing.
    const juce::ScopedValueSetter<bool> following (updatingFromParameter, true);
    setValue ((double) value, juce::dontSendNotification);
}

void MacroParamKnob::messageReceived (const Message& m)
{
    if (m.is (messageIds::MacroMappingsRebuilt) || m.is (messageIds::MacroMappingAdded)
        || m.is (messageIds::MacroMappingRemoved))
        refreshMappings();
}

void MacroParamKnob::textEditorReturnKeyPressed (juce::TextEditor& t)
{
    if (&t != &nameEditor)
        return;

    // The bound name (the preset's) takes the typed text now: juce writes it back only when
    // something reads the field's value.
    nameEditor.getTextValue().setValue (nameEditor.getText());
    nameEditor.giveAwayKeyboardFocus();
}

void MacroParamKnob::textEditorEscapeKeyPressed (juce::TextEditor& t)
{
    // Without this the field kept the focus and every key after Escape typed into the name
    // (and so into the preset) instead of reaching the computer keyboard's notes.
    if (&t != &nameEditor)
        return;

    // Escape must undo the typing in both places, the field and the value bound to it. If "Bass"
    // was changed to "Bassline", both go back to "Bass" before the focus is released.
    if (nameEditor.getText() != nameEditor.nameBeforeTyping)
        nameEditor.setText (nameEditor.nameBeforeTyping, true);

    nameEditor.getTextValue().setValue (nameEditor.nameBeforeTyping);
    nameEditor.giveAwayKeyboardFocus();
}

void MacroNameEditor::focusGained (FocusChangeType cause)
{
    // Taken at every focus gain, so text left by clicking elsewhere becomes the name that the next
    // Escape restores.
    nameBeforeTyping = getText();
    juce::TextEditor::focusGained (cause);
}
} // namespace brc
