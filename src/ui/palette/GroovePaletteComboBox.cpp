/*
 * Builds a two-level menu from the palette library and turns a choice into a 1-based id for
 * onPaletteSelected. rebuildMenu hands out ids in the order in which orderedPaletteEntries lists
 * the entries, so the two must change together or an id points to another palette. It runs from
 * the constructor and when the configuration's path property changes, and it selects without
 * notifying, so a rebuild does not reach the callback. The text label keeps the item's full text
 * but is transparent, and paintOverChildren draws the shortened name in its place.
 */
#include "ui/palette/GroovePaletteComboBox.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
const juce::Identifier selectedPathId ("tc_selected_palette_relative_path");
// Both names serve as library keys and as menu texts, so they must equal the folder keys exactly.
const juce::String myChords ("My Chords");
const juce::String factory ("Factory");
} // namespace

std::vector<PaletteEntry> orderedPaletteEntries (const ChordManager& manager)
{
    std::vector<PaletteEntry> entries;
    const auto& library = manager.getPaletteLibrary();

    auto append = [&] (const juce::String& folder)
    {
        if (auto it = library.find (folder); it != library.end())
            entries.insert (entries.end(), it->second.begin(), it->second.end());
    };

    append (myChords);
    append (factory);

    // The two leading folders are already in the list; adding them again here would shift the
    // places of the entries after them.
    for (const auto& [group, list] : library)
        if (group != myChords && group != factory)
            entries.insert (entries.end(), list.begin(), list.end());

    return entries;
}

juce::Font GroovePaletteComboBox::Look::getComboBoxFont (juce::ComboBox&)
{
    return getFont (19, true).withHeight (41.4f);
}

GroovePaletteComboBox::GroovePaletteComboBox (Engine& e, juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    juce::ComboBox ("GroovePaletteComboBox"),
    engine (e),
    config (std::move (c))
{
    look.setColour (juce::ComboBox::textColourId, Palette::textDim);
    look.setColour (juce::PopupMenu::highlightedTextColourId, Palette::text);
    setLookAndFeel (&look);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTextWhenNoChoicesAvailable ("ERROR : No options available!");
    addListener (this);

    if (config != nullptr)
        config->state.addListener (this);

    // comboBoxChanged falls back to lastSelectedId. JUCE calls the listeners before onChange, so
    // an out-of-range id has already been replaced when this stores the selection.
    onChange = [this] { lastSelectedId = getSelectedId(); };
    rebuildMenu();
}

GroovePaletteComboBox::~GroovePaletteComboBox()
{
    if (config != nullptr)
        config->state.removeListener (this);

    removeListener (this);
    // The look is a member and is destroyed before the component base, so the box has to let go of
    // it first.
    setLookAndFeel (nullptr);
}

// The configuration's path wins; when it is empty, or there is no configuration, the current
// palette's path stands in. Ids run on across folders: three entries in "My Chords" and two in
// "Factory" get 1 to 3 and 4 to 5, and the next folder starts at 6. This class does not listen for
// changes of the library or of the loaded palette, so those need a call of this method.
void GroovePaletteComboBox::rebuildMenu()
{
    auto& manager = engine.getChordManager();
    const auto& library = manager.getPaletteLibrary();
    const auto current = manager.findCurrentPaletteEntry();

    auto selectedPath = config != nullptr ? config->state[selectedPathId].toString() : juce::String();

    if (selectedPath.isEmpty() && current.has_value())
        selectedPath = current->relativePath;

    clear (juce::dontSendNotification);
    itemCount = 0;
    int nextId = 1;

    // The path is resolved to the name of the first entry that has it. A path the library does not
    // hold leaves the name empty, and then nothing is ticked or selected.
    juce::String selectedName;

    if (selectedPath.isNotEmpty())
        for (const auto& [group, entries] : library)
            for (const auto& entry : entries)
                if (selectedName.isEmpty() && entry.relativePath == selectedPath)
                    selectedName = entry.name;

    const auto loadedName = current.has_value() ? current->name : juce::String();
    int selectedId = 0;

    auto nonEmpty = [&] (const juce::String& folder)
    {
        const auto it = library.find (folder);
        return it != library.end() && !it->second.empty();
    };

    auto addFolder = [&] (const juce::String& folder)
    {
        if (!nonEmpty (folder))
            return;

        juce::PopupMenu sub;
        bool containsSelected = false;

        for (const auto& entry : library.at (folder))
        {
            const bool ticked = selectedName.isNotEmpty() && entry.name == selectedName;
            sub.addItem (nextId, entry.name + (entry.name == loadedName ? " (ORIGINAL)" : ""), true, ticked);

            if (ticked)
            {
                containsSelected = true;
                // Ticks go by name, so entries of the same name in two folders are both ticked;
                // with ids 2 and 7 the box selects 7.
                selectedId = juce::jmax (selectedId, nextId);
            }

            ++nextId;
            ++itemCount;
        }

        // The folder's own row is ticked as well when it holds a ticked entry, so the choice can
        // be found before a sub-menu is opened.
        getRootMenu()->addSubMenu (folder, sub, true, nullptr, containsSelected);
    };

    addFolder (myChords);

    if (nonEmpty (myChords) && nonEmpty (factory) && itemCount > 0)
        getRootMenu()->addSeparator();

    addFolder (factory);
    bool first = true;

    for (const auto& [group, entries] : library)
    {
        if (group == myChords || group == factory || entries.empty())
            continue;

        // One separator goes before the first of the other folders, and none when no folder stands
        // above it.
        if (first && (nonEmpty (myChords) || nonEmpty (factory)) && itemCount > 0)
            getRootMenu()->addSeparator();

        first = false;
        addFolder (group);
    }

    if (selectedId <= 0)
    {
        // Id 0 clears the box; lastSelectedId keeps its earlier value.
        setSelectedId (0, juce::dontSendNotification);
    }
    else
    {
        setSelectedId (selectedId, juce::dontSendNotification);
        lastSelectedId = selectedId;
    }

    showPlainName();
}

// juce::ComboBox keeps its label private and replaces it when the look changes, so it is looked up
// among the children each time; a stored pointer would go stale.
juce::Label* GroovePaletteComboBox::findTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;

    return nullptr;
}

