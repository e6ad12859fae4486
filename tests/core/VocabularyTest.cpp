/*
 * Checks the brc::ids constants and a few program-wide lists and sizes against spellings and
 * values written out by hand. One table pairs each listed constant with its own name as text. The
 * first test walks it to compare spellings and count distinct texts; the second turns it into a
 * ValueTree and sends that through XML and back. Letter case alone decides whether an entry
 * becomes a child node or a property of the root. The later tests leave the table aside and look
 * at the effect lists, the other shared values and identifier equality. The tests share only
 * constant data, so they can run in any order.
 */
#include "core/Identifiers.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <set>

namespace
{
struct VocabularyEntry
{
    // A reference, so the tests look at the program's own constant and not at a copy. It must
    // therefore bind to something that outlives the table, as the namespace-level constants do.
    const juce::Identifier& id;
    const char* text;
};

// Every constant must carry exactly the text it is named after: presets, packs and the plug-in
// state on users' disks are written with these spellings.
#define ID(name)              \
    VocabularyEntry           \
    {                         \
        brc::ids::name, #name \
    }
// The macro turns ID (uuid) into { brc::ids::uuid, "uuid" }, so name and text cannot drift apart
// here. A constant is covered by the first two tests only if it is listed, and it must be listed
// once: a second entry would make the count of distinct texts fall short of the table's size.
const VocabularyEntry vocabulary[] = {
    ID (uuid), ID (MESSAGE), ID (messageID), ID (messageValue), ID (objectID), ID (CONNECTION), ID (amount),
    ID (sourceID), ID (destID), ID (invert), ID (PRESETEXTRAS), ID (sessionKey), ID (sessionScale),
    ID (lock), ID (chordLock), ID (currentPalettePath), ID (isInlinePalette), ID (paletteHasUnsavedChanges),
    ID (quantizeNotesToScale), ID (activeTransformerType), ID (GROUP), ID (seqMode), ID (seqPosition),
    ID (ENVIRONMENT), ID (PRESET), ID (name), ID (tag), ID (userPreset), ID (favorite), ID (GROUPS),
    ID (path), ID (INSTRUMENT), ID (primaryTag), ID (secondaryTag), ID (PACK), ID (title), ID (description),
    ID (user_pack), ID (date), ID (BLOB_CONFIG), ID (INSTANCESETTINGS), ID (transformerMomentaryMode),
    ID (waveformZoom), ID (standaloneBpm), ID (PARAM), ID (id), ID (value), ID (SAMPLE), ID (sampleUuid),
    ID (pitch), ID (start), ID (end), ID (loopEnabled), ID (loopStart), ID (loopEnd), ID (attack),
    ID (decay), ID (loopCrossFade), ID (rootNote), ID (loNote), ID (hiNote), ID (loVel), ID (hiVel),
    ID (bpm), ID (reversed), ID (fineTune), ID (startDrawPos), ID (endDrawPos), ID (zoomCoeff),
    ID (sampleLength), ID (SIMPLERA), ID (SIMPLERB), ID (INSTRUMENTA), ID (INSTRUMENTB), ID (MIDI_NOTE),
    ID (note_start_beat), ID (note_length_in_beats), ID (note_number), ID (note_velocity), ID (note_mute),
    ID (MIDI_LIST), ID (CHORD_PALETTE_LIST), ID (chord_palette_name), ID (chord_palette_key),
    ID (chord_palette_mode), ID (CHORD_ITEM), ID (chord_name), ID (applied_transformation_type),
    ID (applied_style_name), ID (applied_style_variation_index), ID (applied_inversion_amount),
    ID (applied_random_seed), ID (NOTE_LIST), ID (ORIGINAL_NOTE_LIST), ID (TRANSFORMED_NOTE_LIST), ID (NOTE),
    ID (midi), ID (velocity), ID (start_time_in_beats), ID (duration_in_beats), ID (is_root), ID (tempo),
    ID (CHORD_GROOVES_LIST), ID (CHORD_GROOVES_ITEM), ID (TIME_LIST), ID (TIME_ITEM), ID (ti_time_in_beats),
    ID (VOICINGS_LIST), ID (VOICING_ENTRY), ID (cgi_uuid), ID (TRANSFORMER_CONFIG_LIST),
    ID (TRANSFORMER_CONFIG), ID (tc_type), ID (tc_velocity_high), ID (tc_velocity_low), ID (tc_groove_mode),
    ID (tc_groove_time_multiplier), ID (tc_groove_time_multiplier_mod_source),
    ID (tc_groove_time_multiplier_mod_amount), ID (tc_selected_groove_uuid),
    ID (tc_selected_palette_relative_path), ID (tc_arp_octave_start), ID (tc_arp_octave_length),
    ID (tc_arp_note_duration_mod_source), ID (tc_arp_note_duration_mod_amount),
    ID (tc_arp_gate_factor_mod_source), ID (tc_arp_gate_factor_mod_amount), ID (tc_arp_direction),
    ID (tc_arp_note_duration), ID (tc_arp_octave_cycles), ID (tc_arp_gate_factor), ID (tc_strum_time),
    ID (tc_strum_randomness), ID (tc_strum_tilt), ID (tc_strum_time_mod_source),
    ID (tc_strum_time_mod_amount), ID (tc_strum_randomness_mod_source), ID (tc_strum_randomness_mod_amount),
    ID (tc_strum_tilt_mod_source), ID (tc_strum_tilt_mod_amount), ID (tc_strum_voicing),
    ID (tc_strum_articulation), ID (tc_strum_voicing_mod_source), ID (tc_strum_voicing_mod_amount),
    ID (tc_mr_ramp_time_mod_source), ID (tc_mr_ramp_time_mod_amount), ID (tc_groove_voicing),
    ID (tc_groove_voicing_mod_source), ID (tc_groove_voicing_mod_amount), ID (tc_groove_transpose),
    ID (tc_groove_transpose_mod_source), ID (tc_groove_transpose_mod_amount), ID (openedPanelID),
    ID (CONNECTIONS), ID (PARAMS), ID (SIMPLER), ID (SETTINGS), ID (numVoice), ID (voiceMode),
    ID (keyboardViewportFirstOctave), ID (glideStolen), ID (FX), ID (fx_name), ID (subpreset), ID (FXS),
    ID (FXS_SAMPLER_ENGINE_1), ID (FXS_SAMPLER_ENGINE_2), ID (FXS_MASTER), ID (MACROMAPPING),
    ID (mapping_source_macro_id), ID (mapping_target_parameter_id), ID (mapping_range_start),
    ID (mapping_range_end), ID (mapping_inverse_range), ID (MACROMAPPINGS), ID (macro_a_label),
    ID (macro_b_label), ID (CHORD_MANAGER), ID (chord_mode), ID (chord_palette_file_path),
    ID (active_transformer_type), ID (DETECTED_CHORDS_CACHE), ID (detected_chords_source_file),
    ID (TEXT_CHORDS_CACHE), ID (text_chords_input), ID (text_chords_style_index),
    ID (text_chords_variation_index), ID (color), ID (distort), ID (distortAudioInfluence), ID (frequency),
    ID (speed), ID (poleAmount), ID (ambientLighting), ID (lightMap), ID (backgroundColor),
    ID (foregroundColor), ID (skybox), ID (MATERIAL), ID (surfaceColor), ID (surfaceGradient),
    ID (transparency), ID (roughness), ID (metallic), ID (clearcoat), ID (clearcoatRoughness),
    ID (flatShading), ID (wireframe), ID (MACRO_NOISE), ID (SURFACE_NOISE), ID (numberOfWaves),
    ID (pitchControlsNumberOfWaves), ID (GEOMETRY), ID (segments), ID (fixNormals), ID (LIGHTING),
    ID (POINT_LIGHT), ID (intensity), ID (positionX), ID (positionY), ID (positionZ),
    ID (soundPanelOpenTabButtonId)};
#undef ID

// Tells node types from property names by the convention that types have no lower-case letters.
// Digits and underscores are unchanged by upper-casing, so "FXS_SAMPLER_ENGINE_1" counts as a
// type, while "messageID" and "user_pack" do not.
bool isNodeType (const juce::String& text)
{
    return text == text.toUpperCase();
}

TEST (Vocabulary, EveryConstantCarriesItsOwnName)
{
    // The set keeps one copy of each text, so its final size equals the table's only when all
    // texts differ.
    std::set<juce::String> texts;

    for (const auto& entry : vocabulary)
    {
        // EXPECT rather than ASSERT lets the loop go on, so one run reports every misspelt
        // constant.
        EXPECT_EQ (entry.id.toString(), juce::String (entry.text));
        texts.insert (entry.id.toString());
    }

    // No two constants share a text, so a tree never confuses two properties.
    EXPECT_EQ (texts.size(), std::size (vocabulary));
}

TEST (Vocabulary, TreesKeepEveryTypeAndPropertyThroughXml)
{
    // One tree that uses every constant: node types as the types of children, the other texts as
    // properties of the root and of each child, so case and underscores ("user_pack" beside
    // "userPreset") must survive the XML form both as element and as attribute names.
    juce::ValueTree root (brc::ids::PRESET);
    // Numbers the properties only, which gives each a value of its own: uuid gets "uuid-0", and
    // messageID gets "messageID-1" because MESSAGE between them becomes a child. Two values
    // swapped on the way through XML would therefore show.
    int n = 0;

    for (const auto& entry : vocabulary)
    {
        if (isNodeType (entry.text))
        {
            juce::ValueTree child (entry.id);
            // Each child carries its own type as a property value too. PRESET is in the table as
            // well, so the root also gets a child of its own type.
            child.setProperty (brc::ids::name, entry.text, nullptr);
            root.appendChild (child, nullptr);
        }
        else
        {
            // The values are strings because XML attributes are text: what is read back then has
            // the same type as what was set.
            root.setProperty (entry.id, juce::String (entry.text) + "-" + juce::String (n++), nullptr);
        }
    }

    const auto xml = root.toXmlString();
    const auto restored = juce::ValueTree::fromXml (xml);

    // Text that cannot be parsed gives an invalid tree, and comparing its contents would say
    // nothing more, so the test stops here.
    ASSERT_TRUE (restored.isValid());
    EXPECT_TRUE (restored.isEquivalentTo (root));
    EXPECT_EQ (restored.getNumProperties(), root.getNumProperties());

    // The equivalence check above yields a single yes or no; this loop shows which property
    // differs.
    for (int i = 0; i < root.getNumProperties(); ++i)
    {
        const auto key = root.getPropertyName (i);
        // Compares by position, so the order of the properties must survive as well as their
        // names.
        EXPECT_EQ (restored.getPropertyName (i).toString(), key.toString());
        // Looks the value up by name, so it still compares the right pair when the order has
        // changed.
        EXPECT_EQ (restored[key], root[key]) << key.toString();
    }

    // The loop below takes children by index from both trees, so the counts must agree first.
    ASSERT_EQ (restored.getNumChildren(), root.getNumChildren());

    for (int i = 0; i < root.getNumChildren(); ++i)
        EXPECT_EQ (restored.getChild (i).getType().toString(), root.getChild (i).getType().toString());

    // Written again, the restored tree gives the same text.
    EXPECT_EQ (restored.toXmlString(), xml);
}

TEST (Vocabulary, EffectTypeListsAreDisjointAndInMenuOrder)
{
    // These lists are written out in full because StringArray equality takes in order and case:
    // moving an entry in the program's list fails the test just as renaming one does.
    const juce::StringArray insert{"Crusher", "Waveshaper", "Noise", "TapeDrive", "TubeDistortion", "Chorus", "Lazer", "Vintage"};
    const juce::StringArray master{"Reverb", "Shimmer", "Grains", "Delay", "Eq", "OTTCompressor"};

    EXPECT_EQ (brc::InsertEffectTypes, insert);
    EXPECT_EQ (brc::MasterEffectTypes, master);

    for (const auto& type : brc::InsertEffectTypes)
        EXPECT_FALSE (brc::MasterEffectTypes.contains (type)) << type;

    // Together the two lists name each effect type exactly once.
    const juce::String allTypes[] = {brc::ids::Chorus, brc::ids::Crusher, brc::ids::Delay, brc::ids::Eq,
                                     brc::ids::Grains, brc::ids::Lazer, brc::ids::Noise, brc::ids::OTTCompressor,
                                     brc::ids::Reverb, brc::ids::Shimmer, brc::ids::TapeDrive,
                                     brc::ids::TubeDistortion, brc::ids::Vintage, brc::ids::Waveshaper};

    // The two bools add up as integers: "Chorus" gives 1 + 0 = 1. A sum of 0 means the type is in
    // neither list, and 2 that it is in both. The 14 types match the 8 insert and 6 master entries
    // above.
    for (const auto& type : allTypes)
        EXPECT_EQ (brc::InsertEffectTypes.contains (type) + brc::MasterEffectTypes.contains (type), 1) << type;
}

TEST (Vocabulary, ProgramWideLists)
{
    // The size is asserted before entries up to index 9 are read; the entries checked after it are
    // samples, not the whole list.
    ASSERT_EQ (brc::ImpulseResponseNames.size(), 10);
    EXPECT_EQ (brc::ImpulseResponseNames[0], "Ambience");
    EXPECT_EQ (brc::ImpulseResponseNames[3], "Gated Reverb");
    EXPECT_EQ (brc::ImpulseResponseNames[7], "Tascam");
    EXPECT_EQ (brc::ImpulseResponseNames[9], "Tunnel");

    // Twelve names starting at C, so an index is the number of semitones above C: "A" stands at 9.
    const juce::StringArray sharps{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    EXPECT_EQ (brc::SharpNoteNames, sharps);

    // The size exists as an integer and as float width and height; all three have to change
    // together.
    EXPECT_EQ (brc::controlHandleSize, 24);
    EXPECT_FLOAT_EQ (brc::controlHandleWidth, 24.0f);
    EXPECT_FLOAT_EQ (brc::controlHandleHeight, 24.0f);
    EXPECT_EQ (brc::MyChordsFolderName, "My Chords");
}

TEST (Vocabulary, IdentifiersWithEqualTextCompareEqual)
{
    // juce::Identifier pools its text, so a locally made identifier meets the shared constant.
    EXPECT_EQ (juce::Identifier ("sessionKey"), brc::ids::sessionKey);
    // Identifiers with different texts must stay unequal, even when they start alike.
    EXPECT_NE (juce::Identifier ("user_pack"), brc::ids::userPreset);
}
} // namespace
