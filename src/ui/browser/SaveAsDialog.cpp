/*
 * Wires a name-and-pack dialog to the preset manager. Showing it refills the pack list and copies
 * in the current preset's name, the validator judges name and pack together, and saving makes the
 * pack when needed before it writes the preset. A save attempt leaves its pack in rememberedPack,
 * which the next refill selects.
 */
#include "ui/browser/SaveAsDialog.h"

#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/browser/BrowserCommon.h"

namespace brc
{
SaveAsDialog::SaveAsDialog (Engine& e) : TextInputComboBoxDialog (e, "Save Preset")
{
    setName ("SaveAsDialog");
    refreshPackList();

    onShow = [this]
    {
        refreshPackList();

        // Without a current preset the editor keeps the text it already had.
        if (auto current = engine.getPresetManager().getCurrentPreset())
            editor.setText (current->getName(), true);

        editor.selectAll();
    };

    validator = [this] (const juce::String& name, juce::Label& label) { return validateName (name, label); };

    onSave = [this] (juce::String name)
    {
        auto& presets = engine.getPresetManager();
        // Stored before either step below can fail, so a failed save proposes the same pack next
        // time.
        rememberedPack = comboBox.getText();
        const auto current = presets.getCurrentPreset();
        const auto tag = current != nullptr ? current->getTag() : juce::String ("Default");

        // A pack that cannot be made ends the save here; no hide message goes out, so the error
        // can be read in the open dialog.
        if (! presets.getPackNames().contains (rememberedPack) && ! presets.createNewPack (rememberedPack))
        {
            errorLabel.setText ("The pack could not be created.", juce::sendNotificationSync);
            return;
        }

        if (presets.savePresetAs (name, rememberedPack, tag))
            sendActionMessage ("hide saveas dialog");
        else
            errorLabel.setText ("The preset could not be saved.", juce::sendNotificationSync);
    };

    onDismiss = [this] { sendActionMessage ("hide saveas dialog"); };
}

void SaveAsDialog::refreshPackList()
{
    comboBox.clear (juce::dontSendNotification);
    const auto wanted = rememberedPack.isNotEmpty() ? rememberedPack : Preset::defaultPackTitle;
    const auto names = engine.getPresetManager().getPackNames();

    // Ids are index + 1 because a combo box keeps id 0 for "nothing selected". A remembered pack
    // that has left the list is not added again, so nothing is selected then.
    for (int i = 0; i < names.size(); ++i)
    {
        comboBox.addItem (names[i], i + 1);

        if (names[i] == wanted)
            comboBox.setSelectedId (i + 1, juce::sendNotificationAsync);
    }

    // A fresh data folder has no "My Sounds" yet: it is offered anyway and made on the first save.
    if (wanted == Preset::defaultPackTitle && ! names.contains (wanted))
    {
        // The next free id: three listed packs hold 1 to 3, so this one gets 4.
        comboBox.addItem (wanted, names.size() + 1);
        comboBox.setSelectedId (names.size() + 1, juce::sendNotificationAsync);
    }
}

bool SaveAsDialog::validateName (const juce::String& name, juce::Label& label)
{
    return checkSaveNameAndChoice (name, comboBox.getText(), label, "Invalid characters used for preset name. Try removing punctiation or symbols.",
                                   "Please select a pack.");
}
} // namespace brc
