/*
 * Turns a sample's four stored bounds into a rectangle on the plane, and a dragged rectangle back
 * into bounds. A left press records the grabbed zone, the screen position and the starting bounds;
 * each drag event runs dragRectangle on that start, sets the result and writes it through
 * readZone. The writes come straight back through the value tree listener, where the `dragging`
 * flag stops updateBounds from moving the box under the mouse.
 */
#include "ui/sampler/SampleBox.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
namespace
{
const juce::Identifier loNoteId { "loNote" }, hiNoteId { "hiNote" }, loVelId { "loVel" }, hiVelId { "hiVel" }, nameId { "name" };

// Rounds to the nearest step, then truncates to a pixel as placeZone does: with 7.5 px steps, 20
// becomes 3 steps, 22.5, so 22. nearestSteps undoes the truncation by rounding: 22 / 7.5 is 2.93,
// so 3 again.
int snapTo (int v, double step) noexcept
{
    return step > 0.0 ? (int) (std::round (v / step) * step) : v;
}

int nearestSteps (int v, double step) noexcept
{
    return step > 0.0 ? (int) std::lround (v / step) : 0;
}
} // namespace

SampleBox::SampleBox (Sample& sampleToShow, juce::UndoManager* undoManager)
    : sample (&sampleToShow), undo (undoManager), state (sampleToShow.state)
{
    // ValueTree keeps its listeners per handle, not per shared tree, so the destructor must remove
    // this one from the same `state` member.
    state.addListener (this);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

SampleBox::~SampleBox()
{
    state.removeListener (this);
}

int SampleBox::valueOf (const juce::Identifier& id) const { return (int) state[id]; }

juce::Rectangle<int> SampleBox::placeZone (int lo, int hi, int loVel, int hiVel, int w, int h) noexcept
{
    // Both bounds are inclusive, hence the + 1: on a 1280 x 640 plane, notes 60 to 71 at
    // velocities 0 to 127 give x 600, y 0, width 120, height 640.
    const float nw = (float) w / 128.0f, nh = (float) h / 128.0f;
    return { (int) ((float) lo * nw), (int) ((float) (127 - hiVel) * nh), juce::jmax (0, (int) ((float) (hi - lo + 1) * nw)),
             juce::jmax (0, (int) ((float) (hiVel - loVel + 1) * nh)) };
}

SampleBox::Zone SampleBox::readZone (juce::Rectangle<int> r, int w, int h) noexcept
{
    const double nw = w / 128.0, nh = h / 128.0;
    // Counts become inclusive bounds again: x 600 and width 120 at 10 px per note are 12 notes
    // from 60, so 60 to 71. A count of 0 is taken as 1.
    const int lo = nearestSteps (r.getX(), nw), span = nearestSteps (r.getWidth(), nw);
    const int top = 127 - nearestSteps (r.getY(), nh), rows = nearestSteps (r.getHeight(), nh);
    return { juce::jlimit (0, 127, lo), juce::jlimit (0, 127, lo + juce::jmax (span, 1) - 1),
             juce::jlimit (0, 127, top - juce::jmax (rows, 1) + 1), juce::jlimit (0, 127, top) };
}

int SampleBox::dragZoneAt (int x, int y, int w, int h) noexcept
{
    const bool top = y <= edge, bottom = y >= h - edge, left = x <= edge, right = x >= w - edge;
    // Corners come first because a corner point also passes both edge tests. In a box of 10 px or
    // less the opposite bands overlap and the order decides: top before bottom, right before left.
    if (top && left) return 5;
    if (top && right) return 6;
    if (bottom && left) return 7;
    if (bottom && right) return 8;
    if (top) return 1;
    if (bottom) return 2;
    if (right) return 4;
    if (left) return 3;
    return 0;
}

juce::Rectangle<int> SampleBox::dragRectangle (int zone, juce::Rectangle<int> down, int dx, int dy, int W, int H) noexcept
{
    const double nw = W / 128.0, nh = H / 128.0;
    int x = down.getX(), y = down.getY(), width = down.getWidth(), height = down.getHeight();

    if (zone == 0)
    {
        x = snapTo (juce::jlimit (0, juce::jmax (0, W - width), x + dx), nw);
        y = snapTo (juce::jlimit (0, juce::jmax (0, H - height), y + dy), nh);
        return { x, y, width, height };
    }

    // Each dragged edge moves on its own and stops at the plane's border or 5 px before the
    // opposite edge, which stays where it was.
    const bool top = zone == 1 || zone == 5 || zone == 6, bottom = zone == 2 || zone == 7 || zone == 8;
    const bool left = zone == 3 || zone == 5 || zone == 7, right = zone == 4 || zone == 6 || zone == 8;
    int x1 = x, y1 = y, x2 = x + width, y2 = y + height;
    if (top) y1 = juce::jlimit (0, juce::jmax (0, y2 - 5), y + dy);
    // The lower limit is capped at the plane's border so that jlimit never gets one above its
    // upper limit.
    if (bottom) y2 = juce::jlimit (juce::jmin (H, y1 + 5), H, y + height + dy);
    if (left) x1 = juce::jlimit (0, juce::jmax (0, x2 - 5), x + dx);
    if (right) x2 = juce::jlimit (juce::jmin (W, x1 + 5), W, x + width + dx);

    // Snapped, a box keeps at least one note and one velocity step, so it stays grabbable and
    // agrees with the values it writes.
    const int sx = snapTo (x1, nw), sy = snapTo (y1, nh);
    // Dragging the right edge of x 600, width 120 by -47 px at 10 px per note leaves 73, snapped
    // to 70, which readZone reads as notes 60 to 66.
    const int sw = juce::jmax (snapTo (x2 - x1, nw), (int) nw), sh = juce::jmax (snapTo (y2 - y1, nh), (int) nh);
    return { sx, sy, juce::jmin (sw, W - sx), juce::jmin (sh, H - sy) };
}

void SampleBox::updateBounds()
{
    auto* plane = getParentComponent();
    // writeBoundsToSample changes the properties one by one, and each change calls back here.
    // Without the `dragging` test the first would place the box from one new value and three old
    // ones.
    if (dragging || plane == nullptr)
        return;
    setBounds (placeZone (valueOf (loNoteId), valueOf (hiNoteId), valueOf (loVelId), valueOf (hiVelId), plane->getWidth(), plane->getHeight()));
}

void SampleBox::writeBoundsToSample()
{
    auto* plane = getParentComponent();
    if (plane == nullptr)
        return;
    const auto z = readZone (getBounds(), plane->getWidth(), plane->getHeight());
    // An absent property reads as 0, so comparing alone would never store a bound of 0;
    // hasProperty covers that case.
    const std::pair<const juce::Identifier*, int> writes[] = { { &loNoteId, z.loNote }, { &hiNoteId, z.hiNote }, { &loVelId, z.loVel }, { &hiVelId, z.hiVel } };
    for (const auto& [id, v] : writes)
        if (! sample->state.hasProperty (*id) || (int) sample->state[*id] != v)
            sample->state.setProperty (*id, v, undo);
}

void SampleBox::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void SampleBox::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A ValueTree also reports changes in its child trees, so the tree is compared too. The
    // repaint is needed even when the bounds stay put, because the labels print the values.
    if (tree == state && (id == loNoteId || id == hiNoteId || id == loVelId || id == hiVelId))
    {
        updateBounds();
        repaint();
    }
}

