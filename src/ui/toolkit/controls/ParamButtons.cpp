/*
 * Binds toggles, icon buttons and combo boxes to engine parameters in both directions. A user's
 * change goes from the control into the parameter as a begin, set and end gesture. Changes
 * arriving from the parameter come through a ParamUiBridge callback, which updates the control
 * without notification so that nothing is written back. The toggles accept boolean parameters only
 * and work unbound when the id gives no such parameter. Each bound class drops its bridge first on
 * destruction, because the callbacks capture the control itself.
 */
#include "ui/toolkit/controls/ParamButtons.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/toolkit/controls/ValueLabels.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace brc
{
juce::String makeParamID (const juce::String& prefix, const juce::String& name)
{
    // Only the first letter of the name changes: "osc" and "filterType" give "osc-FilterType". An
    // empty name gives "osc-".
    return prefix + "-" + name.substring (0, 1).toUpperCase() + name.substring (1);
}

namespace
{
bool isBoolParam (AudioParam* p)
{
    // A null pointer also gives false, so callers can pass the result of a failed lookup straight
    // in.
    return dynamic_cast<BoolParam*> (p) != nullptr;
}

void writeSwitch (AudioParam& param, ParamUiBridge& bridge, bool on)
{
    // Must stay alive until the gesture has ended, so that the bridge treats the whole write as
    // the control's own.
    const ParamUiBridge::ScopedOwnWrite own (bridge);
    param.beginChangeGesture();
    param.setValueAndStore (on ? 1.0f : 0.0f, ParamChangeSource::control);
    param.endChangeGesture();
}

void openMenu (std::unique_ptr<ParamPopMenu>& menu, Engine& engine, AudioParam* param, juce::Component& target)
{
    if (param == nullptr)
        return;

    // Created at the first right-click and then kept by the control, so later calls reuse it and
    // only update it. The menu opens asynchronously, which is why it has to live in the caller's
    // member and not on this stack.
    if (menu == nullptr)
        menu = std::make_unique<ParamPopMenu> (engine, param->getParameterID(), nullptr);

    menu->update();
    menu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target));
}

/** Lays a captioned box out: the caption row (captionFont high) at top, its text area after
    the caption's own width, and the box gap below it, boxHeight high. */
void layOutUnderCaption (ComboBox& c, const juce::String& text, float top, float gap, float boxHeight)
{
    const auto f = c.captionFont.getHeight();
    const auto w = (float) c.getWidth();
    const auto cw = c.getCaptionWidth (text);
    c.captionArea = { 0.0f, top, w, f };
    // Area to the right of the caption. At width 120 with a caption 40 wide it starts at 43 and is
    // 77 wide; a caption wider than the box gives width 0, not a negative one.
    c.textArea = { cw + 3.0f, top + 1.0f, juce::jmax (0.0f, w - cw - 3.0f), f };
    c.comboBox.setBounds (juce::Rectangle<float> (0.0f, top + f + gap, w, juce::jmax (0.0f, boxHeight)).toNearestInt());
}
} // namespace

//==============================================================================
ToggleButtonSwitch::ToggleButtonSwitch (Engine& e, const juce::String& name, int switchStyle)
    : juce::Button (name), knobOnColour (Palette::background), knobOffColour (Palette::background),
      trackOffColour (Palette::textDim), engine (e), style (switchStyle), font (getFont (33))
{
    setUp();
}

ToggleButtonSwitch::ToggleButtonSwitch (Engine& e, const juce::String& id, const juce::String& name, int switchStyle)
    : juce::Button (name), knobOnColour (Palette::background), knobOffColour (Palette::background),
      trackOffColour (Palette::textDim), engine (e), style (switchStyle), font (getFont (33)), paramId (id)
{
    // An unknown id or a parameter of another type leaves param null, and the switch then behaves
    // as a plain toggle. This has to be settled before setUp, which decides on the bridge from it.
    auto* found = e.getParam (id);
    param = isBoolParam (found) ? found : nullptr;
    setUp();
}

