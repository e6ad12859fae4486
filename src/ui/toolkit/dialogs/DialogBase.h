#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    The overlay base of every dialog: a component laid over the whole editor that dims what lies
    beneath and draws one rounded box in its centre, in which the dialog lays out its children.
    A press outside the box (the left and top edges count as inside) and Escape run onDismiss.

    Message thread only.
*/
class DialogBase : public juce::Component,
                   public juce::Timer
{
public:
    DialogBase();
    ~DialogBase() override;

    virtual float getDialogWidth() { return 500.0f; }
    virtual float getDialogHeight() = 0;
    virtual float getContentPadding() { return 48.0f; }

    /** Text style 22 at height 26. */
    virtual juce::Font getTitleFont();

    /** Places the box: getDialogWidth x getDialogHeight centred, moved down by verticalOffset. */
    void centreDialogBox();

    juce::Rectangle<float> getDialogBox() const noexcept { return box; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Escape runs onDismiss when it is set and is consumed; other keys are not. */
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override { repaint(); }

    /** Fades the dialog out over 100 ms with the desktop's animator (the usual onDismiss). */
    void fadeOut();

    std::function<void()> onDismiss;
    float verticalOffset = 0.0f;

protected:
    juce::Rectangle<float> box;
};
} // namespace brc