juce::String SampleBox::titleText() const
{
    const auto name = sample->state[nameId].toString();
    if (name.isNotEmpty())
        return name;
    const auto stored = sample->descriptor.localPath.isNotEmpty() ? sample->descriptor.localPath : sample->pathText;
    // Handles either path separator, and text without one passes whole: "kit/snare.wav" gives
    // "snare.wav".
    return stored.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

void SampleBox::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (selected ? Palette::accent : Palette::accent.withAlpha (0.4f));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (Palette::text.withAlpha (0.6f));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);

    // At most a third of the shorter side, so the corner marks never touch; a box under 6 px gets
    // none.
    const int s = juce::jmin (6, juce::jmin (getWidth(), getHeight()) / 3);
    if (s > 1)
    {
        g.setColour (Palette::text.withAlpha (0.4f));
        g.fillRect (0, 0, s, s);
        g.fillRect (getWidth() - s, 0, s, s);
        g.fillRect (0, getHeight() - s, s, s);
        g.fillRect (getWidth() - s, getHeight() - s, s, s);
    }

    auto area = getLocalBounds().reduced (4);
    area.setSize (juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 8));
    g.setColour (Palette::text);
    const auto lo = valueOf (loNoteId), hi = valueOf (hiNoteId), lv = valueOf (loVelId), hv = valueOf (hiVelId);
    if (getWidth() < 60 || getHeight() < 40)
    {
        g.setFont (getFont (28));
        g.drawFittedText (titleText(), area, juce::Justification::topLeft, juce::jmax (1, area.getHeight() / 14));
        g.setFont (getFont (28).withHeight (14.0f));
        g.drawFittedText (juce::String (lo) + "-" + juce::String (hi) + "\nv" + juce::String (lv) + "-" + juce::String (hv), area,
                          juce::Justification::bottomLeft, 2);
    }
    else
    {
        g.setFont (getFont (25));
        g.drawText (titleText(), area, juce::Justification::centred, false);
        const auto small = getFont (28);
        g.setFont (small);
        g.drawFittedText ("Lo: " + juce::String (lo) + "\nHi: " + juce::String (hi) + "\nLoVel: " + juce::String (lv) + "\nHiVel: " + juce::String (hv),
                          area.withTrimmedTop ((int) small.getHeight()), juce::Justification::bottomLeft, 4);
    }
}

