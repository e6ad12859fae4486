/*
 * Draws the play region, loop and fades over the waveform and lets the user drag them. Positions
 * are fractions of the sample, 0 to 1; the zoom and scroll reported by the waveform view turn them
 * into pixels in updateLayout, which paint runs again each time. A press records the positions and
 * what was grabbed, and each drag step works from that record and goes through the setters, which
 * keep start, end and loop points in order. The points live in the sample's state tree, so changes
 * made elsewhere come back through valueChanged and refresh the display.
 */
#include "ui/sampler/SampleEditorOverlay.h"

#include "BinaryData.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/SampleEditPopMenu.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/visual/WaveformView.h"

namespace brc
{
namespace
{
// The order matters: setSample binds values[i] to the property at the same index here, and
// loopEnabledIndex has to name the place of ids::loopEnabled.
const juce::Identifier valueIds[8] = { ids::start, ids::end, ids::loopStart, ids::loopEnd,
                                       ids::attack, ids::decay, ids::loopEnabled, ids::loopCrossFade };
constexpr int loopEnabledIndex = 6;

float clamp01 (float v) noexcept
{
    return juce::jlimit (0.0f, 1.0f, v);
}

// The loop badge: a tick when both loop points sit on crossings of one direction, else a cross.
constexpr const char* zeroCrossMatchingSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"7\" height=\"6\" viewBox=\"0 0 7 6\">"
    "<title>sampler_zeroCrossMatching</title>"
    "<polygon points=\"0,3.2 1,2.2 2.6,3.8 6,0.4 7,1.4 2.6,5.8\" fill=\"#000000\"/></svg>";
constexpr const char* zeroCrossNotMatchingSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\" viewBox=\"0 0 6 4\">"
    "<title>sampler_zeroCrossNotMatching</title>"
    "<path d=\"M0.6 0 3 1.4 5.4 0 6 0.6 3.9 2 6 3.4 5.4 4 3 2.6 0.6 4 0 3.4 2.1 2 0 0.6Z\" fill=\"#000000\"/></svg>";

std::unique_ptr<juce::Drawable> makeBadge (const char* svg, juce::Colour colour)
{
    // Unreadable SVG data gives a null drawable. It is passed on as null, and paint tests the icon
    // before drawing it.
    auto drawable = juce::Drawable::createFromImageData (svg, std::strlen (svg));

    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);

    return drawable;
}

/** The line pointer of the wave: the embedded 100 x 100 picture drawn at 40 x 40 and scale 2,
    its hot spot on the line; the crosshair when the picture cannot be read. */
juce::MouseCursor makeLineCursor()
{
    auto image = juce::ImageFileFormat::loadFrom (BinaryData::linecursorbig_png, (size_t) BinaryData::linecursorbig_pngSize);

    if (! image.isValid())
        return juce::MouseCursor::CrosshairCursor;

    image = image.rescaled (40, 40, juce::Graphics::highResamplingQuality);
    return { juce::ScaledImage (image, 2.0), { 8, 8 } };
}
} // namespace

SampleEditorOverlay::SampleEditorOverlay (Engine& engineToUse, WaveformView& viewToUse, juce::Colour colour)
    : startHandle (engineToUse, colour, true),
      endHandle (engineToUse, colour, false),
      loopStartHandle (engineToUse, colour, true),
      loopEndHandle (engineToUse, colour, false),
      engine (engineToUse),
      view (&viewToUse),
      engineColour (colour),
      lineCursor (makeLineCursor()),
      zeroCrossMatchIcon (makeBadge (zeroCrossMatchingSvg, colour)),
      zeroCrossMismatchIcon (makeBadge (zeroCrossNotMatchingSvg, colour))
{
    // The drawing is cached as an image, so a change of state shows only after repaint.
    setBufferedToImage (true);
    setMouseCursor (lineCursor);

    const std::pair<SamplerTimeHandle*, const char*> handles[] = {
        { &startHandle, "Choose where playback begins" },
        { &endHandle, "Choose where playback stops" },
        { &loopStartHandle, "Set where looping begins (move to checkmark for clean loop)" },
        { &loopEndHandle, "Set where looping ends (move to checkmark for clean loop)" },
    };

    for (const auto& [handle, help] : handles)
    {
        handle->helpText = help;
        handle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        handle->setSize (28, 30);
        // Mouse events on a handle also reach this overlay's own mouse methods, with
        // eventComponent set to the handle; findHandleAt depends on that to tell the handles
        // apart.
        handle->addMouseListener (this, false);
        // Handles are added hidden. Start and end are shown just below, while the loop handles
        // wait for updateLayout to find a looping sample.
        addChildComponent (*handle);
        addFadingComp (handle);
    }

    startHandle.setVisible (true);
    endHandle.setVisible (true);

    stereoLabel.setText ("Stereo", juce::dontSendNotification);
    stereoLabel.setFont (getFont (14));
    stereoLabel.setJustificationType (juce::Justification::centredRight);
    stereoLabel.setColour (juce::Label::textColourId, colour);
    // In resized the label is laid over the overlay's area, so it must let clicks through to the
    // handles.
    stereoLabel.setInterceptsMouseClicks (false, false);

    // The overlay covers the waveform, so the view would otherwise miss the mouse. It hears the
    // events of the overlay and its handles, and interactionLocked is raised on it while the
    // pointer is on a handle or bar.
    addMouseListener (view, true);
    view->addListener (this, false);

    for (auto& v : values)
        v.addListener (this);

    updateLayout();
}

