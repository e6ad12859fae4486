#pragma once

#include "core/Message.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamUiBridge.h"
#include "ui/toolkit/controls/ValueLabels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string_view>

namespace brc
{
class Engine;
class EditorInterface;
class MacroDot;
class ParamPopMenu;

/** Style numbers of the parameter knobs and number sliders. */
using Style = int;

template <typename ComponentType>
class ParamControl;

/**
    The base of every parameter-bound slider and knob. It binds a juce::Slider to one parameter
    found by id: the slider takes the parameter's range and default (double-click and Alt-click
    return to it), user changes become undoable parameter writes with source 1 inside one undo
    transaction and one host gesture per drag, and changes made elsewhere move the slider without
    notification, on the message thread only (ParamUiBridge hands changes from other threads
    over and coalesces them). A control ignores only its own writes: a second control on the
    same parameter follows the first.

    Companions: a value label shown on hover (typing writes the value), a macro dot laid over
    the editor's main window, a help text for the editor's help bar, a right-click parameter
    menu, and the macro drop target: corner brackets while a macro drag is over the control
    (drawn by the kind's paint, or by the main window's overlay for number sliders), and a drop
    that makes a new mapping opens the mapping popup at the control's dot.

    A control built for an id that no parameter has is unbound: it draws and lays out, and every
    path (drag, typed value, menu, drop, macro message) does nothing.

    Message thread only.
*/
template <>
class ParamControl<juce::Slider> : public juce::Slider,
                                   public FadingCompContainer,
                                   public MessageListener,
                                   public MacroDropTarget,
                                   protected juce::Slider::Listener
{
public:
    ParamControl (Engine& engine, EditorInterface& editor, const juce::String& paramId, const juce::Colour& accent);
    ~ParamControl() override;

    bool isBound() const noexcept { return param != nullptr; }
    AudioParam* getParam() const noexcept { return param; }

    /** True while a mouse button is down on the control or a child, the pointer is over the
        value label, or the label's editor is open: mouse exit then keeps the label, dot and help
        text, and the knob's track and caption light. */
    virtual bool isHoveredOrEditing() const;

    /** Runs after every parameter-driven move (and after user moves, for kinds that show a
        marker). */
    virtual void valueUpdatedFromParameter() {}

    void setLabelText (const juce::String& text);
    void setMacroDotPlacement (int anchor, int offset);
    void positionMacroDot();
    void showParamPopMenu();

    /** The caption: nameOverride, else the short name of the parameter. */
    juce::String getCaption() const;

    /** The colour blended towards control by the fade amount. */
    juce::Colour blended (juce::Colour c) const { return fade (c); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void onAlphaChanged() override;
    void messageReceived (const Message&) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return macroTargetEnabled && isBound(); }

    /** Places the dot at the control first: a new mapping's popup opens from it. */
    void itemDropped (const SourceDetails&) override;

    ParamPopMenu* getParamMenu() const noexcept { return popupMenu.get(); }
    MacroDot* getMacroDot() const noexcept { return ownDot.get(); }

    std::function<void (bool)> onHoverChanged;
    std::string_view helpText;
    bool updatingFromParameter = false;
    juce::String nameOverride;
    bool hideName = false;
    bool macroTargetEnabled = true;
    bool showValueLabelOnHover = true;
    bool ignoreUiEcho = true;
    bool compactFonts = false;
    juce::MouseCursor enabledCursor { juce::MouseCursor::PointingHandCursor };
    ParamValueLabel valueLabel;
    int dotAnchor = 1;
    int dotOffset = 0;
    juce::Colour accent;
    juce::Rectangle<float> nameBounds;

protected:
    /** The kinds' slider listener: forwards user changes; undo transaction and gesture per drag. */
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** The undo transaction name of the kind's drags. */
    virtual juce::String getDragTransactionName() const { return "Param Slider Drag"; }

    /** What the kind does before forwarding a user change (ParamSlider moves its handle). */
    virtual void beforeForwardingUserChange() {}

    /** Where the control's macro dot is centred, in the control's coordinates: by default its
        top-left (dotAnchor 0) or top-right corner (1), moved by dotOffset. */
    virtual juce::Point<int> getMacroDotAnchor() const;

    /** A parameter change reached the control on the message thread: moves the slider without
        notification. Kinds that show the value elsewhere too call this first. */
    virtual void parameterChanged (float plainValue, int source);

private:
    AudioParam* param;
    std::unique_ptr<ParamUiBridge> bridge;
    std::unique_ptr<MacroDot> ownDot; // also the drop target's macroDot
    std::unique_ptr<ParamPopMenu> popupMenu;
    bool registeredWithMacros = false;
};

using ParamControlBase = ParamControl<juce::Slider>;
} // namespace brc
