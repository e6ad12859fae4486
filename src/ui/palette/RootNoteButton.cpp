/*
 * Draws a title over a note name and repaints whenever the value, which the owner can point at
 * another source, changes. resized works out the two text areas that paintButton later draws into,
 * while the inherited alpha fades both texts towards the control colour.
 */
#include "ui/palette/RootNoteButton.h"

#include "core/Colours.h"
#include "core/NoteNames.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brc
{
namespace
{
// The escaped bytes are a UTF-8 right single quotation mark. A hex escape runs on while hex digits
// follow, so a letter from a to f straight after it would need a split literal.
constexpr const char* rootNoteHelp = "Set the sample\xe2\x80\x99s root note";
const juce::String title ("Root Note");
} // namespace

RootNoteButton::RootNoteButton (Engine& e, juce::Colour accentColour) :
    juce::Button ("Root Note"),
    engine (e),
    accent (accentColour),
    titleFont (getFont (33, false)),
    valueFont (getFont (30, false))
{
    // The listener stays registered when the owner calls referTo on the value, so changes of the
    // new source repaint too.
    value.addListener (this);
}

RootNoteButton::~RootNoteButton()
{
    value.removeListener (this);
}

juce::String RootNoteButton::getValueText() const
{
    if (!isEnabled())
        return "-";

    return keyboardNoteName (static_cast<int> (value.getValue()));
}

void RootNoteButton::resized()
{
    // Centres the two lines as one block, both with the title's left edge and width: a 60 px title
    // in a 100 px button puts both at x 20.
    const auto bounds = getLocalBounds().toFloat();
    const float total = titleFont.getHeight() + 2.0f + valueFont.getHeight();
    const float width = titleFont.getStringWidthFloat (title);
    const float x = bounds.getX() + (bounds.getWidth() - width) / 2.0f;
    const float y = bounds.getY() + (bounds.getHeight() - total) / 2.0f;
    titleArea = { x, y, width, titleFont.getHeight() };
    valueArea = { x, titleArea.getBottom() + 2.0f, width, valueFont.getHeight() };
}

void RootNoteButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const float f = alpha;

    // The highlight has no fade of its own: it shows only at exactly zero alpha and vanishes as
    // soon as a fade begins.
    if (f == 0.0f && highlighted)
    {
        g.setColour (accent.withAlpha (0.2f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }

    const bool over = isEnabled() && isMouseOver (true);
    auto titleColour = over ? accent : Palette::textDim.interpolatedWith (Palette::control, f);
    g.setColour (titleColour.interpolatedWith (Palette::control, f));
    g.setFont (titleFont);
    g.drawText (title, titleArea, juce::Justification::centredLeft, false);

    // A disabled value already has the colour the fade ends at, so alpha does not change it.
    g.setColour ((isEnabled() ? accent : Palette::control).interpolatedWith (Palette::control, f));
    g.setFont (valueFont);
    g.drawText (getValueText(), valueArea, juce::Justification::centredLeft, false);
}

void RootNoteButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);
    showHelpTextFor (*this, rootNoteHelp);
}

void RootNoteButton::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    hideHelpTextFor (*this, rootNoteHelp);
}
} // namespace brc
