// The places in the editor shell that later parts of the editor fill: the macro page, the
// sound-design tabs, the keyboard's header and keys, and the full-window dialogs (the palette
// save dialog, the transformer dialog, the edit-sample dialog). Each is an
// empty component under its final name, so the shell's layout, page switching and dialog stack
// work with them as they will with the real ones.

#pragma once

#include "ui/toolkit/dialogs/DialogBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/** An empty page or area, named after what will go there. Paints nothing. */
class EmptyPlace : public juce::Component
{
public:
    explicit EmptyPlace (const juce::String& name);
};

/**
    A full-window dialog whose contents are still to come: the dimmed backdrop and the box, its
    name as the title, and one action string sent when it is dismissed (a click outside the box
    or Escape), the string its real form will send.

    Message thread only.
*/
class EmptyDialog : public DialogBase,
                    public juce::ActionBroadcaster
{
public:
    EmptyDialog (const juce::String& name, const juce::String& hideAction);

    float getDialogHeight() override { return 240.0f; }
    void resized() override { centreDialogBox(); }
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    const juce::String hideAction;
};
} // namespace brc