void ToggleButtonSwitch::setUp()
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    toggle.duration = 0.1f;

    if (param != nullptr)
    {
        // getValue is normalised, so it can be compared with 1 directly. The bridge callback below
        // receives a plain value and has to convert it first.
        state = param->getValue() == 1.0f;
        setToggleState (state, juce::dontSendNotification);
        bridge = std::make_unique<ParamUiBridge> (param, [this] (float v, int)
        {
            // Only exactly 1 counts as on; the knob snaps.
            state = param->convertTo0to1 (v) == 1.0f;
            // state already holds the new value here, so if this call leads to buttonStateChanged,
            // followToggleState finds no difference and starts no slide.
            setToggleState (state, juce::dontSendNotification);
            toggle.snap (state);
            repaint();
        });
    }
    else
    {
        state = getToggleState();
    }

    // Puts the knob at its end position, so a new switch doesn't slide into place when first
    // shown.
    toggle.snap (state);
}

ToggleButtonSwitch::~ToggleButtonSwitch()
{
    // The bridge goes first, since its callback uses the toggle, then the timer that moves the
    // knob.
    bridge = nullptr;
    stopTimer();
}

void ToggleButtonSwitch::clicked()
{
    if (param != nullptr)
    {
        // A click is an undo step of its own, never merged into whatever edit came before.
        engine.getUndoManager().beginNewTransaction ("Switch Clicked");
        // JUCE has already flipped the toggle state when clicked runs, so this writes the new
        // value.
        writeSwitch (*param, *bridge, getToggleState());
    }

    followToggleState();
}

void ToggleButtonSwitch::followToggleState()
{
    const bool on = getToggleState();

    // Both clicked and buttonStateChanged lead here, often for the same change. Comparing with
    // state lets the first call start the slide and makes the second do nothing. It also ignores
    // state changes that are mere hover or press.
    if (on == state)
        return;

    state = on;

    // No slide is needed when the knob already rests at the wanted end.
    if (! (toggle.isResting() && toggle.rising == on))
    {
        toggle.restart (on);
        startAnimationTimer (50);
    }
}

void ToggleButtonSwitch::buttonStateChanged()
{
    followToggleState();
    repaint();
}

void ToggleButtonSwitch::mouseDown (const juce::MouseEvent& e)
{
    // A right press never reaches the base class, so it can't flip the switch. Without a parameter
    // it is swallowed and no menu opens.
    if (e.mods.isRightButtonDown())
    {
        openMenu (menu, engine, param, *this);
        return;
    }

    juce::Button::mouseDown (e);
}

void ToggleButtonSwitch::advanceAnimation()
{
    if (! toggle.isResting())
        toggle.advance (deltaSeconds);

    if (toggle.isResting())
        stopTimer();

    // Also runs on the tick that stops the timer, so the knob is drawn at its final position.
    repaint();
}

void ToggleButtonSwitch::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void ToggleButtonSwitch::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void ToggleButtonSwitch::visibilityChanged()
{
    if (! isVisible())
        return;

    const bool on = getToggleState();

    // Corrects a knob found on the wrong side when the switch is shown again: on with position 0.3
    // jumps to 1. A knob already past the middle is left to finish its slide.
    if (on && toggle.position < 0.5f)
        toggle.snap (true);
    else if (! on && toggle.position > 0.5f)
        toggle.snap (false);

    state = on;
    repaint();
}

