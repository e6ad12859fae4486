#pragma once

#include "core/CachedValues.h"
#include "core/Object.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace brc
{
/** The kinds of transformer ("tc_type"). */
enum class TransformerType : int
{
    strum = 0,
    arpeggiator = 1,
    playlist = 2,
    reverse = 3,
    keyRamp = 4
};

/** Where the playlist transformer takes its timing from ("tc_groove_mode"). */
enum class GrooveMode : int
{
    recorded = 0, ///< each chord's own note timing
    cycle = 1,    ///< the grooves in turn, one per key press
    fixed = 2,    ///< the selected groove
    random = 3    ///< a random groove
};

/** Direction of the arpeggiator ("tc_arp_direction"). */
enum class ArpDirection : int
{
    up = 1,
    down = 2,
    upDown = 3,
    downUp = 4,
    random = 5
};

/**
    The settings of one black-key transformer, a view over a "TRANSFORMER_CONFIG" node. Every
    property is bound without creating it (a missing one reads as its default).

    Threads: the numeric values are atomic caches that the audio thread reads at any time; the
    message thread refreshes them when the tree changes. The two texts (groove uuid and palette
    path) are message-thread only. The black-key pitch and the groove cursor are run-time values,
    not stored.
*/
class TransformerConfig : public Object
{
public:
    /** Binds every property of the node; "tc_selected_palette_relative_path" with the undo
        manager (may be null), the others without. Message thread. */
    TransformerConfig (const juce::ValueTree& state, juce::UndoManager* undoManager);
    ~TransformerConfig() override = default;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override { releaseReference(); }

    TransformerType getType() const noexcept { return static_cast<TransformerType> (type.get()); }

    /** The middle-octave black key that switches this transformer, -1 until assigned. Any
        thread. */
    int getBlackKeyPitch() const noexcept { return blackKeyPitch.load(); }
    void setBlackKeyPitch (int pitch) noexcept { blackKeyPitch.store (pitch); }

    juce::ValueTree state;

    template <typename T>
    using Cached = CachedValueReadOnly<AtomicWrapper<T>>;

    Cached<int> type;                                ///< "tc_type", 0
    Cached<int> velocityLow;                         ///< "tc_velocity_low", 64
    Cached<int> velocityHigh;                        ///< "tc_velocity_high", 127
    juce::CachedValue<juce::String> selectedGrooveUuid;       ///< "tc_selected_groove_uuid"
    juce::CachedValue<juce::String> selectedPaletteRelativePath; ///< "tc_selected_palette_relative_path"
    Cached<int> grooveMode;                          ///< "tc_groove_mode", 0
    Cached<float> grooveTimeMultiplier;              ///< "tc_groove_time_multiplier", 1
    Cached<int> grooveTimeMultiplierModSource;
    Cached<float> grooveTimeMultiplierModAmount;
    Cached<int> arpDirection;                        ///< "tc_arp_direction", 1
    Cached<float> arpNoteDuration;                   ///< "tc_arp_note_duration", 0.25 of a whole note
    Cached<int> arpOctaveCycles;                     ///< "tc_arp_octave_cycles", 1
    Cached<float> arpGateFactor;                     ///< "tc_arp_gate_factor", 1
    Cached<int> arpNoteDurationModSource;
    Cached<float> arpNoteDurationModAmount;
    Cached<int> arpGateFactorModSource;
    Cached<float> arpGateFactorModAmount;
    Cached<int> arpOctaveStart;                      ///< "tc_arp_octave_start", 0
    Cached<int> arpOctaveLength;                     ///< "tc_arp_octave_length", 1
    Cached<float> strumTime;                         ///< "tc_strum_time", 0.6 beats
    Cached<int> strumTimeModSource;
    Cached<float> strumTimeModAmount;
    Cached<float> strumRandomness;                   ///< "tc_strum_randomness", 0.3
    Cached<int> strumRandomnessModSource;
    Cached<float> strumRandomnessModAmount;
    Cached<float> strumTilt;                         ///< "tc_strum_tilt", 0
    Cached<int> strumTiltModSource;
    Cached<float> strumTiltModAmount;
    Cached<int> strumArticulation;                   ///< "tc_strum_articulation", 0
    Cached<int> strumVoicing;                        ///< "tc_strum_voicing", 0
    Cached<int> strumVoicingModSource;
    Cached<float> strumVoicingModAmount;
    Cached<int> grooveVoicing;                       ///< "tc_groove_voicing", 0
    Cached<int> grooveVoicingModSource;
    Cached<float> grooveVoicingModAmount;
    Cached<int> grooveTranspose;                     ///< "tc_groove_transpose", 0
    Cached<int> grooveTransposeModSource;
    Cached<float> grooveTransposeModAmount;
    Cached<int> rampTimeModSource;                   ///< "tc_mr_ramp_time_mod_source", 0 (key ramp)
    Cached<float> rampTimeModAmount;                 ///< "tc_mr_ramp_time_mod_amount", 1 (key ramp)

    /** The playlist renderer's position in its groove (run time). */
    std::atomic<juce::int64> grooveCursor { 0 };

private:
    std::atomic<int> blackKeyPitch { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransformerConfig)
};
} // namespace brc
