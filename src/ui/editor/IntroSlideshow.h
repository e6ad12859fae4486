#pragma once

#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace brc
{
class Engine;

/**
    The quick-start guide: three pictures with back and forward buttons, a counter and a close
    button over the whole main window. It asks to be closed by broadcasting "hide intro
    slideshow" (forward on the last slide, close, Escape or Return, a click outside its box).
    It reopens on the slide where it was closed.

    Message thread only.
*/
class IntroSlideshow : public juce::Component,
                       public juce::ActionBroadcaster
{
public:
    explicit IntroSlideshow (Engine& engine);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    void back();
    void forward();
    void close();

    int getIndex() const noexcept { return index; }
    juce::String getCounterText() const { return counter.getText(); }
    juce::Rectangle<float> getContentBox() const noexcept { return contentBox; }
    juce::Rectangle<float> getImageArea() const noexcept { return imageArea; }

    Engine& engine;
    std::vector<juce::Image> slides;
    RoundedButton backButton, forwardButton, closeButton;
    juce::Label counter;

private:
    void updateCounter();

    int index = 0;
    juce::Rectangle<float> contentBox, imageArea;
    std::unique_ptr<juce::Drawable> backIcon, forwardIcon, closeIcon;
};
} // namespace brc