void ToggleButtonSwitch::resized()
{
    const auto f = font.getHeight();
    const auto W = (float) getWidth(), H = (float) getHeight();

    if (showCaption && style == 0)
    {
        // Centres caption, 3 px gap and 17 px track as one block. At height 60 with a 12 px font
        // the block is 32 high, so the caption starts at 14 and the track at 29.
        const auto top = (H - (f + 3.0f + 17.0f)) / 2.0f;
        captionArea = { 0.0f, top, W, f };
        switchArea = { 0.0f, top + f + 3.0f, W, 17.0f };
    }
    else if (showCaption && style == 1)
    {
        // The same centring for the 20 px track with a 9 px gap, then moved up 3 px. At height 60
        // with a 12 px font the caption starts at 6.5 and the track at 27.5.
        const auto top = (H - (f + 9.0f + 20.0f)) / 2.0f - 3.0f;
        captionArea = { 0.0f, top, W, f };
        switchArea = { 0.0f, top + f + 9.0f, W, 20.0f };
    }
    else if (style == 0)
        switchArea = getLocalBounds().toFloat().withSizeKeepingCentre (30.0f, 17.0f);
    else if (style == 1)
        switchArea = getLocalBounds().toFloat().withSizeKeepingCentre (36.0f, 20.0f);

    // A positive switchWidth overrides the width from any branch above; the left edge stays where
    // it was.
    if (switchWidth > 0)
        switchArea.setWidth ((float) switchWidth);
}

void ToggleButtonSwitch::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Style 2 draws nothing here but still takes clicks and writes its parameter.
    if (style == 2)
        return;

    auto area = switchArea;

    if (showCaption)
    {
        const auto c = fade (fade (highlighted ? Palette::text : Palette::textDim));
        g.setColour (c);
        g.setFont (font);
        g.drawText (captionText.isNotEmpty() ? captionText : getButtonText(), captionArea, juce::Justification::topLeft, true);
    }
    else
    {
        // Without a caption the track is slimmer: a 17 px area leaves 7 px and a 20 px area leaves
        // 10.
        area = area.withTrimmedTop (5.0f).withTrimmedBottom (5.0f);
    }

    const auto t = toggle.position;
    const auto h = area.getHeight();
    // Two blends in turn: first from off to on by knob position, then towards the control colour
    // by the fade amount.
    g.setColour (trackOffColour.interpolatedWith (trackOnColour, t).interpolatedWith (Palette::control, alpha));
    g.fillRoundedRectangle (area, h / 2.0f);
    g.setColour (knobOffColour.interpolatedWith (knobOnColour, t).interpolatedWith (Palette::control.darker (0.4f), alpha));
    // The knob is 4 px smaller than the track height and keeps 2 px from each end. On a 30 by 17
    // track it is 13 wide and travels 13 px, from x = 2 to x = 15, ending 2 px before the right
    // edge.
    g.fillEllipse (area.getX() + 2.0f + (area.getWidth() - h) * t, area.getY() + 2.0f, juce::jmax (0.0f, h - 4.0f),
                   juce::jmax (0.0f, h - 4.0f));
}

//==============================================================================
ParamRoundedButton::ParamRoundedButton (Engine& e, const juce::String& paramId, const juce::String& buttonText)
    : RoundedButton (e, buttonText), param (isBoolParam (e.getParam (paramId)) ? e.getParam (paramId) : nullptr)
{
    setClickingTogglesState (true);

    if (param == nullptr)
        return;

    // The initial state is set at once and silently, so building the button neither animates nor
    // writes to the parameter.
    setToggleStateInstantly (param->getValue() == 1.0f, juce::dontSendNotification);
    bridge = std::make_unique<ParamUiBridge> (param, [this] (float v, int)
    { setToggleState (param->convertTo0to1 (v) == 1.0f, juce::dontSendNotification); });
}

ParamRoundedButton::~ParamRoundedButton()
{
    bridge = nullptr;
}

void ParamRoundedButton::clicked()
{
    if (param == nullptr)
        return;

    engine.getUndoManager().beginNewTransaction ("Button Clicked");

    // With ignoreOwnChanges set, the write runs under the bridge's own-write guard. Otherwise the
    // same gesture is sent without the guard.
    if (ignoreOwnChanges)
        writeSwitch (*param, *bridge, getToggleState());
    else
    {
        param->beginChangeGesture();
        param->setValueAndStore (getToggleState() ? 1.0f : 0.0f, ParamChangeSource::control);
        param->endChangeGesture();
    }
}

