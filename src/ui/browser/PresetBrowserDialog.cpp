#include "ui/browser/PresetBrowserDialog.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/browser/PresetButton.h"
#include "ui/toolkit/looks/PackColours.h"

namespace brc
{
PresetBrowserDialog::PresetBrowserDialog (Engine& e) :
    engine (e),
    newPackDialog (e, "New Pack"),
    newTagDialog (e, "New Tag"),
    exportPackDialog (e, "Export Pack"),
    packsPanel (e),
    contentBrowser (e)
{
    setComponentID ("PresetBrowserDialog");
    setName ("PresetBrowserDialog");
    setWantsKeyboardFocus (true);

    newPackDialog.editor.setTextToShowWhenEmpty ("Pack Name", Palette::textDim);
    newTagDialog.editor.setTextToShowWhenEmpty ("Tag Name", Palette::textDim);
    exportPackDialog.editor.setTextToShowWhenEmpty ("Export Name", Palette::textDim);
    exportPackDialog.saveButton.setButtonText ("Export");
    exportPackDialog.descriptionLabel.setText ("Set the pack's name", juce::sendNotificationSync);

    newPackDialog.validator = [this] (const juce::String& t, juce::Label& l) { return validateNewPackName (t, l); };
    newPackDialog.onSave = [this] (const juce::String& name)
    {
        engine.getPresetManager().createNewPack (name);
        newPackDialog.fadeOut();
    };

    newTagDialog.checkNames = false; // a tag is a property, never a file name: the tag checks below decide
    newTagDialog.validator = [this] (const juce::String& t, juce::Label& l) { return validateNewTagName (t, l); };
    newTagDialog.onSave = [this] (const juce::String& name)
    {
        auto& presets = engine.getPresetManager();
        presets.addNewTag (name);

        if (auto target = takePresetForNewTag (engine))
            presets.setPresetTag (target, name);

        newTagDialog.fadeOut();
    };

    exportPackDialog.validator = [this] (const juce::String& t, juce::Label& l) { return validateExportName (t, l); };
    exportPackDialog.onShow = [this]
    {
        if (auto pack = packsPanel.packList.exportPack)
        {
            exportPackDialog.editor.setText (pack->getTitle(), true);
            exportPackDialog.editor.selectAll();
        }
    };
    exportPackDialog.onSave = [this] (const juce::String& name)
    {
        if (auto pack = packsPanel.packList.exportPack)
            if (auto current = engine.getPresetManager().getPackWithName (pack->getTitle()))
                engine.getPresetManager().exportPack (current, name);

        exportPackDialog.fadeOut();
    };

    engine.getPresetManager().addActionListener (this);
    packsPanel.addActionListener (this);
    contentBrowser.tagCloud.addActionListener (this);

    addChildComponent (newPackDialog);
    addChildComponent (newTagDialog);
    addChildComponent (exportPackDialog);
    addAndMakeVisible (packsPanel);
    addAndMakeVisible (contentBrowser);

    for (auto* d : { &newPackDialog, &newTagDialog, &exportPackDialog })
        d->toFront (false);
}

PresetBrowserDialog::~PresetBrowserDialog()
{
    listenToDesktop (false);
    contentBrowser.tagCloud.removeActionListener (this);
    packsPanel.removeActionListener (this);
    engine.getPresetManager().removeActionListener (this);
}

void PresetBrowserDialog::listenToDesktop (bool shouldListen)
{
    if (shouldListen == listening)
        return;

    listening = shouldListen;

    if (shouldListen)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void PresetBrowserDialog::actionListenerCallback (const juce::String& message)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (message == "show preset browser")
    {
        listenToDesktop (true);
        opened();
    }
    else if (message == "hide preset browser")
        listenToDesktop (false);
    else if (message == "PackLibrary::showNewPackDialog")
        animator.fadeIn (&newPackDialog, 100);
    else if (message == "PresetListBoxComponent::showNewTagDialog")
        animator.fadeIn (&newTagDialog, 100);
    else if (message == "PackList::showExportPackDialog")
        animator.fadeIn (&exportPackDialog, 100);
    else if (message == "PresetManager::createNewPack")
        packsPanel.packList.refresh();
}

void PresetBrowserDialog::opened()
{
    auto& presets = engine.getPresetManager();
    engine.getChordManager().refreshPaletteList();

    if (const auto current = presets.getCurrentPreset())
    {
        const auto pack = current->getPack();
        const auto selected = presets.getSelectedPackNames();

        // No selection, or "All", shows every pack, the loaded one included.
        if (! selected.empty() && selected.count (pack) == 0 && ! packsPanel.allButton.getToggleState()
            && packsPanel.packList.findRow (pack) != nullptr)
            for (const auto& row : packsPanel.packList.getRows())
                if (row->getTitle() == pack || row->isSelected())
                    PackListComponent::setSelected (*row, row->getTitle() == pack);
    }

    packsPanel.packList.refresh();
    contentBrowser.updateHeader();
}

void PresetBrowserDialog::mouseDown (const juce::MouseEvent& e)
{
    if (! isVisible() || e.eventComponent == nullptr || e.eventComponent->getTopLevelComponent() != getTopLevelComponent())
        return;

    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<PresetButton*> (c) != nullptr)
            return;

