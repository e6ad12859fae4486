#pragma once

#include "ui/sampler/InstrumentImportActions.h"
#include "ui/sampler/InstrumentTables.h"
#include "ui/sampler/BrowserPreviewBar.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/popups/GlobalPressListener.h"
#include "ui/toolkit/popups/PopupComponentBetter.h"

namespace brc
{
class EditorInterface;

/**
    The instrument browser: the layer's instruments grouped by tag ("Instrument": primary tags,
    "Style": secondary tags), a click previews, a double-click or a row's load button loads the
    instrument into the layer and closes the popup; "..." opens the import menu.

    Message thread only.
*/
class InstrumentBrowserPopup : public PopupComponentBetter,
                               public juce::ActionListener
{
public:
    InstrumentBrowserPopup (Engine& engine, EditorInterface& editor, InstrumentManager& manager, juce::Colour accent);
    ~InstrumentBrowserPopup() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void actionListenerCallback (const juce::String& message) override;

    /** Marks and selects the loaded instrument (the row part one message-loop turn later). */
    void updateLoadedInstrument();

    /** The grouping buttons' common work: store the choice, refresh, select. */
    void switchGrouping (bool primary);

    /** Hides the popup at once and stops the preview. */
    void closeNow();

    InstrumentImportActions& getImportActions() noexcept { return importActions; }

    Engine& engine;
    EditorInterface& editor;
    InstrumentManager& manager;
    juce::Label title;
    BrowserPreviewBar topBar;
    InstrumentTagTable tagTable;
    InstrumentListTable listTable;
    RoundedButton styleButton, instrumentButton, importButton;

private:
    InstrumentImportActions importActions;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentBrowserPopup)
};

/** Hides the browser at once when a press lands outside it and not on the ignored component
    (the browse button, which toggles the popup itself). Message thread only. */
class InstrumentBrowserPopupCloser : public GlobalPressListener
{
public:
    InstrumentBrowserPopupCloser (InstrumentBrowserPopup* popup, juce::Component* ignored, Engine& engine);


    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Component::SafePointer<InstrumentBrowserPopup> popup;
    juce::Component::SafePointer<juce::Component> ignored;
    Engine& engine;
};
} // namespace brc