//==============================================================================
ParamIconToggle::ParamIconToggle (Engine& e, const juce::String& paramId)
    : RoundedButton (e, {}), param (isBoolParam (e.getParam (paramId)) ? e.getParam (paramId) : nullptr)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (param != nullptr)
    {
        // Compares the plain value with 1, whereas the callback below takes any plain value from
        // 0.5 upwards as on.
        setToggleStateInstantly (param->convertFrom0to1 (param->getValue()) == 1.0f, juce::dontSendNotification);
        bridge = std::make_unique<ParamUiBridge> (param, [this] (float v, int)
        { setToggleState (v >= 0.5f, juce::dontSendNotification); });
    }
}

ParamIconToggle::~ParamIconToggle()
{
    // Stops parameter callbacks before the button's own parts are taken down.
    bridge = nullptr;
}

void ParamIconToggle::clicked()
{
    if (param != nullptr)
        writeSwitch (*param, *bridge, getToggleState());
}

void ParamIconToggle::mouseDown (const juce::MouseEvent& e)
{
    // Opens the parameter menu in place of a press, so the toggle state stays as it is.
    if (e.mods.isRightButtonDown())
    {
        openMenu (menu, engine, param, *this);
        return;
    }

    juce::Button::mouseDown (e);
}

void ParamIconToggle::mouseEnter (const juce::MouseEvent& e)
{
    // The base handler is kept for its own hover work; this class only adds the toggle's help
    // text.
    RoundedButton::mouseEnter (e);
    showHelpTextFor (*this, juce::String (toggleHelpText.data(), toggleHelpText.size()));
}

void ParamIconToggle::mouseExit (const juce::MouseEvent& e)
{
    RoundedButton::mouseExit (e);
    hideHelpTextFor (*this, juce::String (toggleHelpText.data(), toggleHelpText.size()));
}

//==============================================================================
ComboBox::ComboBox (Engine& e) : ComboBox (e, nullptr)
{
}

ComboBox::ComboBox (Engine& e, std::unique_ptr<juce::ComboBox> box)
    : ownedBox (box != nullptr ? std::move (box) : std::make_unique<juce::ComboBox>()),
      comboBox (*ownedBox),
      engine (e),
      captionFont (getFont (33))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    comboBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Hovers and presses on the box itself are reported to this component too, so the mouse
    // handlers below serve both. False leaves out the box's children.
    comboBox.addMouseListener (this, false);
    addAndMakeVisible (comboBox);
}

ComboBox::~ComboBox()
{
    comboBox.removeMouseListener (this);
    // Detaches the box from any look set on it, so none is still attached when the box is
    // destroyed.
    comboBox.setLookAndFeel (nullptr);
}

float ComboBox::getCaptionWidth (const juce::String& text) const
{
    return captionFont.getStringWidthFloat (text);
}

bool ComboBox::isPointerOver() const
{
    return isMouseOver (true) || comboBox.isMouseOver (true);
}

void ComboBox::setCaption (const juce::String& newCaption)
{
    caption = newCaption;
    // Caption and box share the space, so going between empty and non-empty text moves the box.
    resized();
    repaint();
}

void ComboBox::paint (juce::Graphics& g)
{
    if (caption.isEmpty())
        return;

    g.setFont (captionFont);
    g.setColour (fade (isPointerOver() ? Palette::text : Palette::textDim));
    g.drawText (caption, captionArea, juce::Justification::topLeft, false);
}

