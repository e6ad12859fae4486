/*
 * Draws a toggle button as a framed name with a caret that turns as the toggle position moves from
 * 0 to 1. The text and caret areas are derived from the current size, while the colours are mixed
 * on each paint from the hover position and the fade. The caret drawable keeps one resting tint
 * between paints, which the constructor sets and paintButton relies on.
 */
#include "ui/sampler/ItemsBrowserButton.h"

#include "core/Colours.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
juce::String removeAudioFileExtension (const juce::String& name)
{
    // Only the last dot counts: "Kick.v2.wav" becomes "Kick.v2", while "Kick.v2" stays whole
    // because "v2" is not a listed extension.
    const int dot = name.lastIndexOfChar ('.');
    if (dot < 0)
        return name;

    const auto ext = name.substring (dot + 1).toLowerCase();
    if (ext == "wav" || ext == "aiff" || ext == "aif" || ext == "mp3" || ext == "flac")
        return name.substring (0, dot);

    return name;
}

ItemsBrowserButton::ItemsBrowserButton (Engine& engineToUse, const juce::Colour& accentColour)
    : AnimatedButton (engineToUse, {}),
      accent (accentColour),
      font (getFont (23)),
      caret (SamplerIcons::create (SamplerIcons::Icon::chevronDown, 12.0f))
{
    caret->replaceColour (juce::Colours::black, Palette::textDim);
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
    toggle.snap (getToggleState());
}

ItemsBrowserButton::~ItemsBrowserButton() = default;

float ItemsBrowserButton::caretAngle() const
{
    const float t = juce::jlimit (0.0f, 1.0f, toggle.position);
    // Eases in and out: a position of 0.25 gives 0.156 of the half turn, about 28 degrees. The
    // clamp matters because the curve bends back beyond 1; at 1.2 it would yield 0.864.
    return t * t * (3.0f - 2.0f * t) * juce::MathConstants<float>::pi;
}

juce::Rectangle<float> ItemsBrowserButton::textArea() const
{
    const float inner = (float) juce::jmax (0, getWidth() - 32);
    return { 16.0f, 16.0f, juce::jmax (0.0f, inner - 16.0f), (float) juce::jmax (0, getHeight() - 32) };
}

juce::Rectangle<float> ItemsBrowserButton::caretArea() const
{
    const float inner = (float) juce::jmax (0, getWidth() - 32);
    // At a width of 200 the caret covers 172 to 184 and the text 16 to 168, so a long name is cut
    // off 4 pixels before the caret.
    return { 16.0f + inner - 12.0f, 17.0f, 12.0f, (float) juce::jmax (0, getHeight() - 32) };
}

void ItemsBrowserButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::background);
    g.fillRoundedRectangle (bounds, 16.0f);

    const auto border = Palette::panel.interpolatedWith (accent, juce::jlimit (0.0f, 1.0f, hover.position))
                            .interpolatedWith (Palette::control, alpha);
    g.setColour (border);
    g.drawRoundedRectangle (bounds.reduced (1.0f), 16.0f, 2.0f);

    const auto textColour = accent.interpolatedWith (Palette::control, alpha);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (removeAudioFileExtension (getButtonText()), textArea(), juce::Justification::centredLeft, true);

    // The caret is recoloured from the colour it has now, so every repaint keeps one tint.
    caret->replaceColour (Palette::textDim, textColour);
    const auto area = caretArea();
    // A button no taller than 32 pixels leaves the area without height, and there is nothing to
    // fit the caret into.
    if (! area.isEmpty())
    {
        auto placed = caret->getDrawableBounds();
        const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (placed, area);
        // The rotation comes first, about the centre in the drawable's own coordinates; fitting
        // then scales and moves the turned shape, so the caret spins in place.
        caret->draw (g, 1.0f, juce::AffineTransform::rotation (caretAngle(), placed.getCentreX(), placed.getCentreY()).followedBy (transform));
    }
    // Puts the resting tint back, because the next paint searches for exactly that colour and
    // would otherwise find nothing to replace.
    caret->replaceColour (textColour, Palette::textDim);
}

void ItemsBrowserButton::valueChanged (juce::Value& v)
{
    const bool wasFirst = firstChange;
    AnimatedButton::valueChanged (v);

    if (wasFirst)
    {
        // The base applies the first change at once; this button turns its caret anyway.
        firstChange = false;
        // This test looks at the state the base call left behind, so it has to follow that call. A
        // toggle that is already moving is not restarted.
        if (toggle.isResting())
        {
            toggle.restart (getToggleState());
            startAnimationTimer (200);
        }
    }
}
} // namespace brc
