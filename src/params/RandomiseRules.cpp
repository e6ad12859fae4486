#include "params/RandomiseRules.h"

namespace brc
{
juce::String getRandomiseKey (const juce::String& parameterID)
{
    return parameterID.fromLastOccurrenceOf ("-", false, false);
}

bool isRandomisableParam (const juce::String& parameterID)
{
    const auto key = getRandomiseKey (parameterID);

    // An EQ only moves its bands; its types, switches and mix stay as set.
    if (parameterID.contains ("-Eq"))
        return key.startsWith ("Freq") || key.startsWith ("Gain");

    // Key follow is a sound choice for the sampler only (and there it is switched on, see the
    // ranges); elsewhere it changes how the instrument plays.
    if (key == "Keyfollow")
        return parameterID.contains ("-Sampler");

    static const juce::StringArray neverRolled { "On",    "Selected", "Bypass", "Monopoly",  "Keyfollow",
                                                 "Model", "Num_osc",  "Stack",  "Vol",       "Mix",
                                                 "Level", "Hostsync", "Speed_bpm", "Retrigg", "Bipolar" };

    if (neverRolled.contains (key))
        return false;

    // The layers stay in tune, and the filter stays as the sound designer set it.
    if ((key == "Pitch" || key == "Tune" || key == "Detune") && parameterID.startsWith ("Synth-"))
        return false;

    return ! parameterID.contains ("AnalogFilter");
}

RandomiseRange getRandomiseRange (const juce::String& id)
{
    const auto key = getRandomiseKey (id);

    RandomiseRange r;

    const auto between = [&r] (float lowest, float highest)
    {
        r.min = lowest;
        r.max = highest;
        return r;
    };

    const auto capped = [&r] (float cap, bool uniform = false)
    {
        r.cap = cap;
        r.uniform = uniform;
        return r;
    };

    if (key == "Keyfollow")
    {
        r.fixedValue = 1.0f;
        return r;
    }

    if (key == "Detune")
    {
        r.spread = 0.25f;
        return r;
    }

    // Caps keep the rolled sound from getting too loud (dB), too long (s) or self-oscillating.
    if (id.contains ("AnalogOscillator") && key == "Vol")
        return capped (-8.0f);

    if (id.contains ("Grains") && key == "OutGain")
        return capped (-10.0f);

    if (id.contains ("Waveshaper") && key == "Gain")
        return capped (10.0f, true);

    if ((id.contains ("Shimmer") || id.contains ("Reverb")) && key == "Decay")
        return capped (4.0f);

    if (id.contains ("Shimmer") && key == "Feedback")
        return capped (1.0f);

    if (key == "Amount")
    {
        r.uniform = true;
        return between (0.3f, 0.6f);
    }

    // Mix amounts stay moderate: a rolled effect colours the sound instead of replacing it.
    const auto isMix = key.startsWith ("Drywet");

    if (isMix && id.startsWith ("MasterFx"))
        return between (0.1f, 0.25f);

    if (isMix && id.startsWith ("InsertFx"))
    {
        if (id.contains ("TapeDrive"))
            return between (0.1f, 0.25f);

        if (id.contains ("Crusher"))
            return between (0.1f, 0.3f);

        return between (0.1f, 0.5f);
    }

    // Amplitude envelopes stay audible and their tails short enough to play.
    const auto isAmpEnvelope = id.contains ("ADSR1") || id.contains ("ADSR4");

    if (isAmpEnvelope && key == "Sustain")
        return between (0.4f, 1.0f);

    if (isAmpEnvelope && key == "Attack")
        return between (0.0f, 0.5f);

    if (isAmpEnvelope && key == "Release")
        return between (0.0f, 0.6f);

    // Pitch envelopes either hold their pitch or return to it, and sweep briefly.
    const auto isPitchEnvelope = id.contains ("ADSR2") || id.contains ("ADSR5");

    if (isPitchEnvelope && key == "Sustain")
    {
        r.randomOnOff = true;
        return r;
    }

    if (isPitchEnvelope && key == "Decay")
        return capped (0.6f);

    return r;
}
} // namespace brc