// The view is used once more to take both listeners off, so it has to outlive the overlay. In
// SampleEditor this holds because waveformView is declared before overlay and is therefore
// destroyed after it.
SampleEditorOverlay::~SampleEditorOverlay()
{
    scrollTimer.stopTimer();

    for (auto& v : values)
        v.removeListener (this);

    removeMouseListener (view);
    view->removeListener (this);
    menu.reset();
    sample = nullptr;
}

void SampleEditorOverlay::setSample (Sample::Ptr newSample)
{
    // Set before the values are bound, because referTo calls valueChanged at once when the source
    // changes, and that call works on this member.
    sample = newSample;

    for (int i = 0; i < 8; ++i)
    {
        if (sample != nullptr)
            values[i].referTo (sample->state.getPropertyAsValue (valueIds[i], sample->start.getUndoManager()));
        else
            values[i].referTo (juce::Value());
    }

    refreshAll();
}

// Writes a position only when it changes something. Equal values are skipped, since refreshAll
// writes the points again after each reported change and has to settle. A missing property is
// written even when the value is equal, because the cached value then reports only its default and
// the tree would stay without an entry.
void SampleEditorOverlay::write (juce::CachedValue<AtomicWrapper<float>>& target, const juce::Identifier& id, float value)
{
    if (sample == nullptr)
        return;

    if (! sample->state.hasProperty (id) || static_cast<float> (target.get()) != value)
        target = value;
}

// Moves the start, at most up to the end, and pushes the loop points ahead of it. With a loop of
// 0.2 to 0.4, a start of 0.5 moves both loop points to 0.5. There is no lower limit here;
// mouseDrag keeps its positions at 0 or above before it calls.
void SampleEditorOverlay::setStart (float x)
{
    if (sample == nullptr)
        return;

    const float s = std::min (x, sample->getEnd());
    write (sample->start, ids::start, s);

    if (sample->isLoopEnabled())
    {
        if (s >= sample->getLoopStart())
            write (sample->loopStart, ids::loopStart, s);

        if (s > sample->getLoopEnd())
            write (sample->loopEnd, ids::loopEnd, s);
    }

    updateFades();
    repaint();
}

// The mirror of setStart: the end stops at the start and pushes the loop points back. With a loop
// of 0.5 to 0.8, an end of 0.4 first brings the loop end to 0.4 and then sets the loop start to
// that new loop end, so the second write relies on the first.
void SampleEditorOverlay::setEnd (float x)
{
    if (sample == nullptr)
        return;

    const float e = std::max (x, sample->getStart());
    write (sample->end, ids::end, e);

    if (sample->isLoopEnabled())
    {
        if (x <= sample->getLoopEnd())
            write (sample->loopEnd, ids::loopEnd, e);

        if (x < sample->getLoopStart())
            write (sample->loopStart, ids::loopStart, sample->getLoopEnd());
    }

    updateFades();
    repaint();
}

