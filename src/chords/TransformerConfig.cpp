/*
 * Binds typed members to the properties of one settings node, so that a read gives the stored
 * value, or the default given here while the property is missing. Binding writes nothing to the
 * tree. The defaults match the values that TransformerConfigList::resetToDefaults writes; change
 * both together, or a node lacking a property will behave differently from a freshly reset one.
 */
#include "chords/TransformerConfig.h"

#include "core/Identifiers.h"

namespace brc
{
TransformerConfig::TransformerConfig (const juce::ValueTree& stateToUse, juce::UndoManager* undoManager)
    : state (stateToUse)
{
    // A node without a type reads as 0, the strum, whereas
    // TransformerConfigList::isValidStoredList treats the missing property as -1 and does not
    // count it.
    type.referTo (state, ids::tc_type, 0);
    velocityLow.referTo (state, ids::tc_velocity_low, 64);
    velocityHigh.referTo (state, ids::tc_velocity_high, 127);
    selectedGrooveUuid.referTo (state, ids::tc_selected_groove_uuid, nullptr, juce::String());
    // The only binding that takes the undo manager. TransformerConfigList passes null, so for its
    // objects this write is not undoable either.
    selectedPaletteRelativePath.referTo (state, ids::tc_selected_palette_relative_path, undoManager, juce::String());
    grooveMode.referTo (state, ids::tc_groove_mode, 0);
    grooveTimeMultiplier.referTo (state, ids::tc_groove_time_multiplier, 1.0f);
    grooveTimeMultiplierModSource.referTo (state, ids::tc_groove_time_multiplier_mod_source, 0);
    grooveTimeMultiplierModAmount.referTo (state, ids::tc_groove_time_multiplier_mod_amount, 0.0f);
    arpDirection.referTo (state, ids::tc_arp_direction, 1);
    arpNoteDuration.referTo (state, ids::tc_arp_note_duration, 0.25f);
    arpOctaveCycles.referTo (state, ids::tc_arp_octave_cycles, 1);
    arpGateFactor.referTo (state, ids::tc_arp_gate_factor, 1.0f);
    arpNoteDurationModSource.referTo (state, ids::tc_arp_note_duration_mod_source, 0);
    arpNoteDurationModAmount.referTo (state, ids::tc_arp_note_duration_mod_amount, 0.0f);
    arpGateFactorModSource.referTo (state, ids::tc_arp_gate_factor_mod_source, 0);
    arpGateFactorModAmount.referTo (state, ids::tc_arp_gate_factor_mod_amount, 0.0f);
    arpOctaveStart.referTo (state, ids::tc_arp_octave_start, 0);
    arpOctaveLength.referTo (state, ids::tc_arp_octave_length, 1);
    strumTime.referTo (state, ids::tc_strum_time, 0.6f);
    // StrumTransformer acts on sources 1 (key velocity), 2 (mod wheel) and 3 (pitch bend); with 0
    // the amount has no effect.
    strumTimeModSource.referTo (state, ids::tc_strum_time_mod_source, 0);
    strumTimeModAmount.referTo (state, ids::tc_strum_time_mod_amount, 0.0f);
    strumRandomness.referTo (state, ids::tc_strum_randomness, 0.3f);
    strumRandomnessModSource.referTo (state, ids::tc_strum_randomness_mod_source, 0);
    strumRandomnessModAmount.referTo (state, ids::tc_strum_randomness_mod_amount, 0.0f);
    strumTilt.referTo (state, ids::tc_strum_tilt, 0.0f);
    strumTiltModSource.referTo (state, ids::tc_strum_tilt_mod_source, 0);
    strumTiltModAmount.referTo (state, ids::tc_strum_tilt_mod_amount, 0.0f);
    // 0 keeps the onsets evenly spaced, 1 selects the exponential table in StrumTransformer and
    // higher values the linear one.
    strumArticulation.referTo (state, ids::tc_strum_articulation, 0);
    // StrumTransformer limits the voicing to -3 to 3 after modulation, so a stored value outside
    // that range is not an error.
    strumVoicing.referTo (state, ids::tc_strum_voicing, 0);
    strumVoicingModSource.referTo (state, ids::tc_strum_voicing_mod_source, 0);
    strumVoicingModAmount.referTo (state, ids::tc_strum_voicing_mod_amount, 0.0f);
    grooveVoicing.referTo (state, ids::tc_groove_voicing, 0);
    grooveVoicingModSource.referTo (state, ids::tc_groove_voicing_mod_source, 0);
    grooveVoicingModAmount.referTo (state, ids::tc_groove_voicing_mod_amount, 0.0f);
    grooveTranspose.referTo (state, ids::tc_groove_transpose, 0);
    grooveTransposeModSource.referTo (state, ids::tc_groove_transpose_mod_source, 0);
    grooveTransposeModAmount.referTo (state, ids::tc_groove_transpose_mod_amount, 0.0f);
    rampTimeModSource.referTo (state, ids::tc_mr_ramp_time_mod_source, 0);
    // The one modulation amount that defaults to 1 instead of 0.
    rampTimeModAmount.referTo (state, ids::tc_mr_ramp_time_mod_amount, 1.0f);
}

bool TransformerConfig::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::TRANSFORMER_CONFIG);
}
} // namespace brc
