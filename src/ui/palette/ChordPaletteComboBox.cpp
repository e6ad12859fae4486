/*
 * Fills a combo box with one sub-menu per library folder, draws the folder rows with their
 * pictures and reports a chosen palette by its item id. A rebuild numbers the items from 1 without
 * gaps across the folders; the search by name and the check of a chosen id rely on that range. An
 * item and a custom text exclude each other: showing the text selects id 0, and choosing an item
 * clears the text. A timer watches the popup so that a preview started in it ends when it closes.
 */
#include "ui/palette/ChordPaletteComboBox.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "library/packs/PresetPack.h"
#include "ui/palette/ChordPaletteItemComponent.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/looks/TextStyles.h"

#include "BinaryData.h"

namespace brc
{
namespace
{
constexpr const char* helpText = "Open the chords browser";
} // namespace

ChordPaletteComboBox::Look::Look (PropertyStorage* propertyStorage) :
    BRCPopupLNF (propertyStorage)
{
    widthPadding = 80;
}

void ChordPaletteComboBox::Look::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                    bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                    const juce::String& text, const juce::String& shortcutKeyText,
                                                    const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Palette rows and separators go to the base look; what follows draws folder rows.
    if (! hasSubMenu || isSeparator)
    {
        BRCPopupLNF::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                        shortcutKeyText, icon, textColour);
        return;
    }

    const float k = 8.0f * scale;
    const auto row = area.toFloat();
    const auto inner = juce::Rectangle<float> (row.getX() + k, row.getY(), juce::jmax (0.0f, row.getWidth() - 2.0f * k), row.getHeight());

    // The picture is looked up by the row's text, so the map's keys must be the folder names given
    // to addSubMenu.
    if (const auto found = folderImages.find (text); found != folderImages.end() && found->second.isValid())
    {
        // Leaves 2 pixels above and below: a row 40 high gets a square of 36.
        const float side = juce::jmax (0.0f, row.getHeight() - 4.0f);
        juce::Path square;
        square.addRoundedRectangle (row.getX() + k + 2.0f, row.getY() + 2.0f, side, side, k);
        // The rounded clip and the opacity end with this block; without the saved state the
        // highlight and the name below would be cut to the square.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (square);
        g.setOpacity (1.0f);
        g.drawImage (found->second, square.getBounds(), juce::RectanglePlacement::fillDestination);
    }

    if (isHighlighted && isActive)
    {
        g.setColour (Palette::text.withAlpha (0.1f));
        g.fillRoundedRectangle (inner, k);
    }

    const auto colour = isTicked ? findColour (juce::PopupMenu::highlightedTextColourId) : Palette::textDim;
    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    // The name starts after a square as wide as the row is high: at scale 1 and height 40, 8 + 40
    // + 12 = 60 pixels from the row's left edge.
    const float left = row.getX() + k + row.getHeight() + 12.0f;
    g.drawText (text, juce::Rectangle<float> (left, row.getY(), juce::jmax (0.0f, inner.getRight() - 22.0f - left), row.getHeight()),
                juce::Justification::centredLeft, true);

    if (submenuArrow != nullptr && submenuArrow->get() != nullptr)
    {
        // The rows share one arrow drawable, so it is recoloured when this row's colour differs
        // from the one last used.
        if (arrowColour != colour)
        {
            submenuArrow->setColour (colour);
            arrowColour = colour;
        }

        const auto box = juce::Rectangle<float> (row.getRight() - 2.0f * k - 12.0f - 6.0f * scale, row.getCentreY() - 7.0f, 14.0f, 14.0f);
        submenuArrow->get()->drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);
    }
}

juce::Font ChordPaletteComboBox::Look::getComboBoxFont (juce::ComboBox&)
{
    return getFont (19, true).withHeight (41.4f);
}

void ChordPaletteComboBox::Look::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text may take the whole box, because this look draws no frame and no arrow for the
    // closed combo box.
    label.setBounds (box.getLocalBounds());
    label.setFont (getComboBoxFont (box));
    label.setBorderSize ({});
    label.setJustificationType (juce::Justification::centredLeft);
}

