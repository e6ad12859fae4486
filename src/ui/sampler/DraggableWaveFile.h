#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    The top bar's "Drag File" pill: an audio-file icon, the words and a close button. Dragging it
    starts an operating-system drag of its file (once per gesture, only when the file exists), so
    a recording can be dropped into a host's track or a file manager. The close button hides it;
    the owner assigns the file and shows it.

    Message thread only.
*/
class DraggableWaveFile : public juce::Component,
                          public juce::DragAndDropContainer
{
public:
    DraggableWaveFile();
    ~DraggableWaveFile() override;

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::File file;
    bool dragging = false;
    juce::Colour fillColour;

    /** Starts the external drag of the paths; the operating system's drag unless replaced (tests). */
    std::function<void (const juce::StringArray&)> startExternalDrag;

    std::unique_ptr<juce::Drawable> icon;
    juce::DrawableButton closeButton { "close btn", juce::DrawableButton::ImageRaw };
};
} // namespace brc