void GroovePaletteComboBox::showPlainName()
{
    // The mark tells the loaded palette apart in the menu; the box has no room for it. The box's
    // own text stays the item's (juce matches the two to know the selection), so its label
    // draws nothing and the box draws the name over it.
    if (auto* textLabel = findTextLabel())
    {
        textLabel->setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
        repaint();
    }
}

juce::String GroovePaletteComboBox::getShownText() const
{
    const juce::String mark (" (ORIGINAL)");
    const auto text = getText();
    return text.endsWith (mark) ? text.dropLastCharacters (mark.length()) : text;
}

void GroovePaletteComboBox::paintOverChildren (juce::Graphics& g)
{
    auto* textLabel = findTextLabel();

    if (textLabel == nullptr || textLabel->isBeingEdited())
        return;

    const auto area = textLabel->getBounds().reduced (textLabel->getBorderSize().getLeft(), 0);
    g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (getLookAndFeel().getLabelFont (*textLabel));
    g.drawFittedText (getShownText(), area, textLabel->getJustificationType(), 1, 0.8f);
}

void GroovePaletteComboBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged(); // makes a new text label, with the item's text
    showPlainName();
}

juce::StringArray GroovePaletteComboBox::getRootEntries() const
{
    juce::StringArray entries;

    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu()); it.next();)
        entries.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);

    return entries;
}

// The flags are appended in step with the returned texts and the array is not cleared first, so
// pass an empty one if the indices are to match. An unknown folder gives an empty list.
juce::StringArray GroovePaletteComboBox::getFolderItems (const juce::String& folder, juce::Array<bool>* ticked) const
{
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu()); it.next();)
    {
        if (it.getItem().text != folder || it.getItem().subMenu == nullptr)
            continue;

        for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
        {
            items.add (sub.getItem().text);

            if (ticked != nullptr)
                ticked->add (sub.getItem().isTicked);
        }
    }

    return items;
}

void GroovePaletteComboBox::comboBoxChanged (juce::ComboBox*)
{
    showPlainName();
    const int id = getSelectedId();

    if (id == 0)
        return;

    // An id outside 1 to itemCount stands for no palette. The last selection is put back without a
    // notification, so this handler is not called again for it.
    if (id < 1 || id > itemCount)
    {
        setSelectedId (lastSelectedId, juce::dontSendNotification);
        return;
    }

    if (onPaletteSelected)
        onPaletteSelected (id);
}

void GroovePaletteComboBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == selectedPathId)
    {
        juce::Logger::writeToLog ("GroovePaletteComboBox: selectedPaletteRelativePath changed, refreshing menu");
        rebuildMenu();
    }
}

void GroovePaletteComboBox::onAlphaChanged()
{
    // Alpha 0 gives the full text colour and 0.5 half of it; from 0.8 upwards the factor stays at
    // 0.2, so the name remains visible.
    look.setColour (juce::ComboBox::textColourId, Palette::text.withMultipliedAlpha (juce::jmax (0.2f, 1.0f - alpha)));
    // This leads to lookAndFeelChanged, which makes the new label transparent again.
    sendLookAndFeelChange();
    repaint();
}
} // namespace brc
