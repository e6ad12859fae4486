#pragma once

// A small painter for the generator's artwork: an opaque RGB picture onto which anti-aliased
// shapes (given by signed distance functions), soft shadows, glows and text are blended.

#include "SyntheticImages.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvelle::resources
{
/** 0xRRGGBB with an opacity. */
Rgba colour (std::uint32_t rgb, double alpha = 1.0);

/** A face loaded from a font file, drawn through FreeType at any pixel size. */
class Face
{
public:
    explicit Face (const std::string& path);
    ~Face();
    Face (const Face&) = delete;
    Face& operator= (const Face&) = delete;

    /** The advance of the text at this size, in pixels (kerning included). */
    double measure (const std::string& text, double size) const;

    /** Greedy word wrap: lines no wider than width at this size. A newline starts a line. */
    std::vector<std::string> wrap (const std::string& text, double size, double width) const;

private:
    friend class Canvas;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

class Canvas
{
public:
    Canvas (int width, int height, Rgba background);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** Blends the colour onto one pixel with the given coverage (0..1). */
    void blend (int x, int y, const Rgba& c, double coverage);

    /** Fills the shape whose signed distance (negative inside, in pixels) the function gives,
        over the bounding box, in the colour the second function gives at each pixel. The edge
        is anti-aliased over one pixel; softness > 0 spreads it over that many pixels (shadows). */
    void fillShape (double left, double top, double right, double bottom, const std::function<double (double, double)>& distance,
                    const std::function<Rgba (double, double)>& paint, double softness = 0.0);
    void fillShape (double left, double top, double right, double bottom, const std::function<double (double, double)>& distance,
                    const Rgba& c, double softness = 0.0);

    void fillLinearGradient (double x0, double y0, double x1, double y1, const std::vector<Rgba>& stops);
    void fillRoundedRect (double x, double y, double w, double h, double radius, const Rgba& c);
    void strokeRoundedRect (double x, double y, double w, double h, double radius, double thickness, const Rgba& c);
    void shadow (double x, double y, double w, double h, double radius, double blur, const Rgba& c);
    void fillCircle (double cx, double cy, double r, const Rgba& c);
    void strokeCircle (double cx, double cy, double r, double thickness, const Rgba& c);
    void glow (double cx, double cy, double r, const Rgba& c);
    void strokeLine (double x0, double y0, double x1, double y1, double thickness, const Rgba& c);
    /** A closed polygon (any shape, even-odd), anti-aliased. */
    void fillPolygon (const std::vector<std::pair<double, double>>& points, const Rgba& c);

    /** Draws one line of text with its baseline at y; returns the advance. */
    double drawText (const Face& face, const std::string& text, double x, double baseline, double size, const Rgba& c);
    /** The same centred on cx. */
    void drawTextCentred (const Face& face, const std::string& text, double cx, double baseline, double size, const Rgba& c);
    /** Wrapped text from the first baseline down; returns the baseline after the last line. */
    double drawParagraph (const Face& face, const std::string& text, double x, double baseline, double size, double width,
                          double lineHeight, const Rgba& c);

    /** The picture as the PNG encoder takes it. */
    ImageSpec toImage() const;

private:
    int width, height;
    std::shared_ptr<std::vector<float>> rgb;
};

// Signed distances, in pixels, negative inside.
double roundedRectDistance (double px, double py, double x, double y, double w, double h, double radius);
double circleDistance (double px, double py, double cx, double cy, double r);
double segmentDistance (double px, double py, double x0, double y0, double x1, double y1);
} // namespace orvelle::resources
