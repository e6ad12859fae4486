#pragma once

#include "params/MacroMapping.h"
#include "ui/editor/macros/MacroSlider.h"
#include "ui/toolkit/controls/MoreButtons.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/popups/PopupComponentBetter.h"

#include <functional>
#include <memory>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The popup that edits one macro mapping, floating over its owner (the main window): a round
    badge with the macro's letter that closes it, the range slider bound to the mapping's range
    start and end, an invert toggle bound to its inverse flag and "Clear", which removes the
    mapping. A click outside it (except on the top bar's two macro dials) closes it; the global
    mouse watcher listens only while the popup is shown. Every way of closing runs onClose once
    (so the control that opened it ends its drop highlight). Without a mapping for the
    parameter the popup has no content row. Message thread only.
*/
class MacroConfigPopup : public PopupComponentBetter
{
public:
    MacroConfigPopup (Engine& engine, EditorInterface& editor, const juce::String& paramID, const juce::String& macroID,
                      std::function<void()> onClose, juce::Component* ownerComponent);
    ~MacroConfigPopup() override;

    /** Shows the popup at once and starts watching clicks outside it. */
    void open();

    /** Closes (faded or at once), stops watching clicks and runs onClose once. */
    void close (bool fade);

    void paint (juce::Graphics&) override;
    void resized() override;
    void popupHidden() override;

    /** The content row: slider, invert toggle (a rising ramp in the dim text colour, falling in
        the accent while inverted), "Clear". */
    class RangeRow : public juce::Component,
                     private juce::Value::Listener
    {
    public:
        RangeRow (Engine& engine, EditorInterface& editor, const juce::String& macroID, MacroMapping* mapping,
                  std::function<void()> closePopup);
        ~RangeRow() override;

        void resized() override;

        MacroMapping::Ptr mapping;
        juce::String macroID;
        MacroSlider slider;
        IconButtonWithHover invertToggle;
        RoundedButton clearButton;

    private:
        void valueChanged (juce::Value&) override { slider.placeThumbs(); }
        juce::Value inverse;
    };

    /** The letter badge; a cross while hovered. */
    class ExitButton : public AnimatedButton
    {
    public:
        ExitButton (Engine& engine, const juce::String& letter);
        void paintButton (juce::Graphics&, bool, bool) override;

        juce::Colour letterColour;
        std::unique_ptr<juce::Drawable> closeIcon; // the cross, in letterColour
    };

    Engine& engine;
    EditorInterface& editor;
    juce::String paramID;
    std::unique_ptr<RangeRow> rangeControl;
    ExitButton exitButton;
    std::function<void()> onClose;

private:
    struct Closer : juce::MouseListener
    {
        explicit Closer (MacroConfigPopup& p) : popup (p) {}
        void mouseDown (const juce::MouseEvent&) override;
        MacroConfigPopup& popup;
    };

    void setWatching (bool watch);

    Closer closer { *this };
    bool watching = false;
    bool closing = false;
};
} // namespace brc
