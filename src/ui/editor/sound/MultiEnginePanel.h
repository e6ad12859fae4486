#pragma once

#include "params/AudioParam.h"
#include "ui/editor/sound/InnerPanel.h"
#include "ui/fx/FXOnReplaceComponent.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace brc
{
class BoolParam;
class ChoiceParam;

/** The module ids of one engine column. */
struct EngineColumnIds
{
    juce::String instrumentEditorKey;
    juce::Identifier samplerStateId;
    juce::String engines, sampler, oscillator, eq, filter, ampEnvelope, filterEnvelope, pitchEnvelope, multiSampler;
    juce::String simplerManager, instrumentManager; // the engine's manager names ("Simpler-A", "Instrument-A")

    /** Engine A's ("...1", envelopes 1-3) or engine B's ("...2", envelopes 4-6). */
    static EngineColumnIds forEngine (int engineIndex);
};

/**
    The column of one sound engine: a header with the engine's on switch and the engine type's
    name (a click opens the "Select Engine" menu), the "Engine" and "Controls" page buttons, and
    the page area below. The engine page shows the panel of the selected type (choice i shows
    panel min(i, 2): instruments, sampler, synth, so "Atmosphere" shows the synth); "Controls"
    shows the filter and envelopes. A change of engine type always returns to the engine page.
    The on state only greys the column: at once when a preset rebinds it (source 2), over
    about seven timer ticks otherwise.

    Choosing a type from the menu writes "<engines>-Selected" as one host gesture and one undo
    step ("Select Engine"). The menu's heading is not selectable, and a result that names no
    engine type changes nothing.

    Message thread only, apart from the parameter callback (any thread; followed on the
    message thread).
*/
class MultiEnginePanel : public InnerPanel,
                         public PowerNameHeader::Listener,
                         public AudioParam::Listener,
                         private juce::AsyncUpdater
{
public:
    static constexpr int headingItemId = 9999;

    MultiEnginePanel (Engine& engine, EditorInterface& editor, juce::Colour colour, const EngineColumnIds& ids);
    ~MultiEnginePanel() override;

    /** Fills the "Select Engine" menu afresh: the heading, then one item per known type (id =
        choice index + 1), the current one ticked. */
    void buildEngineMenu();

    /** Opens the menu under the header. */
    void labelClicked();

    /** The menu's result: 1..n picks choice n - 1; 0 (dismissed) and any other id do nothing. */
    void chooseEngine (int resultId);

    void changeButtonClicked (bool) override { labelClicked(); }
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

    /** Delivers pending parameter changes now (tests). */
    void flushPendingChanges() { handleUpdateNowIfNeeded(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    size_t getCurrentEngine() const noexcept { return currentEngine; }
    bool isShowingControls() const noexcept { return showingControls; }
    juce::Component* getEnginePanel (size_t index) const { return index < enginePanels.size() ? enginePanels[index].get() : nullptr; }
    size_t getNumEnginePanels() const noexcept { return enginePanels.size(); }
    juce::Component& getControlsPanel() noexcept { return *controlsPanel; }
    juce::PopupMenu& getEngineMenu() noexcept { return engineMenu; }

    const EngineColumnIds ids;
    BoolParam* onParameter = nullptr;
    ChoiceParam* selectedParameter = nullptr;
    RoundedButton engineButton, controlsButton;
    std::unique_ptr<ModuleOnParamComponent> header;

private:
    void addEnginePanel (std::unique_ptr<juce::Component> panel);
    void fadePages();
    void followSelection();
    void followOnState (bool animate);
    void handleAsyncUpdate() override;

    size_t currentEngine = 0;
    bool showingControls = true;
    BRCPopupLNF menuLook;
    juce::PopupMenu engineMenu;
    std::vector<std::unique_ptr<juce::Component>> enginePanels;
    std::unique_ptr<juce::Component> controlsPanel;
    juce::ComponentAnimator& animator;

    std::atomic<bool> selectionPending { false }, onStatePending { false }, onStateAnimated { true };
};
} // namespace brc
