/*
 * Draws chord notes as bars over piano-key lanes, time running right and pitch upward, and turns
 * mouse gestures into edit requests. The static key functions fix the lane geometry that painting,
 * hit testing and pitch lookup share. A press stores a working copy of the note's pitch, offset
 * and length in the drag state; dragging changes only that copy, and painting lays it over the
 * stored note. Edits leave through callbacks, and the stored notes change position only when
 * setNotes hands in a new list, which also drops drag and hover, since both refer to notes by
 * index.
 */
#include "ui/palette/PianoRoll.h"

#include "core/Colours.h"

#include <limits>

namespace brc
{
// The hot spots at x 4 and x 12 lie on the upright stroke of each bracket drawn by
// makeResizeCursorImage; move one and the other must follow.
PianoRoll::PianoRoll()
    : resizeStartCursor (makeResizeCursorImage (true), 4, 8),
      resizeEndCursor (makeResizeCursorImage (false), 12, 8)
{
    // The height depends only on the pitch range and is final here; the width stays at 1 pixel
    // until updateWidth has content to measure.
    setSize (1, juce::roundToInt (totalHeight()));
}

bool PianoRoll::isBlackKey (int pitch) noexcept
{
    // The double modulo keeps negative pitches in 0-11: -1 gives -1, then 11, a white key, where a
    // plain % would match no case.
    switch (((pitch % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

float PianoRoll::keyStart (int pitch) noexcept
{
    // Where juce::KeyboardComponentBase puts a key: white keys one key width apart, each black
    // key pushed a little toward the gap it stands in.
    constexpr float b = blackNoteWidthProportion;
    static constexpr float notePos[] = { 0.0f, 1.0f - b * 0.6f, 1.0f, 2.0f - b * 0.4f, 2.0f, 3.0f,
                                         4.0f - b * 0.7f, 4.0f, 5.0f - b * 0.5f, 5.0f, 6.0f - b * 0.3f, 6.0f };
    // Pitch 61 is octave 5, step 1: 5 * 7 = 35 white keys plus 1 - 0.6 * b, all in key widths.
    // Subtracting the same measure for lowestPitch makes the lowest key start at 0.
    const auto absolute = [] (int p) { return static_cast<float> (p / 12) * 7.0f * keyWidth + notePos[p % 12] * keyWidth; };
    return absolute (juce::jlimit (0, 127, pitch)) - absolute (lowestPitch);
}

float PianoRoll::keyLength (int pitch) noexcept
{
    return isBlackKey (pitch) ? keyWidth * blackNoteWidthProportion : keyWidth;
}

float PianoRoll::totalHeight() noexcept
{
    return keyStart (highestPitch) + keyLength (highestPitch);
}

float PianoRoll::keyTop (int pitch) noexcept
{
    // Flips the axis: keyStart grows with pitch while y grows downward, so the highest key has its
    // top at 0 and the lowest ends at totalHeight.
    return totalHeight() - keyStart (pitch) - keyLength (pitch);
}

// Rows, unlike keys, must not overlap: a black row keeps its key's full width, and a white row
// gets what its neighbours leave. So a white row begins where the next key up starts, be that
// black or white.
float PianoRoll::rowTop (int pitch) noexcept
{
    pitch = juce::jlimit (lowestPitch, highestPitch, pitch);

    if (pitch == lowestPitch)
        return totalHeight() - keyStart (lowestPitch + 1);

    if (pitch == highestPitch || isBlackKey (pitch))
        return keyTop (pitch);

    return totalHeight() - keyStart (pitch + 1);
}

float PianoRoll::rowHeight (int pitch) noexcept
{
    pitch = juce::jlimit (lowestPitch, highestPitch, pitch);

    if (pitch == lowestPitch)
        return keyStart (lowestPitch + 1) - keyStart (lowestPitch);

    if (pitch == highestPitch)
        return keyTop (highestPitch - 1) - keyTop (highestPitch);

    if (isBlackKey (pitch))
        return keyWidth * blackNoteWidthProportion;

    // Ends at the top edge of the key below. With a key width of 20 and a black proportion of 0.5,
    // D runs from 24 (end of C sharp) to 36 (start of D sharp), a row of 12 rather than 20.
    return keyTop (pitch - 1) - rowTop (pitch);
}

void PianoRoll::setNotes (juce::Array<Note> newNotes, juce::Array<Span> chordSpans)
{
    notes = std::move (newNotes);
    spans = std::move (chordSpans);
    // Drag and hover hold indices into the old list, so they must go with it.
    drag = {};
    hoveredNote = -1;
    // -2 means nothing reported yet. It differs from both a pitch and -1 (no note), so the next
    // report goes out even if the pitch is the same as before.
    hoveredPitch = -2;
    updateWidth();
    repaint();
}

juce::Image PianoRoll::makeResizeCursorImage (bool start)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (image);
    const float x = start ? 4.0f : 12.0f;
    const float tick = start ? 4.0f : -4.0f;
    juce::Path bracket;
    bracket.startNewSubPath (x + tick, 2.0f);
    bracket.lineTo (x, 2.0f);
    bracket.lineTo (x, 14.0f);
    bracket.lineTo (x + tick, 14.0f);

    // The wide black stroke goes under the narrow white one, leaving a dark rim that keeps the
    // cursor visible on light and dark lanes.
    g.setColour (juce::Colours::black);
    g.strokePath (bracket, juce::PathStrokeType (3.0f));
    g.setColour (juce::Colours::white);
    g.strokePath (bracket, juce::PathStrokeType (1.5f));
    return image;
}

void PianoRoll::reportHoveredPitch (int pitch)
{
    if (pitch == hoveredPitch)
        return;

    hoveredPitch = pitch;

    if (onHoveredPitchChanged)
        onHoveredPitchChanged (pitch);
}

void PianoRoll::showCursorZone (int zone)
{
    // Only the two edge zones have a cursor of their own; a note's body (1) and empty space (0)
    // both count as 0, so moving between them sets nothing.
    zone = zone == 2 || zone == 3 ? zone : 0;

    if (zone == cursorMode)
        return;

    cursorMode = zone;
    setMouseCursor (zone == 2 ? resizeStartCursor : (zone == 3 ? resizeEndCursor : juce::MouseCursor()));
}

void PianoRoll::updateHover (juce::Point<float> position)
{
    int zone = 0;
    const int hit = hitTestNote (position, zone);

    if (hit != hoveredNote)
    {
        hoveredNote = hit;
        repaint();
    }

    reportHoveredPitch (hit >= 0 ? notes.getReference (hit).pitch : -1);
    showCursorZone (zone);
}

// Fits the width to the latest end among notes, spans and boundaries: 16 beats at 40 pixels per
// beat give 640. Notes count too, because one may reach past its span.
void PianoRoll::updateWidth()
{
    double end = 0.0;

    for (const auto& n : notes)
        end = juce::jmax (end, n.start + n.length);

    for (const auto& s : spans)
        end = juce::jmax (end, s.end);

    if (!boundaries.isEmpty())
        end = juce::jmax (end, boundaries.getLast());

    setSize (juce::jmax (1, juce::roundToInt (end * pixelsPerBeat)), juce::roundToInt (totalHeight()));
}

void PianoRoll::setPixelsPerBeat (double ppb)
{
    // The mouse handlers divide by this value, so it must stay above zero.
    pixelsPerBeat = juce::jmax (1.0, ppb);
    updateWidth();
    repaint();
}

// Statuses pair with notes by index, so they belong to the list last given to setNotes and must be
// set after it. Notes beyond the end of a shorter array get 0, which juce::Array returns for an
// index out of range.
void PianoRoll::setNoteStatuses (juce::Array<int> statuses)
{
    for (int i = 0; i < notes.size(); ++i)
        notes.getReference (i).status = statuses[i];

    repaint();
}

void PianoRoll::setSelectedChord (int index)
{
    if (selectedChord != index)
    {
        selectedChord = index;
        repaint();
    }
}

void PianoRoll::setSlotBoundaries (juce::Array<double> beats)
{
    boundaries = std::move (beats);
    repaint();
}

// A negative beat hides the line and stops the glow it causes. A negative chord lets notes of all
// chords glow as the line passes; otherwise only that chord's notes do.
void PianoRoll::setPlayhead (double beat, int chord)
{
    if (!juce::approximatelyEqual (beat, playheadBeat) || chord != playheadChord)
    {
        playheadBeat = beat;
        playheadChord = chord;
        repaint();
    }
}

void PianoRoll::setChordPlaybackProgress (int chord, double elapsed)
{
    if (chord == playingChord && juce::approximatelyEqual (elapsed, playingElapsed))
        return;

    playingChord = chord;
    playingElapsed = elapsed;
    repaint();
}

void PianoRoll::setGlowDuration (double beats)
{
    // The floor keeps the division in glowOf defined for a zero or negative duration.
    glowDuration = juce::jmax (beats, 0.0001);
}

// Returns 1 at the onset, falling linearly to 0. The playing chord goes first, and its notes share
// one elapsed time whatever their own starts; other notes are timed from the playhead. With a
// duration of 0.5, a note at beat 2 and the playhead at 2.125, 0.125 has elapsed and the glow is
// 0.75.
float PianoRoll::glowOf (const Note& note) const noexcept
{
    double elapsed = -1.0;

    if (playingChord >= 0 && note.chord == playingChord)
        elapsed = playingElapsed;
    else if (playheadBeat >= 0.0 && (playheadChord < 0 || note.chord == playheadChord))
        elapsed = playheadBeat - note.start;
    else
        return 0.0f;

    if (elapsed < 0.0 || elapsed >= glowDuration)
        return 0.0f;

    return static_cast<float> (1.0 - elapsed / glowDuration);
}

// Picks the row whose centre is nearest, so a y above or below the roll gives the highest or
// lowest pitch. As rows differ in height, this is not always the row under y: with rows of 20 and
// 10 pixels the centres are 10 and 25, and y = 18 already picks the second.
int PianoRoll::pitchAt (float y) noexcept
{
    int best = lowestPitch;
    float bestDistance = std::numeric_limits<float>::max();

    for (int p = lowestPitch; p <= highestPitch; ++p)
    {
        const float distance = std::abs (rowTop (p) + rowHeight (p) * 0.5f - y);

        if (distance < bestDistance) // strictly nearer: the lower pitch wins a tie
        {
            best = p;
            bestDistance = distance;
        }
    }

    return best;
}

juce::Rectangle<float> PianoRoll::noteBounds (const Note& note) const
{
    return { static_cast<float> (note.start * pixelsPerBeat), rowTop (note.pitch),
             static_cast<float> (note.length * pixelsPerBeat), rowHeight (note.pitch) };
}

// Zone becomes 0 for no note, 1 for the body, 2 for the start edge and 3 for the end edge. Locked
// notes and those without a chord or an index in it are passed over, as the edit callbacks address
// a note by these two numbers.
int PianoRoll::hitTestNote (juce::Point<float> p, int& zone) const
{
    int hit = -1;
    zone = 0;

    for (int i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes.getReference (i);

        if (n.isLocked() || n.chord < 0 || n.noteInChord < 0)
            continue;

        const auto r = noteBounds (n);

        // Right and bottom edges are exclusive, so of two notes that touch, only one takes a point
        // on their border.
        if (p.x < r.getX() || p.x >= r.getRight() || p.y < r.getY() || p.y >= r.getBottom())
            continue;

        // An edge takes at most a third of the note, so a body to grab remains: 12 pixels wide
        // gives 4 / 4 / 4, 60 gives 6 / 48 / 6.
        const float edge = juce::jmin (r.getWidth() / 3.0f, 6.0f);
        // The search goes on after a hit, so the last match wins; paint draws in the same order,
        // which makes it the note seen on top.
        hit = i;
        zone = p.x < r.getX() + edge ? 2 : (p.x >= r.getRight() - edge ? 3 : 1);
    }

    return hit;
}

int PianoRoll::spanAt (double beat) const
{
    // The end is exclusive: where one span ends at beat 4 and the next starts there, beat 4
    // belongs to the next. A beat in a gap gives -1.
    for (int i = 0; i < spans.size(); ++i)
        if (spans[i].start <= beat && beat < spans[i].end)
            return i;

    return -1;
}

void PianoRoll::mouseMove (const juce::MouseEvent& event)
{
    if (notes.isEmpty())
        return;

    updateHover (event.position);
}

void PianoRoll::mouseEnter (const juce::MouseEvent& event)
{
    int zone = 0;
    const int hit = hitTestNote (event.position, zone);
    reportHoveredPitch (hit >= 0 ? notes.getReference (hit).pitch : -1);
}

void PianoRoll::mouseExit (const juce::MouseEvent&)
{
    if (onMouseExit)
        onMouseExit();

    // Set directly rather than reported: leaving is announced by onMouseExit, and the reset makes
    // the next entry report its pitch afresh.
    hoveredPitch = -2;

    if (hoveredNote >= 0)
    {
        hoveredNote = -1;
        repaint();
    }

    showCursorZone (0);
}

void PianoRoll::mouseDown (const juce::MouseEvent& event)
{
    int zone = 0;
    const int hit = hitTestNote (event.position, zone);
    const double beat = event.position.x / pixelsPerBeat;

    if (hit < 0)
    {
        drag = {};

        // The click count keeps the second press of a double click from selecting the chord again.
        if (event.getNumberOfClicks() == 1 && onChordClicked)
            if (const int span = spanAt (beat); span >= 0)
                onChordClicked (span);

        return;
    }

    const auto& n = notes.getReference (hit);
    drag = {};
    drag.note = hit;
    drag.mode = zone;
    drag.initialPitch = drag.pitch = n.pitch;

    if (n.chord < spans.size())
    {
        drag.chordStart = spans[n.chord].start;
        drag.chordLength = spans[n.chord].end - spans[n.chord].start;
    }

    // Offsets are measured from the chord's start, the form in which the callbacks pass them on.
    drag.initialOffset = drag.offset = n.start - drag.chordStart;
    drag.initialLength = drag.length = n.length;
    // Remembers where in the note it was gripped, so that it does not jump to put its start under
    // the pointer: pressed at 4.25, a note starting at 4 keeps 0.25 between them.
    drag.grab = beat - n.start;
    drag.downX = event.position.x;
    repaint();
    reportHoveredPitch (n.pitch);

    if (event.getNumberOfClicks() == 1 && onChordClicked)
        onChordClicked (n.chord);
}

void PianoRoll::mouseDrag (const juce::MouseEvent& event)
{
    if (drag.note < 0 || drag.mode == 0)
        return;

    const bool free = event.mods.isAltDown();
    const double beat = event.position.x / pixelsPerBeat;
    const auto& n = notes.getReference (drag.note);

    if (drag.mode == 1)
    {
        const int pitch = pitchAt (event.position.y);
        double offset = drag.offset;

        // Pitch follows at once, but the start waits for 14 pixels of sideways travel, so a
        // vertical drag does not shift the note in time. Once set, the flag holds for the rest of
        // the drag, even if the pointer comes back.
        if (std::abs (event.position.x - drag.downX) >= 14.0f)
            drag.startFollows = true;

        // Keeps the whole note inside its chord: in a chord of 4 beats a note of 1 may start from
        // 0 to 3. The inner jmax pins a note longer than its chord to 0.
        if (drag.startFollows)
            offset = juce::jlimit (0.0, juce::jmax (drag.chordLength - n.length, 0.0), snap (beat - drag.grab - drag.chordStart, free));

        if (pitch == drag.pitch && juce::approximatelyEqual (offset, drag.offset))
            return;

        const bool pitchChanged = pitch != drag.pitch;
        drag.pitch = pitch;
        drag.offset = offset;
        repaint();

        if (pitchChanged)
        {
            reportHoveredPitch (pitch);

            if (onNotePitchDragged)
                onNotePitchDragged (n.chord, n.noteInChord, pitch);
        }
    }
    else if (drag.mode == 2)
    {
        // The end stays put while the start moves, leaving at least 0.25 beat. With offset 1 and
        // length 1 the end is 2 and the start may go from 0 to 1.75; at 0.5 the length becomes
        // 1.5.
        const double end = drag.offset + drag.length;
        const double offset = juce::jlimit (0.0, juce::jmax (end - 0.25, 0.0), snap (beat - drag.chordStart, free));

        if (juce::approximatelyEqual (offset, drag.offset))
            return;

        drag.offset = offset;
        drag.length = end - offset;
        repaint();
    }
    else if (drag.mode == 3)
    {
        // The end stays between 0.25 beat past the start and the chord's end. In a chord of 4 with
        // offset 3.9, 4.15 is cut to 4, so the lower limit cannot pass the upper one that jlimit
        // is given.
        const double lowest = juce::jmin (drag.chordLength, drag.offset + 0.25);
        const double end = juce::jlimit (lowest, juce::jmax (lowest, drag.chordLength), snap (beat - drag.chordStart, free));
        const double length = end - drag.offset;

        if (juce::approximatelyEqual (length, drag.length))
            return;

        drag.length = length;
        repaint();
    }
}

void PianoRoll::mouseUp (const juce::MouseEvent& event)
{
    if (drag.note < 0 || drag.mode == 0)
        return;

    // Both are copied before the callbacks run, because a handler may call setNotes, which
    // replaces the list and clears the drag.
    const auto d = drag;
    const auto n = notes[d.note];
    drag = {};

    if (d.mode == 1 && (d.pitch != d.initialPitch || !juce::approximatelyEqual (d.offset, d.initialOffset)))
    {
        if (onNoteMoved)
            onNoteMoved (n.chord, n.noteInChord, d.pitch, d.offset, d.length);
    }
    else if (d.mode >= 2 && (!juce::approximatelyEqual (d.offset, d.initialOffset) || !juce::approximatelyEqual (d.length, d.initialLength)))
    {
        if (onNoteResized)
            onNoteResized (n.chord, n.noteInChord, d.offset, d.length);
    }
    else
    {
        repaint();
    }

    // The callbacks above may have handed new notes over; the hover follows those.
    updateHover (event.position);

    // Sent after each press on a note, changed or not, and after any move or resize callback.
    if (onDragEnded)
        onDragEnded();
}

void PianoRoll::mouseDoubleClick (const juce::MouseEvent& event)
{
    drag = {};
    int zone = 0;
    const int hit = hitTestNote (event.position, zone);

    if (hit >= 0)
    {
        if (onNoteDeleted)
            onNoteDeleted (notes[hit].chord, notes[hit].noteInChord);

        return;
    }

    const double beat = event.position.x / pixelsPerBeat;
    const int span = spanAt (beat);

    if (span < 0)
        return;

    const double spanLength = spans[span].end - spans[span].start;

    if (spanLength <= 0.0)
        return;

    double offset = snap (beat - spans[span].start, event.mods.isAltDown());
    // Leaves room for 0.25 beat before the span's end; the length is then 1 beat or whatever
    // remains. In a span of 4, an offset of 3.9 becomes 3.75 with length 0.25, while 3.5 gets 0.5.
    offset = offset < 0.0 ? 0.0 : juce::jmin (offset, juce::jmax (spanLength - 0.25, 0.0));
    const double length = juce::jmin (spanLength - offset, 1.0);

    if (length <= 0.0)
        return;

    if (onNoteAdded)
        onNoteAdded (span, pitchAt (event.position.y), offset, length);
}

void PianoRoll::paint (juce::Graphics& g)
{
    g.setColour (Palette::background.withAlpha (0.35f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const auto clip = g.getClipBounds().toFloat();

    for (int pitch = lowestPitch; pitch <= highestPitch; ++pitch)
    {
        const juce::Rectangle<float> lane (0.0f, rowTop (pitch), width, rowHeight (pitch));

        if (lane.intersects (clip))
        {
            g.setColour (isBlackKey (pitch) ? Palette::background : Palette::control);
            g.fillRect (lane);
        }
    }

    // Octave lines between E and F and between B and C.
    g.setColour (juce::Colours::black.withAlpha (0.35f));

    for (int pitch = lowestPitch; pitch < highestPitch; ++pitch)
        if (pitch % 12 == 4 || pitch % 12 == 11)
            g.fillRect (0.0f, std::round (totalHeight() - keyStart (pitch + 1)), width, 1.0f);

    g.setColour (Palette::text.withAlpha (0.2f));

    // Slot boundaries, when set, replace the lines derived from the spans.
    if (! boundaries.isEmpty())
    {
        for (auto beat : boundaries)
            g.fillRect (static_cast<float> (beat * pixelsPerBeat) - 1.0f, 0.0f, 2.0f, height);
    }
    else
    {
        double lastEnd = 0.0;

        for (const auto& s : spans)
            lastEnd = juce::jmax (lastEnd, s.end);

        for (const auto& s : spans)
        {
            g.fillRect (static_cast<float> (s.start * pixelsPerBeat) - 1.0f, 0.0f, 2.0f, height);

            // The end of the last span gets no line: spans 0-4 and 4-8 show lines at 0 and 4 but
            // not at 8. The small tolerance absorbs rounding in the sums of beats.
            if (s.end < lastEnd - 0.000001)
                g.fillRect (static_cast<float> (s.end * pixelsPerBeat) - 1.0f, 0.0f, 2.0f, height);
        }
    }

    auto drawNote = [&] (int i)
    {
        // Works on a copy, so the drag values below change what is drawn and not the stored note.
        auto n = notes[i];
        const bool pressed = i == drag.note && drag.mode != 0;

        if (pressed)
        {
            n.pitch = drag.pitch;
            n.start = drag.chordStart + drag.offset;
            n.length = drag.length;
        }

        auto colour = n.chord < 0 ? juce::Colour (0xffd3d3d3) : (n.chord == selectedChord ? Palette::accent : Palette::teal);

        const bool hovered = !pressed && i == hoveredNote;

        const float glow = glowOf (n);

        // Press outranks hover, and hover outranks glow. A selected chord's notes glow toward the
        // text colour, the others by brightening; the check for chord >= 0 keeps notes without a
        // chord out of the first case when selectedChord is negative too.
        if (pressed)
            colour = colour.darker (0.45f);
        else if (hovered)
            colour = colour.brighter (0.7f);
        else if (glow > 0.0f)
            colour = n.chord >= 0 && n.chord == selectedChord ? colour.interpolatedWith (Palette::text, glow * 0.9f)
                                                              : colour.brighter (glow * 1.6f);

        const auto r = noteBounds (n);

        if (r.getY() < 0.0f || r.getHeight() >= height)
            return;

        g.setColour (colour);
        g.fillRect (r);
        g.setColour (pressed || hovered ? juce::Colours::white : juce::Colours::black);
        g.drawRect (r, pressed ? 2.0f : (hovered ? 1.5f : 0.5f));
    };

    // The dragged note is held back and drawn last, so it stays visible above the notes it
    // crosses.
    for (int i = 0; i < notes.size(); ++i)
        if (i != drag.note)
            drawNote (i);

    if (drag.note >= 0 && drag.note < notes.size())
        drawNote (drag.note);

    if (playheadBeat >= 0.0)
    {
        g.setColour (Palette::text);
        g.fillRect (static_cast<float> (playheadBeat * pixelsPerBeat) - 1.0f, 0.0f, 2.0f, static_cast<float> (getHeight()));
    }
}
} // namespace brc