// Keeps the loop start between the play start and the loop end. It never pushes the loop end, so a
// caller moving both points must write them in the right order.
void SampleEditorOverlay::setLoopStart (float x)
{
    if (sample == nullptr)
        return;

    write (sample->loopStart, ids::loopStart, std::min (std::max (x, sample->getStart()), sample->getLoopEnd()));
    updateCrossfade();
    repaint();
}

// Keeps the loop end between the loop start and the play end, and likewise leaves the other point
// alone.
void SampleEditorOverlay::setLoopEnd (float x)
{
    if (sample == nullptr)
        return;

    write (sample->loopEnd, ids::loopEnd, std::min (std::max (x, sample->getLoopStart()), sample->getEnd()));
    updateCrossfade();
    repaint();
}

// Sends each stored point through its own setter, which applies the ordering rules again to values
// that came from elsewhere. The fades and the crossfade are worked out before the layout, since
// updateLayout turns their results into pixels.
void SampleEditorOverlay::refreshAll()
{
    if (sample != nullptr)
    {
        setStart (sample->getStart());
        setEnd (sample->getEnd());
        setLoopStart (sample->getLoopStart());
        setLoopEnd (sample->getLoopEnd());
    }

    updateFades();
    updateCrossfade();
    updateLayout();
    repaint();
}

// Fits the loop into the play region. The first two tests trim a loop that sticks out; the last
// two catch one that lies wholly outside and reset its far point. For a region of 0.4 to 0.6 and a
// loop of 0.7 to 0.9, the loop end becomes 0.6, then the loop start, still past the end, becomes
// 0.4, so the loop covers the whole region.
void SampleEditorOverlay::constrainLoop()
{
    if (sample == nullptr)
        return;

    const float s = sample->getStart(), e = sample->getEnd();

    if (sample->getLoopStart() < s)
        write (sample->loopStart, ids::loopStart, s);

    if (sample->getLoopEnd() > e)
        write (sample->loopEnd, ids::loopEnd, e);

    if (sample->getLoopStart() > e)
        write (sample->loopStart, ids::loopStart, s);

    if (sample->getLoopEnd() < s)
        write (sample->loopEnd, ids::loopEnd, e);

    updateCrossfade();
    updateLayout();
    repaint();
}

void SampleEditorOverlay::valueChanged (juce::Value& v)
{
    if (&v == &values[loopEnabledIndex])
        constrainLoop();
    else
        refreshAll();
}

void SampleEditorOverlay::updateFades()
{
    if (sample == nullptr)
        return;

    // Both fades are fractions of the play region measured from its start. With a region of 0.2 to
    // 0.8, an attack of 0.25 ends the fade-in at 0.35 and a decay of 0.75 begins the fade-out at
    // 0.65. The std::max keeps the limits in order even if the end lies before the start.
    const float s = sample->getStart(), e = sample->getEnd();
    const float attack = sample->attack.get(), decay = sample->decay.get();
    fadeInEnd = juce::jlimit (s, std::max (s, e), s + attack * (e - s));
    fadeOutStart = juce::jlimit (s, std::max (s, e), s + decay * (e - s));
}

void SampleEditorOverlay::updateCrossfade()
{
    if (sample == nullptr)
        return;

    const float a = sample->getLoopStart(), b = sample->getLoopEnd();
    // The amount is a share of the loop's length, limited by the audio that lies before the loop
    // start. A loop of 0.2 to 0.8 with an amount of 0.5 asks for 0.3 but gets 0.2.
    crossfadeLength = std::max (0.0f, std::min (a, sample->getLoopCrossFadeAmount() * (b - a)));
}

// Returns the zero crossing nearest to p and puts its kind into code. Without a sample the answer
// is 0, and without crossings it is p itself. Beyond the last crossing it goes to 1 and before the
// first to 0, so the sample's very ends can still be reached; in all these cases code stays 0.
float SampleEditorOverlay::snapToMarker (float p, int& code) const
{
    code = 0;

    if (sample == nullptr)
        return 0.0f;

    const auto& m = sample->zeroCrossings.positions;

    if (m.empty())
        return clamp01 (p);

    if (p > m.back())
        return 1.0f;

    if (p < m.front())
        return 0.0f;

    // Binary search needs the positions in ascending order. p is not beyond the last one here, so
    // the index found is valid. The neighbour below wins when it is as near or nearer: with
    // crossings at 0.25 and 0.75, p = 0.5 gives 0.25 and p = 0.6 gives 0.75.
    auto index = (size_t) (std::lower_bound (m.begin(), m.end(), p) - m.begin());

    if (index > 0 && (p - m[index - 1]) <= (m[index] - p))
        --index;

    const auto& records = sample->zeroCrossings.markers;
    code = index < records.size() ? records[index].kind : 0;
    return clamp01 (m[index]);
}

