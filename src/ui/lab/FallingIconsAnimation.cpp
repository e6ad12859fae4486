/*
 * Animates a row of pre-rendered icons falling through a box, with fading messages in a strip
 * below it. The timer measures the real time since the last frame and passes it to step, which
 * moves the particles and the message phase and asks for a repaint; paint only draws the current
 * state. Particles refer to iconImages by index, so the images are rendered before respawnIcons
 * wherever both run. Icons and size may arrive in either order, because respawnIcons leaves the
 * row empty until it has both.
 */
#include "ui/lab/FallingIconsAnimation.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
FallingIconsAnimation::FallingIconsAnimation()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    particles.reserve (maxIcons);
}

FallingIconsAnimation::~FallingIconsAnimation() = default;

void FallingIconsAnimation::setIcons (std::vector<std::unique_ptr<juce::Drawable>> newIcons)
{
    icons = std::move (newIcons);
    renderIconImages();
    respawnIcons();
    repaint();
}

void FallingIconsAnimation::setMessages (std::vector<juce::String> newMessages)
{
    // Restarts the cycle at the first message's fade-in. An index of -1 marks an empty list and
    // keeps step and paint away from messages.
    messages = std::move (newMessages);
    messageIndex = messages.empty() ? -1 : 0;
    messagePhase = 0;
    phaseSeconds = 0.0f;
    repaint();
}

void FallingIconsAnimation::start()
{
    // Taking the time afresh keeps a stopped period from counting as elapsed. stop leaves
    // particles and message phase alone, so the animation goes on from where it was.
    lastFrameMs = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (60);
}

void FallingIconsAnimation::stop()
{
    stopTimer();
}

void FallingIconsAnimation::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = now - lastFrameMs;

    // An early tick returns without touching lastFrameMs, so its time is not lost but counted in
    // the next frame.
    if (elapsed < 14.666666666666668)
        return;

    lastFrameMs = now;
    step (static_cast<float> (elapsed * 0.001));
}

void FallingIconsAnimation::step (float seconds)
{
    // After a stall the icons move at most 0.06 * 140 = 8.4 pixels instead of leaping through the
    // box.
    const float dt = juce::jmin (3.0f / 50.0f, seconds);

    if (dt <= 0.0f)
        return;

    const float bottom = iconArea.getBottom();

    for (auto& p : particles)
    {
        p.y += dt * fallSpeed;

        if (p.y >= bottom)
        {
            // An icon that has left the box returns at the mirrored column. In a box from 0 to 500
            // a 40 wide icon has range 460, so x = 2 becomes 458 and the next pass brings it back
            // to 2. An icon wider than the box has range 0 and goes to the left edge.
            const int left = static_cast<int> (std::floor (iconArea.getX()));
            const int right = static_cast<int> (std::floor (iconArea.getRight()));
            const int range = juce::jmax (0, juce::jmax (0, right - left) - juce::roundToInt (p.width));
            const int rel = juce::jlimit (0, range, juce::roundToInt (p.x) - left);
            p.x = static_cast<float> (left + range - rel);
            // Re-entry begins fully above the box, up to 200 pixels higher, so that icons do not
            // come back in step.
            p.y = iconArea.getY() - p.height - random.nextFloat() * fadeHeight;
        }
    }

    if (messageIndex >= 0 && ! messages.empty())
    {
        phaseSeconds += dt;
        const bool several = messages.size() > 1;

        // Phases are 0 fade in, 1 hold, 2 fade out and 3 pause, about 3 s per message in total. A
        // single message stays in phase 1 for good.
        switch (messagePhase)
        {
            case 0:
                if (phaseSeconds >= messageFadeSeconds) { messagePhase = 1; phaseSeconds = 0.0f; }
                break;
            case 1:
                if (phaseSeconds >= messageHoldSeconds && several) { messagePhase = 2; phaseSeconds = 0.0f; }
                break;
            case 2:
                if (phaseSeconds >= messageFadeSeconds) { phaseSeconds = 0.0f; messagePhase = several ? 3 : 1; }
                break;
            default:
                if (phaseSeconds >= messagePauseSeconds)
                {
                    messagePhase = 0;
                    phaseSeconds = 0.0f;
                    messageIndex = (messageIndex + 1) % static_cast<int> (messages.size());
                }
                break;
        }
    }

    repaint();
}

void FallingIconsAnimation::respawnIcons()
{
    particles.clear();

    if (iconImages.empty() || iconArea.getWidth() <= 0.0f || iconArea.getHeight() <= 0.0f)
        return;

    // At most the first 12 images get a slot, each one once; the shuffle below then settles their
    // order from left to right.
    const int slots = juce::jmax (1, juce::jmin (maxIcons, static_cast<int> (iconImages.size())));
    std::vector<int> pool;

    for (int i = 0; i < slots; ++i)
        pool.push_back (i % static_cast<int> (iconImages.size()));

    for (int i = static_cast<int> (pool.size()) - 1; i >= 1; --i)
        std::swap (pool[(size_t) i], pool[(size_t) random.nextInt (i + 1)]);

    float x = iconArea.getX() + 2.0f;

    for (const int index : pool)
    {
        const auto w = static_cast<float> (iconImages[(size_t) index].getWidth());
        const auto h = static_cast<float> (iconImages[(size_t) index].getHeight());

        // The first icon that does not fit ends the row, even if a narrower one follows. With 60
        // wide icons in a box of 500, x runs 2, 74 ... 434 and seven fit.
        if (x + w > iconArea.getRight() - 2.0f)
            break;

        // The random start height spreads the arrivals: for a box 400 high and an icon of 60, y
        // lies between -460 and 0, up to 3.3 s of falling.
        particles.push_back ({ x, iconArea.getY() - random.nextFloat() * (iconArea.getHeight() + h), w, h, index });
        x += w + iconGap;
    }
}