    if (dynamic_cast<juce::ResizableCornerComponent*> (e.eventComponent) != nullptr
        || dynamic_cast<juce::ResizableBorderComponent*> (e.eventComponent) != nullptr)
        return;

    // A press inside a sub-dialog or the browser's own box stays.
    for (auto* d : { &newPackDialog, &newTagDialog, &exportPackDialog })
        if (d->isVisible())
            return;

    if (box.contains (e.getEventRelativeTo (this).getPosition()))
        return;

    engine.getPresetManager().sendActionMessage ("hide preset browser");
}

bool PresetBrowserDialog::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    for (auto* d : { &newPackDialog, &newTagDialog, &exportPackDialog })
        if (d->isVisible())
        {
            d->fadeOut();
            return true;
        }

    if (isVisible())
        engine.getPresetManager().sendActionMessage ("hide preset browser");

    return true;
}

bool PresetBrowserDialog::hitTest (int x, int y)
{
    for (auto* d : { &newPackDialog, &newTagDialog, &exportPackDialog })
        if (d->isVisible())
            return true;

    return box.contains (x, y);
}

void PresetBrowserDialog::resized()
{
    const auto b = getLocalBounds();

    for (auto* d : { &newPackDialog, &newTagDialog, &exportPackDialog })
        d->setBounds (b);

    box = { b.getX() + 64, b.getY() + 138, juce::jmax (0, b.getWidth() - 112), juce::jmax (0, b.getHeight() - 186) };
    packsPanel.setBounds (box.getX(), box.getY(), 392, box.getHeight());
    const int x = packsPanel.getRight() + 16;
    contentBrowser.setBounds (x, box.getY(), juce::jmax (0, box.getRight() - x), box.getHeight());
}

void PresetBrowserDialog::paint (juce::Graphics& g)
{
    juce::Colour colour;

    if (auto pack = engine.getPresetManager().getCurrentPack())
        colour = pack->getBackgroundColour();

    // The box is opaque: the page beneath may not have faded out (the main window fades only
    // its keyboard panel), and a pack without a colour would let it show between the sides. It
    // is the window's colour, toned as the window's is, so a light pack colour hides no text.
    g.setColour (PackColours::backdrop (colour));
    g.fillRoundedRectangle (box.toFloat(), 16.0f);
    g.setColour (Palette::background.withAlpha (0.2f));
    g.fillRoundedRectangle (box.toFloat(), 16.0f);
}

bool PresetBrowserDialog::validateNewPackName (const juce::String& text, juce::Label& error)
{
    error.setText ({}, juce::sendNotificationSync);
    const auto problem = findPackNameProblem (engine, text);

    if (problem.isEmpty())
        return true;

    error.setText (problem, juce::sendNotificationSync);
    return false;
}

bool PresetBrowserDialog::validateNewTagName (const juce::String& text, juce::Label& error)
{
    error.setText ({}, juce::sendNotificationSync);

    if (text.isEmpty())
        error.setText ("You'll need to name the tag first!", juce::sendNotificationSync);
    else if (containsInvalidNameCharacters (text))
        error.setText ("Ooops! You've got some funny letters in the tag name", juce::sendNotificationSync);
    else if (engine.getPresetManager().getAllTags().count (text) > 0)
        error.setText ("This tag already exists", juce::sendNotificationSync);
    else
        return true;

    return false;
}

bool PresetBrowserDialog::validateExportName (const juce::String& text, juce::Label& error)
{
    error.setText ({}, juce::sendNotificationSync);

    if (text.isEmpty())
        error.setText ("Please provide a name for the export.", juce::sendNotificationSync);
    else if (containsInvalidNameCharacters (text))
        error.setText ("Invalid characters in export name.", juce::sendNotificationSync);
    else
        return true;

    return false;
}
} // namespace brc
