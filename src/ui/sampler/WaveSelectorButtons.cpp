/*
 * Shows a choice parameter as a row of radio buttons, where a button's position in the row is the
 * choice's number. A click goes through the radio group to buttonClicked, which scales the index
 * to 0..1 and writes the parameter. A change from elsewhere takes the reverse path:
 * audioParamChanged turns the value into an index and select switches the button on, on the
 * message thread. Two things stop the paths from feeding each other: the control tag on written
 * values and the updating flag held during select. Each button draws its own icon from a path in
 * the unit square.
 */
#include "ui/sampler/WaveSelectorButtons.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/SuperSawOptionButton.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
WaveSelectorOptionButton::WaveSelectorOptionButton (Engine& engineToUse, const juce::String& name, int shapeToUse, juce::Colour accentToUse,
                                                    int radioGroup, float inset, const char* help)
    : juce::Button (name), helpText (help), shape (shapeToUse), accent (accentToUse), iconInset (inset), engine (engineToUse), font (getFont (33))
{
    setClickingTogglesState (true);
    // Buttons with the same group id under one parent exclude each other, so switching one on
    // switches the others off.
    setRadioGroupId (radioGroup);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int WaveSelectorOptionButton::getIdealWidth() const
{
    const float w = font.getStringWidthFloat (getButtonText());
    // The two cases meet at 32: a 32 wide name gives 56 either way, and a 40.5 wide one gives 64
    // after truncation.
    return w <= 32.0f ? 56 : (int) (w + 24.0f);
}

juce::Path WaveSelectorOptionButton::iconPath (int s)
{
    juce::Path p;

    switch (s)
    {
        case 0:
            p.startNewSubPath (0.0f, 0.5f);
            // y grows downwards, so the sine is subtracted to make the first half rise: i = 8
            // gives y = 0.1 and i = 24 gives y = 0.9. The 0.4 amplitude leaves a margin of 0.1
            // above and below.
            for (int i = 1; i <= 32; ++i)
                p.lineTo ((float) i / 32.0f, 0.5f - 0.4f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 32.0f));
            break;
        case 1:
            p.startNewSubPath (0.0f, 0.5f);
            p.lineTo (0.25f, 0.1f);
            p.lineTo (0.75f, 0.9f);
            p.lineTo (1.0f, 0.5f);
            break;
        case 2:
            p.startNewSubPath (0.0f, 0.9f);
            p.lineTo (0.5f, 0.1f);
            p.lineTo (0.5f, 0.9f);
            p.lineTo (1.0f, 0.1f);
            break;
        case 3:
            p.startNewSubPath (0.0f, 0.9f);
            p.lineTo (0.0f, 0.1f);
            p.lineTo (0.5f, 0.1f);
            p.lineTo (0.5f, 0.9f);
            p.lineTo (1.0f, 0.9f);
            p.lineTo (1.0f, 0.1f);
            break;
        case 4:
        {
            // Fixed heights rather than random ones, so the icon looks the same at every repaint.
            // The 11 points lie 0.1 apart in x, and both ends sit on the middle line.
            const float ys[] = { 0.5f, 0.2f, 0.7f, 0.35f, 0.9f, 0.1f, 0.6f, 0.3f, 0.8f, 0.45f, 0.5f };
            p.startNewSubPath (0.0f, ys[0]);
            for (int i = 1; i < 11; ++i)
                p.lineTo ((float) i / 10.0f, ys[i]);
            break;
        }
        // Shape 5, and any number without a case of its own, draws three nested saws.
        default:
            for (int k = 0; k < 3; ++k)
            {
                // Each copy moves right and gets flatter: k = 2 gives an offset of 0.16, so it
                // starts at (0.16, 0.74) and peaks at (0.66, 0.26). The shared right end at 0.92
                // keeps all three inside the unit square.
                const float off = 0.08f * (float) k;
                p.startNewSubPath (0.0f + off, 0.9f - off);
                p.lineTo (0.5f + off, 0.1f + off);
                p.lineTo (0.5f + off, 0.9f - off);
                p.lineTo (0.92f, 0.2f + off);
            }
            break;
    }

    return p;
}

void WaveSelectorOptionButton::resized()
{
    // 35 is the 32 pixel icon plus a 3 pixel gap. In a button 60 high with a 20 high font the
    // block is 55, so it starts at 2.5 and the text at 37.5.
    const float h = (float) (int) font.getHeight() + 35.0f;
    const float top = ((float) getHeight() - h) / 2.0f;
    iconArea = juce::Rectangle<float> (32.0f, 32.0f).withCentre ({ (float) getWidth() / 2.0f, top + 16.0f });
    textArea = { 0.0f, top + 35.0f, (float) getWidth(), std::max (0.0f, h - 35.0f) };
}

