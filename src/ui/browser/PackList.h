#pragma once

#include "library/packs/PresetPack.h"
#include "ui/browser/PackListComponent.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brc
{
class Engine;

/**
    The column of pack rows in the packs panel. A plain click selects only that pack (or, on the
    only selected pack, none), ctrl + middle click adds or removes one, a right click (or ctrl +
    left) opens the pack menu: export, rename in place, new pack image, delete (after a
    confirmation). Menu results and deferred steps name their pack by title, so a refresh of the
    rows meanwhile never leaves them with a deleted row.

    Message thread only.
*/
class PackList : public juce::Component,
                 public juce::ActionListener
{
public:
    explicit PackList (Engine& engine);
    ~PackList() override;

    /** Builds the rows again from the catalogue (the selection is kept). */
    void refresh();

    void actionListenerCallback (const juce::String&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    void showAndHandlePopupMenu (PackListComponent& row);

    /** Runs a pack-menu result for the pack of that title (nothing when it is gone). */
    void handleMenuResult (int id, const juce::String& packTitle);

    /** Opens the row's name editor; a changed name renames the pack when it passes the pack
        name check (a refused name is reported and the old one put back). */
    void startRename (PackListComponent& row);

    /** Writes the image file as the pack's square and rectangle pictures; false (and a notice)
        when it is not an image. */
    bool updatePackImage (PresetPack::Ptr pack, const juce::File& file);

    PackListComponent* findRow (const juce::String& title) const;
    const std::vector<std::unique_ptr<PackListComponent>>& getRows() const noexcept { return rows; }
    juce::PopupMenu buildMenu() const;

    /** Chooses the image for "Update Pack Image"; tests replace it. Empty file: none chosen. */
    std::function<juce::File()> chooseImageFile;

    /** The pack chosen by "Export Pack" (the Export Pack dialog reads it). */
    PresetPack::Ptr exportPack;

    Engine& engine;
    BRCPopupLNF menuLook;

private:
    void populate();
    void layoutRows();

    std::vector<std::unique_ptr<PackListComponent>> rows;
    int lastWidth = 0;
};
} // namespace brc
