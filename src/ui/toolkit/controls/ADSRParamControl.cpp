/*
 * Edits and draws an envelope whose shared state is four normalised values. A drag travels through
 * mouseDown, mouseDrag and writeStage to the parameter, while a change from elsewhere arrives
 * through the stage's bridge in parameterChanged. Both routes end in updatePositions, which
 * derives the corner coordinates that paint, pointOnEnvelope and the next drag read, so it has to
 * run after a value or the size changes. Methods number the stages 1 to 4, whereas the arrays are
 * indexed from 0.
 */
#include "ui/toolkit/controls/ADSRParamControl.h"

#include "core/Colours.h"

#include <algorithm>
#include "core/Engine.h"
#include "graph/AudioGraph.h"
#include "graph/AudioModule.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
namespace
{
const char* const transactionNames[] = { "Attack Value Drag", "Decay Value Drag", "Sustain Value Drag",
                                         "Release Value Drag" };
const char* const handleHelp[] = { "How long until sound reaches full level", "Time to fall to sustain after the peak",
                                   "Level held until note is released", "Time to fade to silence after release" };

/** The envelope module of a voice: the source id with "Voice<n>" as its second part. */
juce::String voiceModuleId (const juce::String& sourceId, int voice)
{
    // With voice 3, "Env-Voice0-1" becomes "Env-Voice3-1"; "Env-1", which has no voice part, gets
    // one inserted and gives the same result.
    auto tokens = juce::StringArray::fromTokens (sourceId, "-", "");

    if (tokens.size() >= 3 && tokens[1].startsWith ("Voice"))
        tokens.set (1, "Voice" + juce::String (voice));
    else
        tokens.insert (1, "Voice" + juce::String (voice));

    return tokens.joinIntoString ("-");
}
} // namespace

//==============================================================================
ADSRParamControl::ADSRParamControl (Engine& e, juce::Colour accentColour, const juce::String& attackId,
                                    const juce::String& decayId, const juce::String& sustainId,
                                    const juce::String& releaseId, const juce::String& t1, const juce::String& t2,
                                    const juce::String& sourceId, juce::Component* l1, juce::Component* l2,
                                    juce::Component* l3, juce::Component* l4)
    : accent (accentColour), engine (e), linked { l1, l2, l3, l4 }, text1 (t1), text2 (t2), valueSourceId (sourceId)
{
    const juce::String ids[] = { attackId, decayId, sustainId, releaseId };

    for (int i = 0; i < 4; ++i)
    {
        auto& handle = handles[(size_t) i];
        handle = std::make_unique<ControlHandle> (e, i + 1);
        handle->ringColour = accent;
        handle->centreColour = Palette::background;
        handle->setMouseCursor (i == 2 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor);
        // Presses and drags on a handle are handled by this control's own mouse methods, where
        // stageOfComponent finds out which handle was meant.
        handle->addMouseListener (this, false);
        addAndMakeVisible (*handle);
        handle->helpText = handleHelp[i];

        auto& stage = stages[(size_t) i];
        stage.param = e.getParam (ids[i]);

        if (stage.param != nullptr)
        {
            const auto& r = stage.param->getNormalisableRange();
            stage.range = juce::NormalisableRange<double> (r.start, r.end, r.interval, r.skew, false);
            normOf (i + 1) = stage.param->getValue();
            stage.bridge = std::make_unique<ParamUiBridge> (stage.param, [this, i] (float v, int source)
            { parameterChanged (i + 1, v, source); });
        }
    }

    // Passing true also delivers events from components nested inside a linked one, which is why
    // mouseEnter and mouseExit test isParentOf as well.
    for (auto* c : linked)
        if (c != nullptr)
            c->addMouseListener (this, true);

    // Each dot looked its voice's module up when it was made.
    voiceState = [this] (int voice) -> std::pair<int, float>
    {
        // A voice out of range, or one without a module, reads as stage 0, and timerCallback hides
        // its dot.
        if (voice >= 0 && voice < (int) dots.size())
            if (auto* module = dots[(size_t) voice]->getModule())
                return { (int) module->meterValue (0), module->meterValue (1) };

        return { 0, 0.0f };
    };

    // One dot per polyphonic voice of the engine.
    for (int v = 0; v < Synth::numPolyVoices; ++v)
    {
        dots.push_back (std::make_unique<EnvelopeNoteFeedback> (accent.brighter (0.95f), engine, voiceModuleId (valueSourceId, v)));
        dots.back()->setSize (8, 8);
        // Added invisible; timerCallback shows a dot once its voice reports a stage and a level.
        addChildComponent (*dots.back());
    }
}

