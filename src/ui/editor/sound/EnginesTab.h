#pragma once

#include "ui/editor/sound/CrossfaderPanel.h"
#include "ui/editor/sound/MultiEnginePanel.h"
#include "ui/fx/FXPanelInner.h"
#include "ui/fx/InsertFX.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The "Sound" tab: engine A's column above engine B's (656 px wide), each engine's insert
    chain beside its column, and the crossfader between the engines in a 112 px strip at the
    right over both rows; 8 px gaps. Engine A is teal, engine B orange.

    Message thread only.
*/
class EnginesTab : public juce::Component
{
public:
    EnginesTab (Engine& engine, EditorInterface& editor);

    void resized() override;

    MultiEnginePanel engineA, engineB;
    FXPanelInner<InsertFX> insertsA, insertsB;
    CrossfaderPanel crossfader;
};
} // namespace brc
