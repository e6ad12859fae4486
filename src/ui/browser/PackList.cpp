/*
 * Keeps a column of rows in step with the preset manager's packs, and turns mouse presses and menu
 * choices into changes there. The manager's rescan message, or a direct refresh, destroys the row
 * components and builds new ones, so a row pointer holds only until the next rebuild. Steps that
 * finish later, such as a menu, a confirmation or a rename, therefore carry the pack's title and
 * look it up again when they run.
 */
#include "ui/browser/PackList.h"

#include "core/CheckedSave.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/previews/AudioPreviewManager.h"

namespace brc
{
PackList::PackList (Engine& e) : engine (e), menuLook (&e.getPropertyStorage())
{
    chooseImageFile = []
    {
        juce::FileChooser chooser ("Please select the image you want to have displayed...",
                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.png");
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
    };

    populate();
    engine.getPresetManager().addActionListener (this);
}

PackList::~PackList()
{
    engine.getPresetManager().removeActionListener (this);
    rows.clear();
}

// Appends to whatever rows already holds, so refresh empties the vector first. The selected names
// are a local copy: setSelected below tells the manager about each pack in turn, and later rows
// must still be judged by the names as they stood at the start.
void PackList::populate()
{
    auto& presets = engine.getPresetManager();
    const auto packs = presets.getPacks();
    const auto selectedNames = presets.getSelectedPackNames();

    for (size_t i = 0; i < packs.size(); ++i)
    {
        auto row = std::make_unique<PackListComponent> (engine, packs[i]);
        row->index = (int) i;
        addAndMakeVisible (*row);
        row->addMouseListener (this, true);
        PackListComponent::setSelected (*row, selectedNames.count (packs[i]->getTitle()) > 0);
        rows.push_back (std::move (row));
    }
}

void PackList::refresh()
{
    rows.clear();
    populate();
    layoutRows();
}

// Makes the list exactly as tall as its rows need. Three rows start at 0, 74 and 148; y ends at
// 222, and taking off the last gap gives a height of 218. With no rows the height is 0, not -4.
void PackList::layoutRows()
{
    int y = 0;

    for (auto& row : rows)
    {
        row->setBounds (0, y, juce::jmax (0, getWidth()), 70);
        y += 70 + 4;
    }

    setSize (getWidth(), rows.empty() ? 0 : y - 4);
}

void PackList::resized()
{
    // layoutRows sets the component's own size, which can call resized again. Storing the width
    // first makes that nested call stop here.
    if (getWidth() != lastWidth)
    {
        lastWidth = getWidth();
        layoutRows();
    }
}

void PackList::actionListenerCallback (const juce::String& message)
{
    if (message == "PresetManager::refreshPacks")
        refresh();
}

PackListComponent* PackList::findRow (const juce::String& title) const
{
    for (auto& r : rows)
        if (r->getTitle() == title)
            return r.get();

    return nullptr;
}

// Presses arrive from the list itself, from rows and from labels inside them, so the position is
// converted to each row's own coordinates before the test. A press in the gap between two rows
// matches none and changes nothing.
void PackList::mouseDown (const juce::MouseEvent& e)
{
    PackListComponent* row = nullptr;

    for (auto& r : rows)
        if (r->getLocalBounds().contains (e.getEventRelativeTo (r.get()).getPosition()))
        {
            row = r.get();
            break;
        }

    if (row == nullptr)
        return;

    // Tested before the preview is stopped, so opening the menu leaves both a running preview and
    // the selection alone.
    if (e.mods.isPopupMenu() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown()))
    {
        showAndHandlePopupMenu (*row);
        return;
    }

    auto& previews = engine.getAudioPreviewManager();

    if (previews.getCurrentPreview() != nullptr)
        previews.stopPreview();

    if (e.mods.isCtrlDown() && e.mods.isMiddleButtonDown())
    {
        PackListComponent::setSelected (*row, ! row->isSelected());
        return;
    }

    // Counting stops at two because only "several or not" matters. With A and B selected, clicking
    // A keeps A and clears B. With only A selected, clicking A clears it, while clicking B selects
    // B and clears A.
    int numSelected = 0;

    for (auto& r : rows)
        if (r->isSelected() && ++numSelected >= 2)
            break;

    const auto title = row->getTitle();
    PackListComponent::setSelected (*row, numSelected >= 2 ? true : ! row->isSelected());

    // The manager's announcements may rebuild the rows: look the others up again by title.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->getTitle() != title)
            PackListComponent::setSelected (*rows[i], false);
}

// The ids are the cases of handleMenuResult, so the two must change together. The cast is there
// because setLookAndFeel takes a non-const pointer.
juce::PopupMenu PackList::buildMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (const_cast<BRCPopupLNF*> (&menuLook));
    menu.addItem (10, "Export Pack", true, false, createBrowserDrawable (BrowserIcon::folder));
    menu.addSeparator();
    menu.addItem (20, "Rename Pack", true, false, createBrowserDrawable (BrowserIcon::pencil));
    menu.addItem (30, "Update Pack Image", true, false, createBrowserDrawable (BrowserIcon::pencil));
    menu.addSeparator();
    menu.addItem (40, "Delete Pack", true, false, createBrowserDrawable (BrowserIcon::trash));
    return menu;
}

