/*
 * Turns a typed name into a saved instrument. The validator screens the text, then onSave passes
 * the trimmed name to saveWithName(), which saves directly when the target folder is free and
 * otherwise asks first and goes through overwriteWithName(). Both routes end in finishSave(),
 * which broadcasts the hide message or reports the failure. The question is answered later through
 * a callback, so that route must allow for the dialog being gone by then.
 */
#include "ui/sampler/SaveInstrumentDialog.h"

#include "core/Colours.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/instruments/InstrumentManager.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/InstrumentNames.h"

namespace brc
{
SaveInstrumentDialog::SaveInstrumentDialog (Engine& engineToUse, InstrumentManager& managerToUse)
    : SimpleTextInputDialog (engineToUse, "Save Instrument"), engine (engineToUse), manager (managerToUse)
{
    editor.setTextToShowWhenEmpty ("Instrument Name", Palette::textDim);
    if (auto current = manager.getCurrentInstrument())
        editor.setText (current->getName(), false);

    // One check for every instrument name, so the toolkit's own is not run first.
    checkNames = false;
    // The old error is cleared first, so a corrected name leaves no stale message. The character
    // test runs only when the first check found nothing, so one problem is shown at a time.
    validator = [] (const juce::String& text, juce::Label& error)
    {
        error.setText ({}, juce::sendNotificationSync);
        auto problem = InstrumentNames::findProblem (text);
        if (problem.isEmpty() && InstrumentNames::containsInvalidNameCharacters (text))
            problem = InstrumentNames::invalidNameMessage;
        if (problem.isNotEmpty())
        {
            error.setText (problem, juce::sendNotificationSync);
            return false;
        }
        return true;
    };
    onSave = [this] (const juce::String& name) { saveWithName (name.trim()); };
    onShow = [this]
    {
        if (auto current = manager.getCurrentInstrument())
            editor.setText (current->getName(), true);
    };
    onDismiss = [this] { sendActionMessage ("hide saveinstrument dialog"); };

    askToOverwrite = [] (const juce::String& boxTitle, const juce::String& text, std::function<void (bool)> answer)
    {
        // With a callback the box returns at once and answers later; its result is 1 for OK and 0
        // for Cancel.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, boxTitle, text, "OK", "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([answer] (int result) { answer (result == 1); }));
    };
}

SaveInstrumentDialog::~SaveInstrumentDialog()
{
    *alive = false;
}

// Depends on the current instrument's primary tag, so the same name can lead to different folders
// for different instruments.
juce::File SaveInstrumentDialog::targetFolder (const juce::String& name) const
{
    auto current = manager.getCurrentInstrument();
    if (current == nullptr)
        return {};

    return InstrumentNames::instrumentFolder (FileManager::getInstance()->getInstrumentsFolder(), current->getPrimaryTag(), name);
}

void SaveInstrumentDialog::finishSave (bool saved)
{
    if (saved)
        sendActionMessage ("hide saveinstrument dialog");
    else
        showMessageDialog (engine, 2, "Save Failed", "The instrument could not be saved.");
}

// A free name is a plain save under that name, and the current instrument's own folder is saved in
// place. Only a folder belonging to another instrument takes the move-aside route below.
bool SaveInstrumentDialog::overwriteWithName (const juce::String& name)
{
    auto current = manager.getCurrentInstrument();
    const auto target = targetFolder (name);
    if (current == nullptr || target == juce::File())
        return false;

    // The current instrument's own folder: saving in place is the overwrite.
    if (! target.exists() || target == current->getFolder())
        return target.exists() ? manager.saveCurrentInstrument() : manager.saveCurrentInstrumentWithName (name);

    // The other instrument steps aside, so the save writes a new instrument of that name; it
    // comes back when the save fails and goes when it succeeded.
    // Outside "Instruments", so the rescans of the save never list it.
    const auto aside = FileManager::getInstance()->getInstrumentsFolder().getParentDirectory().getChildFile (
        ".replaced-instrument-" + juce::Uuid().toString());
    // If the old folder cannot be moved, nothing has been changed yet and the save is not
    // attempted.
    if (! target.moveFileTo (aside))
        return false;

    if (manager.saveCurrentInstrumentWithName (name))
    {
        FileAccess::removeRecursively (aside);
        manager.refreshInstruments();
        return true;
    }

    // Whatever the failed save left under the name has to go before the old folder can move back
    // there. The refresh comes last, so it sees the restored state.
    FileAccess::removeRecursively (target);
    aside.moveFileTo (target);
    manager.refreshInstruments();
    return false;
}

void SaveInstrumentDialog::saveWithName (const juce::String& name)
{
    const auto target = targetFolder (name);
    if (target == juce::File())
    {
        finishSave (false);
        return;
    }

    if (! target.exists())
    {
        finishSave (manager.saveCurrentInstrumentWithName (name));
        return;
    }

    // The callback holds a weak pointer because a strong one would keep the flag alive after the
    // dialog. It is tested before any member is touched; a Cancel does nothing, which leaves the
    // dialog open.
    std::weak_ptr<bool> weak = alive;
    askToOverwrite ("Overwrite Instrument",
                    "An instrument named \"" + name + "\" already exists. Do you want to overwrite it?",
                    [this, weak, name] (bool ok)
                    {
                        if (! weak.expired() && ok)
                            finishSave (overwriteWithName (name));
                    });
}
} // namespace brc
