// The factory presets. Each one is a recipe in the words of the patch: what each layer plays,
// its filter and envelopes, the effects, the two macros and the chords it brings. To add one,
// append a recipe to its pack's list; its file name, uuid, preview and place in the browser
// follow from its name, tag and pack.

#include "library/factory/FactoryContent.h"

namespace brc::factory
{
// The titles do double duty: the recipes below carry them as their pack, and paletteFolder() uses
// them as folder names for the palettes. A changed title therefore moves palettes to another
// folder, and an installed copy under the old name is not renamed.
const juce::String starterPackTitle ("Orvelle Starter");
const juce::String studioPackTitle ("Studio Instruments");
const juce::String texturesPackTitle ("Textures After Dark");

namespace
{
//==============================================================================
// The vocabulary of the recipes.

enum Wave { sine = 0, triangle = 1, saw = 2, pulse = 3, super = 4 };
// These numbers are the parameter values themselves: filter() casts them to float and stores them
// under "Type". Reordering the names would change the sound of the recipes without any compile
// error.
enum FilterType { lowpass = 0, bandpass = 1, highpass = 2 };
// Stored under "Model" in the same way, so the order is fixed here too. The model is chosen apart
// from the type: Dark Matter Drone runs a lowpass ladder on one layer and a bandpass svf on the
// other.
enum FilterModel { svf = 0, moog = 1, ladder = 2 };

// Joins two parameter lists, which lets the helpers below be written as sums. It only appends: a
// key present in both lists stays in the result twice, the right-hand one later, and nothing here
// merges them. Keep each parameter in one helper call per recipe so that the order does not
// matter.
Values operator+ (Values a, const Values& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Builds the full parameter name from a layer (1 or 2), a module and a key. Ordinary modules take
// the layer as their number, so synth (2, "AnalogFilter", "Cutoff") gives
// "Synth-AnalogFilter2-Cutoff". The three envelope names are aliases for numbered ADSR modules:
// synth (2, "AmpEnv", "Attack") gives "Synth-ADSR4-Attack" and synth (1, "FilterEnv", "Level")
// gives "Synth-ADSR3-Level".
juce::String synth (int layer, const char* module, const char* key)
{
    // Modules of layer 2 carry the number 2, the envelopes 4 to 6.
    juce::String name (module);
    // The layer is the number unless one of the envelope aliases below replaces it.
    int number = layer;

    // The comma joins both assignments into one statement, so name and number change together
    // under the if. Written as two statements without braces, the second would run for every
    // module and break the else chain.
    if (name == "AmpEnv")
        name = "ADSR", number = layer == 1 ? 1 : 4;
    else if (name == "PitchEnv")
        name = "ADSR", number = layer == 1 ? 2 : 5;
    else if (name == "FilterEnv")
        name = "ADSR", number = layer == 1 ? 3 : 6;

    // Neither the module nor the key is checked. A misspelt one still yields a well-formed name,
    // so a typing error shows up neither at compile time nor here.
    return "Synth-" + name + juce::String (number) + "-" + key;
}

// The name of a parameter of an insert effect. The layer counts from 1 but the rack in the name
// from 0, and the position is the effect's place in that layer's chain, counted from 1 across all
// types. In Dusty Tines the noise follows the crusher, so its mix is insertParam (1, "Noise", 2,
// "Drywet"), which gives "InsertFx-InsertFx0-Noise2-Drywet". Reordering a chain means changing the
// positions in its macros.
juce::String insertParam (int layer, const char* type, int position, const char* key)
{
    return "InsertFx-InsertFx" + juce::String (layer - 1) + "-" + type + juce::String (position) + "-" + key;
}

// The same for the one master chain, so there is no layer. Positions again count across types:
// Concert Grand has an equaliser first, which makes its reverb
// "MasterFx-MasterFx0-Reverb2-DrywetA". Putting an effect in front of another shifts the number of
// each one behind it.
juce::String masterParam (const char* type, int position, const char* key)
{
    return "MasterFx-MasterFx0-" + juce::String (type) + juce::String (position) + "-" + key;
}

// Outputs of the two modulators, for use as the source of a cable(). The recipes that use one also
// call lfo() with the same number, which is what switches it on and gives it a speed.
const juce::String lfo1 ("Modulation-Modulation0-Lfo1-out");
const juce::String lfo2 ("Modulation-Modulation0-Lfo2-out");

/** The layer plays the analog oscillator: engine chosen, the pitch envelope's amount at 0. */
Values oscillator (int layer, Wave wave, int octave = 0, int unison = 1, float detune = 0.25f, float volumeDb = 0.0f)
{
    // Selected picks the engine of the layer: 2 here, 0 in instrument(), 1 in sampler(). Since all
    // three write the same keys, a layer takes just one of them. The pitch envelope's Level is
    // ADSR2 on layer 1 and ADSR5 on layer 2; at 0 the envelope does not bend the note. Parameters
    // not listed, such as Width, Stack or Subon, are added by a recipe in a separate with().
    return { { "Synth-Engines" + juce::String (layer) + "-Selected", 2.0f },
             { "Synth-Engines" + juce::String (layer) + "-On", 1.0f },
             { synth (layer, "PitchEnv", "Level"), 0.0f },
             { synth (layer, "AnalogOscillator", "Wavetype"), (float) wave },
             { synth (layer, "AnalogOscillator", "Octave"), (float) octave },
             { synth (layer, "AnalogOscillator", "Num_osc"), (float) unison },
             { synth (layer, "AnalogOscillator", "Detune"), detune },
             { synth (layer, "AnalogOscillator", "Vol"), volumeDb } };
}

/** The layer plays its multi-sample instrument (named in the recipe's instrument). */
Values instrument (int layer, float volumeDb = -8.0f, int transpose = 0)
{
    // This only switches the layer to the multi-sample engine and sets its level. The instrument
    // itself is named by plays() for the same layer, and the two belong together: one without the
    // other leaves the engine without the recipe's instrument, or an instrument that is not
    // selected. Nylon Sub Bass is the recipe that uses the transposition, with -12.
    return { { "Synth-Engines" + juce::String (layer) + "-Selected", 0.0f },
             { "Synth-Engines" + juce::String (layer) + "-On", 1.0f },
             { synth (layer, "PitchEnv", "Level"), 0.0f },
             { synth (layer, "MultiSampler", "Vol"), volumeDb },
             { synth (layer, "MultiSampler", "Pitch"), (float) transpose } };
}

/** The layer plays its single sample across the keyboard (named in the recipe's sample). */
Values sampler (int layer, float volumeDb = -8.0f)
{
    // The counterpart of instrument() for a single sample, to be paired with sample() for the same
    // layer. Keyfollow at 1 lets one recording follow the keys. The sampler has an Attack and
    // Decay of its own; they are set to fixed values here, and each recipe shapes the note through
    // amp() instead.
    return { { "Synth-Engines" + juce::String (layer) + "-Selected", 1.0f },
             { "Synth-Engines" + juce::String (layer) + "-On", 1.0f },
             { synth (layer, "PitchEnv", "Level"), 0.0f },
             { synth (layer, "Sampler", "Keyfollow"), 1.0f },
             { synth (layer, "Sampler", "Attack"), 0.0f },
             { synth (layer, "Sampler", "Decay"), 1.0f },
             { synth (layer, "Sampler", "Vol"), volumeDb } };
}

// Four plain floats in the order attack, decay, sustain, release, so swapped arguments compile
// without a word. Sustain is a level, from 0 to 1 in these recipes, while the others are times.
// With sustain 0 the note dies away during the decay, as the plucks and bells on oscillators do.
// With sustain 1 the decay has nowhere to fall, so the many calls with 10.0f and 1.0f hold the
// level and leave the fading to the recording.
Values amp (int layer, float attack, float decay, float sustain, float release)
{
    return { { synth (layer, "AmpEnv", "Attack"), attack }, { synth (layer, "AmpEnv", "Decay"), decay },
             { synth (layer, "AmpEnv", "Sustain"), sustain }, { synth (layer, "AmpEnv", "Release"), release } };
}

/** The layer's filter; envAmount is how far its envelope opens it (1: four octaves). */
Values filter (int layer, FilterType type, FilterModel model, float cutoff, float resonance, float envAmount = 0.0f,
               float drive = 0.3f)
{
    // The envelope's amount is written here and its shape in filterEnv(), so filterEnv() alone
    // moves nothing while envAmount is at its default of 0. At four octaves for 1, the 0.25 of
    // Round Bass opens 700 Hz by one octave to 1400 Hz at the peak, and its Pluck macro goes on to
    // 0.7, which is 2.8 octaves. The resonance comes before the amount and the drive last, which
    // matters because all of them are floats.
    return { { synth (layer, "AnalogFilter", "Type"), (float) type }, { synth (layer, "AnalogFilter", "Model"), (float) model },
             { synth (layer, "AnalogFilter", "Cutoff"), cutoff }, { synth (layer, "AnalogFilter", "Res"), resonance },
             { synth (layer, "AnalogFilter", "Drive"), drive }, { synth (layer, "FilterEnv", "Level"), envAmount } };
}

// Only the shape; how far it opens the filter is the last but one argument of filter(). Some
// recipes, such as Warm Saw Pad with 0.1, give an amount and no shape, and then the shape is the
// one the patch already has.
Values filterEnv (int layer, float attack, float decay, float sustain, float release)
{
    return { { synth (layer, "FilterEnv", "Attack"), attack }, { synth (layer, "FilterEnv", "Decay"), decay },
             { synth (layer, "FilterEnv", "Sustain"), sustain }, { synth (layer, "FilterEnv", "Release"), release } };
}

/** An open filter: the layer as its source makes it. */
Values open (int layer)
{
    // Besides a lowpass at 20 kHz with no drive and no envelope, this turns Keyfollow off, which
    // filter() leaves alone. With it on, the cutoff would move with the played note and could come
    // down into the audible range on low keys. Do not combine it with filter() on one layer, since
    // both write the same keys.
    return filter (layer, lowpass, svf, 20000.0f, 0.1f, 0.0f, 0.0f) + Values { { synth (layer, "AnalogFilter", "Keyfollow"), 0.0f } };
}

Values pans (float layerA, float layerB)
{
    // Sets both layers in one call, so it takes no layer number and is added once per recipe. The
    // recipes pass equal values of opposite sign, such as -0.3 and 0.3, which spreads the layers
    // evenly around the centre.
    return { { "Synth-VCA1-Pan", layerA }, { "Synth-VCA2-Pan", layerB } };
}

Values lfo (int number, float hz, int shape = 0)
{
    // Switches a modulator on and sets its speed and shape, but connects it to nothing: a cable()
    // from lfo1 or lfo2 has to follow, with the same number. Number 1 gives names such as
    // "Modulation-Modulation0-Lfo1-Speed", the name that the Tremolo, Rotor and Motion macros
    // write out in full, so changing this prefix means changing them as well.
    const auto prefix = "Modulation-Modulation0-Lfo" + juce::String (number) + "-";
    return { { prefix + "On", 1.0f }, { prefix + "Speed", hz }, { prefix + "Shape", (float) shape } };
}

// An effect without a named preset; the preset field stays empty and the values alone describe the
// setting. A list of name and number pairs cannot turn into a const char*, so the compiler picks
// this overload when the second argument is such a list.
EffectRecipe fx (const char* type, Values values = {}) { return { type, {}, std::move (values) }; }
// An effect with a named preset and, where given, values of its own beside it. The value keys are
// short, such as "DrywetA"; the position is not part of them, as it follows from the order in
// which the effects are added.
EffectRecipe fx (const char* type, const char* preset, Values values = {}) { return { type, preset, std::move (values) }; }

using Transformers = std::vector<std::pair<int, std::vector<std::pair<juce::Identifier, juce::var>>>>;

// Transformer types as the chord manager numbers them.
constexpr int strum = 0, arpeggiator = 1;

// A list with a single transformer. The time is in seconds rather than beats, so it does not
// follow the tempo of the palette.
Transformers strummed (double seconds, double randomness)
{
    return { { strum, { { "tc_strum_time", seconds }, { "tc_strum_randomness", randomness } } } };
}

// Also a single transformer, so a recipe either strums or arpeggiates. The note length is in
// beats: 0.25 is a sixteenth and 0.5 an eighth. The direction is handed on as a bare number, and
// the gate is the last argument, after the number of octaves, where an int and a double are easily
// swapped unnoticed.
Transformers arpeggiated (int direction, double noteBeats, int octaves, double gate)
{
    return { { arpeggiator, { { "tc_arp_direction", direction }, { "tc_arp_note_duration", noteBeats },
                              { "tc_arp_octave_cycles", octaves }, { "tc_arp_gate_factor", gate } } } };
}

// Fills in the three fields that identify a preset and leaves the rest at the defaults of
// PresetRecipe. A part a recipe never mentions, such as transformers, therefore keeps its default.
PresetRecipe recipe (const char* name, const char* tag, const juce::String& pack)
{
    PresetRecipe r;
    r.name = name;
    r.tag = tag;
    r.pack = pack;
    return r;
}

/** A recipe written field by field: the fluent form keeps each preset one readable block. */
struct Patch
{
    // The recipe being built. The methods below write straight into it, and the conversion at the
    // end copies it out.
    PresetRecipe r;

    // Appends to the values gathered so far, so several calls add up instead of replacing each
    // other. That is why recipes can set a helper's values in one call and a single extra
    // parameter in the next.
    Patch& with (const Values& v) { r.values = r.values + v; return *this; }
    // Layers count from 1 and the array from 0. The cast binds before the subtraction, so layer 0
    // would wrap round to a huge index; only 1 and 2 are used. The call stores a name and nothing
    // more, so it needs instrument() for the same layer in a with(). Which of the two comes first
    // makes no difference, because they fill different fields.
    Patch& plays (int layer, const char* instrumentName) { r.instrument[(size_t) layer - 1] = instrumentName; return *this; }
    // The same for a single sample, and it needs sampler() on the same layer. Several recipes call
    // it after their with(), which works just as well.
    Patch& sample (int layer, const char* sampleName) { r.sample[(size_t) layer - 1] = sampleName; return *this; }
    // Appends to the chain of one layer, so the order of the calls is the order of the effects and
    // gives the positions that insertParam() expects: the first call is position 1, the second
    // position 2.
    Patch& insert (int layer, EffectRecipe e) { r.inserts[(size_t) layer - 1].push_back (std::move (e)); return *this; }
    // Appends to the chain shared by both layers. The first call is position 1 for masterParam(),
    // whatever the inserts of the layers hold.
    Patch& master (EffectRecipe e) { r.master.push_back (std::move (e)); return *this; }
    // The index counts from 0, unlike the layers, so the two macros of a recipe are 0 and 1. Each
    // target is a parameter with the values at the two ends of the knob. The second may be the
    // smaller: Warmth closes a filter from 1800 to 600. The first repeats what the patch sets
    // elsewhere, here the 1800 in filter(), so a change to one has to be made to the other, or the
    // patch and its knob disagree.
    Patch& macro (int index, const char* label, std::vector<std::tuple<juce::String, float, float>> targets)
    {
        // Replaces the slot as a whole, so a second call with the same index drops the first label
        // and its targets.
        r.macros[(size_t) index] = { label, std::move (targets) };
        return *this;
    }
    // Connects a modulator to an input. The destination is the name of a modulation input, such as
    // "Synth-AnalogFilter1-cutoffModIn", not that of the parameter a macro would move, and it is
    // written out in full since synth() is not used for it.
    Patch& cable (const juce::String& source, const juce::String& destination, float amount)
    {
        // Cables add up, so one source may feed several destinations. The amounts in use are
        // small, from 0.03 to 0.3.
        r.modulations.push_back ({ source, destination, amount });
        return *this;
    }
    // Refers to a palette by name only, and nothing checks it here. The names used below are those
    // of paletteRecipes(), and findPaletteRecipe() compares them exactly, so a renamed palette has
    // to be renamed in these recipes too. Several presets may share one palette, as Warm Saw Pad
    // and Wide Brass do with Heartland.
    Patch& chords (const char* paletteName) { r.palette = paletteName; return *this; }
    // The level correction of the whole preset in decibels. The values differ widely, from -20.5
    // to 19.5, because each belongs to the layers, filters and effects of its own recipe; after a
    // change to any of those the old figure may no longer fit.
    Patch& trim (float dB) { r.trimDb = dB; return *this; }
    // Replaces the list instead of adding to it, unlike with() or insert(), so only the last call
    // in a recipe counts.
    Patch& transformers (Transformers t) { r.transformers = std::move (t); return *this; }
    // Lets a chain of calls stand directly in a list of PresetRecipe. The methods return a
    // reference to the temporary made by patch(), which lives until the end of the whole
    // expression; converting copies the recipe out in time. Keeping that reference in a variable
    // would leave it dangling.
    operator PresetRecipe() const { return r; }
};

// Starts a chain. The tag is the browser category, such as "Pads" or "Bass", and is separate from
// the pack.
Patch patch (const char* name, const char* tag, const juce::String& pack) { return { recipe (name, tag, pack) }; }

//==============================================================================
// Orvelle Starter: the analog oscillators, filters and envelopes alone.

std::vector<PresetRecipe> starterPack()
{
    // A short name for the title, so that each block in the list ends its first line the same way.
    // Each pack function has its own, which means a recipe moved to another list changes its pack
    // by itself.
    const auto& p = starterPackTitle;
    // Both layers of every patch here are oscillators, so none names an instrument or a sample. A
    // layer may start out silent and exist for a macro alone: the second layer of Glass Keys sits
    // at -60 dB until Shine brings it up to -14. Airy Octaves sets the type and cutoff of its
    // first filter one by one instead of calling filter(), so the model, resonance, drive and
    // envelope amount of that layer are not set by the recipe.
    return {
        patch ("Airy Octaves", "Pads", p)
            .trim (-2.5f)
            .with (oscillator (1, saw) + oscillator (2, sine, -1))
            .with ({ { synth (1, "AnalogFilter", "Type"), (float) highpass }, { synth (1, "AnalogFilter", "Cutoff"), 400.0f } })
            .with (open (2))
            .with (amp (1, 1.2f, 0.5f, 0.5f, 2.0f) + amp (2, 0.9f, 0.5f, 0.5f, 2.0f))
            .master (fx ("Reverb", "Ambient Wash", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Air", { { synth (1, "AnalogFilter", "Cutoff"), 400.0f, 2400.0f } })
            .macro (1, "Space", { { masterParam ("Reverb", 1, "DrywetA"), 0.3f, 0.7f }, { masterParam ("Reverb", 1, "DrywetB"), 0.3f, 0.7f } })
            .chords ("Horizon"),

        patch ("Glass Keys", "Keys", p)
            .trim (2.0f)
            .with (oscillator (1, sine) + open (1))
            .with ({ { synth (1, "AnalogOscillator", "Stack"), 1.0f } })
            .with (amp (1, 0.002f, 1.2f, 0.2f, 0.8f))
            .with (oscillator (2, triangle, 1, 1, 0.25f, -60.0f) + open (2) + amp (2, 0.002f, 0.6f, 0.0f, 0.6f))
            .master (fx ("Eq", { { "Gain_3", 2.0f }, { "Freq_3", 6000.0f } }))
            .macro (0, "Shine", { { synth (2, "AnalogOscillator", "Vol"), -60.0f, -14.0f } })
            .macro (1, "Length", { { synth (1, "AmpEnv", "Decay"), 1.2f, 4.0f } })
            .chords ("Pop Anthem"),

        patch ("Hollow Pluck", "Plucks", p)
            .trim (-1.5f)
            .with (oscillator (1, pulse) + oscillator (2, sine, -1, 1, 0.25f, -8.0f))
            .with ({ { synth (1, "AnalogOscillator", "Width"), 0.25f } })
            .with (filter (1, lowpass, svf, 2500.0f, 0.3f) + open (2))
            .with (amp (1, 0.001f, 0.35f, 0.0f, 0.3f) + amp (2, 0.001f, 0.5f, 0.0f, 0.3f))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 3.0f }, { "Feedback", 0.3f }, { "DrywetA", 0.2f }, { "DrywetB", 0.1f } }))
            .macro (0, "Tone", { { synth (1, "AnalogFilter", "Cutoff"), 2500.0f, 7000.0f } })
            .macro (1, "Echo", { { masterParam ("Delay", 1, "DrywetA"), 0.2f, 0.5f } })
            .chords ("Neon Skyline")
            .transformers (arpeggiated (1, 0.25, 2, 0.6)),

        patch ("Round Bass", "Bass", p)
            .trim (-11.0f)
            .with (oscillator (1, pulse, -1) + oscillator (2, sine, -2, 1, 0.25f, -4.0f))
            .with ({ { synth (1, "AnalogOscillator", "Subon"), 1.0f } })
            .with (filter (1, lowpass, moog, 700.0f, 0.35f, 0.25f) + open (2))
            .with (amp (1, 0.003f, 0.4f, 0.7f, 0.15f) + amp (2, 0.003f, 0.4f, 0.9f, 0.15f) + filterEnv (1, 0.001f, 0.3f, 0.2f, 0.2f))
            .insert (1, fx ("TubeDistortion", { { "Drive", 3.0f }, { "Drywet", 0.4f } }))
            .macro (0, "Growl", { { insertParam (1, "TubeDistortion", 1, "Drywet"), 0.4f, 1.0f } })
            .macro (1, "Pluck", { { synth (1, "FilterEnv", "Level"), 0.25f, 0.7f } })
            .chords ("Festival Lift"),

        patch ("Super Lead", "Leads", p)
            .trim (-7.0f)
            .with (oscillator (1, super, 0, 5, 0.35f) + oscillator (2, saw, 1, 1, 0.1f, -10.0f))
            .with (filter (1, lowpass, ladder, 5000.0f, 0.2f) + filter (2, lowpass, svf, 6000.0f, 0.1f))
            .with (amp (1, 0.01f, 0.5f, 0.9f, 0.3f) + amp (2, 0.01f, 0.5f, 0.9f, 0.3f))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 4.0f }, { "Feedback", 0.35f }, { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .master (fx ("Reverb", "Plate", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Bright", { { synth (1, "AnalogFilter", "Cutoff"), 5000.0f, 14000.0f } })
            .macro (1, "Width", { { synth (1, "AnalogOscillator", "Detune"), 0.35f, 0.8f } })
            .chords ("Euphoria"),

        patch ("Warm Saw Pad", "Pads", p)
            .trim (-11.5f)
            .with (oscillator (1, saw, 0, 2) + oscillator (2, triangle, 1))
            .with (filter (1, lowpass, svf, 1800.0f, 0.25f, 0.1f) + filter (2, lowpass, svf, 6000.0f, 0.1f))
            .with (amp (1, 0.6f, 0.5f, 0.8f, 1.5f) + amp (2, 0.8f, 0.5f, 0.7f, 1.8f) + pans (-0.3f, 0.3f))
            .insert (1, fx ("Chorus", { { "Drywet", 0.4f } }))
            .master (fx ("Reverb", "Concert Hall", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .macro (0, "Warmth", { { synth (1, "AnalogFilter", "Cutoff"), 1800.0f, 600.0f } })
            .macro (1, "Shimmer", { { synth (2, "AnalogOscillator", "Vol"), 0.0f, -20.0f }, { insertParam (1, "Chorus", 1, "Drywet"), 0.4f, 0.9f } })
            .chords ("Heartland"),

        patch ("Juno Strings", "Strings", p)
            .trim (-6.5f)
            .with (oscillator (1, saw, 0, 3, 0.3f) + oscillator (2, pulse, -1, 1, 0.25f, -9.0f))
            .with ({ { synth (2, "AnalogOscillator", "Width"), 0.35f } })
            .with (filter (1, lowpass, svf, 4200.0f, 0.15f, 0.05f) + filter (2, lowpass, svf, 2000.0f, 0.1f))
            .with (amp (1, 0.35f, 1.0f, 0.85f, 1.0f) + amp (2, 0.4f, 1.0f, 0.8f, 1.0f))
            .insert (1, fx ("Chorus", { { "Mode", 2.0f }, { "Drywet", 0.6f } }))
            .master (fx ("Reverb", "Studio Room", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .macro (0, "Bow", { { synth (1, "AmpEnv", "Attack"), 0.35f, 1.2f } })
            .macro (1, "Ensemble", { { insertParam (1, "Chorus", 1, "Drywet"), 0.6f, 1.0f }, { synth (1, "AnalogOscillator", "Detune"), 0.3f, 0.6f } })
            .chords ("Sunday Drive"),

        patch ("Neon Pluck", "Plucks", p)
            .trim (-1.5f)
            // Its delay feeds the bus compressor, which lifts the quiet echoes to the
            // limiter whatever comes in: the level after the limiter keeps its peaks down.
            .with ({ { "MasterFx-MasterFx0-OutModule1-Level", -1.5f } })
            .with (oscillator (1, saw, 0, 2, 0.2f) + oscillator (2, pulse, 1, 1, 0.25f, -12.0f))
            .with (filter (1, lowpass, ladder, 800.0f, 0.45f, 0.55f) + filter (2, highpass, svf, 1200.0f, 0.2f))
            .with (filterEnv (1, 0.001f, 0.22f, 0.0f, 0.2f))
            .with (amp (1, 0.001f, 0.4f, 0.0f, 0.25f) + amp (2, 0.001f, 0.2f, 0.0f, 0.2f))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 3.0f }, { "Pingpong", 1.0f }, { "Feedback", 0.45f }, { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .master (fx ("OTTCompressor", "Subtle Bus Glue", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Snap", { { synth (1, "FilterEnv", "Level"), 0.55f, 0.95f }, { synth (1, "FilterEnv", "Decay"), 0.22f, 0.8f } })
            .macro (1, "Echoes", { { masterParam ("Delay", 1, "Feedback"), 0.45f, 0.8f } })
            .chords ("Festival Lift")
            .transformers (arpeggiated (1, 0.25, 1, 0.5)),

        patch ("Sub Foundation", "Bass", p)
            .trim (-6.5f)
            .with (oscillator (1, sine, -1) + oscillator (2, saw, -1, 2, 0.15f, -10.0f))
            .with (open (1) + filter (2, lowpass, moog, 450.0f, 0.4f, 0.3f))
            .with (amp (1, 0.002f, 0.3f, 1.0f, 0.12f) + amp (2, 0.002f, 0.3f, 0.6f, 0.12f) + filterEnv (2, 0.001f, 0.2f, 0.1f, 0.1f))
            .insert (2, fx ("Waveshaper", { { "Amount", 0.5f }, { "Drywet", 0.4f } }))
            .macro (0, "Dirt", { { insertParam (2, "Waveshaper", 1, "Drywet"), 0.4f, 1.0f } })
            .macro (1, "Bite", { { synth (2, "AnalogFilter", "Cutoff"), 450.0f, 2200.0f } })
            .chords ("Midnight Pop"),

        patch ("Mellow Square Lead", "Leads", p)
            .trim (-12.0f)
            .with (oscillator (1, pulse) + oscillator (2, triangle, -1, 1, 0.25f, -6.0f))
            .with ({ { synth (1, "AnalogOscillator", "Width"), 0.4f }, { "Synth-KeyFollow1-Glide_ms", 0.06f } })
            .with (filter (1, lowpass, moog, 2200.0f, 0.3f, 0.15f) + open (2))
            .with (amp (1, 0.02f, 0.6f, 0.8f, 0.35f) + amp (2, 0.03f, 0.6f, 0.8f, 0.35f))
            .with (lfo (2, 5.5f))
            .cable (lfo2, "Synth-AnalogFilter1-cutoffModIn", 0.04f)
            .insert (1, fx ("Chorus", { { "Drywet", 0.3f } }))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 4.0f }, { "Feedback", 0.3f }, { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Tone", { { synth (1, "AnalogFilter", "Cutoff"), 2200.0f, 6000.0f } })
            .macro (1, "Body", { { synth (2, "AnalogOscillator", "Vol"), -6.0f, 4.0f } })
            .chords ("Midnight Pop"),

        patch ("Polar Pad", "Pads", p)
            .trim (-8.0f)
            .with (oscillator (1, super, 0, 4, 0.3f) + oscillator (2, sine, 1, 1, 0.25f, -8.0f))
            .with (filter (1, lowpass, svf, 3000.0f, 0.2f) + open (2))
            .with (amp (1, 1.5f, 1.0f, 0.9f, 2.5f) + amp (2, 2.0f, 1.0f, 0.8f, 2.5f))
            .with (lfo (1, 0.2f))
            .cable (lfo1, "Synth-AnalogFilter1-cutoffModIn", 0.05f)
            .master (fx ("Shimmer", "Lush Synths", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Frost", { { masterParam ("Shimmer", 1, "DrywetA"), 0.3f, 0.8f }, { masterParam ("Shimmer", 1, "DrywetB"), 0.3f, 0.8f } })
            .macro (1, "Open", { { synth (1, "AnalogFilter", "Cutoff"), 3000.0f, 9000.0f } })
            .chords ("Wide Open"),

        patch ("Velvet Stabs", "Keys", p)
            .trim (3.5f)
            .with (oscillator (1, saw, 0, 2, 0.2f) + oscillator (2, pulse, 0, 1, 0.25f, -6.0f))
            .with (filter (1, lowpass, svf, 1500.0f, 0.2f, 0.4f) + filter (2, lowpass, svf, 3000.0f, 0.1f))
            .with (filterEnv (1, 0.001f, 0.35f, 0.1f, 0.3f))
            .with (amp (1, 0.002f, 0.6f, 0.3f, 0.3f) + amp (2, 0.002f, 0.4f, 0.2f, 0.3f))
            .insert (1, fx ("Crusher", { { "Amount", 0.3f }, { "Drywet", 0.15f } }))
            .master (fx ("Reverb", "Drum Chamber", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Punch", { { synth (1, "FilterEnv", "Level"), 0.4f, 0.8f } })
            .macro (1, "Crunch", { { insertParam (1, "Crusher", 1, "Drywet"), 0.15f, 0.6f } })
            .chords ("Pop Anthem"),

        patch ("Crystal Bells", "Bells", p)
            .trim (3.0f)
            .with (oscillator (1, sine, 1) + oscillator (2, triangle, 2, 1, 0.25f, -10.0f))
            .with ({ { synth (1, "AnalogOscillator", "Stack"), 3.0f } })
            .with (open (1) + filter (2, lowpass, svf, 7000.0f, 0.1f))
            .with (amp (1, 0.001f, 2.5f, 0.0f, 2.0f) + amp (2, 0.001f, 0.8f, 0.0f, 1.0f))
            .master (fx ("Reverb", "Cathedral", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 4.0f }, { "Feedback", 0.3f }, { "DrywetA", 0.15f }, { "DrywetB", 0.15f } }))
            .macro (0, "Ring", { { synth (1, "AmpEnv", "Decay"), 2.5f, 7.0f } })
            .macro (1, "Sparkle", { { synth (2, "AnalogOscillator", "Vol"), -10.0f, 0.0f } })
            .chords ("Euphoria"),

        patch ("Wide Brass", "Leads", p)
            .trim (-20.5f)
            .with (oscillator (1, saw, 0, 3, 0.18f) + oscillator (2, saw, -1, 1, 0.25f, -8.0f))
            .with (filter (1, lowpass, moog, 900.0f, 0.2f, 0.35f) + filter (2, lowpass, moog, 700.0f, 0.2f, 0.3f))
            .with (filterEnv (1, 0.08f, 0.5f, 0.5f, 0.3f) + filterEnv (2, 0.1f, 0.5f, 0.5f, 0.3f))
            .with (amp (1, 0.05f, 0.5f, 0.9f, 0.3f) + amp (2, 0.06f, 0.5f, 0.9f, 0.3f) + pans (-0.2f, 0.2f))
            .insert (1, fx ("TapeDrive", { { "Drive", 0.4f }, { "Drywet", 0.4f } }))
            .master (fx ("Reverb", "Concert Hall", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Swell", { { synth (1, "FilterEnv", "Attack"), 0.08f, 0.8f }, { synth (1, "AmpEnv", "Attack"), 0.05f, 0.5f } })
            .macro (1, "Blare", { { synth (1, "AnalogFilter", "Cutoff"), 900.0f, 3500.0f } })
            .chords ("Heartland"),
    };
}

//==============================================================================
// Studio Instruments: the rendered instruments, each with a support layer.

std::vector<PresetRecipe> studioPack()
{
    // From here on recipes name recordings, and each name has to be given for the layer whose
    // engine plays it. Strings and Voices shows the full form: two plays() calls for layers 1 and
    // 2, then instrument (1) and instrument (2) in the values.
    const auto& p = studioPackTitle;
    // The first layer is a recorded instrument or sample, held by a sustain of 1; the second
    // supports it with an oscillator, a sample or another instrument. Effect positions need care
    // where chains grow: the Hall macro of Concert Grand addresses reverb 2 because the equaliser
    // is first, and the Dust macro of Dusty Tines noise 2 behind the crusher. In Vibes at Night
    // the Motor macro raises the modulator's level from 0 to 1, so the 0.3 of the cable sets the
    // depth reached at the top of the knob.
    return {
        patch ("Felt Grand", "Keys", p)
            .trim (-1.0f)
            .plays (1, "Grand Piano")
            .with (instrument (1) + filter (1, lowpass, svf, 4500.0f, 0.1f) + amp (1, 0.001f, 10.0f, 1.0f, 0.5f))
            .with (oscillator (2, sine, 0, 1, 0.25f, -18.0f) + open (2) + amp (2, 0.003f, 2.0f, 0.0f, 0.5f))
            .insert (1, fx ("TapeDrive", { { "Drive", 0.25f }, { "Drywet", 0.3f } }))
            .master (fx ("Reverb", "Intimate", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .macro (0, "Felt", { { synth (1, "AnalogFilter", "Cutoff"), 4500.0f, 1200.0f } })
            .macro (1, "Room", { { masterParam ("Reverb", 1, "DrywetA"), 0.25f, 0.6f }, { masterParam ("Reverb", 1, "DrywetB"), 0.25f, 0.6f } })
            .chords ("Late Set"),

        patch ("Concert Grand", "Keys", p)
            .trim (19.0f)
            .plays (1, "Grand Piano")
            .with (instrument (1, -7.0f) + open (1) + amp (1, 0.001f, 10.0f, 1.0f, 0.8f))
            .with (oscillator (2, triangle, 1, 1, 0.25f, -60.0f) + open (2) + amp (2, 0.002f, 1.5f, 0.0f, 0.8f))
            .master (fx ("Eq", { { "Gain_3", 3.0f }, { "Freq_3", 8000.0f } }))
            .master (fx ("Reverb", "Concert Hall", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .macro (0, "Hall", { { masterParam ("Reverb", 2, "DrywetA"), 0.25f, 0.6f } })
            .macro (1, "Sparkle", { { synth (2, "AnalogOscillator", "Vol"), -60.0f, -18.0f } })
            .chords ("Sunday Choir"),

        patch ("Suitcase Keys", "Keys", p)
            .trim (4.0f)
            .plays (1, "Electric Piano")
            .with (instrument (1) + filter (1, lowpass, svf, 9000.0f, 0.1f) + amp (1, 0.001f, 10.0f, 1.0f, 0.4f))
            .with (oscillator (2, sine, 0, 1, 0.25f, -16.0f) + open (2) + amp (2, 0.002f, 1.0f, 0.2f, 0.4f))
            .with (lfo (1, 4.5f) + pans (-0.15f, 0.15f))
            .cable (lfo1, "MasterFx-MasterFx0-Crossfader1-levelModIn", 0.08f)
            .insert (1, fx ("Chorus", { { "Mode", 1.0f }, { "Drywet", 0.35f } }))
            .master (fx ("Reverb", "Studio Room", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Tremolo", { { "Modulation-Modulation0-Lfo1-Speed", 4.5f, 8.0f } })
            .macro (1, "Bark", { { insertParam (1, "Chorus", 1, "Drywet"), 0.35f, 0.8f }, { synth (1, "MultiSampler", "Vol"), -8.0f, -4.0f } })
            .chords ("Neo-Soul Drift"),

        patch ("Dusty Tines", "Keys", p)
            .trim (2.5f)
            .plays (1, "Electric Piano")
            .with (instrument (1) + filter (1, lowpass, svf, 3500.0f, 0.15f) + amp (1, 0.001f, 10.0f, 1.0f, 0.5f))
            .with (oscillator (2, triangle, -1, 1, 0.25f, -20.0f) + open (2) + amp (2, 0.003f, 1.0f, 0.3f, 0.5f))
            .insert (1, fx ("Crusher", { { "Amount", 0.4f }, { "Decimation", 0.2f }, { "Drywet", 0.2f } }))
            .insert (1, fx ("Noise", { { "Noise_type", 6.0f }, { "Amount", 0.3f }, { "Drywet", 0.3f } }))
            .master (fx ("Reverb", "Plate", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Dust", { { insertParam (1, "Noise", 2, "Drywet"), 0.3f, 0.8f } })
            .macro (1, "Age", { { insertParam (1, "Crusher", 1, "Drywet"), 0.2f, 0.6f }, { synth (1, "AnalogFilter", "Cutoff"), 3500.0f, 1500.0f } })
            .chords ("Cloudy Study"),

        patch ("Nylon Strum", "Plucks", p)
            .trim (19.5f)
            .plays (1, "Nylon Guitar")
            .with (instrument (1) + open (1) + amp (1, 0.001f, 10.0f, 1.0f, 0.4f))
            .with (sampler (2, -20.0f) + open (2) + amp (2, 0.001f, 1.0f, 0.0f, 0.5f))
            .sample (2, "Harp C4")
            .insert (1, fx ("Chorus", { { "Mode", 0.0f }, { "Drywet", 0.15f } }))
            .master (fx ("Reverb", "Studio Room", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Strum", { { synth (1, "AmpEnv", "Release"), 0.4f, 1.5f } })
            .macro (1, "Harp", { { synth (2, "Sampler", "Vol"), -20.0f, -6.0f } })
            .chords ("Sunday Drive")
            .transformers (strummed (0.12, 0.2)),

        patch ("Campfire Picking", "Plucks", p)
            .trim (11.0f)
            .plays (1, "Nylon Guitar")
            .with (instrument (1) + filter (1, lowpass, svf, 6000.0f, 0.1f) + amp (1, 0.001f, 10.0f, 1.0f, 0.3f))
            .with (sampler (2, -2.0f) + open (2) + amp (2, 0.001f, 1.5f, 0.0f, 0.4f))
            .sample (2, "Kalimba C4")
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 3.0f }, { "Feedback", 0.25f }, { "DrywetA", 0.15f }, { "DrywetB", 0.25f } }))
            .master (fx ("Reverb", "Intimate", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Kalimba", { { synth (2, "Sampler", "Vol"), -2.0f, 6.0f } })
            .macro (1, "Echo", { { masterParam ("Delay", 1, "DrywetA"), 0.15f, 0.7f }, { masterParam ("Delay", 1, "DrywetB"), 0.25f, 0.7f },
                                 { masterParam ("Delay", 1, "Feedback"), 0.25f, 0.55f } })
            .chords ("Heartland")
            .transformers (arpeggiated (2, 0.5, 1, 0.9)),

        patch ("Chamber Strings", "Strings", p)
            .trim (8.5f)
            .plays (1, "String Ensemble")
            .with (instrument (1) + filter (1, lowpass, svf, 8000.0f, 0.1f) + amp (1, 0.15f, 10.0f, 1.0f, 0.9f))
            .with (oscillator (2, saw, 0, 3, 0.2f, -22.0f) + filter (2, lowpass, svf, 2500.0f, 0.1f) + amp (2, 0.4f, 1.0f, 0.8f, 1.0f))
            .master (fx ("Reverb", "Concert Hall", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Bow", { { synth (1, "AmpEnv", "Attack"), 0.15f, 1.0f } })
            .macro (1, "Warmth", { { synth (1, "AnalogFilter", "Cutoff"), 8000.0f, 2500.0f } })
            .chords ("Horizon"),

        patch ("Strings and Voices", "Strings", p)
            .trim (16.0f)
            .plays (1, "String Ensemble")
            .plays (2, "Choir Aahs")
            .with (instrument (1) + open (1) + amp (1, 0.3f, 10.0f, 1.0f, 1.2f))
            .with (instrument (2, -18.0f) + filter (2, lowpass, svf, 5000.0f, 0.1f) + amp (2, 0.6f, 10.0f, 1.0f, 1.5f))
            .master (fx ("Reverb", "Cathedral", { { "DrywetA", 0.3f }, { "DrywetB", 0.35f } }))
            .macro (0, "Voices", { { synth (2, "MultiSampler", "Vol"), -18.0f, -6.0f } })
            .macro (1, "Cathedral", { { masterParam ("Reverb", 1, "DrywetA"), 0.3f, 0.7f }, { masterParam ("Reverb", 1, "DrywetB"), 0.35f, 0.7f } })
            .chords ("Dark Matter"),

        patch ("Sacred Choir", "Pads", p)
            .trim (7.0f)
            .plays (1, "Choir Aahs")
            .with (instrument (1) + filter (1, lowpass, svf, 7000.0f, 0.1f) + amp (1, 0.4f, 10.0f, 1.0f, 1.5f))
            .with (oscillator (2, sine, 1, 2, 0.1f, -24.0f) + open (2) + amp (2, 1.0f, 1.0f, 0.8f, 1.5f))
            .master (fx ("Shimmer", "Pitched Reverb", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .macro (0, "Halo", { { masterParam ("Shimmer", 1, "DrywetA"), 0.25f, 0.7f } })
            .macro (1, "Breath", { { synth (2, "AnalogOscillator", "Vol"), -24.0f, -8.0f } })
            .chords ("Amen Walk"),

        patch ("Gospel Organ", "Keys", p)
            .trim (13.0f)
            .plays (1, "Drawbar Organ")
            .with (instrument (1) + open (1) + amp (1, 0.005f, 10.0f, 1.0f, 0.08f))
            .with (oscillator (2, sine, -1, 1, 0.25f, -26.0f) + open (2) + amp (2, 0.005f, 0.5f, 1.0f, 0.08f))
            .with (lfo (1, 6.0f))
            .cable (lfo1, "MasterFx-MasterFx0-Crossfader1-levelModIn", 0.05f)
            .insert (1, fx ("TubeDistortion", { { "Drive", 2.0f }, { "Drywet", 0.3f } }))
            .insert (1, fx ("Chorus", { { "Mode", 3.0f }, { "Drywet", 0.4f } }))
            .master (fx ("Reverb", "Studio Room", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Rotor", { { "Modulation-Modulation0-Lfo1-Speed", 6.0f, 1.0f } })
            .macro (1, "Drive", { { insertParam (1, "TubeDistortion", 1, "Drywet"), 0.3f, 0.9f } })
            .chords ("Praise Break"),

        patch ("Vibes at Night", "Bells", p)
            .trim (16.0f)
            .plays (1, "Vibraphone")
            .with (instrument (1) + open (1) + amp (1, 0.001f, 10.0f, 1.0f, 1.0f))
            .with (oscillator (2, sine, 1, 1, 0.25f, -22.0f) + open (2) + amp (2, 0.001f, 1.5f, 0.0f, 1.0f))
            .with (lfo (1, 5.0f))
            .cable (lfo1, "MasterFx-MasterFx0-Crossfader1-levelModIn", 0.3f)
            .master (fx ("Reverb", "Plate", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .macro (0, "Motor", { { "Modulation-Modulation0-Lfo1-Level", 0.0f, 1.0f } })
            .macro (1, "Plate", { { masterParam ("Reverb", 1, "DrywetA"), 0.25f, 0.6f } })
            .chords ("Blue Room"),

        patch ("Music Box Dreams", "Bells", p)
            .trim (19.5f)
            .sample (1, "Music Box C5")
            .sample (2, "Tubular Bell C5")
            .with (sampler (1, -8.0f) + open (1) + amp (1, 0.001f, 10.0f, 1.0f, 1.2f))
            .with (sampler (2, -18.0f) + filter (2, lowpass, svf, 5000.0f, 0.1f) + amp (2, 0.001f, 10.0f, 1.0f, 1.5f))
            .master (fx ("Reverb", "Cathedral", { { "DrywetA", 0.3f }, { "DrywetB", 0.35f } }))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 4.0f }, { "Feedback", 0.3f }, { "DrywetA", 0.15f }, { "DrywetB", 0.15f } }))
            .macro (0, "Bells", { { synth (2, "Sampler", "Vol"), -18.0f, -6.0f } })
            .macro (1, "Dream", { { masterParam ("Reverb", 1, "DrywetA"), 0.3f, 0.7f } })
            .chords ("Velvet Hour"),

        patch ("Nylon Sub Bass", "Bass", p)
            .trim (3.5f)
            .plays (1, "Nylon Guitar")
            .with (instrument (1, -8.0f, -12) + filter (1, lowpass, svf, 1800.0f, 0.2f) + amp (1, 0.001f, 10.0f, 1.0f, 0.2f))
            .with (oscillator (2, sine, -2, 1, 0.25f, -10.0f) + open (2) + amp (2, 0.003f, 0.8f, 0.5f, 0.2f))
            .insert (2, fx ("Waveshaper", { { "Amount", 0.3f }, { "Drywet", 0.2f } }))
            .macro (0, "Sub", { { synth (2, "AnalogOscillator", "Vol"), -10.0f, -2.0f } })
            .macro (1, "Tone", { { synth (1, "AnalogFilter", "Cutoff"), 1800.0f, 5000.0f } })
            .chords ("Slow Jam"),

        patch ("Kalimba Garden", "Plucks", p)
            .trim (13.5f)
            .sample (1, "Kalimba C4")
            .sample (2, "Marimba C4")
            .with (sampler (1, 0.0f) + open (1) + amp (1, 0.001f, 10.0f, 1.0f, 0.8f))
            .with (sampler (2, -22.0f) + filter (2, lowpass, svf, 4000.0f, 0.1f) + amp (2, 0.001f, 10.0f, 1.0f, 0.6f) + pans (-0.25f, 0.25f))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 3.0f }, { "Pingpong", 1.0f }, { "Feedback", 0.35f }, { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .master (fx ("Reverb", "Studio Room", { { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Wood", { { synth (2, "Sampler", "Vol"), -22.0f, -10.0f } })
            .macro (1, "Echo", { { masterParam ("Delay", 1, "Feedback"), 0.35f, 0.7f } })
            .chords ("Tape Rain")
            .transformers (arpeggiated (3, 0.25, 2, 0.7)),
    };
}

//==============================================================================
// Textures After Dark: samples stretched, frozen, shimmered and worn.

std::vector<PresetRecipe> texturesPack()
{
    // This list mixes all three sources. Bowed Glass Drift sets a sample over an oscillator, Vinyl
    // Piano an instrument over an oscillator, and Dark Matter Drone uses oscillators on both
    // layers, so check each layer's helper before reusing a block as a pattern.
    const auto& p = texturesPackTitle;
    // Macros move mixes, feedback or filters here, often several at once: Rain raises the delay's
    // feedback from 0.5 to 0.85 together with both of its mixes. The same effect can sit at
    // different positions in neighbouring recipes. TapeDrive is 2 in Warm Pad Haze, where a chorus
    // comes first, and 1 in Tape Rain Keys, so a macro copied from one to the other would name a
    // module that is not in the chain. Vinyl Piano again has a second layer at -60 dB, which Low
    // End raises to -14.
    return {
        patch ("Bowed Glass Drift", "Textures", p)
            .trim (6.0f)
            .sample (1, "Bowed Glass C4")
            .with (sampler (1, -8.0f) + filter (1, lowpass, svf, 6000.0f, 0.2f) + amp (1, 0.8f, 10.0f, 1.0f, 2.5f))
            .with (oscillator (2, sine, 1, 2, 0.2f, -20.0f) + open (2) + amp (2, 1.5f, 1.0f, 0.8f, 2.5f))
            .master (fx ("Grains", "Smooth Delay", { { "DrywetA", 0.35f }, { "DrywetB", 0.35f } }))
            .master (fx ("Reverb", "Ambient Wash", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Grains", { { masterParam ("Grains", 1, "DrywetA"), 0.35f, 0.8f }, { masterParam ("Grains", 1, "DrywetB"), 0.35f, 0.8f } })
            .macro (1, "Glass", { { synth (1, "AnalogFilter", "Cutoff"), 6000.0f, 1500.0f } })
            .chords ("Horizon"),

        patch ("Halo Field", "Pads", p)
            .trim (0.0f)
            .sample (1, "Halo Pad C4")
            .with (sampler (1, -8.0f) + filter (1, lowpass, svf, 5000.0f, 0.15f) + amp (1, 1.0f, 10.0f, 1.0f, 3.0f))
            .with (oscillator (2, triangle, -1, 2, 0.15f, -18.0f) + filter (2, lowpass, svf, 1200.0f, 0.1f) + amp (2, 1.5f, 1.0f, 0.9f, 3.0f))
            .master (fx ("Shimmer", "Infinite Space", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Halo", { { masterParam ("Shimmer", 1, "DrywetA"), 0.3f, 0.8f } })
            .macro (1, "Depth", { { synth (2, "AnalogOscillator", "Vol"), -18.0f, -6.0f } })
            .chords ("Dark Matter"),

        patch ("Warm Pad Haze", "Pads", p)
            .trim (-0.5f)
            .sample (1, "Warm Pad C3")
            .with (sampler (1, -8.0f) + filter (1, lowpass, svf, 3500.0f, 0.2f) + amp (1, 0.6f, 10.0f, 1.0f, 2.0f))
            .with (oscillator (2, saw, 0, 3, 0.3f, -20.0f) + filter (2, lowpass, svf, 1500.0f, 0.15f) + amp (2, 0.8f, 1.0f, 0.8f, 2.0f))
            .insert (1, fx ("Chorus", { { "Mode", 2.0f }, { "Drywet", 0.4f } }))
            .insert (1, fx ("TapeDrive", { { "Wobble", 0.6f }, { "Drywet", 0.3f } }))
            .master (fx ("Reverb", "Ambient Wash", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Haze", { { synth (1, "AnalogFilter", "Cutoff"), 3500.0f, 900.0f } })
            .macro (1, "Wobble", { { insertParam (1, "TapeDrive", 2, "Drywet"), 0.3f, 0.9f } })
            .chords ("Tape Rain"),

        patch ("Tape Rain Keys", "Keys", p)
            .trim (-15.0f)
            .plays (1, "Electric Piano")
            .with (instrument (1) + filter (1, lowpass, svf, 2800.0f, 0.15f) + amp (1, 0.001f, 10.0f, 1.0f, 0.5f))
            .with (sampler (2, -24.0f) + open (2) + amp (2, 0.001f, 1.0f, 0.0f, 0.5f))
            .sample (2, "Crystal C5")
            .insert (1, fx ("TapeDrive", { { "Wobble", 0.8f }, { "Drive", 0.3f }, { "Drywet", 0.5f } }))
            .insert (1, fx ("Noise", { { "Noise_type", 1.0f }, { "Amount", 0.3f }, { "Drywet", 0.3f } }))
            .master (fx ("Reverb", "Plate", { { "DrywetA", 0.2f }, { "DrywetB", 0.3f } }))
            .macro (0, "Wow", { { insertParam (1, "TapeDrive", 1, "Wobble"), 0.8f, 1.0f }, { insertParam (1, "TapeDrive", 1, "Drywet"), 0.5f, 0.9f } })
            .macro (1, "Hiss", { { insertParam (1, "Noise", 2, "Drywet"), 0.3f, 0.8f } })
            .chords ("Tape Rain"),

        patch ("Vinyl Piano", "Keys", p)
            .trim (12.5f)
            .plays (1, "Grand Piano")
            .with (instrument (1) + filter (1, lowpass, svf, 3000.0f, 0.1f) + amp (1, 0.001f, 10.0f, 1.0f, 0.6f))
            .with (oscillator (2, sine, -1, 1, 0.25f, -60.0f) + open (2) + amp (2, 0.003f, 1.0f, 0.4f, 0.6f))
            .insert (1, fx ("Vintage", { { "Type", 1.0f }, { "Drywet", 0.35f } }))
            .insert (1, fx ("Noise", { { "Noise_type", 6.0f }, { "Amount", 0.4f }, { "Drywet", 0.35f } }))
            .master (fx ("Eq", { { "Type_3", 1.0f }, { "Freq_3", 7000.0f } }))
            .macro (0, "Crackle", { { insertParam (1, "Noise", 2, "Drywet"), 0.35f, 0.9f } })
            .macro (1, "Low End", { { synth (2, "AnalogOscillator", "Vol"), -60.0f, -14.0f } })
            .chords ("Bedroom Tapes"),

        patch ("Frozen Choir", "Textures", p)
            .trim (9.5f)
            .plays (1, "Choir Aahs")
            .with (instrument (1) + filter (1, lowpass, svf, 4500.0f, 0.2f) + amp (1, 0.8f, 10.0f, 1.0f, 3.0f))
            .with (sampler (2, -20.0f) + open (2) + amp (2, 1.5f, 10.0f, 1.0f, 3.0f))
            .sample (2, "Synth Voice C4")
            .master (fx ("Grains", "Infinite Freeze", { { "DrywetA", 0.4f }, { "DrywetB", 0.4f } }))
            .master (fx ("Reverb", "Dark Ambient", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Freeze", { { masterParam ("Grains", 1, "DrywetA"), 0.4f, 0.9f }, { masterParam ("Grains", 1, "DrywetB"), 0.4f, 0.9f } })
            .macro (1, "Dark", { { synth (1, "AnalogFilter", "Cutoff"), 4500.0f, 1200.0f } })
            .chords ("Horizon"),

        patch ("Dark Matter Drone", "Textures", p)
            .trim (-7.5f)
            .with (oscillator (1, super, -1, 5, 0.4f) + oscillator (2, pulse, -2, 1, 0.25f, -10.0f))
            .with (filter (1, lowpass, ladder, 900.0f, 0.5f) + filter (2, bandpass, svf, 400.0f, 0.4f))
            .with (amp (1, 1.5f, 1.0f, 1.0f, 3.0f) + amp (2, 2.0f, 1.0f, 1.0f, 3.0f))
            .with (lfo (1, 0.15f, 1))
            .cable (lfo1, "Synth-AnalogFilter1-cutoffModIn", 0.08f)
            .insert (1, fx ("Waveshaper", { { "Amount", 0.4f }, { "Drywet", 0.3f } }))
            .master (fx ("Reverb", "Dark Ambient", { { "DrywetA", 0.35f }, { "DrywetB", 0.35f } }))
            .macro (0, "Motion", { { "Modulation-Modulation0-Lfo1-Speed", 0.15f, 2.0f } })
            .macro (1, "Menace", { { insertParam (1, "Waveshaper", 1, "Drywet"), 0.3f, 0.9f }, { synth (1, "AnalogFilter", "Res"), 0.5f, 0.8f } })
            .chords ("Dark Matter"),

        patch ("Ostinato Low", "Bass", p)
            .trim (2.0f)
            .with (oscillator (1, pulse, -1) + oscillator (2, saw, -1, 2, 0.1f, -8.0f))
            .with ({ { synth (1, "AnalogOscillator", "Width"), 0.3f } })
            .with (filter (1, lowpass, moog, 600.0f, 0.45f, 0.45f) + filter (2, lowpass, svf, 900.0f, 0.2f, 0.2f))
            .with (filterEnv (1, 0.001f, 0.18f, 0.0f, 0.1f) + filterEnv (2, 0.001f, 0.25f, 0.0f, 0.1f))
            .with (amp (1, 0.001f, 0.25f, 0.0f, 0.1f) + amp (2, 0.001f, 0.3f, 0.0f, 0.1f))
            .insert (1, fx ("TubeDistortion", { { "Type", 0.0f }, { "Drive", 2.0f }, { "Drywet", 0.35f } }))
            .master (fx ("Reverb", "Drum Chamber", { { "DrywetA", 0.15f }, { "DrywetB", 0.15f } }))
            .macro (0, "Attack", { { synth (1, "FilterEnv", "Level"), 0.45f, 0.9f } })
            .macro (1, "Grit", { { insertParam (1, "TubeDistortion", 1, "Drywet"), 0.35f, 1.0f } })
            .chords ("Horizon")
            .transformers (arpeggiated (1, 0.25, 1, 0.5)),

        patch ("Crystal Rain", "Bells", p)
            .trim (13.5f)
            .sample (1, "Crystal C5")
            .with (sampler (1, -8.0f) + open (1) + amp (1, 0.001f, 10.0f, 1.0f, 1.5f))
            .with (oscillator (2, sine, 2, 1, 0.25f, -20.0f) + open (2) + amp (2, 0.001f, 0.5f, 0.0f, 1.0f))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 3.0f }, { "Pingpong", 1.0f }, { "Feedback", 0.5f }, { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .master (fx ("Shimmer", "Default", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .macro (0, "Rain", { { masterParam ("Delay", 1, "Feedback"), 0.5f, 0.85f }, { masterParam ("Delay", 1, "DrywetA"), 0.3f, 0.7f },
                                 { masterParam ("Delay", 1, "DrywetB"), 0.3f, 0.7f } })
            .macro (1, "Shimmer", { { masterParam ("Shimmer", 2, "DrywetA"), 0.25f, 0.7f } })
            .chords ("Wide Open"),

        patch ("Voice of Space", "Textures", p)
            .trim (1.5f)
            .sample (1, "Synth Voice C4")
            .with (sampler (1, -8.0f) + filter (1, lowpass, svf, 2500.0f, 0.3f) + amp (1, 0.5f, 10.0f, 1.0f, 2.0f))
            .with (oscillator (2, triangle, 0, 3, 0.3f, -18.0f) + filter (2, lowpass, svf, 2000.0f, 0.1f) + amp (2, 0.8f, 1.0f, 0.8f, 2.0f))
            .insert (1, fx ("Lazer", { { "Drywet", 0.4f } }))
            .master (fx ("Reverb", "Ambient Wash", { { "DrywetA", 0.35f }, { "DrywetB", 0.35f } }))
            .macro (0, "Vowel", { { synth (1, "AnalogFilter", "Cutoff"), 2500.0f, 7000.0f } })
            .macro (1, "Lazer", { { insertParam (1, "Lazer", 1, "Drywet"), 0.4f, 0.9f } })
            .chords ("Velvet Hour"),

        patch ("Tubular Dusk", "Bells", p)
            .trim (12.5f)
            .sample (1, "Tubular Bell C5")
            .with (sampler (1, -8.0f) + filter (1, lowpass, svf, 7000.0f, 0.1f) + amp (1, 0.001f, 10.0f, 1.0f, 2.5f))
            .with (oscillator (2, sine, -1, 1, 0.25f, -22.0f) + open (2) + amp (2, 0.01f, 3.0f, 0.0f, 2.0f))
            .master (fx ("Reverb", "Cathedral", { { "DrywetA", 0.35f }, { "DrywetB", 0.35f } }))
            .macro (0, "Toll", { { synth (2, "AnalogOscillator", "Vol"), -22.0f, -8.0f } })
            .macro (1, "Distance", { { masterParam ("Reverb", 1, "DrywetA"), 0.35f, 0.8f }, { synth (1, "AnalogFilter", "Cutoff"), 7000.0f, 2500.0f } })
            .chords ("Autumn Minor"),

        patch ("Steel Drum Lagoon", "Plucks", p)
            .trim (15.5f)
            .sample (1, "Steel Drum C4")
            .with (sampler (1, -8.0f) + open (1) + amp (1, 0.001f, 10.0f, 1.0f, 0.6f))
            .with (sampler (2, -24.0f) + filter (2, lowpass, svf, 3000.0f, 0.1f) + amp (2, 0.001f, 10.0f, 1.0f, 0.6f))
            .sample (2, "Marimba C4")
            .insert (1, fx ("Chorus", { { "Mode", 1.0f }, { "Drywet", 0.3f } }))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 3.0f }, { "Feedback", 0.3f }, { "DrywetA", 0.2f }, { "DrywetB", 0.2f } }))
            .macro (0, "Tropic", { { insertParam (1, "Chorus", 1, "Drywet"), 0.3f, 0.8f } })
            .macro (1, "Wood", { { synth (2, "Sampler", "Vol"), -24.0f, -12.0f } })
            .chords ("Sunday Drive")
            .transformers (arpeggiated (1, 0.5, 1, 0.8)),

        patch ("Pan Flute Mist", "Leads", p)
            .trim (-1.0f)
            .sample (1, "Pan Flute C5")
            .with (sampler (1, -8.0f) + filter (1, lowpass, svf, 8000.0f, 0.1f) + amp (1, 0.08f, 10.0f, 1.0f, 0.6f))
            .with (oscillator (2, sine, 0, 1, 0.25f, -20.0f) + open (2) + amp (2, 0.1f, 1.0f, 0.7f, 0.6f))
            .with (lfo (2, 5.0f))
            .cable (lfo2, "Synth-AnalogFilter1-cutoffModIn", 0.03f)
            .master (fx ("Reverb", "Concert Hall", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .master (fx ("Delay", { { "Temposync", 1.0f }, { "DelayTimeRhythm", 4.0f }, { "Feedback", 0.25f }, { "DrywetA", 0.15f }, { "DrywetB", 0.15f } }))
            .macro (0, "Breath", { { synth (2, "AnalogOscillator", "Vol"), -20.0f, -8.0f } })
            .macro (1, "Mist", { { masterParam ("Reverb", 1, "DrywetA"), 0.3f, 0.75f } })
            .chords ("Cloudy Study"),

        patch ("Strings in Fog", "Strings", p)
            .trim (1.5f)
            .plays (1, "String Ensemble")
            .with (instrument (1) + filter (1, lowpass, svf, 2200.0f, 0.15f) + amp (1, 0.6f, 10.0f, 1.0f, 2.0f))
            .with (sampler (2, -20.0f) + open (2) + amp (2, 1.0f, 10.0f, 1.0f, 2.0f))
            .sample (2, "Bowed Glass C4")
            .insert (1, fx ("TapeDrive", { { "Wobble", 0.5f }, { "Drywet", 0.3f } }))
            .master (fx ("Grains", "Reverse Delay", { { "DrywetA", 0.25f }, { "DrywetB", 0.25f } }))
            .master (fx ("Reverb", "Dark Ambient", { { "DrywetA", 0.3f }, { "DrywetB", 0.3f } }))
            .macro (0, "Fog", { { synth (1, "AnalogFilter", "Cutoff"), 2200.0f, 700.0f } })
            .macro (1, "Reverse", { { masterParam ("Grains", 1, "DrywetA"), 0.25f, 0.75f } })
            .chords ("Bedroom Tapes"),
    };
}
} // namespace

// The plain starting patch. It is kept out of presetRecipes() and has an empty pack, so code that
// walks the packs does not meet it and has to ask for it here.
PresetRecipe defaultRecipe()
{
    // The first layer's filter has the same figures as open(), but is written with filter(), so
    // its Keyfollow is not touched. It starts fully open at 20000, and the Tone macro runs
    // downwards from there to 1500; the 20000 in the macro and the one in filter() have to stay
    // equal. The Space macro moves only DrywetA and leaves DrywetB at 0.15.
    return patch ("Default", "Default", {})
        .with (oscillator (1, saw, 0, 2, 0.2f) + oscillator (2, sine, -1, 1, 0.25f, -10.0f))
        .with (filter (1, lowpass, svf, 20000.0f, 0.1f, 0.0f, 0.0f) + open (2))
        .with (amp (1, 0.005f, 0.5f, 0.8f, 0.4f) + amp (2, 0.005f, 0.5f, 0.8f, 0.4f))
        .master (fx ("Reverb", "Studio Room", { { "DrywetA", 0.15f }, { "DrywetB", 0.15f } }))
        .macro (0, "Tone", { { synth (1, "AnalogFilter", "Cutoff"), 20000.0f, 1500.0f } })
        .macro (1, "Space", { { masterParam ("Reverb", 1, "DrywetA"), 0.15f, 0.6f } })
        .chords ("Pop Anthem");
}

// The recipes of the three packs in one list: starter, studio, then textures, each in the order
// written above. A recipe appended to a pack's list is included without any change here.
const std::vector<PresetRecipe>& presetRecipes()
{
    // The lambda runs once, on the first call, and the language makes that first call safe when
    // several threads arrive together. Later calls return the same vector, so references to its
    // recipes stay valid for the life of the program.
    static const std::vector<PresetRecipe> all = []
    {
        std::vector<PresetRecipe> result;

        // The braces make a temporary list of the three vectors that lasts for the whole loop. Its
        // elements are constant, so each pack is copied rather than moved; as this happens only
        // once, the cost does not recur.
        for (auto pack : { starterPack(), studioPack(), texturesPack() })
            result.insert (result.end(), pack.begin(), pack.end());

        return result;
    }();

    return all;
}
} // namespace brc::factory