//==============================================================================
void SampleEditorOverlay::updateLayout()
{
    // Leaves a margin of 10 px at the left, right and top, so that handles centred on the ends of
    // the sample still have room. An overlay of 420 x 160 gets a wave area of 400 x 150. The
    // std::min and std::max calls keep sizes from going negative in a tiny component.
    bounds = getLocalBounds().toFloat();
    waveArea = bounds.withTrimmedLeft (std::min (10.0f, bounds.getWidth()));
    waveArea = waveArea.withWidth (std::max (0.0f, bounds.getWidth() - 20.0f));
    waveArea = waveArea.withTrimmedTop (std::min (bounds.getHeight(), 10.0f));

    if (sample == nullptr)
        return;

    // A zero length or zoom would make the mapping infinite: everything then sits at the left edge.
    const double frames = sample->getNumSamples();
    const double rate = sample->getSampleRate();
    const float lengthSeconds = rate > 0.0 ? (float) (frames / rate) : 0.0f;
    // zoom is the share of the sample that is visible. With a wave area 400 px wide and a zoom of
    // 0.5, one whole sample spans 800 px. If the sample lasts 2 s and the view starts at 0.5 s,
    // the scroll offset is 0.5 / 2 * 800 - 10 = 190.
    pixelsPerUnit = zoom > 0.0f ? waveArea.getWidth() / zoom : 0.0f;
    scrollOffset = (lengthSeconds > 0.0f ? viewStart / lengthSeconds * pixelsPerUnit : 0.0f) - waveArea.getX();

    startX = xForPosition (sample->getStart());
    endX = xForPosition (sample->getEnd());
    loopStartX = xForPosition (sample->getLoopStart());
    loopEndX = xForPosition (sample->getLoopEnd());
    fadeInX = xForPosition (fadeInEnd);
    fadeOutX = xForPosition (fadeOutStart);
    loopWidth = std::max (0.0f, (sample->getLoopEnd() - sample->getLoopStart()) * pixelsPerUnit);
    crossfadeWidth = std::max (0.0f, crossfadeLength * pixelsPerUnit);
    crossfadeX = loopEndX - crossfadeLength * pixelsPerUnit;

    auto place = [] (juce::Component& c, float x, int y) { c.setCentrePosition (juce::roundToInt (x), y); };
    // Handles are 30 px high, so the play handles cover y 0 to 30 and the loop handles y 23 to 53.
    // The rows overlap by 7 px, which findHandleAt settles in favour of the loop.
    place (startHandle, startX, 15);
    place (endHandle, endX, 15);
    place (loopStartHandle, loopStartX, 38);
    place (loopEndHandle, loopEndX, 38);

    const bool loop = sample->isLoopEnabled();
    loopStartHandle.setVisible (loop);
    loopEndHandle.setVisible (loop);

    // Each bar is the space between the inner edges of its two handles; findHandleAt uses these
    // rectangles for hits.
    playBar = juce::Rectangle<float> (startHandle.getBounds().getTopRight().toFloat(), endHandle.getBounds().getBottomLeft().toFloat());
    loopBar = juce::Rectangle<float> (loopStartHandle.getBounds().getTopRight().toFloat(), loopEndHandle.getBounds().getBottomLeft().toFloat());
}

void SampleEditorOverlay::resized()
{
    updateLayout();

    if (stereo && getParentComponent() != nullptr)
    {
        // The label becomes a child of the parent, so its bounds are in the parent's coordinates
        // and it can reach 24 px below the overlay.
        getParentComponent()->addChildComponent (stereoLabel);
        stereoLabel.setBounds (getX(), getY(), getWidth() - 20, getHeight() + 24);
        stereoLabel.setVisible (true);
    }
    else
    {
        stereoLabel.setVisible (false);
    }
}

