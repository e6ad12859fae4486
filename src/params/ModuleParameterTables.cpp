/*
 * Holds the host parameters of each module type as constant rows and looks a type's rows up by
 * name. Small constexpr builders turn short argument lists into full ParamRow records, the rows of
 * a type form one array, and `tables` pairs each array with its type name. Callers start at
 * findTable or walk from allTablesBegin to allTablesEnd, then hand a Choice row's text to
 * splitChoices. The tables are built at compile time and nothing here changes them, so lookups
 * need no setup call and no lock. The pointers handed out stay valid for the whole run.
 */
#include "params/ModuleParameterTables.h"

#include "core/Identifiers.h"

#include <array>

namespace brc::ParamTables
{
namespace
{
using T = TextPair;

constexpr bool mod = true;    // modulated through the module's "<key>ModIn" port
constexpr bool fixed = false; // not offered for modulation

// The range kind travels as plain text and is not checked here, nor is the default compared with
// the range, so a misspelt kind or an outlying default still compiles. The version hint comes last
// and is 1 unless given.
constexpr ParamRow floatRow (const char* key, const char* label, const char* rangeKind, float minValue,
                             float maxValue, float defaultValue, TextPair text, bool modulatable, int versionHint = 1)
{
    // The braces fill ParamRow by position, here and in the other builders. A field inserted into
    // the middle of the struct shifts the values after it, so all the builders that spell out a
    // record have to change with it.
    return { key, label, ParamType::floatParam, rangeKind, minValue, maxValue, defaultValue, "", text, modulatable, "", versionHint };
}

/** The many fractions from 0 to 1 shown as whole percent. */
constexpr ParamRow percentRow (const char* key, const char* label, float defaultValue, bool modulatable, int versionHint = 1)
{
    // The stored value stays the fraction and only the text is scaled: a default of 0.25 reads as
    // 25 percent. Rows with another span, such as a pan from -1 to 1, must go through floatRow
    // because the ends are fixed here.
    return floatRow (key, label, "percentage", 0.0f, 1.0f, defaultValue, T::percent, modulatable, versionHint);
}

/** Integer rows report their key as the host label. */
constexpr ParamRow intRow (const char* key, const char* label, int minValue, int maxValue, int defaultValue,
                           TextPair text, bool modulatable, int versionHint = 1)
{
    // The key appears twice, once as the id part and once as the host's unit label. The casts are
    // required because braces refuse an implicit int to float conversion of a function argument;
    // floats hold whole numbers of this size exactly, so 440 stays 440.
    return { key, label, ParamType::intParam, "", (float) minValue, (float) maxValue, (float) defaultValue, key,
             text, modulatable, "", versionHint };
}

// Modulation comes before the version hint, so a row that needs a hint must spell out `fixed`
// first, as in ("bipolar", "Polar", 0, fixed, 2). Writing only 2 in fourth place would compile,
// turn into true and make the row modulatable while the hint stayed 1.
constexpr ParamRow boolRow (const char* key, const char* label, int defaultOn, bool modulatable = fixed, int versionHint = 1)
{
    return { key, label, ParamType::boolParam, "", 0.0f, 1.0f, (float) defaultOn, "", T::classDefault, modulatable, "", versionHint };
}

// The two trailing numbers are easy to swap: first the default index, counted from 0, then the
// version hint. With "Hardcore, Fizz", 0, 2 the row starts at "Hardcore" and has hint 2. Choice
// rows cannot be made modulatable through this builder.
constexpr ParamRow choiceRow (const char* key, const char* label, const char* choices, int defaultIndex, int versionHint = 1)
{
    // The range is left at 0 to 0 because minValue and maxValue carry meaning for Float and Int
    // rows only; the number of choices follows from splitting the text, not from this record.
    return { key, label, ParamType::choiceParam, "", 0.0f, 0.0f, (float) defaultIndex, "", T::classDefault, fixed, choices, versionHint };
}

// Compares characters rather than addresses, and is written out by hand because std::strcmp cannot
// be used in a constant expression. Both texts must be non-null and end in a zero.
constexpr bool sameText (const char* a, const char* b)
{
    // Stops at the first difference or at the end of `a`. If `b` is the shorter one, its closing
    // zero differs from the character in `a`, so neither pointer runs past its text.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }

    // Equal here means that both texts ended together. For "on" against "on_1" the loop halts
    // after two characters with zero against '_', which gives false, so a mere prefix does not
    // match.
    return *a == *b;
}

/** The rows of `rows` without the one whose key is `key`, in the same order. Evaluated at
    compile time: a key that is not in the rows fails the build. */
template <std::size_t N>
constexpr std::array<ParamRow, N - 1> withoutRow (const std::array<ParamRow, N>& rows, const char* key)
{
    // The size is fixed at one less than the input, which relies on keys being unique within a
    // table. A key found twice would drop two rows and leave a zeroed row with a null key at the
    // end, and that would still compile.
    std::array<ParamRow, N - 1> result {};
    // Counts the rows written, not the rows read, so it falls one behind after the skipped row and
    // the result has no gap.
    std::size_t next = 0;

    // For the sampler's 16 rows, "reverse" at index 10 is skipped and "xfade" moves from 11 to 10,
    // ending with 15 rows. If no key matched, the sixteenth write would land outside the array,
    // which a constant expression does not allow; that is what stops the build.
    for (const auto& row : rows)
        if (! sameText (row.key, key))
            result[next++] = row;

    return result;
}

// Shared by the LFO's "speed_bpm" and the delay's "delayTimeRhythm", so a change here moves the
// indexes of both. Index 0 is "1/64" and the delay's default of 5 is "1/2". The "glide_bpm" and
// "freezeMod" rows write out their own lists with an extra first entry, so there the same "1/2"
// has index 6.
constexpr const char* rhythms = "1/64,1/32,1/16,1/8,1/4,1/2,full bar";

//==============================================================================
// Sound sources and mixing

constexpr std::array analogOscillatorRows {
    intRow ("pitch", "Tune", -12, 12, 0, T::semitones, mod),
    intRow ("octave", "Octave", -4, 2, 0, T::octaves, fixed),
    floatRow ("vol", "Volume", "decibel", -60.0f, 6.0f, 0.0f, T::decibel, fixed),
    choiceRow ("wavetype", "Wave", "Sine,Triangle,Saw,Pulse,Super", 0),
    boolRow ("bypass", "Bypass", 0),
    boolRow ("subon", "Remove", 0),
    floatRow ("sublevel", "Remove", "decibel", -60.0f, 3.0f, 0.0f, T::decibel, fixed),
    percentRow ("glide", "Remove", 0.5f, fixed),
    boolRow ("phase_reset_on", "Remove", 0),
    intRow ("num_osc", "Unison", 1, 7, 2, T::plainInteger, fixed),
    choiceRow ("stack", "Stack", "None, 12 (1x), 12 (2x), 12+7(1x), Center 12, Center 24", 0),
    percentRow ("detune", "Detune", 0.25f, mod),
    floatRow ("mix", "Mix", "decibel", -100.0f, 0.0f, -3.0f, T::decibel, mod),
    percentRow ("width", "Width", 0.5f, fixed),
    choiceRow ("super_wave_type", "Wave Shape", "Triangle, Saw, Square, Sine", 1),
    boolRow ("on", "On-Off", 0),
};

// This array is also the source of the atmosphere rows: adding, moving or changing a row here does
// the same to that type, and removing "reverse" breaks its build. The "warp_speed" default of 0
// selects "x 1/4"; "x 1" is index 2.
constexpr std::array samplerRows {
    floatRow ("tune", "Fine Tune", "cents", -100.0f, 100.0f, 0.0f, T::cents, mod),
    floatRow ("vol", "Vol", "decibel", -60.0f, 6.0f, 0.0f, T::decibel, fixed),
    boolRow ("keyfollow", "On-Off", 0),
    boolRow ("useDetectedPitch", "Remove", 0),
    boolRow ("sustain_mode", "Remove", 0),
    boolRow ("snap_on", "Snap", 0),
    boolRow ("loop_fwdrev", "Remove", 0),
    boolRow ("bypass", "Remove", 0),
    boolRow ("warp", "Warp", 0),
    choiceRow ("warp_speed", "Type", "x 1/4, x 1/2, x 1, x 1.5, x 2, x 3, x 4", 0),
    boolRow ("reverse", "Warp", 0),
    boolRow ("xfade", "X-Fade", 0),
    percentRow ("attack", "Fade In", 0.5f, fixed),
    percentRow ("decay", "Fade Out", 0.5f, fixed),
    percentRow ("cross_fade_amt", "X-Fade", 0.5f, fixed),
    boolRow ("on", "On-Off", 0),
};

// The atmosphere player shares the sampler's parameter set, except that it has no "reverse".
constexpr auto atmosphereRows = withoutRow (samplerRows, "reverse");

// "vol" comes before "tune" here, the reverse of the sampler's order. Since hosts address
// parameters by index, the two types must not be brought into line by reordering. "pitch" reaches
// 24 semitones each way, and there is no separate octave row as in the oscillator.
constexpr std::array multiSamplerRows {
    floatRow ("vol", "Vol", "decibel", -60.0f, 6.0f, 0.0f, T::decibel, fixed),
    floatRow ("tune", "Fine Tune", "cents", -100.0f, 100.0f, 0.0f, T::cents, mod),
    intRow ("pitch", "Tune", -24, 24, 0, T::semitones, mod),
    percentRow ("panSpread", "Amount", 0.4f, fixed),
    boolRow ("on", "On-Off", 0),
};

// The four entries of "selected" name the layer's sound sources in catalogue order.
constexpr std::array enginesRows {
    boolRow ("on", "Remove", 0),
    choiceRow ("selected", "Engine", "Instruments, Sampler, Synth, Atmosphere", 0),
    boolRow ("monopoly", "On-Off", 0),
};

// Built with floatRow because the value is signed: the default 0 is the middle of -1 to 1, and -1
// is the far end rather than 0.
constexpr std::array vcaRows {
    floatRow ("pan", "Pan", "percentage", -1.0f, 1.0f, 0.0f, T::percent, fixed),
};

// "level" spans 0 to 1 like a percent row but needs its own range kind and text, hence floatRow.
// The two balances have their midpoint at 0.5, unlike the VCA's "pan", whose midpoint is 0, so
// values cannot be carried over between them unchanged.
constexpr std::array crossfaderRows {
    floatRow ("level", "Crossfade", "crossfade", 0.0f, 1.0f, 0.5f, T::crossfade, mod),
    floatRow ("chAGain", "A Gain", "decibel", -60.0f, 3.0f, -6.0f, T::decibel, mod),
    floatRow ("chBGain", "B Gain", "decibel", -60.0f, 3.0f, -6.0f, T::decibel, mod),
    percentRow ("chABal", "A Balance", 0.5f, mod),
    percentRow ("chBBal", "B Balance", 0.5f, mod),
};

// The range tops out at 3 dB, while the "vol" rows of the sound sources go up to 6 dB.
constexpr std::array outModuleRows {
    floatRow ("level", "Level", "decibel", -60.0f, 3.0f, 0.0f, T::decibel, mod),
};

// Rows keyed "on" default to 0 throughout these tables, so a module's switch starts off unless a
// stored value says otherwise. The keys "on" and "bypass" are separate parameters where a type has
// both.
constexpr std::array bypassRows {
    boolRow ("on", "On-Off", 0),
};

//==============================================================================
// Filter, envelopes and modulators

// The cutoff's default lies below the range; the parameter starts at 6 Hz.
constexpr std::array analogFilterRows {
    floatRow ("cutoff", "Cutoff", "frequency", 6.0f, 20000.0f, 0.5f, T::hertz, mod),
    percentRow ("res", "Res", 0.5f, fixed),
    choiceRow ("type", "Type", "Lowpass, Bandpass, Highpass", 0),
    choiceRow ("model", "Model", "SVF, Moog, Ladder", 0),
    percentRow ("drive", "Drive", 0.5f, mod),
    boolRow ("keyfollow", "Keybd On", 1),
    percentRow ("drywet", "Mix", 1.0f, mod),
};

// "sustain" and "level" are fractions, not times. The three time ranges start at 0.001, so none of
// them can reach zero, and attack ends at 2 where decay and release go on to 10. No row here is
// offered for modulation.
constexpr std::array adsrRows {
    floatRow ("attack", "Attack", "time", 0.001f, 2.0f, 0.005f, T::time, fixed),
    floatRow ("decay", "Decay", "time", 0.001f, 10.0f, 0.5f, T::time, fixed),
    percentRow ("sustain", "Sustain", 0.5f, fixed),
    floatRow ("release", "Release", "time", 0.001f, 10.0f, 0.5f, T::time, fixed),
    percentRow ("level", "Amount", 1.0f, fixed),
    boolRow ("zeroReset", "On-Off", 0),
    boolRow ("ad_on", "On-Off", 0),
};

// "delay" defaults below its range's start; "bipolar" came later (version hint 2).
constexpr std::array lfoRows {
    floatRow ("speed", "Speed", "lfo_frequency", 0.15f, 20.0f, 0.5f, T::fineHertz, fixed),
    choiceRow ("speed_bpm", "Time Sig", rhythms, 0),
    percentRow ("level", "Level", 1.0f, fixed),
    choiceRow ("shape", "Type", "Sine,Triangle,Saw,Square,Noise", 0),
    boolRow ("hostsync", "Host Sync", 0),
    boolRow ("retrigg", "Retrigg", 1),
    floatRow ("delay", "error", "time", 0.00001f, 3.0f, 0.0f, T::time, fixed),
    floatRow ("fadeIn", "Fade In", "time", 0.00001f, 3.0f, 0.001f, T::time, fixed),
    floatRow ("phase", "error", "phase", 0.0f, 1.0f, 0.0f, T::degrees, fixed),
    boolRow ("on", "On-Off", 0),
    boolRow ("bipolar", "Polar", 0, fixed, 2),
};

// "a2TuneInHz" defaults to 440, the upper end of its range, so it can only be lowered, down to
// 430. "glide_ms" uses the same "time" kind and scale as the other time rows, so its 0.001 to 2 is
// not a count of milliseconds. "glide_bpm" starts at "Instant", index 0.
constexpr std::array keyFollowRows {
    intRow ("global_tune", "Global Tune", -24, 24, 0, T::semitones, fixed),
    floatRow ("global_fine_tune", "Fine Tune", "cents", -100.0f, 100.0f, 0.0f, T::cents, fixed),
    intRow ("a2TuneInHz", "A2 Tuning", 430, 440, 440, T::wholeHertz, fixed),
    choiceRow ("glide_bpm", "Time Sig", "Instant,1/64,1/32,1/16,1/8,1/4,1/2,full bar", 0),
    boolRow ("glide_bpm_sync", "On-Off", 0),
    floatRow ("glide_ms", "Glide", "time", 0.001f, 2.0f, 0.001f, T::time, fixed),
    intRow ("bend", "Bend", 0, 48, 0, T::semitones, fixed),
    boolRow ("retrig_on", "Retrig", 0),
};

// "amount" is a signed whole number of semitones here, whereas in the effects the same key is a
// fraction from 0 to 1. Code that handles "amount" by key alone must look at the row's type and
// range.
constexpr std::array performModRows {
    floatRow ("time", "Attack 1", "time", 0.001f, 5.0f, 0.6f, T::time, fixed),
    intRow ("amount", "Amount", -24, 24, 0, T::semitones, mod),
    percentRow ("velSense", "Vel.", 0.8f, mod),
};

// The stored index is one below the number in the text: "mode 1" is 0 and "mode 3" is 2.
constexpr std::array triggerRows {
    choiceRow ("mode", "Mode", "mode 1, mode 2, mode 3", 0),
};

//==============================================================================
// Time and space effects

constexpr std::array chorusRows {
    percentRow ("amount", "Amount", 1.0f, mod),
    percentRow ("rate", "Rate", 0.5f, fixed),
    percentRow ("depth", "Depth", 1.0f, fixed),
    percentRow ("fb", "Feedback", 0.8f, fixed),
    boolRow ("juno_on", "Juno", 1),
    choiceRow ("mode", "Time", "Clean, Juno I, Juno II, Juno III", 1),
    percentRow ("drywet", "Mix", 0.5f, mod),
    boolRow ("on", "On-Off", 0),
};

// "mix" and "drywet" are two parameters with the same label, so only their keys, and the ids made
// from them, tell them apart. Of the two, only "drywet" can be modulated.
constexpr std::array lazerRows {
    percentRow ("amount", "Amount", 0.8f, mod),
    percentRow ("shift", "Shift", 1.0f, fixed),
    percentRow ("feedback", "FBack ", 1.0f, fixed),
    percentRow ("mix", "Mix", 0.5f, fixed),
    percentRow ("spread", "Spread", 1.0f, fixed),
    percentRow ("drywet", "Mix", 0.5f, mod),
    boolRow ("on", "On-Off", 0),
};

// "delayTimeMs" holds seconds despite its key.
constexpr std::array delayRows {
    floatRow ("freq", "Cutoff", "frequency", 500.0f, 10000.0f, 1000.0f, T::hertz, fixed),
    percentRow ("feedback", "Feedback", 0.25f, fixed),
    boolRow ("pingpong", "PingPong", 1),
    floatRow ("delayTimeMs", "Time", "time", 0.002f, 2.0f, 1.0f, T::time, mod),
    choiceRow ("delayTimeRhythm", "Time Sig", rhythms, 5),
    boolRow ("temposync", "On-Off", 1),
    floatRow ("low", "Low Cut", "frequency", 6.0f, 20000.0f, 270.0f, T::hertz, fixed),
    floatRow ("high", "High Cut", "frequency", 6.0f, 20000.0f, 20000.0f, T::hertz, fixed),
    percentRow ("drywetA", "Mix", 0.25f, mod),
    percentRow ("drywetB", "Mix", 0.25f, mod),
    boolRow ("on", "On-Off", 0),
    floatRow ("outGain", "Output", "decibel", -60.0f, 3.0f, 0.0f, T::decibel, mod),
};

// "slowLog" (lower-case s) is not a known range kind: the detune range is linear.
constexpr std::array reverbRows {
    floatRow ("room", "Room", "time", 0.001f, 0.2f, 0.2f, T::time, fixed),
    floatRow ("decay", "Decay", "time", 0.02f, 30.0f, 1.0f, T::time, mod),
    floatRow ("early", "Early", "amount", 0.0f, 250.0f, 120.0f, T::integer, fixed),
    floatRow ("detune", "Detune", "slowLog", 0.0f, 50.0f, 25.0f, T::number, fixed),
    floatRow ("low", "Low Cut", "frequency", 30.0f, 1000.0f, 120.0f, T::hertz, fixed),
    floatRow ("high", "High Cut", "frequency", 1000.0f, 20000.0f, 20000.0f, T::hertz, fixed),
    floatRow ("lowdamp", "Low Damp", "amount", 1.0f, 10.0f, 2.0f, T::integer, fixed),
    floatRow ("highdamp", "High Damp", "amount", 1.0f, 10.0f, 2.5f, T::integer, fixed),
    percentRow ("drywetA", "Mix", 0.25f, mod),
    percentRow ("drywetB", "Mix", 0.25f, mod),
    floatRow ("outGain", "Output", "decibel", -60.0f, 3.0f, -6.0f, T::decibel, mod),
    boolRow ("on", "On-Off", 0),
};

// Several defaults lie outside their ranges ("room", "low", "tone", "delayMs"); the parameters
// start at the nearer end.
constexpr std::array shimmerRows {
    floatRow ("room", "Room", "time", 0.001f, 0.2f, 0.5f, T::time, fixed),
    floatRow ("decay", "Decay", "time", 0.02f, 30.0f, 3.0f, T::time, mod),
    floatRow ("early", "Early", "amount", 0.0f, 250.0f, 0.0f, T::integer, fixed),
    floatRow ("detune", "Detune", "slowLog", 0.0f, 50.0f, 3.0f, T::number, fixed),
    floatRow ("low", "Low Cut", "frequency", 30.0f, 1000.0f, 10.0f, T::hertz, fixed),
    floatRow ("high", "High Cut", "frequency", 1000.0f, 20000.0f, 20000.0f, T::hertz, fixed),
    floatRow ("lowdamp", "Low Damp", "amount", 1.0f, 10.0f, 2.0f, T::integer, fixed),
    floatRow ("highdamp", "High Damp", "amount", 1.0f, 10.0f, 2.5f, T::integer, fixed),
    intRow ("pitch", "Pitch", -12, 12, 12, T::semitones, mod),
    floatRow ("grainRand", "Rand", "semitone", 0.0f, 0.9f, 0.5f, T::finePercent, fixed),
    floatRow ("feedback", "Feedback", "percentage", 0.0f, 2.0f, 1.0f, T::percent, fixed),
    percentRow ("input", "Input", 0.4f, fixed),
    floatRow ("tone", "ShimmerTone", "frequency", 1000.0f, 20000.0f, 400.0f, T::hertz, fixed),
    floatRow ("delayMs", "Grains", "time", 0.002f, 0.5f, 20.0f, T::time, mod),
    boolRow ("direction", "Rev", 0),
    percentRow ("drywetA", "Mix", 0.25f, mod),
    percentRow ("drywetB", "Mix", 0.25f, mod),
    floatRow ("outGain", "Output", "decibel", -60.0f, 3.0f, -6.0f, T::decibel, mod),
    boolRow ("on", "On-Off", 0),
};

// "freeze" is the one Bool row in these tables that is offered for modulation. "freezeMod" puts
// "Off" before the rhythms, so its default 0 picks no rhythm and "1/64" is index 1. "pitch" starts
// at 12 semitones, not at 0.
constexpr std::array grainsRows {
    percentRow ("position", "Position", 0.0f, mod),
    percentRow ("size", "Size", 0.5f, mod),
    intRow ("pitch", "Pitch", -24, 24, 12, T::semitones, mod),
    percentRow ("density", "Density", 0.35f, mod),
    percentRow ("texture", "Shape", 0.75f, fixed),
    percentRow ("spread", "Spread", 1.0f, fixed),
    percentRow ("feedback", "Feedback", 0.4f, mod),
    percentRow ("reverb", "Reverb", 0.25f, mod),
    boolRow ("freeze", "Freeze", 0, mod),
    choiceRow ("freezeMod", "Time", "Off,1/64,1/32,1/16,1/8,1/4,1/2,full bar", 0),
    choiceRow ("spectralMode", "Mode", "granular, stretch, looping, spectral", 0),
    boolRow ("reverse", "Reverse", 0),
    percentRow ("drywetA", "Mix", 0.5f, mod),
    percentRow ("drywetB", "Mix", 0.5f, mod),
    floatRow ("outGain", "Output", "decibel", -60.0f, 3.0f, 0.0f, T::decibel, mod),
    boolRow ("on", "On-Off", 0),
};

//==============================================================================
// Drive, dynamics and EQ effects

constexpr std::array tapeDriveRows {
    percentRow ("amount", "Amount", 0.5f, mod),
    percentRow ("wobble", "Wobble", 1.0f, mod),
    percentRow ("drive", "Drive", 0.5f, mod),
    percentRow ("noise", "Hiss", 0.5f, mod),
    percentRow ("tone", "Tone", 0.0f, fixed),
    floatRow ("low", "Low Cut", "frequency", 6.0f, 20000.0f, 6.0f, T::hertz, mod),
    floatRow ("high", "High Cut", "frequency", 6.0f, 20000.0f, 20000.0f, T::hertz, mod),
    boolRow ("on", "On-Off", 0),
    percentRow ("drywet", "Mix", 0.5f, mod),
};

// "decibelLinear" (lower-case d) is not a known range kind: the gain range is linear.
constexpr std::array waveshaperRows {
    percentRow ("amount", "Amount", 0.75f, mod),
    floatRow ("gain", "Gain", "decibelLinear", 0.0f, 30.0f, 20.0f, T::gain, fixed),
    choiceRow ("shape", "Type", "Soft, Fuzz, Sine, Crazy", 0),
    floatRow ("low", "Low Cut", "frequency", 6.0f, 20000.0f, 6.0f, T::hertz, mod),
    floatRow ("high", "High Cut", "frequency", 6.0f, 20000.0f, 20000.0f, T::hertz, mod),
    boolRow ("on", "On-Off", 0),
    percentRow ("drywet", "Mix", 0.5f, mod),
};

// "bitmode" is a whole number from 0 to 6, seven settings shown as bare numbers, and not a bit
// count to be read off directly. In "type" the 0 is the default index and the 2 is the version
// hint.
constexpr std::array crusherRows {
    percentRow ("amount", "Amount", 0.8f, mod),
    percentRow ("decimation", "Decimation", 0.1f, mod),
    intRow ("bitmode", "Bit Mode", 0, 6, 1, T::plainInteger, fixed),
    choiceRow ("type", "Type", "Hardcore, Fizz", 0, 2),
    floatRow ("low", "Low Cut", "frequency", 6.0f, 20000.0f, 6.0f, T::hertz, mod),
    floatRow ("high", "High Cut", "frequency", 6.0f, 20000.0f, 20000.0f, T::hertz, mod),
    boolRow ("on", "On-Off", 0),
    percentRow ("drywet", "Mix", 0.25f, mod),
};

// The default index 4 of "noise_type" is "Tape Crackle", counting "White Noise" as 0; the 3 after
// it is the version hint. Rows with hints 1, 2 and 3 stand side by side here, and each hint
// belongs to its own row, not to the table.
constexpr std::array noiseRows {
    percentRow ("amount", "Amount", 0.5f, mod),
    choiceRow ("noise_type", "Noise Type",
               "White Noise, Tape Hiss, Tape Hum, Tape Air, Tape Crackle, Clean Vinyl, Dirty Vinyl, Space Open, Space Helium, Space Wind",
               4, 3),
    percentRow ("balance", "Balance", 0.5f, mod, 3),
    floatRow ("low", "Low Cut", "frequency", 6.0f, 20000.0f, 6.0f, T::hertz, mod, 3),
    floatRow ("high", "High Cut", "frequency", 6.0f, 20000.0f, 20000.0f, T::hertz, mod, 3),
    boolRow ("on", "On-Off", 0, fixed, 2),
    percentRow ("drywet", "Mix", 0.5f, mod),
};

// "type" must pass the constant impulseResponseNames itself, because splitChoices recognises it by
// address. A literal with the same characters would be split as an ordinary list. The default 0 is
// then the first name of the program-wide list.
constexpr std::array vintageRows {
    percentRow ("amount", "Amount", 0.8f, mod),
    choiceRow ("type", "Type", impulseResponseNames, 0, 2),
    floatRow ("release", "Release 1", "time", 0.001f, 1.0f, 0.16f, T::time, fixed),
    floatRow ("threshold", "Thres. 1", "decibelLinear", -50.0f, 0.0f, -10.0f, T::gain, fixed),
    boolRow ("gateon", "Gate", 0),
    boolRow ("on", "On-Off", 0),
    percentRow ("drywet", "Mix", 0.25f, mod),
};

// "drive" runs from 0 to 10 here, while the tape drive's and the filter's "drive" are fractions
// from 0 to 1. The "type" default of 2 is "Dirty Tube" and its 3 is the version hint. "drywet"
// starts at 1.0, fully up.
constexpr std::array tubeDistortionRows {
    percentRow ("amount", "Amount", 0.5f, mod),
    floatRow ("drive", "Drive", "amount", 0.0f, 10.0f, 8.0f, T::integer, mod),
    percentRow ("blend", "Blend", 0.25f, mod),
    percentRow ("mids", "Mids", 0.25f, mod),
    choiceRow ("type", "Type", "Screamer, Fizz, Dirty Tube, Diode", 2, 3),
    boolRow ("on", "On-Off", 0),
    percentRow ("drywet", "Mix", 1.0f, mod),
};

// Three bands of five, then the effect's own four. The high band's frequency defaults below its
// range and starts at 3000 Hz.
constexpr std::array eqRows {
    floatRow ("freq_1", "Lo Freq", "frequency", 60.0f, 200.0f, 60.0f, T::hertz, fixed),
    floatRow ("q_1", "Q1", "filter_q", 0.05f, 8.0f, 0.8f, T::wholePercent, fixed),
    floatRow ("gain_1", "G1", "decibel_bipolar", -24.0f, 15.0f, 0.0f, T::exactDecibel, fixed),
    choiceRow ("type_1", "Type1", "HP-6dB, HP-12dB, HP-24dB, Low-Shelf", 3),
    boolRow ("on_1", "On1", 1),
    floatRow ("freq_2", "Mid Freq", "frequency", 200.0f, 3000.0f, 1500.0f, T::hertz, fixed),
    floatRow ("q_2", "Q2", "filter_q", 1.0f, 8.0f, 1.0f, T::wholePercent, fixed),
    floatRow ("gain_2", "G2", "decibel_bipolar", -24.0f, 12.0f, 0.0f, T::exactDecibel, fixed),
    choiceRow ("type_2", "Type2", "Low-Shelf,Peak,High-Shelf", 2),
    boolRow ("on_2", "On2", 0),
    floatRow ("freq_3", "Hi Freq", "frequency", 3000.0f, 18000.0f, 260.0f, T::hertz, fixed),
    floatRow ("q_3", "Q3", "filter_q", 0.05f, 8.0f, 0.8f, T::wholePercent, fixed),
    floatRow ("gain_3", "G3", "decibel_bipolar", -24.0f, 15.0f, 0.0f, T::exactDecibel, fixed),
    choiceRow ("type_3", "Type3", "LP-6dB, LP-12dB, LP-24dB, High-Shelf", 3),
    boolRow ("on_3", "On3", 1),
    boolRow ("on", "On-Off", 0),
    percentRow ("drywetA", "Mix", 0.5f, mod),
    percentRow ("drywetB", "Mix", 0.5f, mod),
    floatRow ("outGain", "Output", "decibel", -60.0f, 3.0f, 0.0f, T::decibel, mod),
};

// The switch, the crossovers and the shared times, five per band, then mix and output.
constexpr std::array ottCompressorRows {
    boolRow ("on", "On-Off", 0),
    floatRow ("xoverLow", "X-Low", "frequency", 20.0f, 5000.0f, 120.0f, T::hertz, fixed),
    floatRow ("xoverHigh", "X-High", "frequency", 300.0f, 18000.0f, 2000.0f, T::hertz, fixed),
    floatRow ("attack", "Attack 1", "time", 0.001f, 0.02f, 0.01f, T::time, fixed),
    floatRow ("release", "Release 1", "time", 0.001f, 1.0f, 0.16f, T::time, fixed),
    floatRow ("threshold1", "Thres. 1", "decibelLinear", -50.0f, 10.0f, -30.0f, T::gain, fixed),
    floatRow ("ratio1Up", "Ratio", "SlowLog", 1.0f, 16.0f, 4.1f, T::number, fixed),
    floatRow ("ratio1Down", "Ratio", "SlowLog", 1.0f, 60.0f, 30.0f, T::number, fixed),
    floatRow ("knee1", "Knee 1", "decibelLinear", 0.0f, 12.0f, 0.0f, T::gain, fixed),
    floatRow ("makeUpGain1", "Gain 1", "decibelLinear", 0.0f, 29.0f, 0.0f, T::gain, fixed),
    floatRow ("threshold2", "Thres. 2", "decibelLinear", -50.0f, 10.0f, -30.0f, T::gain, fixed),
    floatRow ("ratio2Up", "Ratio", "SlowLog", 1.0f, 16.0f, 4.1f, T::number, fixed),
    floatRow ("ratio2Down", "Ratio", "SlowLog", 1.0f, 60.0f, 30.0f, T::number, fixed),
    floatRow ("knee2", "Knee 2", "decibelLinear", 0.0f, 12.0f, 0.0f, T::gain, fixed),
    floatRow ("makeUpGain2", "Gain 2", "decibelLinear", 0.0f, 29.0f, 3.2f, T::gain, fixed),
    floatRow ("threshold3", "Thres. 3", "decibelLinear", -60.0f, 10.0f, -30.0f, T::gain, mod),
    floatRow ("ratio3Up", "Ratio", "SlowLog", 1.0f, 16.0f, 4.1f, T::number, fixed),
    floatRow ("ratio3Down", "Ratio", "SlowLog", 1.0f, 60.0f, 30.0f, T::number, fixed),
    floatRow ("knee3", "Knee 3", "decibelLinear", 0.0f, 12.0f, 0.0f, T::gain, fixed),
    floatRow ("makeUpGain3", "Gain 3", "decibelLinear", 0.0f, 29.0f, 3.0f, T::gain, fixed),
    percentRow ("drywetA", "Mix", 0.25f, mod),
    percentRow ("drywetB", "Mix", 0.25f, mod),
    floatRow ("outGain", "Output", "decibel", -60.0f, 3.0f, 0.0f, T::decibel, mod),
};

// The limiter has no "on"; the editor's volume panel addresses "width".
constexpr std::array limiterRows {
    floatRow ("threshold", "Thres", "decibel", -60.0f, 3.0f, 0.0f, T::decibel, fixed),
    boolRow ("bypass", "Bypass", 0),
    percentRow ("width", "Width", 0.0f, fixed),
    boolRow ("bypassCh0", "On-Off", 1),
    boolRow ("bypassCh1", "On-Off", 1),
    percentRow ("drywetCh0", "error", 0.5f, fixed),
    percentRow ("drywetCh1", "error", 0.5f, fixed),
};

// The row count is deduced from the array, so it follows when a row is added. Only a pointer to
// the rows is kept, so `rows` must be an array that lives as long as the table, as the constants
// above do.
template <std::size_t N>
constexpr ModuleParamTable table (const char* typeName, const std::array<ParamRow, N>& rows)
{
    return { typeName, rows.data(), N };
}

// A row array has no effect until it is listed here. The name is what findTable compares, so it
// must match the module type name exactly and occur once; with a duplicate, the later entry would
// not be found. Unlike the rows inside a table, the entries may change places without affecting a
// lookup by name.
constexpr std::array tables {
    table ("AnalogOscillator", analogOscillatorRows),
    table ("Sampler", samplerRows),
    table ("Atmosphere", atmosphereRows),
    table ("MultiSampler", multiSamplerRows),
    table ("Engines", enginesRows),
    table ("VCA", vcaRows),
    table ("Crossfader", crossfaderRows),
    table ("OutModule", outModuleRows),
    table ("Bypass", bypassRows),
    table ("AnalogFilter", analogFilterRows),
    table ("ADSR", adsrRows),
    table ("Lfo", lfoRows),
    table ("KeyFollow", keyFollowRows),
    table ("PerformMod", performModRows),
    table ("Trigger", triggerRows),
    table ("Chorus", chorusRows),
    table ("Lazer", lazerRows),
    table ("Delay", delayRows),
    table ("Reverb", reverbRows),
    table ("Shimmer", shimmerRows),
    table ("Grains", grainsRows),
    table ("TapeDrive", tapeDriveRows),
    table ("Waveshaper", waveshaperRows),
    table ("Crusher", crusherRows),
    table ("Noise", noiseRows),
    table ("Vintage", vintageRows),
    table ("TubeDistortion", tubeDistortionRows),
    table ("Eq", eqRows),
    table ("OTTCompressor", ottCompressorRows),
    table ("Limiter", limiterRows),
};
} // namespace

// A linear search with an exact, case-sensitive comparison: "Lfo" finds its table and "LFO" gives
// null. The result points into constant data, so the caller must not delete it and may keep it.
const ModuleParamTable* findTable (const juce::String& typeName)
{
    // The loop variable has to be a reference because its address is returned; with a copy the
    // pointer would dangle as soon as the function ended.
    for (const auto& t : tables)
        if (typeName == t.typeName)
            return &t;

    // Null is an ordinary answer for module types that have no parameters, so callers must test
    // for it before they iterate over the rows.
    return nullptr;
}

const ModuleParamTable* allTablesBegin() { return tables.data(); }
// One past the last table, for use as a loop's stop value only; it must not be dereferenced.
const ModuleParamTable* allTablesEnd() { return tables.data() + tables.size(); }

// Builds a new array of strings on each call and so allocates, unlike the lookups above. "None, 12
// (1x)" gives "None" and " 12 (1x)" with its blank, which matters to code that compares texts;
// positions in the result are the indexes that the Choice defaults count in. An entry cannot
// itself contain a comma.
juce::StringArray splitChoices (const char* choices)
{
    // Compares addresses, not characters. This works across source files because the constant is
    // declared inline in the header and so is one object in the whole program; without `inline`
    // each source file would have its own copy and the test could fail. It must come before the
    // split, which would otherwise return the marker text as a single choice.
    if (choices == impulseResponseNames)
        return ImpulseResponseNames;

    // No quote characters: every comma splits, and nothing is trimmed.
    return juce::StringArray::fromTokens (choices, ",", "");
}
} // namespace brc::ParamTables
