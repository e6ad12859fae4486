#pragma once

#include "ui/toolkit/controls/ParamSliders.h"

namespace brc
{
/**
    The flag-shaped handle that marks a sample's start, end, loop start or loop end over its
    waveform. It moves nothing itself: the overlay listens to its mouse events and places it.
    Hovering grows a soft halo, pressing fills the ring of its dot; both animate over 0.16 s.
    The start and loop start flags point right (their dot sits near the flat left edge), the
    end and loop end flags are their mirror image.

    Message thread only.
*/
class SamplerTimeHandle : public ControlHandle
{
public:
    SamplerTimeHandle (Engine& engine, juce::Colour engineColour, bool pointsRight);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The flag outline (outer or inner box) in local pixels, for drawing and tests. */
    juce::Path getFlag (bool inner) const;

    /** The centre of the dot ring in local pixels. */
    juce::Point<float> getDotCentre() const;

    const bool pointsRight;
    const juce::Colour engineColour;
};
} // namespace brc