void SampleEditorOverlay::paint (juce::Graphics& g)
{
    if (sample == nullptr)
        return;

    // Dragging and zoom messages only change state and ask for a repaint, so the pixel positions
    // and the handles are brought up to date here.
    updateLayout();
    const auto c = fade (engineColour);
    const float top = waveArea.getY(), bottom = waveArea.getBottom();

    {
        juce::Graphics::ScopedSaveState save (g);
        // When zoomed in, the shapes can run far past the visible part, so they are clipped to the
        // wave area. The handle lines and the badge come after this block, because the handles
        // start above that area.
        g.reduceClipRegion (waveArea.toNearestInt());

        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.3f), 0.0f, top, c.withAlpha (0.0f), 0.0f, bottom, false));
        g.fillRect (juce::Rectangle<float> (startX, top, std::max (0.0f, endX - startX), waveArea.getHeight()));

        // If the fade-in ends after the fade-out begins, the flat top shrinks to a point instead
        // of folding back on itself.
        const float plateauEnd = std::max (fadeOutX, fadeInX);
        juce::Path fadeShape;
        fadeShape.startNewSubPath (startX, bottom);
        fadeShape.lineTo (fadeInX, top + 2.0f);
        fadeShape.lineTo (plateauEnd, top + 2.0f);
        fadeShape.lineTo (endX, bottom);
        fadeShape.closeSubPath();
        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.1f), 0.0f, top + 2.0f, c.withAlpha (0.0f), 0.0f, bottom, false));
        g.fillPath (fadeShape);

        g.setColour (c);

        if (showFadeIn)
            g.drawLine (startX, bottom, fadeInX, top + 2.0f, 1.0f);

        if (showFadeOut)
        {
            g.drawLine (fadeInX, top + 2.0f, plateauEnd, top + 2.0f, 1.0f);
            g.drawLine (plateauEnd, top + 2.0f, endX, bottom, 1.0f);
        }

        if (sample->isLoopEnabled())
        {
            const float cy = (float) loopStartHandle.getBounds().getCentreY();
            // The smaller value is always the top, so the shape does not turn over when the
            // overlay is too low for the loop handles' row.
            const float yTop = std::min (bottom, cy) + 2.0f, yBottom = std::max (bottom, cy) + 2.0f;
            juce::Path zone;
            // The zone rises over the crossfade length before the loop start and falls over the
            // same length before the loop end, showing the two stretches that are blended.
            zone.startNewSubPath (loopStartX - crossfadeWidth, yBottom);
            zone.lineTo (loopStartX, yTop);
            zone.lineTo (loopEndX - crossfadeWidth, yTop);
            zone.lineTo (loopEndX, yBottom);
            zone.closeSubPath();
            g.setGradientFill (juce::ColourGradient (c.withAlpha (0.4f), 0.0f, yTop, c.withAlpha (0.0f), 0.0f, yBottom, false));
            g.fillPath (zone);

            if (showCrossfade)
            {
                g.setColour (c);
                g.drawLine (loopStartX - crossfadeWidth, yBottom, loopStartX, yTop, 1.0f);
                g.drawLine (loopEndX - crossfadeWidth, yTop, loopEndX, yBottom, 1.0f);
            }
        }
    }

    g.setColour (c);
    auto centre = [] (const juce::Component& h) { return h.getBounds().getCentre().toFloat(); };
    g.drawLine (juce::Line<float> (centre (startHandle), centre (endHandle)), 4.0f);

    if (sample->isLoopEnabled())
        g.drawLine (juce::Line<float> (centre (loopStartHandle), centre (loopEndHandle)), 4.0f);

    // Draws a line from the dragged handle down to the bottom of the wave. Modes 3 and 6 move a
    // whole bar, so both of its handles get one.
    auto activeLine = [&] (const juce::Component& h) { g.drawLine (centre (h).x, centre (h).y, centre (h).x, bottom, 1.0f); };

    if (dragMode == 1 || dragMode == 3)
        activeLine (startHandle);
    if (dragMode == 2 || dragMode == 3)
        activeLine (endHandle);
    if (dragMode == 4 || dragMode == 6)
        activeLine (loopStartHandle);
    if (dragMode == 5 || dragMode == 6)
        activeLine (loopEndHandle);

    if (sample->isLoopEnabled() && (loopStartHandle.isMouseOver() || loopEndHandle.isMouseOver()))
    {
        const bool match = loopStartCrossing == loopEndCrossing;
        const float size = match ? 7.5f : 6.0f;
        // The badge sits on the outer side of the hovered handle, left of the loop start or right
        // of the loop end, where it does not cover the loop bar.
        const auto& h = loopStartHandle.isMouseOver() ? loopStartHandle : loopEndHandle;
        const auto hb = h.getBounds().toFloat();
        const auto box = loopStartHandle.isMouseOver() ? juce::Rectangle<float> (hb.getX() - 3.0f - size, hb.getY(), size, hb.getHeight())
                                                       : juce::Rectangle<float> (hb.getRight() + 3.0f, hb.getY(), size, hb.getHeight());
        if (auto* icon = match ? zeroCrossMatchIcon.get() : zeroCrossMismatchIcon.get())
            icon->drawWithin (g, box, juce::RectanglePlacement::xMid | juce::RectanglePlacement::yMid, 1.0f);
    }
}