// Returns at once; the answer comes in the callback, when the list or the row may be gone. The
// safe pointer covers the list, and the copied title stands in for the row. The target area is an
// empty rectangle at the mouse position, so the menu opens at the pointer.
void PackList::showAndHandlePopupMenu (PackListComponent& row)
{
    juce::Component::SafePointer<PackList> self (this);
    const auto title = row.getTitle();
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&row)
                                   .withTargetScreenArea (juce::Rectangle<int>().withPosition (juce::Desktop::getMousePosition()))
                                   .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                               [self, title] (int id) { if (self != nullptr) self->handleMenuResult (id, title); });
}

void PackList::handleMenuResult (int id, const juce::String& title)
{
    auto& presets = engine.getPresetManager();
    auto pack = presets.getPackWithName (title);

    if (pack == nullptr)
        return;

    switch (id)
    {
        case 10:
            // Set before the message goes out, so that whoever answers it finds the pack in place.
            exportPack = pack;
            presets.sendActionMessage ("PackList::showExportPackDialog");
            break;

        case 20:
            if (auto* row = findRow (title))
                startRename (*row);
            break;

        case 30:
            // A cancelled chooser gives an empty file and ends here; a file that does not load as
            // an image makes updatePackImage return false. Neither causes a rescan.
            if (chooseImageFile)
                if (auto file = chooseImageFile(); file != juce::File())
                    if (updatePackImage (pack, file))
                        presets.refreshPacks();
            break;

        case 40:
        {
            // The answer comes later, so the callback keeps the title and not the pack found
            // above. A pack removed meanwhile is not found and nothing happens.
            juce::Component::SafePointer<PackList> self (this);
            askToConfirm ("Delete Pack", "Delete the pack \"" + title + "\" with all its presets and palettes?",
                          [self, title] (bool yes)
                          {
                              if (! yes || self == nullptr)
                                  return;

                              auto& manager = self->engine.getPresetManager();

                              if (auto target = manager.getPackWithName (title))
                                  manager.deletePack (target);
                          });
            break;
        }

        default: break;
    }
}

void PackList::startRename (PackListComponent& row)
{
    const auto oldTitle = row.getTitle();
    juce::Component::SafePointer<PackListComponent> safeRow (&row);
    juce::Component::SafePointer<PackList> self (this);

    // The label's text is new only once the editor has gone (onEditorHide still sees the old one).
    row.nameLabel.onTextChange = [self, safeRow, oldTitle]
    {
        if (self == nullptr || safeRow == nullptr)
            return;

        const auto newTitle = safeRow->nameLabel.getText().trim();

        if (newTitle == oldTitle)
            return;

        const auto problem = findPackNameProblem (self->engine, newTitle);

        if (problem.isNotEmpty())
        {
            // Restored without notification, so that putting the old text back does not run this
            // callback again.
            safeRow->nameLabel.setText (oldTitle, juce::dontSendNotification);
            showBrowserNotice (*self, 3, "Rename Pack", problem);
            return;
        }

        // Deferred: renaming rescans, and the rescan rebuilds the rows, this one included.
        juce::MessageManager::callAsync ([self, oldTitle, newTitle]
                                         {
                                             if (self == nullptr)
                                                 return;

                                             auto& manager = self->engine.getPresetManager();

                                             if (auto pack = manager.getPackWithName (oldTitle))
                                                 if (manager.renamePack (pack, newTitle))
                                                     self->refresh();
                                         });
    };

    row.nameLabel.showEditor();
}

bool PackList::updatePackImage (PresetPack::Ptr pack, const juce::File& file)
{
    // A chosen file is outside content: a pipe or device in its place is refused, not waited on.
    juce::Image image;

    // The format is found from the bytes, not from the file's extension. A failed read leaves the
    // image invalid and so ends in the same notice as data that does not decode.
    if (juce::MemoryBlock data; FileAccess::readBytes (file, FileAccess::defaultMaxBytes, data))
        image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());

    if (! image.isValid())
    {
        showBrowserNotice (*this, 2, "Failed", "Failed to load image");
        return false;
    }

    const auto folder = pack->getFolder();

    if (folder == juce::File())
        return false;

    // The small square the rows and the preset button show is written too (64 pixels, the
    // centred square of the picture), or the rows would keep the old picture after the rescan.
    const int side = juce::jmin (image.getWidth(), image.getHeight());
    const auto small = image.getClippedImage ({ (image.getWidth() - side) / 2, (image.getHeight() - side) / 2, side, side })
                           .rescaled (64, 64, juce::Graphics::highResamplingQuality);

    for (const auto& [name, picture] : { std::pair<const char*, juce::Image> { "pack_square.png", image },
                                         std::pair<const char*, juce::Image> { "pack_rectangle.png", image },
                                         std::pair<const char*, juce::Image> { "pack_square_small.png", small } })
    {
        const auto target = folder.getChildFile (name);
        CheckedSave save (target);
        juce::PNGImageFormat png;

        // The failure test comes first because the stream is dereferenced right after it. commit
        // is reached only when the PNG was written; otherwise the next file is still tried.
        if (save.failed() || ! png.writeImageToStream (picture, *save.createStream()))
            continue;

        save.commit();
    }

    pack->squareImage = image;
    pack->rectangleImage = image;
    pack->smallSquareImage = small;
    return true;
}
} // namespace brc