void FallingIconsAnimation::renderIconImages()
{
    iconImages.clear();

    for (const auto& icon : icons)
    {
        // A null icon still gets a transparent 1 x 1 image, so that image indices match icon
        // indices.
        const auto bounds = icon != nullptr ? icon->getDrawableBounds() : juce::Rectangle<float>();
        juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (bounds.getWidth())),
                           juce::jmax (1, juce::roundToInt (bounds.getHeight())), true);

        if (icon != nullptr)
        {
            juce::Graphics g (image);
            // Shifts the drawing so that its top left corner lands on the image's origin;
            // otherwise artwork that starts elsewhere would be cut off.
            icon->draw (g, 1.0f, juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
        }

        iconImages.push_back (image);
    }
}

void FallingIconsAnimation::buildEdgeFade()
{
    if (iconArea.getWidth() <= 0.0f || iconArea.getHeight() <= 0.0f)
    {
        edgeFade = {};
        return;
    }

    const int w = juce::jmax (1, static_cast<int> (std::ceil (iconArea.getWidth())));
    const int h = juce::jmax (1, static_cast<int> (std::ceil (iconArea.getHeight())));
    // The fade is painted once per size and bakes in backgroundColour, so a colour changed later
    // reaches it only at the next resize. In a box less than 400 high the top and bottom fades
    // overlap.
    edgeFade = juce::Image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (edgeFade);
    const auto clear = backgroundColour.withAlpha (0.0f);
    const auto fw = static_cast<float> (w), fh = static_cast<float> (h);

    g.setGradientFill (juce::ColourGradient (backgroundColour, 0, 0, clear, 0, fadeHeight, false));
    g.fillRect (0.0f, 0.0f, fw, juce::jmin (fh, fadeHeight));
    g.setGradientFill (juce::ColourGradient (backgroundColour, 0, fh, clear, 0, fh - fadeHeight, false));
    g.fillRect (0.0f, juce::jmax (0.0f, fh - fadeHeight), fw, juce::jmin (fh, fadeHeight));
    g.setGradientFill (juce::ColourGradient (backgroundColour, 0, 0, clear, sideFadeWidth, 0, false));
    g.fillRect (0.0f, 0.0f, juce::jmin (fw, sideFadeWidth), fh);
    g.setGradientFill (juce::ColourGradient (backgroundColour, fw, 0, clear, fw - sideFadeWidth, 0, false));
    g.fillRect (juce::jmax (0.0f, fw - sideFadeWidth), 0.0f, juce::jmin (fw, sideFadeWidth), fh);
}

void FallingIconsAnimation::resized()
{
    // iconArea has to be set first, since both respawnIcons and buildEdgeFade read it. Each resize
    // therefore starts the fall anew, while the messages carry on.
    iconArea = getLocalBounds().toFloat().withHeight (juce::jmax (0.0f, static_cast<float> (getHeight()) - messageStripHeight));
    renderIconImages();
    respawnIcons();
    buildEdgeFade();
}

void FallingIconsAnimation::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.fillAll (backgroundColour);
    // Images are drawn with the context's current opacity, so a fully opaque colour is set before
    // them.
    g.setColour (juce::Colours::white);

    for (const auto& p : particles)
        g.drawImageTransformed (iconImages[(size_t) p.imageIndex], juce::AffineTransform::translation (p.x, p.y), false);

    if (edgeFade.isValid())
        g.drawImageAt (edgeFade, static_cast<int> (iconArea.getX()), static_cast<int> (iconArea.getY()));

    g.setColour (backgroundColour);
    g.fillRect (0, 0, getWidth(), 1);
    const int boxBottom = static_cast<int> (iconArea.getBottom());
    // Icons are drawn until their top edge passes the box, so they hang into the strip; the
    // background goes over them before the text is drawn.
    g.fillRect (0, boxBottom, getWidth(), getHeight() - boxBottom);

    if (messageIndex < 0 || messages.empty() || messagePhase == 3)
        return;

    const float ratio = juce::jmin (1.0f, phaseSeconds / juce::jmax (messageFadeSeconds, 0.001f));
    // At 0.1 s the opacity is 0.25 when fading in and 0.75 when fading out.
    const float opacity = messagePhase == 0 ? ratio : (messagePhase == 2 ? 1.0f - ratio : 1.0f);

    if (opacity <= 0.0f)
        return;

    g.setFont (getFont (23));
    g.setColour (Palette::textDim.withAlpha (opacity));
    const int strip = juce::jmin (getHeight(), juce::roundToInt (messageStripHeight));
    g.drawFittedText (messages[(size_t) messageIndex], getLocalBounds().removeFromBottom (strip), juce::Justification::centred, 1);
}
} // namespace brc
