/*
 * Runs a delayed slide as a small state machine: requested alone means waiting, requested with
 * opening means sliding open or open, and neither means closing or closed. show and hide set these
 * flags and start the timer, and step does the rest.
 */
#include "ui/palette/KeyDrawerSlide.h"

namespace brc
{
void KeyDrawerSlide::show()
{
    if (requested)
        return;

    requested = true;
    waited = 0.0;

    if (! isTimerRunning())
        startAnimationTimer (60);
}

void KeyDrawerSlide::hide()
{
    requested = false;
    opening = false;

    if (amount > 0.0f && ! isTimerRunning())
        startAnimationTimer (60);
}

void KeyDrawerSlide::closeNow()
{
    requested = false;
    opening = false;
    stopTimer();

    if (amount != 0.0f)
    {
        amount = 0.0f;

        if (onChange)
            onChange();
    }
}

// A drawer still closing when show is called goes on closing through the delay. The step that ends
// the delay also moves the amount: 0.03 s adds 0.2.
void KeyDrawerSlide::step (double seconds)
{
    if (requested && ! opening)
    {
        waited += seconds;

        if (waited >= delaySeconds)
        {
            if (! canOpen || canOpen())
                opening = true;
            else
                requested = false;
        }
    }

    const float delta = static_cast<float> (seconds / slideSeconds);
    const float before = amount;
    amount = opening ? juce::jmin (1.0f, amount + delta) : juce::jmax (0.0f, amount - delta);

    const bool waiting = requested && ! opening;
    const bool resting = opening ? amount >= 1.0f : amount <= 0.0f;

    if (! waiting && resting)
        stopTimer();

    if (amount != before && onChange)
        onChange();
}
} // namespace brc
