/*
 * A small software rasteriser that paints shapes and text into a buffer of floating-point RGB
 * pixels. Shapes are described by a signed distance, negative inside; fillShape samples it at
 * pixel centres, turns it into coverage and hands the paint to blend. Text takes another path:
 * Face::Impl::layout moves a pen along the glyphs that FreeType loads, and drawText renders them
 * and blends their bitmaps. Measuring, wrapping and drawing share that layout, so widths agree
 * with what is painted. Pixels are changed at once, so the order of calls decides what lies on
 * top, and toImage finally wraps the buffer in a sampling function.
 */
#include "Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace orvelle::resources
{
// Splits 0xRRGGBB into channels from 0 to 1 without a gamma conversion: 0xfcc400 becomes 252 /
// 255, 196 / 255 and 0, or about 0.988, 0.769 and 0.
Rgba colour (std::uint32_t rgb, double alpha)
{
    return { ((rgb >> 16) & 0xffu) / 255.0, ((rgb >> 8) & 0xffu) / 255.0, (rgb & 0xffu) / 255.0, alpha };
}

//==============================================================================
namespace
{
// Expects well-formed UTF-8 and does not validate it. The top bits of the lead byte give the
// number of bytes that follow, and each of those adds six bits. For the bytes 0xC3 0xA9, one byte
// follows, the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
std::vector<std::uint32_t> decodeUtf8 (const std::string& text)
{
    std::vector<std::uint32_t> out;

    for (std::size_t i = 0; i < text.size();)
    {
        const auto c = static_cast<std::uint8_t> (text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1fu) : extra == 2 ? (c & 0x0fu) : (c & 0x07u);

        // The second condition stops a sequence that is cut off at the end of the text from
        // reading past it.
        for (int k = 1; k <= extra && i + static_cast<std::size_t> (k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<std::uint8_t> (text[i + static_cast<std::size_t> (k)]) & 0x3fu);

        out.push_back (cp);
        i += static_cast<std::size_t> (extra) + 1;
    }

    return out;
}

FT_Library library()
{
    // The static is set up on the first call and then shared by the faces, staying alive until the
    // process ends. If the start fails and throws, the next call tries again.
    static FT_Library lib = []
    {
        FT_Library l = nullptr;

        if (FT_Init_FreeType (&l) != 0)
            throw std::runtime_error ("FreeType did not start");

        return l;
    }();

    return lib;
}
} // namespace

struct Face::Impl
{
    FT_Face face = nullptr;

    void setSize (double size) const
    {
        // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel, so size is
        // in pixels: 70 becomes 4480. The width of 0 means the same as the height.
        FT_Set_Char_Size (face, 0, static_cast<FT_F26Dot6> (std::lround (size * 64.0)), 72, 72);
    }

    // Walks the glyphs of the text, calling back with each rendered glyph at its pen position.
    template <typename Callback>
    double layout (const std::string& text, double size, Callback&& onGlyph) const
    {
        // The size is state of the FreeType face, which callers use at several sizes in turn, so
        // it has to be set anew for each run of text.
        setSize (size);
        double pen = 0.0;
        FT_UInt previous = 0;

        for (const auto cp : decodeUtf8 (text))
        {
            const auto index = FT_Get_Char_Index (face, cp);

            // Kerning needs a known glyph on both sides; index 0 stands for a character the font
            // lacks, and also marks the start of the text. Kerning and advances come in 64ths of a
            // pixel.
            if (previous != 0 && index != 0 && FT_HAS_KERNING (face))
            {
                FT_Vector delta{};
                FT_Get_Kerning (face, previous, index, FT_KERNING_DEFAULT, &delta);
                pen += static_cast<double> (delta.x) / 64.0;
            }

            if (FT_Load_Glyph (face, index, FT_LOAD_DEFAULT) == 0)
            {
                // The glyph slot now holds the loaded glyph, and the next load overwrites it, so
                // the callback must use it before returning. A glyph that fails to load is skipped
                // and does not move the pen.
                onGlyph (pen);
                pen += static_cast<double> (face->glyph->advance.x) / 64.0;
            }

            previous = index;
        }

        return pen;
    }
};

Face::Face (const std::string& path) : impl (std::make_unique<Impl>())
{
    // When the font cannot be opened the constructor throws, and the destructor does not run for a
    // half-built Face. The 0 picks the first face in the file.
    if (FT_New_Face (library(), path.c_str(), 0, &impl->face) != 0)
        throw std::runtime_error ("cannot read the font " + path);
}

Face::~Face()
{
    if (impl->face != nullptr)
        FT_Done_Face (impl->face);
}

double Face::measure (const std::string& text, double size) const
{
    return impl->layout (text, size, [] (double) {});
}

// Fills lines greedily, breaking before the word that would pass width. Runs of spaces shrink to
// one, since words are read by stream. An empty text gives no lines at all, while an empty
// paragraph between line breaks gives an empty line.
std::vector<std::string> Face::wrap (const std::string& text, double size, double width) const
{
    std::vector<std::string> lines;
    std::istringstream paragraphs (text);
    std::string paragraph;

    while (std::getline (paragraphs, paragraph))
    {
        std::istringstream words (paragraph);
        std::string word, line;

        while (words >> word)
        {
            const auto candidate = line.empty() ? word : line + " " + word;

            // The check for an empty line lets a word wider than width stand alone on its line,
            // uncut. Without it an empty line would be added before such a word.
            if (! line.empty() && measure (candidate, size) > width)
            {
                lines.push_back (line);
                line = word;
            }
            else
                line = candidate;
        }

        lines.push_back (line);
    }

    return lines;
}

//==============================================================================
Canvas::Canvas (int w, int h, Rgba background)
    : width (w), height (h), rgb (std::make_shared<std::vector<float>> (static_cast<std::size_t> (w * h * 3)))
{
    auto& p = *rgb;

    for (std::size_t i = 0; i < p.size(); i += 3)
    {
        p[i] = static_cast<float> (background.r);
        p[i + 1] = static_cast<float> (background.g);
        p[i + 2] = static_cast<float> (background.b);
    }
}

// Mixes a colour over the opaque pixel: 0.2 covered by 1.0 at an alpha of 0.5 gives 0.6. Points
// outside the canvas are ignored here, which lets drawText pass glyph pixels that hang over the
// edge.
void Canvas::blend (int x, int y, const Rgba& c, double coverage)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;

    const auto a = static_cast<float> (std::clamp (c.a * coverage, 0.0, 1.0));

    if (a <= 0.0f)
        return;

    auto* p = rgb->data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 3;
    p[0] += (static_cast<float> (c.r) - p[0]) * a;
    p[1] += (static_cast<float> (c.g) - p[1]) * a;
    p[2] += (static_cast<float> (c.b) - p[2]) * a;
}

// The rectangle must enclose the shape, because pixels beyond it, apart from a margin for the soft
// edge, are not tested. The distance is negative inside and measured in pixels; paint is asked for
// a colour just where coverage is above zero.
void Canvas::fillShape (double left, double top, double right, double bottom, const std::function<double (double, double)>& distance,
                        const std::function<Rgba (double, double)>& paint, double softness)
{
    const double edge = std::max (1.0, softness);
    const int x0 = std::max (0, static_cast<int> (std::floor (left - edge)));
    const int y0 = std::max (0, static_cast<int> (std::floor (top - edge)));
    const int x1 = std::min (width, static_cast<int> (std::ceil (right + edge)));
    const int y1 = std::min (height, static_cast<int> (std::ceil (bottom + edge)));

    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            const double px = x + 0.5, py = y + 0.5;
            const double d = distance (px, py);
            double coverage = 0.0;

            if (softness > 0.0)
            {
                // Smoothstep from fully inside to softness pixels outside.
                const double t = std::clamp (0.5 - d / (2.0 * softness), 0.0, 1.0);
                coverage = t * t * (3.0 - 2.0 * t);
            }
            else
                coverage = std::clamp (0.5 - d, 0.0, 1.0);

            if (coverage > 0.0)
                blend (x, y, paint (px, py), coverage);
        }
    }
}