ChordPaletteComboBox::ChordPaletteComboBox (Engine& e) :
    juce::ComboBox ("ChordPaletteComboBox"),
    engine (e),
    look (&e.getPropertyStorage())
{
    look.setColour (juce::ComboBox::textColourId, Palette::textDim);
    look.setColour (juce::PopupMenu::highlightedTextColourId, Palette::accent);
    setLookAndFeel (&look);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTextWhenNoChoicesAvailable ("ERROR : No options available!");
    addListener (this);
    // JUCE calls onChange after the listeners, so comboBoxChanged still finds the previous choice
    // in lastSelectedId and can return to it.
    onChange = [this] { lastSelectedId = getSelectedId(); };

    const auto name = engine.getChordManager().getPalette().parent[ids::chord_palette_name].toString();

    // The menu is empty at this point, so the name can only be shown as custom text until
    // rebuildMenu finds its item.
    if (name.isNotEmpty())
        setCustomText (name);

    monitor.startTimer (100);
}

ChordPaletteComboBox::~ChordPaletteComboBox()
{
    // With the timer stopped no tick will notice the popup closing, so the preview is stopped by
    // hand below.
    monitor.stopTimer();
    hidePopup();
    engine.getChordManager().stopPalettePreview();
    removeListener (this);
    // The look is a member and is destroyed before the combo box base, which must not keep a
    // pointer to it.
    setLookAndFeel (nullptr);
}

void ChordPaletteComboBox::rebuildMenu (const PaletteLibrary& library)
{
    clear (juce::dontSendNotification);
    folders.clear();
    itemCount = 0;
    nextItemId = 1;

    const auto current = engine.getChordManager().findCurrentPaletteEntry();
    const auto currentName = current.has_value() ? current->name : juce::String();

    // Each folder row shows the pack of the folder's name, or the default pack picture.
    std::map<juce::String, juce::Image> images;
    const auto defaultImage = juce::ImageCache::getFromMemory (BinaryData::preset_pack_default_image_png,
                                                               BinaryData::preset_pack_default_image_pngSize);

    for (const auto& folderEntry : library)
    {
        juce::Image image;

        // The small picture is taken first and the large one stands in when the small one is
        // invalid.
        if (auto pack = engine.getPresetManager().getPackWithName (folderEntry.first); pack != nullptr)
            image = pack->smallSquareImage.isValid() ? pack->smallSquareImage : pack->squareImage;

        images[folderEntry.first] = image.isValid() ? image : defaultImage;
    }

    // The whole map is replaced, so pictures of folders that have left the library go with it.
    look.folderImages = std::move (images);
    // Added first, these items get the lowest ids: with three palettes here, the next folder
    // starts at id 4. The result is 0 when the folder is missing, empty or without the current
    // palette.
    int selected = addFolderSubMenu (library, "My Chords", currentName);

    for (const auto& [group, entries] : library)
        if (group != "My Chords")
            if (const int id = addFolderSubMenu (library, group, currentName); id > 0)
                selected = id;

    if (selected == 0)
    {
        const auto name = engine.getChordManager().getPalette().parent[ids::chord_palette_name].toString();
        setSelectedId (0, juce::dontSendNotification);

        if (name.isNotEmpty())
            setCustomText (name);
    }
    else
    {
        clearCustomText();
        setSelectedId (selected, juce::dontSendNotification);
        lastSelectedId = selected;
    }
}

// Returns the id of the current palette's row, or 0, which also serves as the answer to whether
// the folder is ticked. nextItemId runs on from folder to folder, so that an id names one item in
// the whole menu.
int ChordPaletteComboBox::addFolderSubMenu (const PaletteLibrary& library, const juce::String& folder, const juce::String& currentName)
{
    const auto it = library.find (folder);

    if (it == library.end() || it->second.empty())
        return 0;

    juce::PopupMenu subMenu;
    int currentRowId = 0;

    for (const auto& entry : it->second)
    {
        const bool isCurrent = entry.name == currentName;
        // The title passed beside the component is the text getItemText returns later; searching
        // by name depends on it.
        subMenu.addCustomItem (nextItemId, std::make_unique<ChordPaletteItemComponent> (engine, entry, isCurrent), nullptr, entry.name);

        if (isCurrent)
            currentRowId = nextItemId;

        ++nextItemId;
        ++itemCount;
    }

    getRootMenu()->addSubMenu (folder, subMenu, true, nullptr, currentRowId > 0);
    folders.emplace_back (folder, currentRowId > 0);
    return currentRowId;
}

