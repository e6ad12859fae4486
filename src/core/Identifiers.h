/*
 * Defines the texts that stored trees and messages are built from, as juce::Identifier constants
 * for node types and properties and juce::String constants for effect type names, followed by
 * lists and sizes made from or used beside them. Lookups compare the whole text, case included, so
 * several near-identical names below are separate entries. The order of declaration matters where
 * one constant is built from another: the effect names precede the lists that copy them. The
 * closing block makes the lists reachable through brc::ids as the same objects, not as copies.
 */
#pragma once

#include <juce_core/juce_core.h>

/*  The shared vocabulary: every ValueTree node type and property name the program writes, the
    effect type names and a few program-wide lists and metrics.

    Each identifier constant carries the same name as its text, so brc::ids::sessionKey is
    "sessionKey". Texts in capitals are node types, the others property names. Presets, packs,
    the plug-in state and the messages are all written with these spellings, so they must never
    change: files already on users' disks depend on them.

    All constants are inline variables: they are made during static initialisation, before any
    code that uses them runs, and never change afterwards. juce::Identifier pools its text, so two
    identifiers with equal text compare equal wherever they were made. Read from any thread.
*/
namespace brc::ids
{
// identity and messages
inline const juce::Identifier uuid ("uuid");
// A node type is compared with ValueTree::hasType or getChildWithName, a property name with
// getProperty. Neither call fails on an unknown name: the result is an invalid tree or a void var,
// so a changed spelling shows up as missing data rather than as an error.
inline const juce::Identifier MESSAGE ("MESSAGE");
// The ending is "ID" in capitals here and in objectID, sourceID, destID and openedPanelID, but
// "Id" in soundPanelOpenTabButtonId and "_id" in the macro mapping names. Since case counts,
// "messageId" would be another property.
inline const juce::Identifier messageID ("messageID");
inline const juce::Identifier messageValue ("messageValue");
inline const juce::Identifier objectID ("objectID");

// cables
inline const juce::Identifier CONNECTION ("CONNECTION");
inline const juce::Identifier amount ("amount");
inline const juce::Identifier sourceID ("sourceID");
inline const juce::Identifier destID ("destID");
// Belongs to the cables; the macro mappings have their own mapping_inverse_range, and neither name
// finds the other's value.
inline const juce::Identifier invert ("invert");

// preset extras
inline const juce::Identifier PRESETEXTRAS ("PRESETEXTRAS");
inline const juce::Identifier sessionKey ("sessionKey");
inline const juce::Identifier sessionScale ("sessionScale");
// Keep the ids:: qualifier on short names such as this one. Under a using-directive, a local
// variable called lock, like the lock guards in GlobalLogger, would hide the constant.
inline const juce::Identifier lock ("lock");
inline const juce::Identifier chordLock ("chordLock");
// Differs from chord_palette_file_path in the chord manager group. Both are stored names, so a
// reader has to ask for the one that its node was written with.
inline const juce::Identifier currentPalettePath ("currentPalettePath");
inline const juce::Identifier isInlinePalette ("isInlinePalette");
inline const juce::Identifier paletteHasUnsavedChanges ("paletteHasUnsavedChanges");
inline const juce::Identifier quantizeNotesToScale ("quantizeNotesToScale");
// Not interchangeable with active_transformer_type, which the chord manager group declares: the
// underscores make it a different identifier, and a value written under one is not found under the
// other.
inline const juce::Identifier activeTransformerType ("activeTransformerType");

// sample groups
inline const juce::Identifier GROUP ("GROUP");
inline const juce::Identifier seqMode ("seqMode");
inline const juce::Identifier seqPosition ("seqPosition");

// blob environment
inline const juce::Identifier ENVIRONMENT ("ENVIRONMENT");

// presets, instruments, packs
inline const juce::Identifier PRESET ("PRESET");
// One constant can serve several kinds of node, because a property is looked up within a single
// ValueTree. The name of a preset and the name in a blob configuration therefore never collide.
inline const juce::Identifier name ("name");
inline const juce::Identifier tag ("tag");
inline const juce::Identifier userPreset ("userPreset");
inline const juce::Identifier favorite ("favorite");
// The plural is a type of its own: a GROUPS node does not answer to hasType (GROUP). The same goes
// for CONNECTIONS, PARAMS, FXS and MACROMAPPINGS beside their singular forms.
inline const juce::Identifier GROUPS ("GROUPS");
inline const juce::Identifier path ("path");
// Matched as a whole text, so this type does not cover INSTRUMENTA or INSTRUMENTB among the engine
// slots; code that handles all three has to test for each.
inline const juce::Identifier INSTRUMENT ("INSTRUMENT");
inline const juce::Identifier primaryTag ("primaryTag");
inline const juce::Identifier secondaryTag ("secondaryTag");
inline const juce::Identifier PACK ("PACK");
inline const juce::Identifier title ("title");
inline const juce::Identifier description ("description");
// Written with an underscore although userPreset above is not. The difference is part of the
// stored format and has to be kept.
inline const juce::Identifier user_pack ("user_pack");
inline const juce::Identifier date ("date");

// blob settings root
inline const juce::Identifier BLOB_CONFIG ("BLOB_CONFIG");

// instance settings
inline const juce::Identifier INSTANCESETTINGS ("INSTANCESETTINGS");
inline const juce::Identifier transformerMomentaryMode ("transformerMomentaryMode");
inline const juce::Identifier waveformZoom ("waveformZoom");
// Three tempo-like names exist side by side: this one, bpm among the samples and tempo in the
// chord model. Each is a separate property.
inline const juce::Identifier standaloneBpm ("standaloneBpm");

// parameters
inline const juce::Identifier PARAM ("PARAM");
inline const juce::Identifier id ("id");
// Separate from messageValue, which the message group declares.
inline const juce::Identifier value ("value");

// samples
inline const juce::Identifier SAMPLE ("SAMPLE");
inline const juce::Identifier sampleUuid ("sampleUuid");
inline const juce::Identifier pitch ("pitch");
// start and end, loopStart and loopEnd, and startDrawPos and endDrawPos are three independent
// pairs; writing one leaves the others untouched. As end is also the name of a standard library
// function, the qualifier avoids ambiguity where both namespaces are opened.
inline const juce::Identifier start ("start");
inline const juce::Identifier end ("end");
inline const juce::Identifier loopEnabled ("loopEnabled");
inline const juce::Identifier loopStart ("loopStart");
inline const juce::Identifier loopEnd ("loopEnd");
inline const juce::Identifier attack ("attack");
inline const juce::Identifier decay ("decay");
inline const juce::Identifier loopCrossFade ("loopCrossFade");
inline const juce::Identifier rootNote ("rootNote");
// The note and velocity limits are four separate properties, so a change to a range that touches
// both ends takes two writes, and a ValueTree listener is called for each value that really
// changes.
inline const juce::Identifier loNote ("loNote");
inline const juce::Identifier hiNote ("hiNote");
inline const juce::Identifier loVel ("loVel");
inline const juce::Identifier hiVel ("hiVel");
inline const juce::Identifier bpm ("bpm");
inline const juce::Identifier reversed ("reversed");
inline const juce::Identifier fineTune ("fineTune");
inline const juce::Identifier startDrawPos ("startDrawPos");
inline const juce::Identifier endDrawPos ("endDrawPos");
inline const juce::Identifier zoomCoeff ("zoomCoeff");
inline const juce::Identifier sampleLength ("sampleLength");

// engine slots
inline const juce::Identifier SIMPLERA ("SIMPLERA");
// The slots are told apart by a closing letter, whereas FXS_SAMPLER_ENGINE_1 and
// FXS_SAMPLER_ENGINE_2 use a number. One set of names cannot be derived from the other by swapping
// the prefix.
inline const juce::Identifier SIMPLERB ("SIMPLERB");
inline const juce::Identifier INSTRUMENTA ("INSTRUMENTA");
inline const juce::Identifier INSTRUMENTB ("INSTRUMENTB");

// MIDI notes
inline const juce::Identifier MIDI_NOTE ("MIDI_NOTE");
// These note properties share no spelling with those of the chord model's NOTE, which has midi,
// velocity, start_time_in_beats and duration_in_beats. Copying a note from one form to the other
// means translating every name, not just changing the node type.
inline const juce::Identifier note_start_beat ("note_start_beat");
inline const juce::Identifier note_length_in_beats ("note_length_in_beats");
inline const juce::Identifier note_number ("note_number");
inline const juce::Identifier note_velocity ("note_velocity");
inline const juce::Identifier note_mute ("note_mute");
inline const juce::Identifier MIDI_LIST ("MIDI_LIST");

// chord model
inline const juce::Identifier CHORD_PALETTE_LIST ("CHORD_PALETTE_LIST");
inline const juce::Identifier chord_palette_name ("chord_palette_name");
inline const juce::Identifier chord_palette_key ("chord_palette_key");
inline const juce::Identifier chord_palette_mode ("chord_palette_mode");
// The chord model mixes CHORD_, VOICING and TIME_ types. None is a prefix match for another, since
// ValueTree compares complete type names.
inline const juce::Identifier CHORD_ITEM ("CHORD_ITEM");
inline const juce::Identifier chord_name ("chord_name");
inline const juce::Identifier applied_transformation_type ("applied_transformation_type");
inline const juce::Identifier applied_style_name ("applied_style_name");
inline const juce::Identifier applied_style_variation_index ("applied_style_variation_index");
inline const juce::Identifier applied_inversion_amount ("applied_inversion_amount");
inline const juce::Identifier applied_random_seed ("applied_random_seed");
inline const juce::Identifier NOTE_LIST ("NOTE_LIST");
// NOTE_LIST, ORIGINAL_NOTE_LIST and TRANSFORMED_NOTE_LIST are three types, so they can be children
// of one node and still be fetched individually with getChildWithName, whatever their order.
inline const juce::Identifier ORIGINAL_NOTE_LIST ("ORIGINAL_NOTE_LIST");
inline const juce::Identifier TRANSFORMED_NOTE_LIST ("TRANSFORMED_NOTE_LIST");
inline const juce::Identifier NOTE ("NOTE");
inline const juce::Identifier midi ("midi");
inline const juce::Identifier velocity ("velocity");
inline const juce::Identifier start_time_in_beats ("start_time_in_beats");
inline const juce::Identifier duration_in_beats ("duration_in_beats");
inline const juce::Identifier is_root ("is_root");
inline const juce::Identifier tempo ("tempo");
inline const juce::Identifier CHORD_GROOVES_LIST ("CHORD_GROOVES_LIST");
inline const juce::Identifier CHORD_GROOVES_ITEM ("CHORD_GROOVES_ITEM");
inline const juce::Identifier TIME_LIST ("TIME_LIST");
inline const juce::Identifier TIME_ITEM ("TIME_ITEM");
// Carries a ti_ prefix that start_time_in_beats does not have; cgi_uuid below likewise differs
// from plain uuid. The prefix is part of the stored text.
inline const juce::Identifier ti_time_in_beats ("ti_time_in_beats");
inline const juce::Identifier VOICINGS_LIST ("VOICINGS_LIST");
inline const juce::Identifier VOICING_ENTRY ("VOICING_ENTRY");
inline const juce::Identifier cgi_uuid ("cgi_uuid");

// transformers
inline const juce::Identifier TRANSFORMER_CONFIG_LIST ("TRANSFORMER_CONFIG_LIST");
inline const juce::Identifier TRANSFORMER_CONFIG ("TRANSFORMER_CONFIG");

// transformer properties
inline const juce::Identifier tc_type ("tc_type");
inline const juce::Identifier tc_velocity_high ("tc_velocity_high");
inline const juce::Identifier tc_velocity_low ("tc_velocity_low");
inline const juce::Identifier tc_groove_mode ("tc_groove_mode");
inline const juce::Identifier tc_groove_time_multiplier ("tc_groove_time_multiplier");
// The _mod_source and _mod_amount names are formed by adding the ending to a base name:
// tc_groove_time_multiplier gives this one and the next. Code that builds names this way depends
// on both endings staying exact.
inline const juce::Identifier tc_groove_time_multiplier_mod_source ("tc_groove_time_multiplier_mod_source");
inline const juce::Identifier tc_groove_time_multiplier_mod_amount ("tc_groove_time_multiplier_mod_amount");
inline const juce::Identifier tc_selected_groove_uuid ("tc_selected_groove_uuid");
inline const juce::Identifier tc_selected_palette_relative_path ("tc_selected_palette_relative_path");
inline const juce::Identifier tc_arp_octave_start ("tc_arp_octave_start");
inline const juce::Identifier tc_arp_octave_length ("tc_arp_octave_length");
// The base name of this pair, tc_arp_note_duration, follows a few lines further down, as does
// tc_arp_gate_factor for the pair after it.
inline const juce::Identifier tc_arp_note_duration_mod_source ("tc_arp_note_duration_mod_source");
inline const juce::Identifier tc_arp_note_duration_mod_amount ("tc_arp_note_duration_mod_amount");
inline const juce::Identifier tc_arp_gate_factor_mod_source ("tc_arp_gate_factor_mod_source");
inline const juce::Identifier tc_arp_gate_factor_mod_amount ("tc_arp_gate_factor_mod_amount");
inline const juce::Identifier tc_arp_direction ("tc_arp_direction");
inline const juce::Identifier tc_arp_note_duration ("tc_arp_note_duration");
inline const juce::Identifier tc_arp_octave_cycles ("tc_arp_octave_cycles");
inline const juce::Identifier tc_arp_gate_factor ("tc_arp_gate_factor");
inline const juce::Identifier tc_strum_time ("tc_strum_time");
inline const juce::Identifier tc_strum_randomness ("tc_strum_randomness");
inline const juce::Identifier tc_strum_tilt ("tc_strum_tilt");
inline const juce::Identifier tc_strum_time_mod_source ("tc_strum_time_mod_source");
inline const juce::Identifier tc_strum_time_mod_amount ("tc_strum_time_mod_amount");
inline const juce::Identifier tc_strum_randomness_mod_source ("tc_strum_randomness_mod_source");
inline const juce::Identifier tc_strum_randomness_mod_amount ("tc_strum_randomness_mod_amount");
inline const juce::Identifier tc_strum_tilt_mod_source ("tc_strum_tilt_mod_source");
inline const juce::Identifier tc_strum_tilt_mod_amount ("tc_strum_tilt_mod_amount");
inline const juce::Identifier tc_strum_voicing ("tc_strum_voicing");
inline const juce::Identifier tc_strum_articulation ("tc_strum_articulation");
inline const juce::Identifier tc_strum_voicing_mod_source ("tc_strum_voicing_mod_source");
inline const juce::Identifier tc_strum_voicing_mod_amount ("tc_strum_voicing_mod_amount");
// This pair has no base constant in the list, unlike the other _mod_ pairs, so nothing here names
// a plain tc_mr_ramp_time.
inline const juce::Identifier tc_mr_ramp_time_mod_source ("tc_mr_ramp_time_mod_source");
inline const juce::Identifier tc_mr_ramp_time_mod_amount ("tc_mr_ramp_time_mod_amount");
inline const juce::Identifier tc_groove_voicing ("tc_groove_voicing");
inline const juce::Identifier tc_groove_voicing_mod_source ("tc_groove_voicing_mod_source");
inline const juce::Identifier tc_groove_voicing_mod_amount ("tc_groove_voicing_mod_amount");
inline const juce::Identifier tc_groove_transpose ("tc_groove_transpose");
inline const juce::Identifier tc_groove_transpose_mod_source ("tc_groove_transpose_mod_source");
inline const juce::Identifier tc_groove_transpose_mod_amount ("tc_groove_transpose_mod_amount");

// editor
inline const juce::Identifier openedPanelID ("openedPanelID");

// preset children
inline const juce::Identifier CONNECTIONS ("CONNECTIONS");
inline const juce::Identifier PARAMS ("PARAMS");
// Shorter than SIMPLERA and SIMPLERB and unequal to both; a search for one type does not return
// the others.
inline const juce::Identifier SIMPLER ("SIMPLER");

// preset settings
inline const juce::Identifier SETTINGS ("SETTINGS");
// Singular in the stored text, so "numVoices" would read as absent.
inline const juce::Identifier numVoice ("numVoice");
inline const juce::Identifier voiceMode ("voiceMode");
inline const juce::Identifier keyboardViewportFirstOctave ("keyboardViewportFirstOctave");
inline const juce::Identifier glideStolen ("glideStolen");

// effects
inline const juce::Identifier FX ("FX");
// Holds text equal to one of the effect type names further down, so those strings are as much a
// part of the stored format as the property names are.
inline const juce::Identifier fx_name ("fx_name");
inline const juce::Identifier subpreset ("subpreset");
inline const juce::Identifier FXS ("FXS");
// The three chains have node types of their own rather than an index property, so moving effects
// between chains means moving them to another parent node.
inline const juce::Identifier FXS_SAMPLER_ENGINE_1 ("FXS_SAMPLER_ENGINE_1");
inline const juce::Identifier FXS_SAMPLER_ENGINE_2 ("FXS_SAMPLER_ENGINE_2");
inline const juce::Identifier FXS_MASTER ("FXS_MASTER");

// macros
inline const juce::Identifier MACROMAPPING ("MACROMAPPING");
inline const juce::Identifier mapping_source_macro_id ("mapping_source_macro_id");
inline const juce::Identifier mapping_target_parameter_id ("mapping_target_parameter_id");
// The range is kept as two values with the inversion in a third property, so a reader must combine
// all three to get the effective mapping.
inline const juce::Identifier mapping_range_start ("mapping_range_start");
inline const juce::Identifier mapping_range_end ("mapping_range_end");
inline const juce::Identifier mapping_inverse_range ("mapping_inverse_range");
inline const juce::Identifier MACROMAPPINGS ("MACROMAPPINGS");
// The letter is in the middle of the text, so the two labels are two properties and not entries of
// a list.
inline const juce::Identifier macro_a_label ("macro_a_label");
inline const juce::Identifier macro_b_label ("macro_b_label");

// chord manager
inline const juce::Identifier CHORD_MANAGER ("CHORD_MANAGER");
// Different from chord_palette_mode in the chord model, despite the similar wording.
inline const juce::Identifier chord_mode ("chord_mode");
inline const juce::Identifier chord_palette_file_path ("chord_palette_file_path");
inline const juce::Identifier active_transformer_type ("active_transformer_type");
// This type and TEXT_CHORDS_CACHE are kept apart, and the property names carry matching prefixes:
// detected_chords_ for the one and text_chords_ for the other.
inline const juce::Identifier DETECTED_CHORDS_CACHE ("DETECTED_CHORDS_CACHE");
inline const juce::Identifier detected_chords_source_file ("detected_chords_source_file");
inline const juce::Identifier TEXT_CHORDS_CACHE ("TEXT_CHORDS_CACHE");
inline const juce::Identifier text_chords_input ("text_chords_input");
inline const juce::Identifier text_chords_style_index ("text_chords_style_index");
inline const juce::Identifier text_chords_variation_index ("text_chords_variation_index");

// blob configuration (it also uses "name", "description", "title", "BLOB_CONFIG" and "ENVIRONMENT",
// declared above)
inline const juce::Identifier color ("color");
// The blob names use the American spelling "color" throughout, while JUCE's own classes say
// "Colour". Mixing them up yields a property that no stored file has.
inline const juce::Identifier distort ("distort");
inline const juce::Identifier distortAudioInfluence ("distortAudioInfluence");
inline const juce::Identifier frequency ("frequency");
inline const juce::Identifier speed ("speed");
inline const juce::Identifier poleAmount ("poleAmount");
inline const juce::Identifier ambientLighting ("ambientLighting");
inline const juce::Identifier lightMap ("lightMap");
inline const juce::Identifier backgroundColor ("backgroundColor");
inline const juce::Identifier foregroundColor ("foregroundColor");
inline const juce::Identifier skybox ("skybox");
inline const juce::Identifier MATERIAL ("MATERIAL");
inline const juce::Identifier surfaceColor ("surfaceColor");
inline const juce::Identifier surfaceGradient ("surfaceGradient");
inline const juce::Identifier transparency ("transparency");
inline const juce::Identifier roughness ("roughness");
inline const juce::Identifier metallic ("metallic");
inline const juce::Identifier clearcoat ("clearcoat");
// Independent of roughness and clearcoat; all three can sit on one node.
inline const juce::Identifier clearcoatRoughness ("clearcoatRoughness");
inline const juce::Identifier flatShading ("flatShading");
inline const juce::Identifier wireframe ("wireframe");
// Two noise node types with different names, so each can hold its own set of equally named
// properties without clashing. The effect called Noise further down is a String and has nothing to
// do with either type.
inline const juce::Identifier MACRO_NOISE ("MACRO_NOISE");
inline const juce::Identifier SURFACE_NOISE ("SURFACE_NOISE");
inline const juce::Identifier numberOfWaves ("numberOfWaves");
inline const juce::Identifier pitchControlsNumberOfWaves ("pitchControlsNumberOfWaves");
inline const juce::Identifier GEOMETRY ("GEOMETRY");
inline const juce::Identifier segments ("segments");
inline const juce::Identifier fixNormals ("fixNormals");
inline const juce::Identifier LIGHTING ("LIGHTING");
inline const juce::Identifier POINT_LIGHT ("POINT_LIGHT");
inline const juce::Identifier intensity ("intensity");
// One property for each axis, so a reader fetches three values and a missing axis has to be
// defaulted on its own.
inline const juce::Identifier positionX ("positionX");
inline const juce::Identifier positionY ("positionY");
inline const juce::Identifier positionZ ("positionZ");

// sound panel
inline const juce::Identifier soundPanelOpenTabButtonId ("soundPanelOpenTabButtonId");

// Effect type names: the values of an effect's "fx_name" and the type names of the effect modules.
inline const juce::String Chorus ("Chorus");
// These are juce::String and not juce::Identifier because they serve as property values and list
// entries. They must stay above the two effect lists: inline variables are initialised in order of
// definition when that order is the same in every source file, and the lists copy these strings as
// they are built.
inline const juce::String Crusher ("Crusher");
inline const juce::String Delay ("Delay");
inline const juce::String Eq ("Eq");
inline const juce::String Grains ("Grains");
inline const juce::String Lazer ("Lazer");
inline const juce::String Noise ("Noise");
inline const juce::String OTTCompressor ("OTTCompressor");
inline const juce::String Reverb ("Reverb");
inline const juce::String Shimmer ("Shimmer");
inline const juce::String TapeDrive ("TapeDrive");
inline const juce::String TubeDistortion ("TubeDistortion");
// Each of the fourteen effect names appears in exactly one list below, eight for the insert chain
// and six for the master chain. A new name is offered in a menu only once it has been added to a
// list.
inline const juce::String Vintage ("Vintage");
inline const juce::String Waveshaper ("Waveshaper");
} // namespace brc::ids