void ComboBox::resized()
{
    if (caption.isEmpty())
    {
        comboBox.setBounds (getLocalBounds());
        return;
    }

    const auto f = captionFont.getHeight();
    const auto gap = (float) captionGap;

    if (fillHeight)
    {
        // The box takes all the height left: at height 60 with a 12 px caption and a gap of 4 it
        // gets 44. A negative remainder is clamped in layOutUnderCaption.
        layOutUnderCaption (*this, caption, 0.0f, gap, (float) getHeight() - f - gap);
        return;
    }

    // Otherwise the box is as high as its own font and the group is centred. Height 60 with 12, 4
    // and 14 puts the caption at 15 and the box at 31.
    const auto b = comboBox.getLookAndFeel().getComboBoxFont (comboBox).getHeight();
    layOutUnderCaption (*this, caption, ((float) getHeight() - (f + gap + b)) * 0.5f, gap, b);
}

void ComboBox::onAlphaChanged()
{
    // The box is painted by its look, so the fade amount has to be handed over there. A look that
    // isn't a FadingComp is left alone.
    if (auto* fading = dynamic_cast<FadingComp*> (&comboBox.getLookAndFeel()))
        fading->alpha = alpha;

    comboBox.repaint();
    repaint();
}

void ComboBox::mouseEnter (const juce::MouseEvent&)
{
    showHelpTextFor (*this, helpText);
    repaint();
}

void ComboBox::mouseExit (const juce::MouseEvent&)
{
    hideHelpTextFor (*this, helpText);
    repaint();
}

// As a mouse listener this also receives presses made on the box. Passing those on would make the
// box handle them twice, hence the test on eventComponent.
void ComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The box's own presses reach it directly; a press on the caption opens the list too.
    if (e.eventComponent == this)
        comboBox.mouseDown (e.getEventRelativeTo (&comboBox));
}

void ComboBox::mouseUp (const juce::MouseEvent& e)
{
    // Completes the press forwarded by mouseDown, with the position again converted to the box's
    // coordinates.
    if (e.eventComponent == this)
        comboBox.mouseUp (e.getEventRelativeTo (&comboBox));
}

//==============================================================================
ParamComboBox::ParamComboBox (Engine& e, const juce::String& paramId, int style)
    : ComboBox (e), layoutStyle (style), param (e.getParam (paramId)), look (&e.getPropertyStorage())
{
    comboBox.setLookAndFeel (&look);

    // The bound box hears the presses and hovers of everything inside the box.
    comboBox.removeMouseListener (this);
    comboBox.addMouseListener (this, true);

    arrowIcon = Drawable::create (Icons::createDrawable (Icons::Svg::chevronDown));
    arrowIcon->setColour (Palette::textDim);

    if (param == nullptr)
        return;

    // Item ids start at 1 because JUCE reserves 0 for no selection. The code below works with
    // zero-based indexes instead.
    if (auto* choice = dynamic_cast<ChoiceParam*> (param))
        comboBox.addItemList (choice->getChoices(), 1);
    else
        comboBox.addItemList (param->getAllValueStrings(), 1);
    // Selects the current value before onChange is set, so filling the box can't write to the
    // parameter.
    parameterChanged (param->convertFrom0to1 (param->getValue()));

    comboBox.onChange = [this]
    {
        if (updating || param == nullptr)
            return;

        const auto n = comboBox.getNumItems();
        const auto index = comboBox.getSelectedItemIndex();

        // An index below 0 means that no list item is selected, so there is no value to write.
        if (n < 1 || index < 0)
            return;

        // Spreads the items evenly over 0 to 1: index 2 of 5 gives 2 / 4 = 0.5. A single item
        // gives 0 and avoids dividing by zero.
        const auto normalised = n > 1 ? (float) index / (float) (n - 1) : 0.0f;
        const ParamUiBridge::ScopedOwnWrite own (*bridge);
        engine.getUndoManager().beginNewTransaction ("Param Combo Box");
        param->beginChangeGesture();
        param->setValueAndStore (param->convertFrom0to1 (normalised), ParamChangeSource::control);
        param->endChangeGesture();
    };

    // onChange dereferences the bridge, so it has to exist before the user can pick an item; until
    // here selections were made silently.
    bridge = std::make_unique<ParamUiBridge> (param, [this] (float v, int) { parameterChanged (v); });
}