ADSRParamControl::~ADSRParamControl()
{
    stopTimer();

    // The bridge callbacks capture this, so they are dropped before the members they use go away.
    for (auto& stage : stages)
        stage.bridge = nullptr;

    // The linked components are not owned, and each one given must still exist here, because the
    // listener is removed through its pointer.
    for (auto* c : linked)
        if (c != nullptr)
            c->removeMouseListener (this);
}

void ADSRParamControl::addListener (Listener* l)
{
    // Null and repeated listeners are ignored, so one removeListener call is enough.
    if (l != nullptr && std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back (l);
}

void ADSRParamControl::removeListener (Listener* l)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}

// Maps a stage number to its normalised value by reference, so callers can read and write through
// it; any number other than 1 to 3 selects release.
float& ADSRParamControl::normOf (int stage)
{
    switch (stage)
    {
        case 1: return attack;
        case 2: return decay;
        case 3: return sustain;
        default: return release;
    }
}

void ADSRParamControl::parameterChanged (int stage, float plain, int source)
{
    // writeStage has already stored the value and moved the handles for the control's own writes.
    if (source == ParamChangeSource::envelopeControl)
        return;

    // The bridge delivers the plain value, but the drawing needs 0..1: in a linear range of 0 to
    // 10, 2.5 is stored as 0.25.
    normOf (stage) = (float) stages[(size_t) stage - 1].range.convertTo0to1 ((double) plain);
    updatePositions();
}

void ADSRParamControl::resized()
{
    constexpr int H = ControlHandle::size;
    // Half a handle is kept free at the edges, so a handle centred on an outermost corner still
    // fits inside the component.
    top = bottom = left = H / 2;
    innerHeight = getHeight() - top - bottom;
    innerWidth = getWidth() - 2 * (H / 2);
    // One segment each for attack, decay, the minimum sustain plateau and release. With a margin
    // of 12, a width of 224 gives innerWidth 200 and segments of 50.
    segmentWidth = innerWidth / 4;
    updatePositions();
}

void ADSRParamControl::updatePositions()
{
    const auto sw = (float) segmentWidth;
    // The order matters, since decayX builds on attackX and releaseEndX on releaseStartX. With
    // left 12 and segments of 50, attack 0.5 puts attackX at 37 and decay 0.2 puts decayX at 47.
    // The release start stays at 162 whatever the values are, so only the plateau stretches.
    attackX = sw * attack + (float) left;
    decayX = sw * decay + attackX;
    sustainY = (1.0f - sustain) * (float) innerHeight + (float) top;
    releaseStartX = 3.0f * sw + (float) left;
    releaseEndX = sw * release + releaseStartX;

    const juce::Point<float> corners[] = { { attackX, (float) top }, { decayX, sustainY }, { releaseStartX, sustainY },
                                           { releaseEndX, (float) (top + innerHeight) } };

    for (int i = 0; i < 4; ++i)
        handles[(size_t) i]->setCentrePosition (corners[i].roundToInt());

    repaint();
}

// Blends a straight rise with a cubic one that is steep at first; curvature is the cubic's share.
// At curvature 0.5, t = 0.5 gives 0.25 + 0.4375 = 0.6875, and curvature 0 gives a straight line.
float ADSRParamControl::attackLevel (float t) const
{
    const auto k = curvature;
    const auto u = 1.0f - t;
    return (1.0f - k) * t + k * (1.0f - u * u * u);
}

