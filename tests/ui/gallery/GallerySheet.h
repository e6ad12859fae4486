#pragma once

// A sheet of tiles for the toolkit gallery: each tile has a caption, a design size and a paint
// routine; the sheet lays the tiles out in rows and renders them at a zoom into one image.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orvelle::gallery
{
struct Tile
{
    juce::String caption;
    int width = 0, height = 0;
    std::function<void (juce::Graphics&)> paint;
};

class Sheet
{
public:
    explicit Sheet (juce::String sheetTitle) : title (std::move (sheetTitle)) {}

    void add (const juce::String& caption, int width, int height, std::function<void (juce::Graphics&)> paint);

    /** Adds a component as a tile: it is sized and painted with its children. */
    void add (const juce::String& caption, juce::Component& component, int width, int height);

    /** The sheet at that zoom (1 or 2): tiles flow left to right, rows wrap at the sheet width. */
    juce::Image render (float zoom, int sheetWidth = 1600) const;

    /** What is wrong with the sheet's renderings at zoom 1 and 2 (empty when nothing): a tile
        that draws next to nothing on its background, or whose zoom-2 rendering, brought down
        to zoom 1, is not its zoom-1 rendering (a control that ignores the zoom, or paints
        something else the second time). */
    juce::StringArray findFaults (const juce::Image& zoom1, const juce::Image& zoom2, int sheetWidth = 1600) const;

    const juce::String& getTitle() const noexcept { return title; }
    size_t size() const noexcept { return tiles.size(); }

private:
    juce::String title;
    std::vector<Tile> tiles;
};
} // namespace orvelle::gallery
