/*
 * Holds two pages of the detection flow: one that waits for a dropped file and one that reports a
 * failed run. On the waiting page the drag callbacks start a timer that advances a single
 * highlight value, and the label colours, border and icon are all blended from that value. The
 * error page has no animation; it reads its text from the shared context on entry and returns to
 * the waiting page through the context's state callback. Both use the same helpers for labels and
 * icons, and both reserve the icon's place with an empty layout item.
 */
#include "ui/lab/ChordDetectionIdleState.h"

#include "core/Colours.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
void setUpCentredLabel (juce::Label& label, const juce::String& text, int style, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getFont (style));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, colour);
    // A minimum scale of 1 stops JUCE from squeezing the letters to fit, so a text that is too
    // wide has to wrap, and the layout must provide the height for it.
    label.setMinimumHorizontalScale (1.0f);
}

void drawIcon (juce::Graphics& g, juce::Drawable* icon, juce::Rectangle<float> bounds, juce::Colour colour)
{
    if (icon == nullptr)
        return;

    // Recolouring changes the stored drawable, so the black is restored after drawing. The waiting
    // page passes a different colour at each step of its fade, and each call relies on finding
    // black to replace.
    icon->replaceColour (juce::Colours::black, colour);
    icon->drawWithin (g, bounds, juce::RectanglePlacement::centred, 1.0f);
    icon->replaceColour (colour, juce::Colours::black);
}
} // namespace

ChordDetectionIdleState::ChordDetectionIdleState (Engine& e, ChordDetectionContext& c) :
    ChordDetectionState (e, c),
    helpButton (e, {}),
    icon (labicons::audioFile()),
    baseTextColour (Palette::text.withAlpha (0.7f))
{
    setUpCentredLabel (titleLabel, "Drop a file here", 20, baseTextColour);
    setUpCentredLabel (subtitleLabel, juce::String (juce::CharPointer_UTF8 ("Drop a sample here and we\xe2\x80\x99ll try to work out the chords for you.")), 23, baseTextColour);
    // With no border the text may use the label's whole width, which is the width that the wrap
    // test in resized compares against.
    subtitleLabel.setBorderSize ({});
    // Clicks on the texts fall through to the page behind them.
    titleLabel.setInterceptsMouseClicks (false, false);
    subtitleLabel.setInterceptsMouseClicks (false, false);

    helpButton.buttonStyle = 12;
    helpButton.pillShape = true;
    helpButton.onFillColour = baseTextColour;
    helpButton.offFillColour = Palette::text.withAlpha (0.1f);
    helpButton.onContentColour = Palette::text;
    helpButton.offContentColour = Palette::text;
    helpButton.setPadding (4.0f, 4.0f);
    const auto question = labicons::questionMark();
    helpButton.setIcon (question.get(), 0);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (subtitleLabel);
    addAndMakeVisible (helpButton);
}

ChordDetectionIdleState::~ChordDetectionIdleState() = default;

void ChordDetectionIdleState::onEnter()
{
    highlight.restart (true);
    stopTimer();
    updateColours();
    repaint();
}

bool ChordDetectionIdleState::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isInterestedInChordSourceFiles (files);
}

void ChordDetectionIdleState::fileDragEnter (const juce::StringArray&, int, int)
{
    highlight.restart (true);
    startAnimationTimer (50);
}

void ChordDetectionIdleState::fileDragExit (const juce::StringArray&)
{
    // Once a run has started, the highlight is left as it is instead of fading back to the idle
    // look.
    if (context.isProcessing)
        return;

    highlight.restart (false);
    startAnimationTimer (50);
}

void ChordDetectionIdleState::filesDropped (const juce::StringArray& files, int, int)
{
    startWithDroppedFiles (files);
}

void ChordDetectionIdleState::advanceAnimation()
{
    advance (static_cast<float> (deltaSeconds));
}

// Resting is checked again after the step, so the timer stops on the very tick that completes the
// fade. The colours are still updated afterwards, which lets the final value reach the screen.
void ChordDetectionIdleState::advance (float seconds)
{
    if (! highlight.isResting())
        highlight.advance (seconds);

    if (highlight.isResting())
        stopTimer();

    updateColours();
    repaint();
}

void ChordDetectionIdleState::updateColours()
{
    // Position 0 gives the dimmer base colour and position 1 the full text colour. The paint
    // method blends the icon in the same way, so texts and icon brighten together.
    const auto c = baseTextColour.interpolatedWith (Palette::text, highlight.position);
    titleLabel.setColour (juce::Label::textColourId, c);
    subtitleLabel.setColour (juce::Label::textColourId, c);
    helpButton.offFillColour = c.withAlpha (1.0f);
    helpButton.repaint();
}

void ChordDetectionIdleState::paint (juce::Graphics& g)
{
    // The two outlines cross-fade: at position 0 only the dashed one shows, at 1 only the solid
    // one, and in between both are drawn partly transparent.
    g.setColour (Palette::text.withAlpha (0.2f).interpolatedWith (juce::Colours::transparentBlack, highlight.position));
    g.strokePath (borderPath, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colours::transparentBlack.interpolatedWith (Palette::text, highlight.position));
    // A stroke is centred on its outline, so a width of 3 needs an inset of 1.5 to keep its outer
    // half inside the component.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 16.0f, 3.0f);

    drawIcon (g, icon.get(), iconBounds, baseTextColour.interpolatedWith (Palette::text, highlight.position));
}