// Falls from 1 to the sustain level, using the attack's blend turned downwards and scaled to the
// remaining height. At curvature 0.5 and sustain 0.6, s = 0.5 gives 0.3125 * 0.4 + 0.6 = 0.725.
float ADSRParamControl::decayLevel (float s) const
{
    const auto k = curvature;
    const auto u = 1.0f - s;
    return ((1.0f - k) * u + k * u * u * u) * (1.0f - sustain) + sustain;
}

// Has the same shape as the decay, but runs from the sustain level down to 0.
float ADSRParamControl::releaseLevel (float r) const
{
    const auto k = curvature;
    const auto u = 1.0f - r;
    return ((1.0f - k) * u + k * u * u * u) * sustain;
}

juce::Point<float> ADSRParamControl::pointOnEnvelope (float level, int stage) const
{
    const auto y = (float) top + (1.0f - level) * (float) innerHeight;
    const auto first = [] (auto&& predicate)
    {
        // The curve is inverted by scanning in steps of 0.01 for the first point that meets the
        // level. At curvature 0.5, an attack level of 0.5 is first met at 0.32. The level
        // functions are shared with paint, so dots stay on the drawn line.
        for (double t = 0.0; t <= 1.0; t += 0.01)
            if (predicate ((float) t))
                return (float) t;

        return 0.0f;
    };

    switch (stage)
    {
        // Attack is the one rising stage, so it looks for the first level at or above the target;
        // decay and release look for one at or below.
        case 1: return { (float) left + (attackX - (float) left) * first ([&] (float t) { return attackLevel (t) >= level; }), y };
        case 2: return { attackX + (decayX - attackX) * first ([&] (float s) { return decayLevel (s) <= level; }), y };
        case 3: return { decayX, y };
        default: return { releaseStartX + (releaseEndX - releaseStartX) * first ([&] (float r) { return releaseLevel (r) <= level; }), y };
    }
}

void ADSRParamControl::paint (juce::Graphics& g)
{
    const auto base = (float) (top + innerHeight);
    const auto yFor = [&] (float level) { return (float) top + (1.0f - level) * (float) innerHeight; };

    juce::Path p;
    // Starting on the baseline lets the filled shape close along the bottom.
    p.startNewSubPath ((float) left, base);

    for (double t = 0.0; t <= 1.0; t += 0.01)
        p.lineTo ((float) left + (attackX - (float) left) * (float) t, yFor (attackLevel ((float) t)));

    for (double s = 0.0; s <= 1.0; s += 0.01)
        p.lineTo (attackX + (decayX - attackX) * (float) s, yFor (decayLevel ((float) s)));

    p.lineTo (releaseStartX, sustainY);

    for (double r = 0.0; r <= 1.0; r += 0.01)
        p.lineTo (releaseStartX + (releaseEndX - releaseStartX) * (float) r, yFor (releaseLevel ((float) r)));

    const auto q = p.createPathWithRoundedCorners (4.0f);

    if (showFill)
    {
        g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.4f), 0.0f, (float) top, accent.withAlpha (0.0f), 0.0f,
                                                 base, false));
        g.fillPath (q);
    }

    g.setColour (fade (accent));
    g.strokePath (q, juce::PathStrokeType (4.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
}

void ADSRParamControl::timerCallback()
{
    // Calling an empty std::function would throw, and voiceState can be replaced from outside.
    if (! voiceState)
        return;

    for (int v = 0; v < (int) dots.size(); ++v)
    {
        const auto [stage, level] = voiceState (v);
        auto& dot = *dots[(size_t) v];

        if (stage != 0 && level > 0.0f && level <= 1.0f)
        {
            // Stage 5 is placed on the release segment, and the limit keeps other stage numbers
            // within 1 to 4.
            dot.setCentrePosition (pointOnEnvelope (level, juce::jlimit (1, 4, stage == 5 ? 4 : stage)).roundToInt());
            dot.setVisible (true);
        }
        else
        {
            dot.setVisible (false);
        }
    }
}

// Returns 0 for anything but a handle, such as a linked component or the control itself, whose
// presses arrive here too.
int ADSRParamControl::stageOfComponent (const juce::Component* c) const
{
    for (int i = 0; i < 4; ++i)
        if (c == handles[(size_t) i].get())
            return i + 1;

    return 0;
}

void ADSRParamControl::mouseDown (const juce::MouseEvent& e)
{
    dragHandle = stageOfComponent (e.eventComponent);

    if (dragHandle == 0)
        return;

    auto* param = stages[(size_t) dragHandle - 1].param;

    if (param == nullptr)
        return;

    // The transaction opens before the first write, so that undo takes back the whole drag; the
    // gesture begun next is ended in mouseUp.
    engine.getUndoManager().beginNewTransaction (transactionNames[dragHandle - 1]);
    param->beginChangeGesture();
    handles[(size_t) dragHandle - 1]->setPressed (true);
}

void ADSRParamControl::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHandle == 0 || e.mods.isRightButtonDown())
        return;

    // The handle moves during the drag, so its own coordinates shift with it; the control's stay
    // fixed.
    const auto pos = e.getEventRelativeTo (this).getPosition();
    const auto x = (float) pos.x, y = (float) pos.y;
    // At least 1, so a control too narrow for segments does not divide by zero.
    const auto sw = (float) juce::jmax (1, segmentWidth);
    const auto clamp01 = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };

    switch (dragHandle)
    {
        // These undo the formulas in updatePositions: with left 12 and segments of 50, x = 37
        // gives attack 0.5.
        case 1: attack = clamp01 ((x - (float) left) / sw); break;
        case 2: decay = clamp01 ((x - attackX) / sw); break;
        case 3: sustain = clamp01 (1.0f - (y - (float) top) / (float) juce::jmax (1, innerHeight)); break;
        case 4: release = clamp01 ((x - releaseStartX) / sw); break;
        default: break;
    }

    writeStage (dragHandle);
}