void Canvas::fillShape (double left, double top, double right, double bottom, const std::function<double (double, double)>& distance,
                        const Rgba& c, double softness)
{
    fillShape (left, top, right, bottom, distance, [c] (double, double) { return c; }, softness);
}

// Projects each pixel onto the line between the two points and holds the end colours beyond them,
// painting the whole canvas. Needs at least two stops, which are spread evenly. The tiny lower
// limit on length2 avoids a division by zero when the points coincide.
void Canvas::fillLinearGradient (double x0, double y0, double x1, double y1, const std::vector<Rgba>& stops)
{
    const double dx = x1 - x0, dy = y1 - y0, length2 = std::max (1e-9, dx * dx + dy * dy);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            double t = ((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / length2;
            t = std::clamp (t, 0.0, 1.0) * static_cast<double> (stops.size() - 1);
            // At the far end t equals the last stop's index, and the limit keeps i + 1 inside the
            // list. With two stops and t = 1, i stays 0 and f is 1, which gives the last colour.
            const auto i = std::min (static_cast<std::size_t> (t), stops.size() - 2);
            const double f = t - static_cast<double> (i);
            const auto& a = stops[i];
            const auto& b = stops[i + 1];
            blend (x, y, Rgba{ a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f }, 1.0);
        }
    }
}

