#pragma once

#include "ui/editor/sound/LfoConnPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The page of the "Modulation" tab: the two LFO panels stacked on the left (200 px each), the
    keyboard and key ramp controls sharing the row under them at 2 : 1, and the connection list
    in a 440 px column on the right over the whole height. Draws nothing of its own.

    Message thread only.
*/
class LfoTab : public juce::Component
{
public:
    LfoTab (Engine& engine, EditorInterface& editor);
    ~LfoTab() override;

    void resized() override;

    Engine& engine;
    EditorInterface& editor;
    std::unique_ptr<juce::Component> lfo1Panel, lfo2Panel;
    LfoConnPanel connections;
    std::unique_ptr<juce::Component> keyboardControls, rampControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoTab)
};
} // namespace brc
