#pragma once

#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The base of the rounded panels of the sound pages: the engine, the editor, a title and an
    accent colour, and a fade container whose grey-out the registered controls follow. A
    top-level panel paints its dark rounded background; a nested one (built from its parent
    panel) paints nothing.

    Message thread only.
*/
class InnerPanel : public juce::Component,
                   public FadingCompContainer
{
public:
    /** A top-level panel. */
    InnerPanel (Engine& engine, EditorInterface& editor, const juce::String& title, juce::Colour colour);

    /** A nested panel: the parent's engine, editor, title and colour. */
    explicit InnerPanel (InnerPanel& parent);

    void paint (juce::Graphics&) override;

    /** The title in text style 6 and the panel colour, centred-left, with an ellipsis when it
        does not fit. */
    virtual void paintTitle (juce::Graphics&, juce::Rectangle<int> area);

    void onAlphaChanged() override { repaint(); }

    Engine& engine;
    EditorInterface& editor;
    juce::String title;
    juce::Colour colour;
    const bool isNested;
};

/** The nearest ancestor of the component that can hold a 32 x 32 macro dot centred on the
    component's top-left (side 0) or top-right corner (side 1), moved outwards by offset, wholly
    inside the ancestor; null when none can, or for any other side. Message thread. */
juce::Component* findMacroDotHost (juce::Component& component, int side, int offset);
} // namespace brc
