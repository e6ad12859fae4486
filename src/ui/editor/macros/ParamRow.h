#pragma once

#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/controls/ValueLabels.h"

#include <memory>

namespace brc
{
class AudioParam;
class MacroDot;

/**
    One line of a parameter list: a caption on the left (the given one, or the parameter's short
    name) and the parameter's editable value, at most 50 px wide, on the right. A macro drop
    target of its own (5 px brackets over the row). Without a parameter the row shows its caption
    and an empty value, and drops do nothing. Message thread only.
*/
class ParamRow : public juce::Component,
                 public MacroDropTarget
{
public:
    ParamRow (Engine& engine, EditorInterface& editor, AudioParam* param, const juce::String& caption,
              juce::Colour captionColour);
    ~ParamRow() override;

    /** Gives the row its macro dot (also the drop target's dot); the row owns it. */
    void setDot (std::unique_ptr<MacroDot> dot);

    /** The caption drawn: the given one, else the parameter's short name. */
    juce::String getCaptionText() const;

    /** Only a row with a parameter takes drops. */
    bool isInterestedInDragSource (const SourceDetails&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    AudioParam* param;
    juce::String caption;
    juce::Colour captionColour;
    ParamValueLabel valueLabel;
    std::unique_ptr<MacroDot> dot;
};
} // namespace brc