//==============================================================================
int SampleEditorOverlay::findHandleAt (const juce::MouseEvent& event) const
{
    const bool loop = sample != nullptr && sample->isLoopEnabled();
    // The event may come from a handle, with coordinates of its own, so it is converted to the
    // overlay's, in which the bars are stored.
    const auto pos = event.getEventRelativeTo (const_cast<SampleEditorOverlay*> (this)).position;
    auto inBar = [&pos] (const juce::Rectangle<float>& r) { return pos.x >= r.getX() && pos.y >= r.getY() && pos.x < r.getRight() && pos.y < r.getBottom(); };

    if (loop && event.eventComponent == &loopStartHandle)
        return 4;
    if (loop && event.eventComponent == &loopEndHandle)
        return 5;
    if (loop && inBar (loopBar))
        return 6;
    if (event.eventComponent == &startHandle)
        return 1;
    if (event.eventComponent == &endHandle)
        return 2;
    if (inBar (playBar))
        return 3;
    return 0;
}

void SampleEditorOverlay::mouseMove (const juce::MouseEvent& event)
{
    hoverMode = findHandleAt (event);
    // Tells the view on every move whether the pointer is on a handle or bar, before a press can
    // happen there.
    view->interactionLocked = hoverMode != 0;

    if (event.eventComponent == this)
        setMouseCursor (hoverMode == 3 || hoverMode == 6 ? juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor) : lineCursor);
}

void SampleEditorOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (sample == nullptr)
        return;

    if (event.mods.isCtrlDown() || event.mods.isRightButtonDown())
        openMenu();

    // The drag is measured from these positions and not from the last step, so snapping and limits
    // do not build up errors along the way.
    startAtDown = sample->getStart();
    endAtDown = sample->getEnd();
    loopStartAtDown = sample->getLoopStart();
    loopEndAtDown = sample->getLoopEnd();

    dragMode = findHandleAt (event);

    if (dragMode != 0)
        view->interactionLocked = true;

    if (auto* undo = sample->start.getUndoManager())
    {
        static const char* const names[7][2] = { { nullptr, nullptr }, { "Sample Start", nullptr }, { "Sample End", nullptr },
                                                 { "Sample Start", "Sample End" }, { "Loop Start", nullptr }, { "Loop End", nullptr },
                                                 { "Loop Start", "Loop End" } };

        // beginNewTransaction only marks where the next undo step begins, so the two names of a
        // bar still open a single step, which carries the second name.
        for (auto* name : names[dragMode])
            if (name != nullptr)
                undo->beginNewTransaction (name);
    }

    // Brings the grabbed handle in front of one that it may overlap. For a bar, the handle at its
    // right end is raised.
    SamplerTimeHandle* grabbed[7] = { nullptr, &startHandle, &endHandle, &endHandle, &loopStartHandle, &loopEndHandle, &loopEndHandle };

    if (grabbed[dragMode] != nullptr)
        grabbed[dragMode]->toFront (false);

    dragStartX = (float) event.getEventRelativeTo (this).getPosition().x;
}

