/*
 * Paints the three pages of the quick-start guide and the About picture by stacking filled shapes,
 * glows and text on a Canvas. Drawing is painter's order: a later call covers an earlier one, so
 * shadows and glows come before the shapes they belong to, and marks come last. makeGuidePage lays
 * the ground, has drawPageText fill the left column from the pages table, then picks the
 * illustration for that page number. Illustrations place their parts as pixel offsets from a
 * card's top left corner, with y growing downwards. The finished Canvas leaves as an ImageSpec
 * through toImage.
 */
#include "Artwork.h"

#include "Canvas.h"
#include "GuideFacts.h"

#include <cmath>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orvelle::resources
{
namespace
{
// The editor's palette.
const auto ink = colour (0x1c1d1e);
const auto panel = colour (0x2d2f32);
const auto control = colour (0x3f3f41);
const auto dim = colour (0x9a9a9a);
const auto light = colour (0xf1f1f1);
const auto accent = colour (0xfcc400);
const auto teal = colour (0x52abbd);
const auto orange = colour (0xffa529);

constexpr double pi = 3.14159265358979323846;

// Replaces the alpha instead of multiplying it. The colour comes in by value, so the shared
// palette constants stay as they are.
Rgba withAlpha (Rgba c, double a)
{
    c.a = a;
    return c;
}

// A line break in body starts a new paragraph, drawn with extra space below it. The title and the
// tip are wrapped to the column by measured width and need no breaks of their own.
struct Page
{
    const char* title;
    const char* body;
    const char* tip;
};

// Page n is entry n - 1, and makeGuidePage pairs the same number with an illustration, so
// reordering entries means reordering the branches there too. The count of three is also written
// into makeGuidePage and describeGuidePage.
const Page pages[] = {
    { "Play chords",
      "Each white key of the palette plays a whole chord: click it, or play it from your MIDI keyboard.\n"
      "The round keys above switch transformers on: strum, arpeggio, playlist, reverse and key ramp.",
      "Note Settings picks the octave in which the chords start." },
    { "Move the sound",
      "The macro page holds the blob. Drag it, or turn Macro A and Macro B: the blob and the macros move together.\n"
      "Drag a macro's handle onto any control to let that macro move it.",
      "Click a macro's name to rename it for this preset." },
    { "Shape and save",
      "Sound Design in the side bar opens the engines, filters, envelopes, modulation and effects.\n"
      "Click the preset name to browse the packs; save your sound from its menu.",
      "The arrow below ends this guide; Interface Settings brings it back." },
};

// The illustrations and the text column use absolute positions chosen for this size, such as cards
// ending at x = 1560 + 1300 = 2860. A change here does not move them.
const int pageWidth = 3040, pageHeight = 2048;
const int aboutPictureSize = 840;

// A dark card of the editor standing on the light page.
void card (Canvas& c, double x, double y, double w, double h, double radius, const Rgba& fill = ink)
{
    // The shadow is 8 pixels narrower than the card on either side and 36 lower, so it shows
    // mainly below the card. It has to be painted first, or it would darken the card itself.
    c.shadow (x + 8, y + 36, w - 16, h, radius, 70, withAlpha (colour (0x000000), 0.28));
    c.fillRoundedRect (x, y, w, h, radius, fill);
}

// Lays out the left column from two ends: the title and body run down from the top, while the tip
// is anchored at the foot. Text is measured while it is placed, so a longer title pushes the body
// down, and a body that comes too close to the tip raises an error.
void drawPageText (Canvas& c, const Face& heavy, const Face& book, int number, const Page& page)
{
    const double left = 230, width = 1180;

    // "1 / 3" as a step badge.
    c.fillCircle (left + 52, 300, 52, accent);
    c.drawTextCentred (heavy, std::to_string (number), left + 52, 324, 70, ink);
    c.drawText (book, "Quick start", left + 136, 320, 58, colour (0x6a6b6f));

    double baseline = 560;

    // A one-line title leaves baseline at 560 + 160 = 720, and the 40 added after the loop starts
    // the body at 760. A second title line would move the body to 920.
    for (const auto& line : heavy.wrap (page.title, 140, width))
    {
        c.drawText (heavy, line, left, baseline, 140, ink);
        baseline += 160;
    }

    baseline += 40;
    std::string paragraph;
    std::istringstream paragraphs (page.body);

    // drawParagraph returns the baseline one line height (104) below the last line it drew, and 40
    // more is added as the paragraph gap. The check further down subtracts these same two numbers,
    // so they must change together.
    while (std::getline (paragraphs, paragraph))
        baseline = c.drawParagraph (book, paragraph, left, baseline, 70, width, 104, colour (0x3a3b3e)) + 40;

    // The tip sits at the foot of the column, clear of the text above it.
    const auto tipLines = book.wrap (page.tip, 60, width - 40);
    // Stacks the tip upwards so that its last line stays at 1830: one line starts at 1830, two
    // lines start at 1746. The tips in the table are not empty, so wrap gives at least one line
    // and size() - 1 does not go below zero.
    double tipBaseline = 1830 - 84.0 * static_cast<double> (tipLines.size() - 1);

    // (baseline is now a line and a paragraph gap below the last line of text.)
    const double lastLine = baseline - 104 - 40, tipTop = tipBaseline - 62;

    // Asks for 60 pixels between the last body baseline and the top of the tip. With a one-line
    // tip, tipTop is 1830 - 62 = 1768, so the last body line may sit at 1708 at the lowest. Longer
    // text stops the picture with an error instead of painting one text over the other.
    if (lastLine + 60 > tipTop)
        throw std::runtime_error (std::string ("the text of the guide's page \"") + page.title + "\" runs into its tip");

    // The accent bar spans the whole tip: for two lines it is 2 * 84 + 8 = 176 high. It must be
    // drawn before the loop below, which advances tipBaseline. The text is indented by 40 to clear
    // the bar, which is why the tip was wrapped to width - 40.
    c.fillRoundedRect (left, tipBaseline - 62, 12, 84.0 * static_cast<double> (tipLines.size()) + 8, 6, accent);

    for (const auto& line : tipLines)
    {
        c.drawText (book, line, left + 40, tipBaseline, 60, colour (0x55565a));
        tipBaseline += 84;
    }
}

// A key of the palette: a tall pill, outlined, or lit while held.
void paletteKey (Canvas& c, double x, double y, double w, double h, bool held)
{
    if (held)
    {
        c.glow (x + w / 2, y + h / 2, h * 0.9, withAlpha (accent, 0.55));
        c.fillRoundedRect (x, y, w, h, w / 2, light);
    }
    else
        c.strokeRoundedRect (x, y, w, h, w / 2, 5, dim);
}

// The tip of the arrow is the point (0, 0) of the outline, so x and y name the exact spot being
// pointed at.
void pointer (Canvas& c, double x, double y, double scale)
{
    const std::pair<double, double> arrow[] = {
        { 0, 0 }, { 0, 120 }, { 30, 92 }, { 52, 142 }, { 74, 132 }, { 52, 84 }, { 92, 84 },
    };
    std::vector<std::pair<double, double>> body, rim;

    for (const auto& [px, py] : arrow)
    {
        body.push_back ({ x + px * scale, y + py * scale });
        // The rim is the same outline, slightly enlarged and moved up and left so that it shows
        // around the body. At scale 1 the tip goes to (-5, -7) and the corner (92, 84) to about
        // (98, 85.4). It is filled before the body, which leaves just the dark border visible.
        rim.push_back ({ x + (px * 1.12 - 5) * scale, y + (py * 1.1 - 7) * scale });
    }

    c.shadow (x + 10 * scale, y + 20 * scale, 70 * scale, 110 * scale, 20 * scale, 30, withAlpha (colour (0x000000), 0.35));
    c.fillPolygon (rim, ink);
    c.fillPolygon (body, light);
}

void drawChordsIllustration (Canvas& c, const Face& heavy, const Face& book)
{
    const double x = 1560, y = 520, w = 1300, h = 1060;
    card (c, x, y, w, h, 56);

    // Header: the chord mode switch and "Chords".
    c.strokeCircle (x + 110, y + 120, 26, 6, light);
    // Cuts a gap into the top of the ring by painting over it in the card's own colour, then the
    // upright stroke is drawn into the gap. The three calls depend on this order, and the patch
    // must match the card's fill.
    c.fillRoundedRect (x + 104, y + 72, 12, 46, 6, ink);
    c.strokeLine (x + 110, y + 78, x + 110, y + 116, 7, light);
    c.drawText (book, "Chords", x + 160, y + 140, 54, withAlpha (light, 0.8));
    c.drawText (heavy, "C Maj", x + w - 330, y + 146, 70, light);
    c.drawText (book, "Session Key", x + w - 330, y + 72, 36, dim);

    // The transformer keys as the palette shows them (playlist, strum, arpeggio, reverse, key
    // ramp): five rings, the strum one switched on.
    const double ringY = y + 330;

    for (int i = 0; i < 5; ++i)
    {
        // The centres run from 150 to 150 + 4 * 250 = 1150 inside a card 1300 wide, which leaves
        // the same 150 at both ends.
        const double cx = x + 150 + i * 250;
        const bool on = i == 1;

        if (on)
        {
            c.glow (cx, ringY, 150, withAlpha (accent, 0.35));
            c.fillCircle (cx, ringY, 60, accent);
        }
        else
            c.strokeCircle (cx, ringY, 60, 5, dim);

        // The lit ring is a filled accent disc and needs a dark mark; the others are outlines on
        // the dark card and need a light one.
        const auto mark = on ? ink : light;

        switch (i)
        {
            case 0: // notes
                c.fillCircle (cx - 16, ringY + 18, 12, mark);
                c.strokeLine (cx - 5, ringY + 18, cx - 5, ringY - 26, 6, mark);
                c.fillCircle (cx + 22, ringY + 12, 12, mark);
                c.strokeLine (cx + 33, ringY + 12, cx + 33, ringY - 32, 6, mark);
                c.strokeLine (cx - 5, ringY - 26, cx + 33, ringY - 32, 8, mark);
                break;
            case 1: // plectrum
                c.fillPolygon ({ { cx - 26, ringY - 24 }, { cx + 26, ringY - 24 }, { cx, ringY + 30 } }, mark);
                break;
            case 2: // stairs
                c.strokeLine (cx - 30, ringY + 24, cx - 10, ringY + 24, 7, mark);
                c.strokeLine (cx - 10, ringY + 24, cx - 10, ringY, 7, mark);
                c.strokeLine (cx - 10, ringY, cx + 10, ringY, 7, mark);
                c.strokeLine (cx + 10, ringY, cx + 10, ringY - 24, 7, mark);
                c.strokeLine (cx + 10, ringY - 24, cx + 30, ringY - 24, 7, mark);
                break;
            case 3: // reverse
                c.strokeLine (cx + 28, ringY, cx - 24, ringY, 7, mark);
                c.strokeLine (cx - 26, ringY, cx - 6, ringY - 20, 7, mark);
                c.strokeLine (cx - 26, ringY, cx - 6, ringY + 20, 7, mark);
                break;
            default: // ramp
                // Approximates a parabola with 12 short lines, rising slowly at first and then
                // faster. It goes from 26 below the centre at the left to 26 above it at the
                // right; halfway across it is still 26 - 52 * 0.25 = 13 below. The round line ends
                // hide the joints.
                for (int k = 0; k < 12; ++k)
                {
                    const double t0 = k / 12.0, t1 = (k + 1) / 12.0;
                    c.strokeLine (cx - 30 + 60 * t0, ringY + 26 - 52 * t0 * t0, cx - 30 + 60 * t1, ringY + 26 - 52 * t1 * t1, 7, mark);
                }
                break;
        }
    }

    // The chord keys, one held, with the names of their chords.
    const char* names[] = { "C", "Dm", "Em", "F", "G", "Am", "G7" };
    // Seven keys make six steps, so the row is 6 * 172 + 130 = 1162 wide and starts (1300 - 1162)
    // / 2 = 69 pixels inside the card.
    const double keyW = 130, keyH = 340, gap = 172, keysLeft = x + (w - (6 * gap + keyW)) / 2, keysTop = y + 500;

    for (int i = 0; i < 7; ++i)
    {
        const double kx = keysLeft + i * gap;
        paletteKey (c, kx, keysTop, keyW, keyH, i == 4);
        c.drawTextCentred (book, names[i], kx + keyW / 2, keysTop + keyH + 90, 52, i == 4 ? accent : dim);
    }

    c.drawTextCentred (book, "C3", keysLeft + keyW / 2, y + h - 36, 40, withAlpha (dim, 0.8));
    // Uses the index 4 of the held key (G) from the loop above, so the pointer rests on the lit
    // key. Both indices have to change together. Drawing it last keeps it over the key.
    pointer (c, keysLeft + 4 * gap + keyW * 0.55, keysTop + keyH * 0.55, 1.6);
}

// The blob: a shaded ball with a wavy rim and soft bands, lit from the upper left.
void blob (Canvas& c, double cx, double cy, double r, const Rgba& lit, const Rgba& shade, double banding = 0.06)
{
    auto distance = [=] (double px, double py)
    {
        const double a = std::atan2 (py - cy, px - cx);
        // The ripple depends on whole multiples of the angle (3 and 5), so the outline meets
        // itself where atan2 jumps from pi to -pi; a fractional multiple would leave a notch at
        // the left. The two waves add at most 5.5 percent to the radius, which stays within the
        // 1.1 * r box handed to fillShape.
        const double rim = r * (1.0 + 0.035 * std::sin (3 * a + 0.6) + 0.02 * std::sin (5 * a - 1.2));
        return std::hypot (px - cx, py - cy) - rim;
    };

    c.fillShape (cx - r * 1.1, cy - r * 1.1, cx + r * 1.1, cy + r * 1.1, distance, [=] (double px, double py)
    {
        const double nx = (px - cx) / r, ny = (py - cy) / r;
        // Light falls along the unit vector (0.6, 0.8), from the upper left since y grows
        // downwards. The centre gets 0.75, the lower right rim 0.75 - 0.55 = 0.2, and the upper
        // left would reach 1.3 and is clamped to 1.
        const double shading = std::clamp (0.75 - 0.55 * (nx * 0.6 + ny * 0.8), 0.0, 1.0);
        const double bands = banding * std::sin ((ny + 0.25 * nx * nx) * 26.0);
        // The bands can push the value past either end, so it is clamped again before it mixes
        // shade (0) with lit (1). The nx * nx term in the bands bends them, which makes the ball
        // look round.
        const double t = std::clamp (shading + bands, 0.0, 1.0);
        return Rgba{ shade.r + (lit.r - shade.r) * t, shade.g + (lit.g - shade.g) * t, shade.b + (lit.b - shade.b) * t, 1.0 };
    });

    // The highlight.
    c.glow (cx - r * 0.35, cy - r * 0.42, r * 0.32, withAlpha (colour (0xffffff), 0.55));
}

// Four arrows from one centre, with size measured from tip to tip. For size 96 the tips lie 48
// from the centre and the bases of the heads 48 - 22 = 26 from it; (nx, ny) is the sideways
// direction, giving heads 36 wide.
void dragHandle (Canvas& c, double cx, double cy, double size, const Rgba& mark)
{
    const double s = size / 2;
    c.strokeLine (cx - s, cy, cx + s, cy, 8, mark);
    c.strokeLine (cx, cy - s, cx, cy + s, 8, mark);

    for (int k = 0; k < 4; ++k)
    {
        const double a = k * pi / 2;
        const double tx = cx + std::cos (a) * s, ty = cy + std::sin (a) * s;
        const double bx = cx + std::cos (a) * (s - 22), by = cy + std::sin (a) * (s - 22);
        const double nx = -std::sin (a) * 18, ny = std::cos (a) * 18;
        c.fillPolygon ({ { tx, ty }, { bx + nx, by + ny }, { bx - nx, by - ny } }, mark);
    }
}

void drawBlobIllustration (Canvas& c, const Face& heavy, const Face& book)
{
    const double x = 1560, y = 430, w = 1300, h = 1200;
    card (c, x, y, w, h, 56, colour (0x8a6c00));
    const double cx = x + w / 2, cy = y + 520;

    c.glow (cx, cy, 560, withAlpha (accent, 0.95));
    blob (c, cx + 20, cy - 10, 300, colour (0xf4f4f4), colour (0x8d8d8d));

    // The two macros with their values.
    c.drawText (book, "Macro A", x + 80, y + 110, 46, withAlpha (light, 0.85));
    c.drawText (heavy, "72 %", x + 80, y + 230, 100, light);
    // Right-aligns the label by subtracting its measured width. The size given to measure must
    // equal the size given to drawText, or the text misses the margin of 80.
    const double bx = x + w - 80 - book.measure ("Macro B", 46);
    c.drawText (book, "Macro B", bx, y + 110, 46, withAlpha (light, 0.85));
    c.drawText (heavy, "38 %", x + w - 80 - heavy.measure ("38 %", 100), y + 230, 100, light);

    // A macro handle dragged onto a knob, the knob framed as the drop target.
    const double hy = y + h - 170;
    c.fillRoundedRect (x + 60, hy - 90, w - 120, 180, 40, withAlpha (ink, 0.88));
    c.fillCircle (x + 190, hy, 52, withAlpha (light, 0.12));
    dragHandle (c, x + 190, hy, 96, light);

    for (int k = 0; k < 9; ++k)
    {
        // Dashes cover half of each 0.1 step: the first runs from 0.08 to 0.13 and the last from
        // 0.88 to 0.93 of the path. The sine lifts the path by up to 40 pixels in the middle, so
        // the dashes arch from the handle towards the knob.
        const double t0 = 0.08 + k * 0.1, t1 = t0 + 0.05;
        const double x0 = x + 290 + t0 * 620, x1 = x + 290 + t1 * 620;
        c.strokeLine (x0, hy - 40 * std::sin (t0 * pi), x1, hy - 40 * std::sin (t1 * pi), 8, withAlpha (accent, 0.9));
    }

    const double kx = x + w - 230;
    c.strokeCircle (kx, hy, 52, 9, control);

    for (int k = 0; k < 20; ++k)
    {
        // The lit arc starts at 0.75 * pi, the lower left with y pointing down, and runs clockwise
        // through 0.8 * pi in 20 steps of 7.2 degrees. It ends at 1.55 * pi, just past the top,
        // and lies on the grey ring drawn before it.
        const double a0 = 0.75 * pi + k * (0.8 * pi / 20), a1 = a0 + 0.8 * pi / 20;
        c.strokeLine (kx + 52 * std::cos (a0), hy + 52 * std::sin (a0), kx + 52 * std::cos (a1), hy + 52 * std::sin (a1), 9, accent);
    }

    c.fillCircle (kx, hy, 36, panel);

    // The drop brackets around the knob.
    const double b = 82, l = 26;

    // The sign pairs name the four corners, 82 pixels from the knob's centre on both axes. From a
    // corner the two arms run 26 pixels back towards the centre, to 82 - 26 = 56.
    for (const auto& [sx, sy] : { std::pair{ -1, -1 }, std::pair{ 1, -1 }, std::pair{ -1, 1 }, std::pair{ 1, 1 } })
    {
        c.strokeLine (kx + sx * b, hy + sy * b, kx + sx * (b - l), hy + sy * b, 7, accent);
        c.strokeLine (kx + sx * b, hy + sy * b, kx + sx * b, hy + sy * (b - l), 7, accent);
    }

    c.fillCircle (kx + 46, hy - 46, 24, accent);
    c.drawTextCentred (heavy, "A", kx + 46, hy - 32, 36, ink);
}

// Draws one of three side bar icons about its centre: 0 is a pair of sliders, 1 a ring, and other
// values give a hexagon with a small ring inside.
void navIcon (Canvas& c, int icon, double cx, double cy, const Rgba& mark)
{
    if (icon == 0)
    {
        c.strokeLine (cx - 20, cy - 44, cx - 20, cy + 44, 8, mark);
        c.fillRoundedRect (cx - 34, cy - 12, 28, 36, 6, mark);
        c.strokeLine (cx + 20, cy - 44, cx + 20, cy + 44, 8, mark);
        c.fillRoundedRect (cx + 6, cy - 30, 28, 36, 6, mark);
    }
    else if (icon == 1)
        c.strokeCircle (cx, cy, 40, 8, mark);
    else
    {
        std::vector<std::pair<double, double>> hexagon;

        for (int k = 0; k < 6; ++k)
            hexagon.push_back ({ cx + 44 * std::cos (pi / 6 + k * pi / 3), cy + 44 * std::sin (pi / 6 + k * pi / 3) });

        for (std::size_t k = 0; k < hexagon.size(); ++k)
        {
            const auto& [x0, y0] = hexagon[k];
            // The modulo joins the last corner back to the first; without it the sixth side would
            // be missing.
            const auto& [x1, y1] = hexagon[(k + 1) % hexagon.size()];
            c.strokeLine (x0, y0, x1, y1, 8, mark);
        }

        c.strokeCircle (cx, cy, 15, 8, mark);
    }
}

void drawPresetIllustration (Canvas& c, const Face& heavy, const Face& book)
{
    // The preset bar.
    const double px = 1560, py = 420, pw = 1300, ph = 200;
    card (c, px, py, pw, ph, 44);
    c.fillRoundedRect (px + 30, py + 30, 140, 140, 24, control);
    std::vector<std::pair<double, double>> star;

    for (int k = 0; k < 10; ++k)
    {
        // Ten points, 36 degrees apart, alternate between radius 30 and 13 to give a five-pointed
        // star. Starting at -pi / 2 puts the first long point at the top.
        const double r = k % 2 == 0 ? 30 : 13, a = -pi / 2 + k * pi / 5;
        star.push_back ({ px + 240 + r * std::cos (a), py + 100 + r * std::sin (a) });
    }

    c.fillPolygon (star, light);
    c.drawTextCentred (heavy, "Glass Keys", px + pw / 2 + 10, py + 104, 74, light);
    c.drawTextCentred (book, "Orvelle Starter", px + pw / 2 + 10, py + 160, 42, dim);

    for (int k = 0; k < 3; ++k)
        c.fillCircle (px + pw - 300 + k * 24, py + 100, 8, light);

    for (int k = 0; k < 2; ++k)
    {
        const double cx = px + pw - 170 + k * 96;
        c.strokeCircle (cx, py + 100, 32, 6, light);
        // Mirrors the chevron: 1 puts its point at the left for the first button, -1 at the right
        // for the second.
        const double d = k == 0 ? 1 : -1;
        c.strokeLine (cx + 8 * d, py + 84, cx - 8 * d, py + 100, 6, light);
        c.strokeLine (cx - 8 * d, py + 100, cx + 8 * d, py + 116, 6, light);
    }

    // The side bar.
    const double sx = 1560, sy = 700, sw = 150, sh = 1100;
    card (c, sx, sy, sw, sh, 40);
    navIcon (c, 0, sx + sw / 2, sy + 420, accent);
    navIcon (c, 1, sx + sw / 2, sy + 560, withAlpha (light, 0.6));
    navIcon (c, 2, sx + sw / 2, sy + sh - 110, withAlpha (light, 0.6));

    // The browser with the starter pack.
    const double bx = 1760, by = 700, bw = 1100, bh = 1100;
    card (c, bx, by, bw, bh, 44, colour (0x232427));
    c.drawText (heavy, guide::starterPack, bx + 70, by + 130, 64, accent);
    c.drawText (book, std::to_string (guide::starterPackPresets) + " presets", bx + 70, by + 196, 42, dim);

    for (int i = 0; i < (int) std::size (guide::shownPresets); ++i)
    {
        // The card does not grow with the list. Row n ends at 270 + 134 * n + 112 below its top,
        // so a sixth row ends at 1052 of 1100 and a seventh would run over the edge.
        const double ry = by + 270 + i * 134;

        if (i == 1)
        {
            c.fillRoundedRect (bx + 40, ry, bw - 80, 112, 24, panel);
            c.fillRoundedRect (bx + 40, ry + 26, 8, 60, 4, accent);
        }

        c.fillRoundedRect (bx + 80, ry + 22, 68, 68, 14, i == 1 ? accent : control);
        const auto& shown = guide::shownPresets[i];
        c.drawText (book, shown.name, bx + 180, ry + 72, 48, i == 1 ? light : withAlpha (light, 0.8));
        c.drawText (book, shown.tag, bx + bw - 80 - book.measure (shown.tag, 40), ry + 70, 40, dim);
    }
}
} // namespace

// The faces hold the paths of the two font files, which are opened anew for each page. A page
// number outside 1 to 3 throws before anything is drawn, which also keeps the table index in
// range.
ImageSpec makeGuidePage (int number, const ArtFaces& faces)
{
    if (number < 1 || number > 3)
        throw std::runtime_error ("the guide has three pages");

    const Face heavy (faces.heavy), book (faces.book);
    Canvas c (pageWidth, pageHeight, colour (0xf2efe8));
    // Opaque gradient stops cover the whole canvas, background colour included, so this must come
    // before the glows. Both glows are centred beyond the page edge and show just their outer
    // part.
    c.fillLinearGradient (0, 0, pageWidth, pageHeight, { colour (0xf5f2eb), colour (0xe4dfd4) });
    c.glow (160, pageHeight + 120, 1100, withAlpha (accent, 0.22));
    c.glow (pageWidth - 300, -200, 900, withAlpha (colour (0xffffff), 0.5));

    drawPageText (c, heavy, book, number, pages[number - 1]);

    if (number == 1)
        drawChordsIllustration (c, heavy, book);
    else if (number == 2)
        drawBlobIllustration (c, heavy, book);
    else
        drawPresetIllustration (c, heavy, book);

    return c.toImage();
}

ImageSpec makeAboutPicture()
{
    // Drawn on a 1024-unit square at the size that fits the picture's recorded file size.
    const int size = aboutPictureSize;
    const double k = size / 1024.0;
    Canvas c (size, size, colour (0x141517));
    // The constant distance of -1 counts as inside everywhere, so the paint function reaches the
    // full square. It fades from the inner to the outer colour over 720 units, and the clamp holds
    // the outer colour in the lower corners, about 784 units away.
    c.fillShape (0, 0, size, size, [] (double, double) { return -1.0; }, [k] (double px, double py)
    {
        const double d = std::clamp (std::hypot (px - 512 * k, py - 430 * k) / (720 * k), 0.0, 1.0);
        const auto inner = colour (0x2c2d31), outer = colour (0x111214);
        return Rgba{ inner.r + (outer.r - inner.r) * d, inner.g + (outer.g - inner.g) * d, inner.b + (outer.b - inner.b) * d, 1.0 };
    });

    const double cx = 512 * k, cy = 420 * k;

    for (const double r : { 300.0, 380.0, 460.0 })
        c.strokeCircle (cx, cy, r * k, 3 * k, withAlpha (light, 0.10));

    c.glow (cx, cy, 470 * k, withAlpha (accent, 0.6));
    blob (c, cx, cy, 220 * k, colour (0xffe680), colour (0x9a7300), 0.04);

    // The two engines circling the blob.
    const double aA = -0.35 * pi, aB = 0.82 * pi;
    // The orbit radii 380 and 460 repeat two of the ring radii above, so the dots sit on those
    // rings. The angles put the first dot at the upper right and the second at the lower left.
    const double ax = cx + 380 * k * std::cos (aA), ay = cy + 380 * k * std::sin (aA);
    const double bx = cx + 460 * k * std::cos (aB), by = cy + 460 * k * std::sin (aB);
    c.glow (ax, ay, 70 * k, withAlpha (teal, 0.7));
    c.fillCircle (ax, ay, 20 * k, teal);
    c.glow (bx, by, 70 * k, withAlpha (orange, 0.7));
    c.fillCircle (bx, by, 20 * k, orange);

    // The chord keys along the foot, one held.
    const double keyW = 86 * k, keyH = 190 * k, gap = 118 * k, left = (size - (6 * gap + keyW)) / 2, top = 790 * k;

    for (int i = 0; i < 7; ++i)
    {
        const double kx = left + i * gap;

        if (i == 3)
        {
            c.glow (kx + keyW / 2, top + keyH / 2, 190 * k, withAlpha (accent, 0.5));
            c.fillRoundedRect (kx, top, keyW, keyH, keyW / 2, light);
        }
        else
            c.strokeRoundedRect (kx, top, keyW, keyH, keyW / 2, 4 * k, withAlpha (light, 0.35));
    }

    return c.toImage();
}

// Clamps where makeGuidePage throws: 0 takes the title of page 1 and 7 that of page 3. The number
// in the text is the one passed in.
std::string describeGuidePage (int number)
{
    const auto& p = pages[std::clamp (number, 1, 3) - 1];
    return std::string ("quick-start page ") + std::to_string (number) + ": " + p.title;
}
} // namespace orvelle::resources
