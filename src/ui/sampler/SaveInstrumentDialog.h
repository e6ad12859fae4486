#pragma once

#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"

namespace brc
{
class Engine;
class InstrumentManager;

/**
    Saves the current instrument under a new name in its primary-tag folder. The name passes the
    instrument name check and the stricter character test of saved names. A name whose folder
    already exists there asks "Overwrite Instrument" first; OK replaces that instrument with the
    current one under that name (the old folder is set aside and restored when the save fails),
    Cancel keeps the dialog. A failed save keeps the dialog and says so. The owner hides the
    dialog on "hide saveinstrument dialog".

    Message thread only.
*/
class SaveInstrumentDialog : public SimpleTextInputDialog,
                             public juce::ActionBroadcaster
{
public:
    SaveInstrumentDialog (Engine& engine, InstrumentManager& manager);
    ~SaveInstrumentDialog() override;

    /** Saves (asking first when the name is taken). */
    void saveWithName (const juce::String& name);

    /** The folder the name would take for the current instrument (empty when none can be). */
    juce::File targetFolder (const juce::String& name) const;

    /** Shows the overwrite question; the answer (true for OK) goes to the callback. Tests may
        replace it. */
    std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)>)> askToOverwrite;

    /** Saves under the name, replacing an instrument folder of that name; true on success. */
    bool overwriteWithName (const juce::String& name);

    Engine& engine;
    InstrumentManager& manager;

private:
    void finishSave (bool saved);

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace brc