juce::Image ChordPaletteComboBox::getFolderImage (const juce::String& folder) const
{
    // The look also holds pictures for empty folders, which get no row, so the list of rows
    // decides first.
    if (std::none_of (folders.begin(), folders.end(), [&] (const auto& f) { return f.first == folder; }))
        return {};

    const auto found = look.folderImages.find (folder);
    return found != look.folderImages.end() ? found->second : juce::Image();
}

void ChordPaletteComboBox::drawMenuRow (juce::Graphics& g, juce::Rectangle<int> area, bool highlighted, bool ticked,
                                        bool hasSubMenu, const juce::String& text)
{
    look.drawPopupMenuItem (g, area, false, true, highlighted, ticked, hasSubMenu, text, {}, nullptr, nullptr);
}

void ChordPaletteComboBox::PopupMonitor::timerCallback()
{
    const bool open = owner.isMenuOpen != nullptr && owner.isMenuOpen();

    // Acts on the change from open to closed, not on the closed state, so a preview started
    // elsewhere while the menu is shut is left playing.
    if (menuWasOpen && ! open)
        owner.engine.getChordManager().stopPalettePreview();

    menuWasOpen = open;
}

juce::StringArray ChordPaletteComboBox::getFolderNames() const
{
    juce::StringArray names;

    for (const auto& [name, ticked] : folders)
        names.add (name);

    return names;
}

bool ChordPaletteComboBox::isFolderTicked (const juce::String& folder) const
{
    for (const auto& [name, ticked] : folders)
        if (name == folder)
            return ticked;

    return false;
}

bool ChordPaletteComboBox::selectItemWithText (const PaletteEntry& entry)
{
    if (entry.name.isEmpty() && entry.relativePath.isEmpty())
    {
        setSelectedId (0, juce::dontSendNotification);
        return false;
    }

    // Relies on the ids running from 1 to itemCount without a gap.
    for (int id = 1; id <= itemCount; ++id)
    {
        if (getItemText (indexOfItemId (id)) == entry.name)
        {
            setSelectedId (id, juce::sendNotificationSync);
            lastSelectedId = id;
            return true;
        }
    }

    return false;
}

void ChordPaletteComboBox::setCustomText (const juce::String& text)
{
    if (text.isEmpty())
    {
        clearCustomText();
        return;
    }

    customTextShown = true;
    customText = text;
    // Selecting id 0 empties the label, so the text has to be set after it.
    setSelectedId (0, juce::dontSendNotification);
    setText (text, juce::dontSendNotification);
    repaint();
}

void ChordPaletteComboBox::clearCustomText()
{
    if (!customTextShown)
        return;

    customTextShown = false;
    customText.clear();

    // With an item selected the label already shows that item's name and must stay.
    if (getSelectedId() == 0)
        setText ({}, juce::dontSendNotification);

    repaint();
}

void ChordPaletteComboBox::comboBoxChanged (juce::ComboBox*)
{
    const int id = getSelectedId();

    // Id 0 is the state with no item, as under a custom text, and is not a choice to report.
    if (id == 0)
        return;

    if (id < 1 || id > itemCount)
    {
        setSelectedId (lastSelectedId, juce::dontSendNotification);
        return;
    }

    clearCustomText();

    if (onPaletteSelected)
        onPaletteSelected (id);
}

void ChordPaletteComboBox::mouseEnter (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseEnter (event);
    showHelpTextFor (*this, helpText);
}

void ChordPaletteComboBox::mouseExit (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseExit (event);
    hideHelpTextFor (*this, helpText);
}

void ChordPaletteComboBox::setTextColour (juce::Colour colour)
{
    look.setColour (juce::ComboBox::textColourId, colour);
    // Setting a colour on the look tells no component about it; this call makes the combo box pass
    // the new colour on to its label.
    sendLookAndFeelChange();
    repaint();
}

void ChordPaletteComboBox::onAlphaChanged()
{
    // The text fades against alpha but stays readable: alpha 0 gives full strength, 0.5 gives
    // half, and 1 stops at 0.2.
    look.setColour (juce::ComboBox::textColourId, Palette::text.withMultipliedAlpha (juce::jmax (0.2f, 1.0f - alpha)));
    sendLookAndFeelChange();
    repaint();
}
} // namespace brc
