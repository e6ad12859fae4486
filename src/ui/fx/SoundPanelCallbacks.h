#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace brc
{
class Engine;

/**
    What the editor shell's sound panels do in their small callbacks: the blob view's angles as
    the two macros, the crossfader's channel gains as text, and the modulation table's display
    names of modules. Kept here so the panels install them and tests reach them directly.
*/
namespace SoundPanelCallbacks
{
/** Macro A and B (0..1) for the blob's tilt (kept within +-pi/8; -pi/8 gives A = 1) and turn
    (kept within +-pi/4; +pi/4 gives B = 1), in single precision. Any thread. */
std::pair<float, float> macrosForBlobAngles (float tilt, float turn) noexcept;

/** Writes the two macros ("macroA", "macroB") for the angles with the editor's source; a
    missing parameter is skipped. Message thread; allocates. */
void applyBlobAngles (Engine& engine, float tilt, float turn);

/** A channel gain in decibels as the crossfader's knobs show it: "0 dB" near 0, a tab and
    "-inf dB" (with the infinity sign) at or below -60, one decimal place within +-9.9999, else
    the whole number (halves to the even neighbour). Any thread; allocates. */
juce::String formatGainDb (double value);

/** An engine balance (0..1) as the crossfader's sliders show it: "Bal." at exactly 0.5, else
    the distance from the middle as a whole percent of the half range (the fraction dropped, not
    rounded) and "% R" or "% L": 0.75 gives "50% R", 0.5001 gives "0% R". Any thread; allocates. */
juce::String formatBalance (float value);

/** The modulation table's name for a module type ("Crusher" gives "Crush"); other types are
    returned as they are (case-sensitive). Any thread. */
juce::String displayNameForModule (const juce::String& type);

/** The module type of a module instance: every character but the letters A-Z and a-z removed
    ("Crusher2" gives "Crusher"). Any thread; allocates. */
juce::String moduleTypeOfInstance (const juce::String& instance);
} // namespace SoundPanelCallbacks
} // namespace brc
