#pragma once

#include "ui/toolkit/controls/ParamUiBridge.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class EditorInterface;
class ParamPopMenu;

/** prefix + "-" + name with the name's first character upper-cased ("Synth-Lfo1", "rate" gives
    "Synth-Lfo1-Rate"). Any thread. */
juce::String makeParamID (const juce::String& prefix, const juce::String& name);

/**
    An on/off switch, optionally bound to a boolean parameter: clicking writes 1 or 0 with
    source 1 as one undo step "Switch Clicked" and one host gesture, parameter changes (on the message thread only) move it without notification; the
    knob slides over 0.1 s. A missing or non-boolean parameter leaves it unbound. Right-click
    opens the parameter menu. Message thread only.
*/
class ToggleButtonSwitch : public juce::Button,
                           public AnimationTimer,
                           public FadingComp
{
public:
    ToggleButtonSwitch (Engine& engine, const juce::String& name, int style);
    ToggleButtonSwitch (Engine& engine, const juce::String& paramId, const juce::String& name, int style);
    ~ToggleButtonSwitch() override;

    bool isBound() const noexcept { return param != nullptr; }
    ParamPopMenu* getParamMenu() const noexcept { return menu.get(); }

    using juce::Button::clicked;
    void clicked() override;
    void buttonStateChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void advanceAnimation() override;
    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void onAlphaChanged() override { repaint(); }

    void setLabelText (const juce::String& caption) { captionText = caption; repaint(); }

    bool showCaption = true;
    juce::String captionText;
    juce::Colour trackOnColour { 0xff8ae2da };
    juce::Colour knobOnColour, knobOffColour, trackOffColour;
    int switchWidth = 40;
    std::string_view helpText;
    juce::Rectangle<float> captionArea, switchArea;
    Engine& engine;
    bool state = false;
    int style;
    AnimatedValue toggle;
    juce::Font font;

private:
    void setUp();
    void followToggleState();

    AudioParam* param = nullptr;
    std::unique_ptr<ParamUiBridge> bridge;
    std::unique_ptr<ParamPopMenu> menu;
    juce::String paramId;
};

/** A text button bound to an on/off parameter: a click is one undo step "Button Clicked";
    the parameter's changes (on the message thread only) set the toggle state. */
class ParamRoundedButton : public RoundedButton
{
public:
    ParamRoundedButton (Engine& engine, const juce::String& paramId, const juce::String& buttonText);
    ~ParamRoundedButton() override;

    bool isBound() const noexcept { return param != nullptr; }

    using juce::Button::clicked;
    void clicked() override;

    bool ignoreOwnChanges = true;

private:
    AudioParam* param;
    std::unique_ptr<ParamUiBridge> bridge;
};

/** An icon button bound to an on/off parameter; right-click opens the parameter menu. Clicks
    write the parameter without opening an undo step of their own. It shows its icon only: its
    button text stays empty (owners give it an icon with setIcon). */
class ParamIconToggle : public RoundedButton
{
public:
    ParamIconToggle (Engine& engine, const juce::String& paramId);
    ~ParamIconToggle() override;

    bool isBound() const noexcept { return param != nullptr; }
    ParamPopMenu* getParamMenu() const noexcept { return menu.get(); }

    using juce::Button::clicked;
    void clicked() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The toggle's own help text, shown after the button's (when each is set). */
    std::string_view toggleHelpText;

private:
    AudioParam* param;
    std::unique_ptr<ParamUiBridge> bridge;
    std::unique_ptr<ParamPopMenu> menu;
};

/**
    The toolkit's combo box: a wrapper component around a juce::ComboBox that shares its mouse
    events, carries a fade amount into the box's look (when the look is a fade mixin) and a help
    text. With a caption, the caption sits above the box (captionGap below it) and a press on the
    caption opens the list as a press on the box does. Message thread only.
*/
class ComboBox : public juce::Component,
                 public FadingComp
{
public:
    explicit ComboBox (Engine& engine);
    /** Takes over a ready box (null: a new empty one). */
    ComboBox (Engine& engine, std::unique_ptr<juce::ComboBox> box);
    ~ComboBox() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void onAlphaChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Sets the caption and lays the box out again. */
    void setCaption (const juce::String& newCaption);

    /** The caption's width in its font. */
    float getCaptionWidth (const juce::String& text) const;

    /** True while the pointer is over this component, its children or the box. */
    bool isPointerOver() const;

private:
    std::unique_ptr<juce::ComboBox> ownedBox;

public:
    juce::ComboBox& comboBox;
    Engine& engine;
    juce::String helpText;
    juce::String caption;
    juce::Font captionFont;
    int captionGap = 7;
    /** The box takes all the height under the caption instead of its font's height. */
    bool fillHeight = false;
    juce::Rectangle<float> captionArea, textArea;
};

/** A combo box bound to a choice parameter: the selection follows the parameter (the item
    nearest (items - 1) x the normalised value), a user choice writes it with source 1.
    With showCaption the caption (the parameter's short name unless caption is set) sits above
    the box; the layout style sets the gap under it (0: 2, 1: 8 with a 16-pixel taller box,
    2: 3, other: 0). */
class ParamComboBox : public ComboBox
{
public:
    ParamComboBox (Engine& engine, const juce::String& paramId, int layoutStyle = 0);
    ~ParamComboBox() override;

    bool isBound() const noexcept { return param != nullptr; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The text and arrow colour blended towards control by the fade amount. */
    void onAlphaChanged() override;

    /** The caption drawn: caption, else the parameter's short name. */
    juce::String getCaptionText() const;

    /** The square the caret after the caption is drawn in. */
    juce::Rectangle<float> getArrowArea() const;

    juce::Colour baseTextColour { 0xfff1f1f1 };
    bool showCaption = false;
    bool showArrow = false;
    int arrowSize = 8;
    const int layoutStyle;
    std::unique_ptr<brc::Drawable> arrowIcon;

private:
    void parameterChanged (float plainValue);

    AudioParam* param;
    std::unique_ptr<ParamUiBridge> bridge;
    MinimalComboBoxLAF look;
    bool updating = false;
};
} // namespace brc