void ChordDetectionIdleState::resized()
{
    // The dashes depend only on the size, so the path is built here once and merely stroked on
    // each paint.
    borderPath = buildDashedBorderPath (getLocalBounds().toFloat(), 16.0f, 2.0f, 20.0f);
    const float titleHeight = titleLabel.getFont().getHeight();

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    // An empty item that keeps the icon's place; it must stay first, because its bounds are
    // fetched from the front of the list after the layout.
    box.items.add (juce::FlexItem (132.0f, 132.0f).withAlignSelf (juce::FlexItem::AlignSelf::center).withMargin ({ 0, 0, 32, 0 }));
    box.items.add (juce::FlexItem (titleLabel).withHeight (titleHeight).withMargin ({ 0, 0, 24, 0 }));
    // The subtitle row is as tall as the title's font; a subtitle too wide for one line (the
    // default one on this page's 556 pixels) gets a second line rather than being cut.
    const auto subtitleFont = subtitleLabel.getFont();
    // The 24 is the 12 pixel inset on both sides, matching the reduced layout area below: on a
    // page 556 wide, a text wider than 532 wraps. With a subtitle font height of 17 the row then
    // becomes 34 + 2 = 36 high, unless the title is taller.
    const bool wraps = subtitleFont.getStringWidthFloat (subtitleLabel.getText()) > static_cast<float> (getWidth() - 24);
    box.items.add (juce::FlexItem (subtitleLabel).withHeight (wraps ? juce::jmax (titleHeight, std::ceil (2.0f * subtitleFont.getHeight()) + 2.0f) : titleHeight));
    box.performLayout (getLocalBounds().reduced (12).toFloat());
    iconBounds = box.items.getFirst().currentBounds;

    const auto corner = getLocalBounds().reduced (16);
    // On a page of 556 by 400 the inset corner is at 540, 384, so the button sits at x 510 and y
    // 356 and ends 14 pixels above the bottom edge.
    helpButton.setBounds (corner.getRight() - 30, corner.getBottom() - 30 + 2, 30, 30);
}

//==============================================================================
ChordDetectionFinishedErrorState::ChordDetectionFinishedErrorState (Engine& e, ChordDetectionContext& c) :
    ChordDetectionRetryState (e, c),
    tryAgainButton (e, "Try again"),
    errorIcon (labicons::crossCircle()),
    dropIcon (labicons::plusCircle())
{
    setUpCentredLabel (titleLabel, "An error happened", 20, Palette::text);
    setUpCentredLabel (messageLabel, defaultMessage(), 23, Palette::textDim);
    messageLabel.setBorderSize ({});

    tryAgainButton.setButtonText ("Try again");
    tryAgainButton.buttonStyle = 0;
    tryAgainButton.mainColour = Palette::accent;
    tryAgainButton.secondColour = Palette::background;
    tryAgainButton.pillShape = true;
    tryAgainButton.onClick = [this]
    {
        // The state callback may be unset, in which case the button does nothing.
        if (context.changeState != nullptr)
            context.changeState (ChordDetectionStateId::Idle, true);
    };

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageLabel);
    addAndMakeVisible (tryAgainButton);
}

ChordDetectionFinishedErrorState::~ChordDetectionFinishedErrorState() = default;

juce::String ChordDetectionFinishedErrorState::defaultMessage()
{
    return "No chords or notes were extracted from the audio file. Please try again.";
}

// A drag over the page can change the title and the hover flag, so both return to their starting
// values here. The message is chosen again as well, since each failed run leaves its own error
// text in the context.
void ChordDetectionFinishedErrorState::onEnter()
{
    titleLabel.setText ("An error happened", juce::dontSendNotification);
    // What the run said went wrong, when it said anything.
    messageLabel.setText (context.errorText.isNotEmpty() ? context.errorText : defaultMessage(), juce::dontSendNotification);
    isFileHovering = false;
    repaint();
}

void ChordDetectionFinishedErrorState::paint (juce::Graphics& g)
{
    drawIcon (g, isFileHovering ? dropIcon.get() : errorIcon.get(), iconBounds, Palette::text);
}

void ChordDetectionFinishedErrorState::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    // This item has no width of its own and is stretched across the page; the icon is centred when
    // it is drawn within these bounds.
    box.items.add (juce::FlexItem().withHeight (132.0f).withMargin ({ 0, 0, 24, 0 }));
    box.items.add (juce::FlexItem (titleLabel).withHeight (titleLabel.getFont().getHeight()).withMargin ({ 0, 0, 24, 0 }));
    // Two lines, so that a longer message wraps rather than being cut.
    box.items.add (juce::FlexItem (messageLabel).withHeight (std::ceil (2.0f * messageLabel.getFont().getHeight()) + 2.0f).withMargin ({ 0, 0, 24, 0 }));
    box.items.add (juce::FlexItem (tryAgainButton)
                       .withHeight (42.0f)
                       .withWidth (static_cast<float> (tryAgainButton.getIdealWidth()))
                       .withAlignSelf (juce::FlexItem::AlignSelf::center));
    box.performLayout (getLocalBounds().toFloat());
    iconBounds = box.items.getFirst().currentBounds;
}
} // namespace brc
