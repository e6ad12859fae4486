#pragma once

#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brc
{
class Engine;

/**
    The pill-shaped, single-line field in which a chord progression is typed, with a round
    clear button at its right end that shows while there is text. onTextChange runs after every
    change of the text: typed, cleared with the button (at once, and again when the field's own
    change notice arrives), or set with a notification. Message thread only.
*/
class ChordTextEditor : public juce::Component
{
public:
    explicit ChordTextEditor (Engine& engine);
    ~ChordTextEditor() override;

    /** Sets the text (announced through onTextChange later when sendNotification is true) and
        shows the clear button exactly when the text is not empty. */
    void setText (const juce::String& text, bool sendNotification);
    juce::String getText() const { return textEditor.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void()> onTextChange;
    juce::TextEditor textEditor;
    std::unique_ptr<RoundedButton> clearButton;

private:
    void textChanged();
    void clear();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordTextEditor)
};

/**
    A wrapping row of toggle buttons, one per voicing style, at most one of them selected.
    A click on a button selects it (onStyleSelected with its index) or, when it was selected,
    deselects it (onStyleSelected with -1); setSelectedIndex and clearSelection never report.
    Entering a button reports its index (onStyleHovered); leaving all of them reports the end
    of hovering 150 ms later (onStyleHoverEnded), so moving straight from one button to the
    next reports no end in between. With a help text the editor's help bar shows it while the
    pointer is over the row. Message thread only.
*/
class StyleButtonsPanel : public juce::Component
{
public:
    static constexpr int buttonHeight = 28;
    static constexpr int gap = 12;
    static constexpr int minimumButtonWidth = 60;

    StyleButtonsPanel (Engine& engine, const std::vector<juce::String>& styles);
    ~StyleButtonsPanel() override;

    /** Rebuilds the buttons; nothing selected or hovered afterwards. */
    void setStyles (const std::vector<juce::String>& styles);

    /** The height the buttons need when laid out in that width (0 without buttons). */
    int getRequiredHeight (int width);

    void setSelectedIndex (int index);
    void clearSelection();
    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getHoveredIndex() const noexcept { return hoveredIndex; }
    int getNumButtons() const noexcept { return static_cast<int> (buttons.size()); }
    RoundedButton* getButton (int index) const;

    /** The name's width in text style 23 plus 32, at least 60 pixels. */
    static int buttonWidthFor (const juce::String& name);

    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::String helpText;
    std::function<void (int)> onStyleSelected;
    std::function<void (int)> onStyleHovered;
    std::function<void()> onStyleHoverEnded;

    /** Whether the pointer is over the row or one of its buttons; tests replace it. */
    std::function<bool()> isPointerOverRow;
    std::function<bool()> isPointerOverAnyButton;

private:
    int layoutButtons (int width, bool apply);
    void selectStyle (int index);
    int indexOf (const juce::Component* component) const;

    Engine& engine;
    std::vector<std::unique_ptr<RoundedButton>> buttons;
    std::vector<juce::String> styles;
    int selectedIndex = -1;
    int hoveredIndex = -1;
    bool helpShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleButtonsPanel)
};
} // namespace brc
