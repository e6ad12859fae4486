/*
 * Converts panel values to macro positions or display text, without keeping state. Only
 * applyBlobAngles touches the engine: it maps the angles through macrosForBlobAngles and stores
 * each result whose parameter exists. The other functions work on their arguments alone.
 */
#include "ui/fx/SoundPanelCallbacks.h"

#include "core/Engine.h"
#include "params/AudioParam.h"

#include <cfenv>
#include <cmath>

namespace brc::SoundPanelCallbacks
{
std::pair<float, float> macrosForBlobAngles (float tilt, float turn) noexcept
{
    constexpr float piOver8 = 0.3926991f, piOver4 = 0.7853982f, piOver2 = 1.5707964f;
    // The tilt runs backwards: 0 gives 0.5 and +pi/8 gives 0, while a turn of -pi/4 gives b = 0.
    const float a = 1.0f - (juce::jlimit (-piOver8, piOver8, tilt) + piOver8) / piOver4;
    const float b = (juce::jlimit (-piOver4, piOver4, turn) + piOver4) / piOver2;
    return { a, b };
}

void applyBlobAngles (Engine& engine, float tilt, float turn)
{
    const auto [a, b] = macrosForBlobAngles (tilt, turn);
    if (auto* p = engine.getParam ("macroA"))
        p->setValueAndStore (a, ParamChangeSource::control);
    if (auto* p = engine.getParam ("macroB"))
        p->setValueAndStore (b, ParamChangeSource::control);
}

juce::String formatGainDb (double value)
{
    const float x = (float) value;
    // Tested first, so that 0.04 reads "0 dB" and not "0.0 dB".
    if (std::abs (x) < 0.05f)
        return "0 dB";
    if (x <= -60.0f)
        return juce::String ("\t") + juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")) + " dB";
    if (x >= -9.9999f && x <= 9.9999f)
        return juce::String (x, 1) + " dB";

    // Whole numbers, halves to the even neighbour (the default rounding mode).
    return juce::String ((int) std::nearbyint (x)) + " dB";
}

juce::String formatBalance (float value)
{
    if (value == 0.5f)
        return "Bal.";

    // Scales to -100..100; the sign is dropped from the text and returns as the side. 0.623 gives
    // about 24.6, cut to "24% R".
    const float d = (value - 0.5f) * 100.0f * 2.0f;
    auto s = juce::String (std::abs (d));
    const int point = s.indexOfChar ('.');

    // A distance too small for plain notation ("2.38419e-05") is no whole percent either.
    if (s.containsChar ('e'))
        s = "0";
    else if (point > 0)
        s = s.substring (0, point);

    return s + (d > 0.0f ? "% R" : "% L");
}

juce::String displayNameForModule (const juce::String& type)
{
    static const std::pair<const char*, const char*> names[] = {
        { "TubeDistortion", "Distort" }, { "Crusher", "Crush" }, { "MultiSampler", "Instrument" }
    };
    for (const auto& [from, to] : names)
        if (type == from)
            return to;
    return type;
}

juce::String moduleTypeOfInstance (const juce::String& instance)
{
    return instance.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}
} // namespace brc::SoundPanelCallbacks
