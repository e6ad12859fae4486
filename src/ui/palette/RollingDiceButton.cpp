/*
 * Tumbles a button when it is clicked, and offers a popup of three switches backed by stored
 * settings. A click puts the roll value at 0 and starts the timer; advanceAnimation raises it to 1
 * tick by tick, derives the turn and hop from it, and advances the hover and toggle fades on the
 * same ticks. The popup reads the settings while it is built and writes one back on each switch
 * click.
 */
#include "ui/palette/RollingDiceButton.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
RollingDiceButton::RollingDiceButton (Engine& e, const juce::String& name) :
    RoundedButton (e, name)
{
}

void RollingDiceButton::clicked()
{
    RoundedButton::clicked();
    roll = 0.0f;
    startAnimationTimer (60);
}

void RollingDiceButton::advanceAnimation()
{
    if (roll < 1.0f)
    {
        // The angle's slope at roll value v is 900 x (1 - v) degrees, which makes 40 / rest the
        // largest step allowed. From 0 that is about 0.044, so a half-second stall turns the
        // button some 39 degrees; the slope only falls, which keeps the real turn below 40.
        const float rest = (1.0f - roll) * 900.0f;
        const double cap = rest > 0.0f ? 40.0 / rest : 1.0;
        roll = juce::jmin (1.0f, roll + static_cast<float> (juce::jmin (cap, deltaSeconds)));

        if (roll < 1.0f)
        {
            const float v = roll;
            float hop = 0.0f;

            if (v < 0.3f)
            {
                const float t = v / 0.3f;
                // A parabola, negative because y grows downwards: -1 at v = 0.15, then -0.58 at v
                // = 0.4 for the second hop. On a 40 px high button they lift it 12 and about 7 px.
                hop = -4.0f * t * (1.0f - t);
            }
            else if (v < 0.5f)
            {
                const float f = (v - 0.3f) / 0.2f;
                hop = -0.58f * 4.0f * f * (1.0f - f);
            }

            // JUCE applies the transform in the parent's coordinates, hence getBounds for the
            // pivot. Translating after the rotation keeps the hop vertical at any angle.
            const auto centre = getBounds().toFloat().getCentre();
            setTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angleForRoll (v)), centre.x, centre.y)
                              .translated (0.0f, hop * 0.3f * static_cast<float> (getHeight())));
        }
        else
        {
            setTransform ({});
        }
    }

    if (!hover.isResting())
        hover.advance (deltaSeconds);

    if (!toggle.isResting())
        toggle.advance (deltaSeconds);

    // The timer is shared, so it may stop only once both fades and the roll have finished.
    if (hover.isResting() && toggle.isResting() && roll >= 1.0f)
        stopTimer();

    repaint();

    if (roll < 1.0f && !isTimerRunning())
        startTimerHz (60);
}

//==============================================================================
RandomizeOptionsPopup::RandomizeOptionsPopup (Engine& e) :
    engine (e),
    chords (e, "Chords", 1),
    sounds (e, "Sounds", 1),
    effects (e, "FXs", 1)
{
    chords.helpText = "Randomize chords";
    sounds.helpText = "Randomize sound engines";
    effects.helpText = "Randomize effects";
    wireToggle (chords, PropertyStorage::randomizeChords);
    wireToggle (sounds, PropertyStorage::randomizeSounds);
    wireToggle (effects, PropertyStorage::randomizeEffects);
    setSize (172, 290);
}

void RandomizeOptionsPopup::wireToggle (ToggleButtonSwitch& toggle, int settingKey)
{
    toggle.trackOnColour = Palette::accent;
    // Set without a notification, so opening the popup writes nothing back; a setting not stored
    // yet reads as on.
    toggle.setToggleState (static_cast<bool> (engine.getPropertyStorage().getValue (settingKey, true)), juce::dontSendNotification);
    toggle.onClick = [this, &toggle, settingKey] { engine.getPropertyStorage().setValue (settingKey, toggle.getToggleState()); };
    addAndMakeVisible (toggle);
}

void RandomizeOptionsPopup::showUnder (Engine& engine, juce::Component& diceButton, juce::Component& mainWindow)
{
    auto popup = std::make_unique<RandomizeOptionsPopup> (engine);
    const auto area = mainWindow.getLocalArea (&diceButton, diceButton.getLocalBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), area, &mainWindow);
    // Leaves only the space below the dice for the box: with the dice ending at y 50, the usable
    // area starts at 50.
    box.updatePosition (area, mainWindow.getLocalBounds().withTop (area.getBottom()));
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
}

void RandomizeOptionsPopup::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    const int h = getHeight();
    const int top = juce::jmin (h, 24);
    g.setColour (Palette::text);
    g.setFont (getFont (24, false));
    g.drawText ("Randomize", juce::Rectangle<int> (32, top, juce::jmax (0, getWidth() - 64), juce::jmin (h - top, 40)),
                juce::Justification::centredLeft, true);
}

void RandomizeOptionsPopup::resized()
{
    const int w = juce::jmax (0, getWidth() - 64);
    int y = juce::jmin (getHeight(), 76);

    for (auto* toggle : { &chords, &sounds, &effects })
    {
        // At 290 px high the rows start at 76, 142 and 208. In a shorter popup the last rows
        // shrink to zero height, never below it.
        const int height = juce::jmin (50, getHeight() - y);
        toggle->setBounds (32, y, w, height);
        y = juce::jmin (getHeight(), y + height + 16);
    }
}
} // namespace brc
