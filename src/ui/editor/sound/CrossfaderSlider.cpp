/*
 * Keeps a vertical slider, the grip drawn over it and one parameter in step. User moves arrive
 * through the slider's listener callbacks, are written to the parameter and then move the grip;
 * outside changes arrive in audioParamChanged, set the slider silently and move the grip as well.
 * The flag writingOwnValue tells the two directions apart. The macro dot lives in an ancestor, so
 * it is attached once a fitting parent exists and is placed again on each resize. The destructor
 * takes back the registrations made in the constructor before the members go.
 */
#include "ui/editor/sound/CrossfaderSlider.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/InnerPanel.h"
#include "ui/toolkit/popups/MacroDot.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace brc
{
CrossfaderSlider::SliderHandle::SliderHandle()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

void CrossfaderSlider::SliderHandle::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const bool over = isMouseOver (true);
    g.setColour (over ? Palette::text : Palette::text.withAlpha (0.8f));
    g.fillRoundedRectangle (b, 2.0f);

    g.setColour (over ? Palette::background : Palette::control.withAlpha (0.75f));
    const int w = getWidth();

    // Three lines at a quarter, half and three quarters of the height: on the 56 x 20 grip they
    // start at y 4.5, 9.5 and 14.5, each 48 px wide from x 4.
    for (int i = 1; i <= 3; ++i)
        g.fillRect (juce::Rectangle<float> ((float) (w / 2 - (w - 8) / 2), (float) i * b.getHeight() * 0.25f - 0.5f,
                                            (float) (w - 8), 1.0f));
}

juce::Slider::SliderLayout CrossfaderSlider::CustomLAF::getSliderLayout (juce::Slider& s)
{
    juce::Slider::SliderLayout layout;
    const auto b = s.getLocalBounds();
    // The 20 px insets must match trackArea in resized(): JUCE turns a press into a value with
    // this rectangle, while updateHandle() places the grip with trackArea.
    layout.sliderBounds = { b.getX(), b.getY() + 20, juce::jmax (0, b.getWidth()), juce::jmax (0, b.getHeight() - 40) };
    return layout;
}

//==============================================================================
CrossfaderSlider::CrossfaderSlider (Engine& e, EditorInterface& ed, const juce::String& id)
    : MacroDropTarget (e, ed, id), param (e.getParameterManager().getParam (id))
{
    addAndMakeVisible (handle);
    // The grip is a child that lies over the slider and receives the mouse itself; listening to it
    // brings its presses and drags to the handlers here.
    handle.addMouseListener (this, true);

    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addListener (this);

    if (param != nullptr)
    {
        // The range goes in before the value, because setValue() clamps to the current range. The
        // value is set silently, so opening the panel writes nothing back to the parameter.
        const auto& r = param->getNormalisableRange();
        setNormalisableRange ({ (double) r.start, (double) r.end, (double) r.interval, (double) r.skew });
        setValue ((double) param->get(), juce::dontSendNotification);
        setDoubleClickReturnValue (true, (double) param->convertFrom0to1 (param->getDefaultValue()),
                                   juce::ModifierKeys::altModifier);
        param->addListener (this);
    }

    ownDot = std::make_unique<MacroDot> (engine, id, nullptr, &editor);
    ownDot->setSize (32, 32);
    macroDot = ownDot.get();

    engine.getMacroManager().addListener (this, true);
    updateHandle();
    setLookAndFeel (&lookAndFeel);
}

CrossfaderSlider::~CrossfaderSlider()
{
    // lookAndFeel is a member and is destroyed before the Slider base, which would otherwise still
    // refer to it.
    setLookAndFeel (nullptr);

    if (param != nullptr)
        param->removeListener (this);

    engine.getMacroManager().removeListener (this);
    removeListener (this);
    handle.removeMouseListener (this);
    // The menu was built with a raw pointer to the dot, so it goes first. Left to member order,
    // ownDot would be destroyed before paramMenu, since it is declared later.
    paramMenu = nullptr;
    macroDot = nullptr;
    ownDot = nullptr;
}

juce::Component* CrossfaderSlider::findMacroDotHost (juce::Component& c)
{
    return brc::findMacroDotHost (c, 1, 0);
}

void CrossfaderSlider::parentHierarchyChanged()
{
    // This runs whenever an ancestor changes. Until some ancestor has room for the dot it stays
    // without an owner and the next change tries again; once attached, it is left where it is.
    if (ownDot != nullptr && ownDot->getOwner() == nullptr)
        if (auto* host = findMacroDotHost (*this))
        {
            ownDot->attachTo (host);
            placeDot();
        }

    juce::Slider::parentHierarchyChanged();
}

void CrossfaderSlider::resized()
{
    const auto b = getLocalBounds().toFloat();
    trackArea = { b.getX(), b.getY() + 20.0f, juce::jmax (0.0f, b.getWidth()), juce::jmax (0.0f, b.getHeight() - 40.0f) };
    updateHandle();

    // JUCE requires a drag length above zero, so an empty track keeps the earlier setting.
    if (trackArea.getWidth() > 0.0f && trackArea.getHeight() > 0.0f)
        setMouseDragSensitivity ((int) trackArea.getHeight());

    placeDot();
    juce::Slider::resized();
}

