/*
 * Fills a name-and-folder dialog from the current chord palette and hands the chosen pair to the
 * chord manager to save. The constructor installs callbacks that run later: onShow refreshes the
 * name and folder, validator checks both, and onSave writes and then either broadcasts the hide
 * message or shows an error. The folder list is built at construction and again when the preset
 * manager announces a new pack, so the dialog registers as its listener for its whole life.
 */
#include "ui/palette/PaletteSaveAsDialog.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/browser/BrowserCommon.h"

namespace brc
{
namespace
{
constexpr const char* hideAction = "hide palette saveas dialog";
constexpr const char* myChords = "My Chords";
} // namespace

PaletteSaveAsDialog::PaletteSaveAsDialog (Engine& e) : TextInputComboBoxDialog (e, "Save Chords")
{
    setName ("PaletteSaveAsDialog");
    editor.setTextToShowWhenEmpty ("Preset Name", Palette::textDim);
    editor.setText (engine.getChordManager().getPalette().paletteName.get(), false);
    refreshFolderChoices();

    onShow = [this]
    {
        auto& manager = engine.getChordManager();
        editor.setText (manager.getPalette().paletteName.get(), true);
        editor.selectAll();

        // The folder of the palette's own file, when it still is one of the listed folders.
        const auto path = manager.getCurrentPalettePath();

        if (path.containsChar ('/'))
        {
            // The folder is the last part before the file name: "Chords/My Chords/Soft.palette" is
            // first cut to "Chords/My Chords", then to "My Chords". If no item matches, the box
            // keeps its earlier choice.
            const auto folder = path.upToLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("/", false, false);

            for (int i = 0; i < comboBox.getNumItems(); ++i)
            {
                if (comboBox.getItemText (i) == folder)
                {
                    comboBox.setSelectedItemIndex (i, juce::dontSendNotification);
                    break;
                }
            }
        }
    };

    validator = [this] (const juce::String& name, juce::Label& label) { return validateName (name, label); };

    onSave = [this] (const juce::String& name)
    {
        // A failed save sends no hide message, so the typed name stays in place for another try.
        if (engine.getChordManager().saveCurrentPaletteWithName (name, comboBox.getText()))
            sendActionMessage (hideAction);
        else
            errorLabel.setText ("The chords could not be saved.", juce::sendNotificationSync);
    };

    onDismiss = [this] { sendActionMessage (hideAction); };
    engine.getPresetManager().addActionListener (this);
}

PaletteSaveAsDialog::~PaletteSaveAsDialog()
{
    engine.getPresetManager().removeActionListener (this);
}

void PaletteSaveAsDialog::refreshFolderChoices()
{
    comboBox.clear (juce::sendNotificationAsync);
    juce::StringArray names;

    for (const auto& [folder, entries] : engine.getChordManager().getPaletteLibrary())
        names.add (folder);

    names.sort (true);

    for (int i = 0; i < names.size(); ++i)
    {
        // Item ids start at 1 because a combo box uses id 0 for "nothing selected".
        comboBox.addItem (names[i], i + 1);

        if (names[i] == myChords)
            comboBox.setSelectedId (i + 1, juce::sendNotificationAsync);
    }
}

void PaletteSaveAsDialog::actionListenerCallback (const juce::String& message)
{
    if (message == "PresetManager::createNewPack")
        refreshFolderChoices();
}

bool PaletteSaveAsDialog::validateName (const juce::String& name, juce::Label& label)
{
    return checkSaveNameAndChoice (name, comboBox.getText(), label, "Invalid characters used for preset name. Try removing punctuation or symbols.",
                                   "Please select a folder.");
}
} // namespace brc