void SampleEditorOverlay::mouseDrag (const juce::MouseEvent& event)
{
    if (sample == nullptr)
        return;

    // Holding shift switches snapping off for as long as it is down, even in the middle of a drag.
    snapEnabled = ! event.mods.isShiftDown();
    const float x = event.getEventRelativeTo (this).position.x;

    // Outside the overlay the positions are left alone and the timer is started for scrolling. At
    // a zoom of 1 the whole sample is visible, so there is nothing to scroll to.
    if (x > (float) getWidth() || x < 0.0f)
    {
        lastMouseX = x;

        if (! scrollTimer.isTimerRunning() && zoom != 1.0f)
            scrollTimer.startTimer (50);

        return;
    }

    scrollTimer.stopTimer();
    // Pixels become a fraction of the sample: at 800 px for the whole sample, a move of 80 px is
    // 0.1.
    const float delta = pixelsPerUnit > 0.0f ? (x - dragStartX) / pixelsPerUnit : 0.0f;
    int code = 0;
    float snapped = 0.0f;

    if (dragMode == 1 || dragMode == 2 || dragMode == 4 || dragMode == 5)
    {
        // Indexed by dragMode. The zeros stand for modes 0 and 3, which the test above keeps out.
        const float base[] = { 0.0f, startAtDown, endAtDown, 0.0f, loopStartAtDown, loopEndAtDown };
        snapped = snapToMarker (clamp01 (base[dragMode] + delta), code);
    }

    const float s = sample->getStart(), e = sample->getEnd();
    const float newStart = clamp01 (startAtDown + delta), newEnd = clamp01 (endAtDown + delta);
    const float newLoopStart = clamp01 (std::max (s, loopStartAtDown + delta));
    const float newLoopEnd = clamp01 (std::min (e, loopEndAtDown + delta));

    switch (dragMode)
    {
        case 1:
        {
            const float v = snapEnabled ? snapped : newStart;
            setStart (v > e ? e : std::max (v, 0.0f));
            break;
        }
        case 2:
        {
            const float v = snapEnabled ? snapped : newEnd;
            setEnd (v > 1.0f ? 1.0f : (s > v ? s : v));
            break;
        }
        case 4:
        {
            loopStartCrossing = code;
            const float v = snapEnabled ? snapped : newLoopStart;
            const float le = sample->getLoopEnd();
            setLoopStart (v > le ? le : (s > v ? s : v));
            break;
        }
        case 5:
        {
            loopEndCrossing = code;
            const float v = snapEnabled ? snapped : newLoopEnd;
            const float ls = sample->getLoopStart();
            setLoopEnd (v > e ? e : (ls > v ? ls : v));
            break;
        }
        case 3:
        {
            // The play bar moves the whole play region, keeping its length.
            const float length = endAtDown - startAtDown;
            const float shift = juce::jlimit (-startAtDown, 1.0f - endAtDown, delta);

            if (length >= 0.0f)
            {
                // The leading edge has to move first, because setStart stops at the current end
                // and setEnd at the current start. Moving 0.2 to 0.4 right by 0.3 with the start
                // first would stop the start at 0.4 instead of 0.5.
                if (shift >= 0.0f)
                {
                    setEnd (endAtDown + shift);
                    setStart (startAtDown + shift);
                }
                else
                {
                    setStart (startAtDown + shift);
                    setEnd (endAtDown + shift);
                }
            }
            break;
        }
        case 6:
        {
            // The loop bar moves the loop, kept inside the play region.
            const float shift = juce::jlimit (s - loopStartAtDown, e - loopEndAtDown, delta);

            // The leading edge goes first here too, since each loop setter stops at the other loop
            // point.
            if (shift >= 0.0f)
            {
                setLoopEnd (loopEndAtDown + shift);
                setLoopStart (loopStartAtDown + shift);
            }
            else
            {
                setLoopStart (loopStartAtDown + shift);
                setLoopEnd (loopEndAtDown + shift);
            }
            break;
        }
        default:
            break;
    }

    lastMouseX = x;
    repaint();
}