void ADSRParamControl::writeStage (int stage)
{
    if (juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;

    // Runs before the null check, so a handle without a parameter still follows the mouse.
    updatePositions();
    auto& s = stages[(size_t) stage - 1];

    if (s.param == nullptr)
        return;

    const auto value = juce::jlimit ((float) s.range.start, (float) juce::jmax (s.range.start, s.range.end),
                                     (float) s.range.convertFrom0to1 ((double) normOf (stage)));
    s.param->setValueAndStore (value, ParamChangeSource::envelopeControl);
    // Iterates over a copy, so a callback may add or remove listeners without invalidating the
    // loop; such a change counts from the next write.
    for (auto* l : std::vector<Listener*> (listeners))
        l->envelopeStageDragged (stage);
}

void ADSRParamControl::mouseUp (const juce::MouseEvent&)
{
    if (dragHandle != 0)
    {
        if (auto* param = stages[(size_t) dragHandle - 1].param)
            param->endChangeGesture();

        handles[(size_t) dragHandle - 1]->setPressed (false);
    }

    // With 0 here, later drag events are ignored until a handle is pressed again.
    dragHandle = 0;
}

void ADSRParamControl::mouseEnter (const juce::MouseEvent& e)
{
    for (int i = 0; i < 4; ++i)
        if (linked[(size_t) i] != nullptr
            && (e.eventComponent == linked[(size_t) i] || linked[(size_t) i]->isParentOf (e.eventComponent)))
            handles[(size_t) i]->startHoverIn();

    // The view need not end in a null character, so its length is passed along.
    if (e.eventComponent == this)
        showHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void ADSRParamControl::mouseExit (const juce::MouseEvent& e)
{
    for (int i = 0; i < 4; ++i)
        if (linked[(size_t) i] != nullptr
            && (e.eventComponent == linked[(size_t) i] || linked[(size_t) i]->isParentOf (e.eventComponent)))
            handles[(size_t) i]->startHoverOut();

    if (e.eventComponent == this)
        hideHelpTextFor (*this, juce::String (helpText.data(), helpText.size()));
}

void ADSRParamControl::onAlphaChanged()
{
    // Blends from the untouched accent each time, so repeated calls do not add up.
    const auto c = fade (accent);

    for (auto& h : handles)
    {
        h->ringColour = c;
        h->centreColour = Palette::background;
        h->repaint();
    }

    for (auto& d : dots)
    {
        d->colour = c;
        d->repaint();
    }

    repaint();
}
} // namespace brc