void WaveSelectorOptionButton::paintButton (juce::Graphics& g, bool over, bool)
{
    const auto base = getToggleState() ? accent : over ? Palette::text : Palette::textDim;
    const auto c = fade (base);
    // The limit of half the width stops a large inset from turning the box inside out. A 32 wide
    // area with inset 4 leaves 24.
    auto box = iconArea.reduced (std::min (iconInset, iconArea.getWidth() / 2.0f));
    auto p = iconPath (shape);
    // The path is scaled before it is stroked, so the line stays 1.5 thick whatever the size of
    // the box.
    p.applyTransform (juce::AffineTransform::scale (box.getWidth(), box.getHeight()).translated (box.getX(), box.getY()));
    g.setColour (c);
    g.strokePath (p, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setFont (font);
    g.drawText (getButtonText(), textArea, juce::Justification::centred, true);
}

void WaveSelectorOptionButton::mouseEnter (const juce::MouseEvent& e)
{
    // The base class tracks the hover state here, which paintButton receives as "over"; leaving
    // the call out would lose the highlight.
    juce::Button::mouseEnter (e);

    if (helpText.isNotEmpty())
        if (auto* editor = getActiveEditorInterface (engine))
            editor->showHelpText (helpText.toRawUTF8(), true);
}

void WaveSelectorOptionButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    if (helpText.isNotEmpty())
        if (auto* editor = getActiveEditorInterface (engine))
            editor->hideHelpText (true);
}

//==============================================================================
WaveSelectorButtons::WaveSelectorButtons (Engine& engineToUse, EditorInterface* editor, int kindToUse, juce::Colour accent, const juce::String& prefix)
    : engine (engineToUse), kind (kindToUse)
{
    param = engine.getParam (makeParamID (prefix, kind == 0 ? "Wavetype" : "Shape"));
    const int group = kind == 0 ? 1 : 2;

    struct Row
    {
        const char* name;
        const char* oscHelp;
        const char* lfoHelp;
    };
    const Row rows[] = {
        { "Sine", "Play a sine wave", "Use a sine wave LFO" },
        { "Triangle", "Play a triangle wave", "Use a triangle wave LFO" },
        { "Saw", "Play a saw wave", "Use a saw wave LFO" },
        { "Square", "Play a square wave", "Use a square wave LFO" },
    };

    for (int i = 0; i < 4; ++i)
        buttons.push_back (std::make_unique<WaveSelectorOptionButton> (engine, rows[i].name, i, accent, group, 4.0f, kind == 0 ? rows[i].oscHelp : rows[i].lfoHelp));

    // The fifth button must stay last, since its index 4 is the value that gets written.
    if (kind == 0)
        buttons.push_back (std::make_unique<SuperSawOptionButton> (engine, editor, accent, prefix, group));
    else
        buttons.push_back (std::make_unique<WaveSelectorOptionButton> (engine, "Noise", 4, accent, group, 3.0f, "Use noise as LFO"));

    if (param != nullptr)
        param->addListener (this);

    for (auto& b : buttons)
    {
        addAndMakeVisible (*b);
        addFadingComp (b.get());
        b->addListener (this);
    }
}

WaveSelectorButtons::~WaveSelectorButtons()
{
    for (auto& b : buttons)
        b->removeListener (this);

    if (param != nullptr)
        param->removeListener (this);
}

int WaveSelectorButtons::getSelectedIndex() const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return (int) i;

    return -1;
}

void WaveSelectorButtons::buttonClicked (juce::Button* clicked)
{
    // The radio group also reports the button it turned off; only the one turned on writes.
    if (updating || param == nullptr || clicked == nullptr || ! clicked->getToggleState())
        return;

    const int i = getSelectedIndex();

    if (i < 0)
        return;

    // One click: one undo step and one host gesture.
    const int n = (int) buttons.size();
    // Scales the index to 0..1: of five buttons, the one at index 2 gives 2 / 4 = 0.5.
    // audioParamChanged does the reverse with the same n - 1.
    const float p = n <= 1 ? 0.0f : (float) i / (float) (n - 1);
    // Opened before the write, so that the change lands in a new transaction and does not join the
    // previous one.
    engine.getUndoManager().beginNewTransaction ("Wave Selected");
    param->beginChangeGesture();
    param->setValueAndStore (param->convertFrom0to1 (p), ParamChangeSource::control);
    param->endChangeGesture();
}

void WaveSelectorButtons::select (int index)
{
    if (index < 0 || index >= (int) buttons.size())
        return;

    // The flag is restored on return, so the notification below has to be synchronous: an
    // asynchronous one would reach buttonClicked with the flag already cleared.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    buttons[(size_t) index]->setToggleState (true, juce::sendNotificationSync);
}

void WaveSelectorButtons::audioParamChanged (const juce::String&, int, float value, int source)
{
    if (source == ParamChangeSource::control || param == nullptr)
        return;

    const int n = (int) buttons.size();
    // Rounding absorbs small conversion errors: with five buttons, 0.7499 * 4 = 2.9996 still
    // selects index 3.
    const int index = juce::roundToInt (param->convertTo0to1 (value) * (float) (n - 1));

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        select (index);
    }
    else
    {
        // The index is worked out before posting, so the later call needs only the component,
        // which may be gone by then; the SafePointer is null in that case.
        juce::Component::SafePointer<WaveSelectorButtons> safe (this);
        juce::MessageManager::callAsync ([safe, index] {
            if (safe != nullptr)
                safe->select (index);
        });
    }
}

void WaveSelectorButtons::resized()
{
    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.alignItems = juce::FlexBox::AlignItems::center;
    flex.justifyContent = juce::FlexBox::JustifyContent::spaceAround;

    for (auto& b : buttons)
        flex.items.add (juce::FlexItem (*b).withWidth ((float) b->getIdealWidth()).withHeight (60.0f));

    // Items are centred in height and the whole row is raised by 3 pixels: in a component 80 high,
    // the 60 high buttons start at 10 - 3 = 7.
    flex.performLayout (getLocalBounds().translated (0, -3));
}
} // namespace brc