void SampleBox::mouseMove (const juce::MouseEvent& e)
{
    using MC = juce::MouseCursor;
    // Indexed by the result of dragZoneAt, so the entries must stay in the order 0 to 8.
    static const MC::StandardCursorType cursors[] = { MC::DraggingHandCursor, MC::UpDownResizeCursor, MC::UpDownResizeCursor,
                                                      MC::LeftEdgeResizeCursor, MC::LeftEdgeResizeCursor, MC::TopLeftCornerResizeCursor,
                                                      MC::TopRightCornerResizeCursor, MC::TopRightCornerResizeCursor, MC::TopLeftCornerResizeCursor };
    setMouseCursor (cursors[dragZoneAt (e.x, e.y, getWidth(), getHeight())]);
}

void SampleBox::mouseExit (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::DraggingHandCursor); }

void SampleBox::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    dragZone = dragZoneAt (e.x, e.y, getWidth(), getHeight());
    // Taken on the screen, because positions relative to the box would shift as it moves.
    downPosition = e.getScreenPosition();
    downBounds = getBounds();
    if (auto* plane = getParentComponent())
        for (auto* c : plane->getChildren())
            if (auto* other = dynamic_cast<SampleBox*> (c); other != nullptr && other != this)
                other->setSelected (false);
    setSelected (true);
    dragging = true;
    if (onSelected)
        onSelected (*this);
    repaint();
}

void SampleBox::mouseDrag (const juce::MouseEvent& e)
{
    auto* plane = getParentComponent();
    if (! dragging || ! e.mods.isLeftButtonDown() || plane == nullptr)
        return;
    const auto d = e.getScreenPosition() - downPosition;
    // Starts from the bounds at the press, so rounding does not add up: at 10 px per note, three 3
    // px events reach 9 px and snap to one note, where snapping event by event would stay at 0.
    setBounds (dragRectangle (dragZone, downBounds, d.x, d.y, plane->getWidth(), plane->getHeight()));
    writeBoundsToSample();
}

void SampleBox::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    dragZone = 0;
    repaint();
}
} // namespace brc
