#pragma once

#include "ui/editor/macros/ParamRow.h"
#include "ui/toolkit/controls/ValueLabels.h"
#include "ui/toolkit/popups/MacroDot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace brc
{
class AudioParam;
class EditorInterface;
class Engine;

/**
    A small rounded panel shown beside a control while the pointer is over it: it fades in on
    show and out 300 ms after the pointer leaves (returning in time keeps it). It is placed by
    placeAround on the side with the most room among its placement flags (1 above, 2 below,
    4 left, 8 right). Shown inside its host parent, or on the desktop without one.

    Message thread only.
*/
class PopupComponent : public juce::Component,
                       protected juce::Timer
{
public:
    /** Without a host parent the popup lives on the desktop; a reference component (usually the
        control it belongs to) then gives it the editor's zoom. */
    explicit PopupComponent (juce::Component* hostParent, juce::Component* referenceComponent = nullptr);
    ~PopupComponent() override;

    virtual juce::Point<int> getContentSize() = 0;
    virtual void paintContent (juce::Graphics&, int width, int height) = 0;

    void positionNextTo (juce::Component& target, int gap);
    void placeAround (juce::Rectangle<int> target, int gap);

    void show();
    bool isShown() const noexcept { return shown; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void()> onShow, onHide;
    int fadeMs = 100;
    int hideDelayMs = 300;
    int placement = 15;
    juce::Component* hostParent;
    juce::Rectangle<int> bodyArea;

protected:
    void timerCallback() override;

    /** After a value editor closed: hides after the delay unless the pointer is over the popup. */
    void hideLaterUnlessHovered();

    bool shown = false;
};

/** A popup holding one editable value label of a parameter, bound through juce's parameter
    attachment (68 x 32). It stays while the value is being typed; closing the editor with the
    pointer away from the bubble hides it after the hide delay. */
class PopupValueLabel : public PopupComponent,
                        private juce::Label::Listener
{
public:
    PopupValueLabel (Engine& engine, const juce::String& parameterId, juce::Component* hostParent);
    ~PopupValueLabel() override;

    juce::Point<int> getContentSize() override { return { 68, 32 }; }
    void paintContent (juce::Graphics&, int, int) override {}
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Label label;
    std::unique_ptr<LabelParameterAttachment> attachment;

private:
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
};

/**
    A popup listing several parameters, one ParamRow each (caption on the left, the editable
    value on the right), every row a macro drop target with its own macro dot. The dots live in
    the list's coordinates, left of their rows; the list keeps itself shown while the pointer is
    over a row or a dot. Rows are stacked from the top, right-aligned, at most preferredWidth - 12
    px wide.

    Message thread only.
*/
class PopupParamList : public PopupComponent,
                       private juce::Label::Listener
{
public:
    /** colour: the rows' caption colour. */
    PopupParamList (Engine& engine, EditorInterface& editor, juce::Component* hostParent, juce::Colour colour);
    ~PopupParamList() override;

    /** Appends a row for param (may be null: the row then only shows its caption and takes no
        drops) with its macro dot, and lays the list out again. An empty caption shows the
        parameter's short name. Allocates. */
    ParamRow& addParam (AudioParam* param, const juce::String& caption);

    /** Refreshes the rows' macro letters in order; true at the first row that has one (the rows
        after it are not refreshed). */
    bool refreshMacroDots();

    /** The preferred size, 20 px wider when a row shows a macro letter (room for its dot);
        refreshes the letters. */
    juce::Point<int> getContentSize() override;
    void paintContent (juce::Graphics&, int, int) override {}
    void resized() override;
    void mouseExit (const juce::MouseEvent&) override;

    std::vector<std::unique_ptr<ParamRow>> rows;
    int preferredWidth = 200;
    int preferredHeight = 12;

private:
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    Engine& engine;
    EditorInterface& editor;
    juce::Colour colour;
};
} // namespace brc