ParamComboBox::~ParamComboBox()
{
    bridge = nullptr;
    // look is a member of this class and is destroyed before the base class that owns the box. The
    // box has to let go of it here, as the base destructor would be too late.
    comboBox.setLookAndFeel (nullptr);
}

void ParamComboBox::onAlphaChanged()
{
    const auto c = fade (baseTextColour);
    // The faded colour is set on the box itself, and the icon beside the caption gets the same
    // one, so text and arrows fade together.
    comboBox.setColour (juce::ComboBox::textColourId, c);
    comboBox.setColour (juce::ComboBox::arrowColourId, c);
    look.alpha = alpha;

    if (arrowIcon != nullptr)
        arrowIcon->setColour (c);

    comboBox.repaint();
    repaint();
}

juce::String ParamComboBox::getCaptionText() const
{
    // A caption set by the owner wins over the name taken from the parameter. With neither, the
    // text is empty.
    if (caption.isNotEmpty())
        return caption;

    return param != nullptr ? shortNameFromParamName (param->getName (1024)) : juce::String();
}

juce::Rectangle<float> ParamComboBox::getArrowArea() const
{
    const auto side = (float) juce::jmax (arrowSize, 0);
    // Sits 8 px after the end of the caption text: a 40 px caption puts it at x = 48. It follows
    // the caption area, so it is right only after resized has run.
    return { captionArea.getX() + getCaptionWidth (getCaptionText()) + 8.0f, captionArea.getY() + 5.0f, side, side };
}

void ParamComboBox::paint (juce::Graphics& g)
{
    if (! showCaption)
        return;

    // Blended twice by the fade amount, so the caption goes quieter sooner than the box.
    g.setFont (captionFont);
    g.setColour (fade (fade (isPointerOver() ? Palette::text : Palette::textDim)));
    g.drawText (getCaptionText(), captionArea, juce::Justification::topLeft, false);

    if (showArrow && arrowIcon != nullptr && arrowIcon->get() != nullptr)
        arrowIcon->get()->drawWithin (g, getArrowArea(), juce::RectanglePlacement::centred, 1.0f);
}

void ParamComboBox::resized()
{
    if (! showCaption)
    {
        comboBox.setBounds (getLocalBounds());
        return;
    }

    const auto f = captionFont.getHeight();
    // Style 1 adds 16 px to the box height and uses the widest gap. At height 70 with a 12 px
    // caption and a 14 px box font the group is 12 + 8 + 30 = 50, so the caption starts at 10 and
    // the box at 30.
    const auto c = comboBox.getLookAndFeel().getComboBoxFont (comboBox).getHeight() + (layoutStyle == 1 ? 16.0f : 0.0f);
    const auto e = layoutStyle == 0 ? 2.0f : layoutStyle == 1 ? 8.0f : layoutStyle == 2 ? 3.0f : 0.0f;
    layOutUnderCaption (*this, getCaptionText(), ((float) getHeight() - (f + e + c)) * 0.5f, e, c);
}

void ParamComboBox::parameterChanged (float plainValue)
{
    const auto n = comboBox.getNumItems();

    if (n < 1 || param == nullptr)
        return;

    // The reverse of the mapping in onChange: with 5 items, 0.5 gives 4 * 0.5 = 2. Rounding picks
    // the nearest item for values that fall between two.
    const auto index = juce::roundToInt ((float) (n - 1) * param->convertTo0to1 (plainValue));

    if (index != comboBox.getSelectedItemIndex())
    {
        // While this is set, onChange returns early, so a selection that came from the parameter
        // is never written back. The old value returns at the end of the scope.
        const juce::ScopedValueSetter<bool> guard (updating, true);
        comboBox.setSelectedItemIndex (index, juce::dontSendNotification);
    }
}
} // namespace brc
