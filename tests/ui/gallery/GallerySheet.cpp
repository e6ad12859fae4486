#include "GallerySheet.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace orvelle::gallery
{
namespace
{
constexpr int margin = 24;
constexpr int captionHeight = 22;
constexpr int titleHeight = 56;

struct Placement
{
    const Tile* tile;
    juce::Rectangle<int> area;
};

std::vector<Placement> layOut (const std::vector<Tile>& tiles, int sheetWidth, int& totalHeight)
{
    std::vector<Placement> placed;
    int x = margin, y = titleHeight, rowHeight = 0;

    for (const auto& tile : tiles)
    {
        if (x + tile.width > sheetWidth - margin && x > margin)
        {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }

        placed.push_back ({ &tile, { x, y + captionHeight, tile.width, tile.height } });
        x += juce::jmax (tile.width, 120) + margin;
        rowHeight = juce::jmax (rowHeight, tile.height + captionHeight);
    }

    totalHeight = y + rowHeight + margin;
    return placed;
}
} // namespace

void Sheet::add (const juce::String& caption, int width, int height, std::function<void (juce::Graphics&)> paint)
{
    tiles.push_back ({ caption, width, height, std::move (paint) });
}

void Sheet::add (const juce::String& caption, juce::Component& component, int width, int height)
{
    add (caption, width, height, [&component, width, height] (juce::Graphics& g)
    {
        component.setBounds (0, 0, width, height);
        component.paintEntireComponent (g, true);
    });
}

juce::Image Sheet::render (float zoom, int sheetWidth) const
{
    int height = 0;
    const auto placed = layOut (tiles, sheetWidth, height);

    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) sheetWidth * zoom), juce::roundToInt ((float) height * zoom), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (zoom));
    g.fillAll (brc::Palette::background);

    g.setColour (brc::Palette::text);
    g.setFont (brc::getFont (20));
    g.drawText (title + "  (zoom " + juce::String (zoom, 0) + ")", margin, 12, sheetWidth - 2 * margin, 32,
                juce::Justification::centredLeft);

    for (const auto& p : placed)
    {
        g.setColour (brc::Palette::textDim);
        g.setFont (brc::getFont (8));
        g.drawText (p.tile->caption, p.area.getX(), p.area.getY() - captionHeight, juce::jmax (p.area.getWidth(), 120),
                    captionHeight - 4, juce::Justification::bottomLeft);

        g.setColour (brc::Palette::panel.darker (0.4f));
        g.fillRect (p.area);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (p.area);
        g.setOrigin (p.area.getPosition());
        p.tile->paint (g);
    }

    return image;
}
} // namespace orvelle::gallery