void Canvas::fillRoundedRect (double x, double y, double w, double h, double radius, const Rgba& c)
{
    fillShape (x, y, x + w, y + h, [=] (double px, double py) { return roundedRectDistance (px, py, x, y, w, h, radius); }, c);
}

void Canvas::strokeRoundedRect (double x, double y, double w, double h, double radius, double thickness, const Rgba& c)
{
    // Taking the absolute distance turns the filled shape into a band centred on its outline: a
    // thickness of 5 reaches 2.5 pixels to either side.
    fillShape (x - thickness, y - thickness, x + w + thickness, y + h + thickness, [=] (double px, double py)
    { return std::abs (roundedRectDistance (px, py, x, y, w, h, radius)) - thickness * 0.5; }, c);
}

void Canvas::shadow (double x, double y, double w, double h, double radius, double blur, const Rgba& c)
{
    // With blur as softness, the shadow is at half strength on the outline, full blur pixels
    // inside it and gone blur pixels outside it. For a blur of 70, a point 35 outside has t = 0.25
    // and a coverage of about 0.16.
    fillShape (x - blur, y - blur, x + w + blur, y + h + blur,
               [=] (double px, double py) { return roundedRectDistance (px, py, x, y, w, h, radius); }, c, blur);
}

void Canvas::fillCircle (double cx, double cy, double r, const Rgba& c)
{
    fillShape (cx - r, cy - r, cx + r, cy + r, [=] (double px, double py) { return circleDistance (px, py, cx, cy, r); }, c);
}

void Canvas::strokeCircle (double cx, double cy, double r, double thickness, const Rgba& c)
{
    const double o = r + thickness;
    fillShape (cx - o, cy - o, cx + o, cy + o,
               [=] (double px, double py) { return std::abs (circleDistance (px, py, cx, cy, r)) - thickness * 0.5; }, c);
}

void Canvas::glow (double cx, double cy, double r, const Rgba& c)
{
    // Subtracting 1 keeps coverage full out to the radius, so the fade comes from the paint alone.
    // Its square falloff leaves a quarter of the alpha at half the radius and reaches zero at r,
    // without a visible rim.
    fillShape (cx - r, cy - r, cx + r, cy + r, [=] (double px, double py) { return circleDistance (px, py, cx, cy, r) - 1.0; },
               [=] (double px, double py)
               {
                   const double f = std::max (0.0, 1.0 - std::hypot (px - cx, py - cy) / r);
                   return Rgba{ c.r, c.g, c.b, c.a * f * f };
               });
}

void Canvas::strokeLine (double x0, double y0, double x1, double y1, double thickness, const Rgba& c)
{
    const double h = thickness * 0.5;
    // Distance to a segment gives round ends that reach half the thickness past both points, so
    // lines sharing an end point join smoothly.
    fillShape (std::min (x0, x1) - h, std::min (y0, y1) - h, std::max (x0, x1) + h, std::max (y0, y1) + h,
               [=] (double px, double py) { return segmentDistance (px, py, x0, y0, x1, y1) - h; }, c);
}

void Canvas::fillPolygon (const std::vector<std::pair<double, double>>& points, const Rgba& c)
{
    if (points.size() < 3)
        return;

    double left = points[0].first, right = left, top = points[0].second, bottom = top;

    for (const auto& [px, py] : points)
    {
        left = std::min (left, px);
        right = std::max (right, px);
        top = std::min (top, py);
        bottom = std::max (bottom, py);
    }

    fillShape (left, top, right, bottom, [&points] (double px, double py)
    {
        double nearest = 1e30;
        bool inside = false;

        // j trails i and starts at the last point, so the closing edge is included and the list
        // need not repeat its first point.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            nearest = std::min (nearest, segmentDistance (px, py, xi, yi, xj, yj));

            // Counts the edges crossed by a ray to the right; an odd number means inside. The
            // first test also ensures that yi and yj differ, so the division after it is not by
            // zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                inside = ! inside;
        }

        return inside ? -nearest : nearest;
    }, c);
}

