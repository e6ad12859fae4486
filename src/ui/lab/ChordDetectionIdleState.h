#pragma once

#include "ui/lab/ChordDetectionState.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
/** The detection page waiting for a file: a dashed drop area that brightens (solid outline,
    brighter texts and icon, over 0.1 s) while a file is dragged over it. A drop starts the
    detection of the first file. Message thread only. */
class ChordDetectionIdleState : public ChordDetectionState,
                                public juce::FileDragAndDropTarget,
                                private AnimationTimer
{
public:
    ChordDetectionIdleState (Engine& engine, ChordDetectionContext& context);
    ~ChordDetectionIdleState() override;

    void onEnter() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** One animation tick of that many seconds (the timer passes the time since the last). */
    void advance (float seconds);

    float getHighlight() const noexcept { return highlight.position; }
    bool isHighlightRunning() const { return isTimerRunning(); }
    juce::Rectangle<float> getIconBounds() const noexcept { return iconBounds; }

    juce::Label titleLabel, subtitleLabel;
    RoundedButton helpButton;

private:
    void advanceAnimation() override;
    void updateColours();

    std::unique_ptr<juce::Drawable> icon;
    juce::Path borderPath;
    juce::Rectangle<float> iconBounds;
    AnimatedValue highlight { 0.0f, false, 0, 0.1f };
    const juce::Colour baseTextColour;
};

/** The detection page after a run found nothing or failed: it says what the run reported (a
    fixed text when it reported nothing). A drag over it offers to try again (title "Try
    again", a plus icon); a drop or "Try again" starts over. Message thread only. */
class ChordDetectionFinishedErrorState : public ChordDetectionRetryState
{
public:
    ChordDetectionFinishedErrorState (Engine& engine, ChordDetectionContext& context);
    ~ChordDetectionFinishedErrorState() override;

    void onEnter() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isHovering() const noexcept { return isFileHovering; }

    /** The message when the run gave no reason. */
    static juce::String defaultMessage();

    juce::Label messageLabel;
    RoundedButton tryAgainButton;

private:
    std::unique_ptr<juce::Drawable> errorIcon, dropIcon;
    juce::Rectangle<float> iconBounds;
};
} // namespace brc
