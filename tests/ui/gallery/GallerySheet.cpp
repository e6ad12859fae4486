/*
 * Collects captioned paint callbacks as tiles, draws them in rows on one image at a chosen zoom,
 * and checks a pair of such images for tiles that are almost blank or don't scale. Rendering and
 * checking each run the same layout over the stored tiles. The checker therefore finds the right
 * pixels only if it gets the sheet width used for rendering and no tile was added in between.
 * Layout works in unzoomed units, and zoom enters only as a transform on the graphics context.
 */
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

// Points into the sheet's tile list, so it is valid only until that list changes. The area is the
// tile alone, and its caption lies above it.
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
        // On a 600 px sheet the right limit is 576: after a 300 px tile at x = 24, the next would
        // run from 348 to 648 and so wraps. The second condition keeps a tile wider than the sheet
        // on the row it starts, instead of leaving an empty row.
        if (x + tile.width > sheetWidth - margin && x > margin)
        {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }

        placed.push_back ({ &tile, { x, y + captionHeight, tile.width, tile.height } });
        // A narrow tile still takes 120 px, the least width render() gives a caption, so
        // neighbouring captions don't overlap. A 40 px tile at 24 puts the next at 168.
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
    // The component is held by reference and must outlive each render(). Its bounds are set when
    // painting, so one component can be added at several sizes.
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
    // All coordinates after this are unzoomed, so the positions from layOut() serve any zoom.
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

        // findFaults() measures ink against this same colour, so the two must change together.
        g.setColour (brc::Palette::panel.darker (0.4f));
        g.fillRect (p.area);

        // Restores clip and origin at the end of each round; otherwise the next caption would be
        // shifted and clipped. The clip is set before the origin moves because p.area is in sheet
        // coordinates.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (p.area);
        g.setOrigin (p.area.getPosition());
        p.tile->paint (g);
    }

    return image;
}
juce::StringArray Sheet::findFaults (const juce::Image& zoom1, const juce::Image& zoom2, int sheetWidth) const
{
    juce::StringArray faults;
    int height = 0;
    const auto placed = layOut (tiles, sheetWidth, height);

    // Returns early because the pixel comparison below relies on each zoom-1 pixel having its 2 x
    // 2 block in the other image.
    if (zoom1.getWidth() != sheetWidth || zoom2.getWidth() != 2 * sheetWidth || zoom2.getHeight() != 2 * zoom1.getHeight())
        return { title + ": the zoom-2 sheet is not twice the zoom-1 sheet" };

    const auto tileBackground = brc::Palette::panel.darker (0.4f);

    for (const auto& p : placed)
    {
        const auto area = p.area.getIntersection (zoom1.getBounds());
        int inked = 0;
        double difference = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = zoom1.getPixelAt (x, y);

                // The three channel differences are summed: 16 in each makes 48 and is still
                // background, 17 in each makes 51 and counts as ink.
                if (std::abs (c.getRed() - tileBackground.getRed()) + std::abs (c.getGreen() - tileBackground.getGreen())
                        + std::abs (c.getBlue() - tileBackground.getBlue()) > 48)
                    ++inked;

                // The four zoom-2 pixels over this one, averaged.
                float r = 0.0f, g = 0.0f, b = 0.0f;

                // Pixel (10, 5) is compared with columns 20 and 21 of rows 10 and 11.
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        const auto d = zoom2.getPixelAt (2 * x + dx, 2 * y + dy);
                        r += d.getRed();
                        g += d.getGreen();
                        b += d.getBlue();
                    }

                difference += std::abs (r / 4.0f - c.getRed()) + std::abs (g / 4.0f - c.getGreen()) + std::abs (b / 4.0f - c.getBlue());
            }

        // At least 1, so a tile with no area on the sheet doesn't divide by zero.
        const auto pixels = juce::jmax (1, area.getWidth() * area.getHeight());
        const auto meanDifference = difference / (3.0 * pixels);

        // A 100 x 60 tile needs 30 inked pixels, one in 200. Small tiles need at least 12.
        if (inked < juce::jmax (12, pixels / 200))
            faults.add (title + " / " + p.tile->caption + ": draws next to nothing (" + juce::String (inked) + " pixels)");

        // The mean is per channel on the 0 to 255 scale, which leaves room for edges that are
        // smoothed differently at the two zooms. One tile can be listed for both faults.
        if (meanDifference > 12.0)
            faults.add (title + " / " + p.tile->caption + ": zoom 2 is not zoom 1 at twice the size (mean difference "
                        + juce::String (meanDifference, 1) + ")");
    }

    return faults;
}
} // namespace orvelle::gallery