void CrossfaderSlider::placeDot()
{
    if (auto* owner = ownDot != nullptr ? ownDot->getOwner() : nullptr)
    {
        ownDot->setSize (32, 32);
        ownDot->setTopLeftPosition (owner->getLocalPoint (this, juce::Point<int> (getWidth(), 0)));
    }
}

void CrossfaderSlider::updateHandle()
{
    // The top of the track is proportion 1. In a slider 200 px high the track runs from y 20 for
    // 160 px, so proportion 0.25 gives y = 120 + 20 = 140 and the grip spans 130 to 150. At either
    // end it overhangs the track by 10 px, within the 20 px inset.
    const double t = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    const int y = (int) (trackArea.getHeight() * (float) (1.0 - t)) + (int) trackArea.getY();
    handle.setBounds ((int) (trackArea.getWidth() * 0.5f + trackArea.getX() - 28.0f), y - 10, 56, 20);
    repaint();
}

void CrossfaderSlider::paint (juce::Graphics& g)
{
    paintDropHighlight (g, getLocalBounds());
}

//==============================================================================
void CrossfaderSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();

    if (mods.isCtrlDown() || mods.isRightButtonDown() || e.mods.isRightButtonDown())
        showParamPopMenu();

    // Events from the grip carry its own coordinates. Unconverted, a press at y 10 in the grip
    // would count as y 10 in the slider, above the track, and jump to the top value.
    juce::Slider::mouseDown (e.getEventRelativeTo (this));
}

void CrossfaderSlider::mouseDrag (const juce::MouseEvent& e)
{
    juce::Slider::mouseDrag (e.getEventRelativeTo (this));
}

void CrossfaderSlider::mouseEnter (const juce::MouseEvent&)
{
    if (! helpText.empty())
        editor.showHelpText (helpText, true);

    if (ownDot != nullptr)
        ownDot->updateVisibility();
}

void CrossfaderSlider::mouseExit (const juce::MouseEvent&)
{
    // Moving from the slider onto its grip also sends an exit; counting children as part of the
    // slider keeps the dot and help text up.
    if (isMouseOverOrDragging (true))
        return;

    if (ownDot != nullptr)
        ownDot->hide (true, true);

    if (! helpText.empty())
        editor.hideHelpText (true);
}

void CrossfaderSlider::showParamPopMenu()
{
    if (param == nullptr)
        return;

    if (paramMenu == nullptr)
        paramMenu = std::make_unique<ParamPopMenu> (engine, paramID, ownDot.get());

    paramMenu->update();
    paramMenu->showFor (editor.getMainWindow());
}

//==============================================================================
void CrossfaderSlider::audioParamChanged (const juce::String& id, int, float value, int)
{
    juce::Logger::writeToLog ("[CrossfaderSlider " + juce::String::toHexString ((juce::pointer_sized_int) this)
                              + "] CrossfaderSlider::parameterValueChanged : " + id);

    // Only this slider's own write is skipped (it already shows that value); every other
    // change, a second crossfader's drag included (it writes with the same source), moves it.
    if (writingOwnValue)
        return;

    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    // Silent, so sliderValueChanged() does not run and write the value back; the grip therefore
    // has to be moved by hand.
    setValue ((double) value, juce::dontSendNotification);
    updateHandle();
}

void CrossfaderSlider::sliderValueChanged (juce::Slider*)
{
    juce::Logger::writeToLog ("[CrossfaderSlider " + juce::String::toHexString ((juce::pointer_sized_int) this)
                              + "] CrossfaderSlider::sliderValueChanged : " + paramID);

    if (param != nullptr)
    {
        // The flag is restored at the closing brace, so it covers just the listener calls made
        // during the write.
        const juce::ScopedValueSetter<bool> own (writingOwnValue, true);
        param->setValueAndStore ((float) getValue(), ParamChangeSource::control);
    }

    updateHandle();
}

void CrossfaderSlider::sliderDragStarted (juce::Slider*)
{
    if (param == nullptr)
        return;

    if (auto* undo = param->getUndoManager())
        undo->beginNewTransaction ("Param Slider Drag");

    param->beginChangeGesture();
}

void CrossfaderSlider::sliderDragEnded (juce::Slider*)
{
    if (param != nullptr)
        param->endChangeGesture();
}

void CrossfaderSlider::messageReceived (const Message& m)
{
    if (ownDot == nullptr)
        return;

    if (m.is (messageIds::MacroKnobHovered))
    {
        if (isShowing())
        {
            // An ancestor can move without this slider being resized, so the dot is placed again
            // before it is shown.
            resized();
            ownDot->updateForMacro (m.tree.getProperty (ids::messageValue).toString());
        }
    }
    else if (m.is (messageIds::MacroKnobLeft) || m.is (messageIds::MacroDragEnd))
    {
        // Not tied to isShowing(), so the dot is also hidden when the slider itself is out of
        // view.
        ownDot->hide (true, true);
    }
    else if (m.is (messageIds::MacroDragStart) && isShowing())
    {
        ownDot->updateVisibility();
    }
}
} // namespace brc