namespace brc
{
/** The effect types an insert chain offers, in menu order. */
inline const juce::StringArray InsertEffectTypes{ids::Crusher, ids::Waveshaper, ids::Noise, ids::TapeDrive,
                                                 ids::TubeDistortion, ids::Chorus, ids::Lazer, ids::Vintage};

/** The effect types the master chain offers, in menu order. */
inline const juce::StringArray MasterEffectTypes{ids::Reverb, ids::Shimmer, ids::Grains,
                                                 ids::Delay, ids::Eq, ids::OTTCompressor};

/** The vintage effect's impulse responses. The index of a name is the value of the effect's
    "type" choice and selects the embedded response of the same name, so the order is stored in
    every preset and must not change. */
inline const juce::StringArray ImpulseResponseNames{"Ambience", "Ambiverb", "Breath", "Gated Reverb", "Digital Hall",
                                                    "Plate", "Soft Plate", "Tascam", "Rainger", "Tunnel"};

/** Side in pixels of the draggable handles of sliders, envelope and filter-response controls. */
inline constexpr int controlHandleSize = 24;

/** The same handle size as floating-point width and height, for drawing. */
inline constexpr float controlHandleWidth = static_cast<float> (controlHandleSize);
// Derived from the integer size just like the width, 24 giving 24.0f, so a change to
// controlHandleSize keeps the handle square and the drawn size in step with the pixel size.
inline constexpr float controlHandleHeight = static_cast<float> (controlHandleSize);

/** Name of the user's own chords folder inside the chords folder. */
inline const juce::String MyChordsFolderName ("My Chords");

/** The twelve note names in pitch-class order (0 = C), written with sharps. */
inline const juce::StringArray SharpNoteNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

namespace ids
{
// The lists and metrics above are also reachable through the vocabulary namespace.
using brc::controlHandleSize;
using brc::ImpulseResponseNames;
using brc::InsertEffectTypes;
using brc::MasterEffectTypes;
using brc::MyChordsFolderName;
using brc::SharpNoteNames;
} // namespace ids
} // namespace brc
