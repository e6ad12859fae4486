/*
 * Paints the invitation to load a sample and connects the button to a sample browser. The
 * constructor makes that connection only when it is given an editor; otherwise browser stays null
 * and no click handler is set here. paint() and resized() both measure from the vertical middle,
 * so moving the text or the button means checking the other.
 */
#include "ui/sampler/SampleEmptyState.h"

#include "core/Colours.h"
#include "ui/sampler/SampleFormats.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
SampleEmptyState::SampleEmptyState (Engine& engineToUse, SamplerInterface& samplerToUse, EditorInterface* editorToUse, juce::Colour accent)
    : browseButton (engineToUse, accent), engine (engineToUse), sampler (samplerToUse), editor (editorToUse), colour (accent)
{
    browseButton.setButtonText ("(Choose a Sample)");
    if (editor != nullptr)
    {
        browser = std::make_unique<SampleBrowserLauncher> (engine, *editor, sampler, colour, browseButton);
        browseButton.onClick = [this] {
            // Picks the first folder only on the click that opens the popup; toggle() then shows
            // or hides it.
            if (! browser->popup.isShown())
                browser->popup.showFirstFolder();
            browser->toggle();
        };
    }
    addAndMakeVisible (browseButton);
    addFadingComp (&browseButton);
}

juce::String SampleEmptyState::getSubtitle() const
{
    return "Drop your sample here (" + SampleFormats::listOf (SampleFormats::dropExtensions()) + "), or choose one from the dropdown.";
}

void SampleEmptyState::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // An alpha of 0 gives the full accent, 1 the control colour at 60 % opacity.
    const auto c = colour.interpolatedWith (Palette::control.withAlpha (0.6f), alpha);
    // The centred block is 160 px high: 28 for the icon, 15 of space and at most 117 for both
    // texts.
    const float top = b.getY() + (b.getHeight() - 160.0f) / 2.0f;

    // The sample icon: a small waveform in a 28 px square.
    const auto iconBox = juce::Rectangle<float> (28.0f, 28.0f).withCentre ({ b.getCentreX(), top + 14.0f });
    juce::Path wave;
    const float heights[] = { 0.3f, 0.7f, 1.0f, 0.55f, 0.85f, 0.4f };

    for (int i = 0; i < 6; ++i)
    {
        const float x = iconBox.getX() + 3.0f + (float) i * 4.4f;
        const float h = heights[i] * iconBox.getHeight() * 0.8f;
        wave.addRoundedRectangle (x, iconBox.getCentreY() - h / 2.0f, 2.2f, h, 1.1f);
    }

    g.setColour (c);
    g.fillPath (wave);

    const auto titleFont = getFont (6);
    const float h1 = std::min (117.0f, titleFont.getHeight());
    const float titleTop = top + 28.0f + 15.0f;
    g.setFont (titleFont);
    g.drawText (getTitle(), juce::Rectangle<float> (b.getX(), titleTop, b.getWidth(), h1), juce::Justification::centred, false);

    const auto subFont = getFont (14);
    // The title takes its height first, so neither the gap nor the subtitle's height can go
    // negative: a 117 px title leaves 0 for both.
    const float gap = std::min (117.0f - h1, 10.0f);
    g.setColour (Palette::textDim.interpolatedWith (Palette::control.withAlpha (0.6f), alpha));
    g.setFont (subFont);
    g.drawText (getSubtitle(), juce::Rectangle<float> (b.getX(), titleTop + h1 + gap, b.getWidth(), std::min (117.0f - h1 - gap, subFont.getHeight())),
                juce::Justification::centred, false);
}

void SampleEmptyState::resized()
{
    // Centres the button 56 px below the middle: at a height of 400 it spans 230 to 282.
    browseButton.setBounds ((getWidth() - 300) / 2, getHeight() / 2 - 26 + 56, 300, 52);
}
} // namespace brc