double Canvas::drawText (const Face& face, const std::string& text, double x, double baseline, double size, const Rgba& c)
{
    const auto ftFace = face.impl->face;

    // Returns the width the pen has travelled. If rendering a glyph fails, the glyph is left out
    // but its advance still counts, so the text after it stays in place.
    return face.impl->layout (text, size, [&] (double pen)
    {
        if (FT_Render_Glyph (ftFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return;

        const auto& bitmap = ftFace->glyph->bitmap;
        const int left = static_cast<int> (std::lround (x + pen)) + ftFace->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while y grows downwards, hence the
        // subtraction. Position and baseline are rounded to whole pixels because the bitmap is
        // copied pixel by pixel.
        const int top = static_cast<int> (std::lround (baseline)) - ftFace->glyph->bitmap_top;

        for (unsigned int row = 0; row < bitmap.rows; ++row)
            for (unsigned int col = 0; col < bitmap.width; ++col)
                blend (left + static_cast<int> (col), top + static_cast<int> (row), c,
                       bitmap.buffer[static_cast<std::ptrdiff_t> (row) * bitmap.pitch + static_cast<std::ptrdiff_t> (col)] / 255.0);
    });
}

void Canvas::drawTextCentred (const Face& face, const std::string& text, double cx, double baseline, double size, const Rgba& c)
{
    drawText (face, text, cx - face.measure (text, size) * 0.5, baseline, size, c);
}

// Returns the baseline where a following line would go: three lines of 104 starting at 760 give
// 1072. drawPageText relies on this to stack its paragraphs.
double Canvas::drawParagraph (const Face& face, const std::string& text, double x, double baseline, double size, double lineWidth,
                              double lineHeight, const Rgba& c)
{
    for (const auto& line : face.wrap (text, size, lineWidth))
    {
        drawText (face, line, x, baseline, size, c);
        baseline += lineHeight;
    }

    return baseline;
}

ImageSpec Canvas::toImage() const
{
    // Copies the shared pointer and not the pixels, so the image stays valid after the Canvas is
    // gone. Anything drawn on the same Canvas later would show in the image too.
    const auto pixels = rgb;
    const int w = width, h = height;

    return { w, h, false, [pixels, w, h] (double fx, double fy)
             {
                 // Takes the nearest pixel for a position given as a fraction of the size. The
                 // clamp handles 1.0, which would otherwise give column 840 in an image 840 wide
                 // instead of 839.
                 const int x = std::clamp (static_cast<int> (fx * w), 0, w - 1);
                 const int y = std::clamp (static_cast<int> (fy * h), 0, h - 1);
                 const auto* p = pixels->data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (w) + static_cast<std::size_t> (x)) * 3;
                 return Rgba{ p[0], p[1], p[2], 1.0 };
             } };
}

//==============================================================================
double roundedRectDistance (double px, double py, double x, double y, double w, double h, double radius)
{
    // Limiting the radius to half the shorter side turns an oversized radius into a pill. For a
    // 130 x 340 key with radius 65, the centre gives qx = 0 and qy = -105, so the result is -65,
    // the distance to the nearest long side.
    radius = std::min ({ radius, w * 0.5, h * 0.5 });
    const double cx = x + w * 0.5, cy = y + h * 0.5;
    const double qx = std::abs (px - cx) - (w * 0.5 - radius);
    const double qy = std::abs (py - cy) - (h * 0.5 - radius);
    return std::hypot (std::max (qx, 0.0), std::max (qy, 0.0)) + std::min (std::max (qx, qy), 0.0) - radius;
}

double circleDistance (double px, double py, double cx, double cy, double r)
{
    return std::hypot (px - cx, py - cy) - r;
}

double segmentDistance (double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // t is the nearest point's place along the segment, clamped so that points beyond an end
    // measure to that end. A segment of zero length uses t = 0 and becomes the distance to a
    // point, so strokeLine draws a dot for it.
    const double t = length2 > 0.0 ? std::clamp (((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot (px - (x0 + t * dx), py - (y0 + t * dy));
}
} // namespace orvelle::resources
