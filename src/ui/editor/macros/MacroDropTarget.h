#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;
class EditorInterface;
class MacroDot;
class MacroConfigPopup;

/**
    The mixin of every control that accepts a macro dragged from a macro handle. While a macro
    drag is over it the control is highlighted (corner brackets in the pack colour, drawn by the
    control itself or, with highlightOnEditorOverlay, by the main window's overlay). A drop maps
    the macro to paramID through the engine's macro manager; a new mapping opens the mapping
    popup at the target's macro dot (placed by its owner beforehand), and the target stays
    highlighted until that popup closes.

    The class deriving from this mixin must also be a juce::Component (found by dynamic cast;
    without one, the highlight is never repainted). Message thread only.
*/
class MacroDropTarget : public juce::DragAndDropTarget
{
public:
    MacroDropTarget (Engine& engine, EditorInterface& editor, const juce::String& paramID);
    ~MacroDropTarget() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    /** The area the main window's overlay frames, in relativeTo's coordinates: empty unless a
        kind says otherwise (only kinds with highlightOnEditorOverlay need one). */
    virtual juce::Rectangle<int> getDropHighlightArea (juce::Component* relativeTo);

    /** Corner brackets 2 px thick with arms armLength px long inside area, in the pack colour,
        while highlighted; nothing otherwise or for an empty area. Does not allocate. */
    void paintDropHighlight (juce::Graphics& g, juce::Rectangle<int> area, int armLength) const;
    void paintDropHighlight (juce::Graphics& g, juce::Rectangle<int> area) const { paintDropHighlight (g, area, 10); }

    /** The current pack colour as drawn (`PackColours::main`): the accent when the preset has no
        pack or the pack's colour is fully transparent (it would hide dots, dials, brackets and the
        navigation's icons), lifted where it would not stand out from the window. Message thread;
        waits for the colour's short mutex. */
    static juce::Colour packColourOrAccent (const Engine& engine);

    /** The secondary colour as drawn on tracks and range bars (`PackColours::secondary`). */
    static juce::Colour packSecondaryColourOrAccent (const Engine& engine);

    /** Ends the highlight (repaint, or clears the overlay). */
    void endHighlight();

    bool highlightOnEditorOverlay = false;
    Engine& engine;
    EditorInterface& editor;
    juce::String paramID;
    bool highlighted = false;
    MacroDot* macroDot = nullptr;

    /** The mapping popup last opened at the target's macro dot (null before, or without a dot). */
    MacroConfigPopup* getMappingPopup() const noexcept;

private:
    /** Sets highlighted and shows it: a repaint, or the main window's overlay set or cleared. */
    void setHighlighted (bool shouldBeHighlighted);

    /** A drop made a new mapping: the dot is shown at once (the popup is placed from it), opens
        the mapping popup, and is hidden again at once. True when a popup opened; its closing
        (any way, Clear included) then ends the highlight. */
    bool openPopupAtDot();

    // Lets the popup's closing callback, which may outlive the target, see that it has gone.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace brc