void SampleEditorOverlay::autoScrollStep()
{
    const float width = (float) getWidth();

    if (sample == nullptr || width <= 0.0f)
        return;

    // This is the view's scroll distance below divided by the sample's length, as positions are
    // fractions while the view scrolls in seconds. At a zoom of 0.5, a length of 2 s and the
    // pointer half a width outside, the view moves 0.5 * 0.2 * 0.5 = 0.05 s and the step is 0.025.
    float step = viewLength > 0.0f ? zoom * 0.2f / viewLength : 0.0f;

    if (lastMouseX > width)
    {
        // Scrolling gets faster the further the pointer is outside, up to one overlay width away.
        const float over = juce::jlimit (0.0f, 1.0f, (lastMouseX - width) / width);
        dragStartX = width;
        step *= over;

        if (view->endDrawPos < view->sampleLength)
        {
            // The move is cut to what is left of the sample. Start and end shift by the same
            // amount, so the zoom does not change.
            const float move = std::min (over * 0.2f * view->zoomCoeff, view->sampleLength - view->endDrawPos);
            view->startDrawPos += move;
            view->endDrawPos += move;
            view->sendZoomLevelUpdated();
            view->repaint();
        }
    }
    else if (lastMouseX < 0.0f)
    {
        const float over = juce::jlimit (0.0f, 1.0f, -lastMouseX / width);
        dragStartX = 0.0f;

        if (view->startDrawPos > 0.0f)
        {
            // Never scrolls before the sample's beginning.
            const float move = std::min (over * 0.2f * view->zoomCoeff, view->startDrawPos);
            view->startDrawPos -= move;
            view->endDrawPos -= move;
            view->sendZoomLevelUpdated();
            view->repaint();
        }

        step = -(over * step);
    }
    else
    {
        return;
    }

    if (dragMode == 1)
    {
        const float newStart = std::min (sample->getEnd(), clamp01 (sample->getStart() + step));
        write (sample->start, ids::start, newStart);
        // dragStartX was moved to the edge above, so the recorded start has to move along with it.
        // When the pointer comes back inside, mouseDrag then goes on from the scrolled position
        // without a jump.
        startAtDown = newStart;
        updateFades();
        repaint();
    }
}

void SampleEditorOverlay::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
    scrollTimer.stopTimer();
    repaint();
    snapEnabled = true;
    // Released even if the pointer still rests on a handle; the next mouseMove sets it again.
    view->interactionLocked = false;
}

void SampleEditorOverlay::mouseEnter (const juce::MouseEvent& event)
{
    // The handles speak for themselves; the overlay hears their entries as their listener.
    if (event.eventComponent == this && helpText.isNotEmpty())
        if (auto* editor = getActiveEditorInterface (engine))
            editor->showHelpText (helpText.toRawUTF8(), true);
}

void SampleEditorOverlay::mouseExit (const juce::MouseEvent& event)
{
    hoverMode = 0;
    // Exits from the handles arrive here too, and the badge is drawn only while a loop handle is
    // hovered, so it needs a repaint to disappear.
    repaint();

    if (event.eventComponent == this && helpText.isNotEmpty())
        if (auto* editor = getActiveEditorInterface (engine))
            editor->hideHelpText (true);
}

void SampleEditorOverlay::messageReceived (const Message& message)
{
    if (! message.is ("ZoomLevelUpdated"))
        return;

    // Copies the view's visible window, which updateLayout uses on the repaint that follows.
    viewStart = (float) message.tree.getProperty ("startDrawPos");
    viewEnd = (float) message.tree.getProperty ("endDrawPos");
    zoom = (float) message.tree.getProperty ("zoomCoeff");
    viewLength = (float) message.tree.getProperty ("sampleLength");
    repaint();
}

// Needs a sample, as the uuid is read from it at once; mouseDown returns early when there is none.
// A showMenu callback, if set, takes the place of the menu.
void SampleEditorOverlay::openMenu()
{
    const auto uuid = sample->descriptor.uuid;

    if (showMenu)
    {
        showMenu (uuid);
        return;
    }

    // The menu is kept as a member because showMenuAsync returns before the user has chosen. It is
    // created on first use and afterwards only pointed at the current sample, then rebuilt before
    // it is shown.
    if (menu == nullptr)
        menu = std::make_unique<SampleEditPopMenu> (engine, uuid, engineColour);
    else
        menu->setSampleUuid (uuid);

    menu->rebuild();
    auto* editor = getActiveEditorInterface (engine);
    // With no editor the parent is null, and JUCE then opens the menu in a desktop window of its
    // own.
    auto* parent = editor != nullptr ? editor->getMainWindow() : nullptr;
    juce::Component::SafePointer<SampleEditorOverlay> safe (this);
    menu->showMenuAsync (juce::PopupMenu::Options().withParentComponent (parent), [safe] (int) { juce::ignoreUnused (safe); });
}
} // namespace brc
