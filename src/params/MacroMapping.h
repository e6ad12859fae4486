#pragma once

#include "core/Object.h"
#include "params/AudioParam.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/**
    One macro mapping: ties one macro ("macroA" or "macroB") to one target parameter with a
    range. Its state is a "MACROMAPPING" child of the preset's "MACROMAPPINGS" tree:

        "mapping_source_macro_id"      the driving macro's parameter id
        "mapping_target_parameter_id"  the driven parameter's id
        "mapping_range_start"          target value (normalised) at the macro's start
        "mapping_range_end"            target value (normalised) at the macro's end
        "mapping_inverse_range"        true: the macro runs from the range end to the start

    The five cached values follow the tree and write without an undo manager. The resolved
    target is the parameter that had the target id when the mapping list last resolved it; it
    is null when no parameter has the id, and a mapping without a target drives nothing.

    Objects are made and given up by brc::MacroManager::MacroMappingList as the children come and
    go. Thread: message thread.
*/
class MacroMapping : public Object
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MacroMapping>;

    /** Binds the cached values to the tree; the target starts unresolved. */
    explicit MacroMapping (const juce::ValueTree& mappingTree);
    ~MacroMapping() override;

    /** True for a tree of type "MACROMAPPING". Any thread. */
    bool isSuitableType (const juce::ValueTree& tree) const override;

    /** Drops one reference, deleting the mapping when none is left. */
    void release() override;

    /** Stores the parameter found for the current target id (null when none has it). */
    void setTarget (AudioParam* parameter) noexcept;

    /** The resolved target, or null. No reference is added: parameters live with the processor. */
    AudioParam* getTarget() const noexcept { return target; }

    /** True while the resolved target still belongs to the current target id; false once the
        "mapping_target_parameter_id" property was changed after the last resolution. */
    bool isTargetCurrent() const;

    /** The normalised target value for the macro at `macroValue` (0 to 1): start + (end - start)
        * value, or end + (start - end) * value when the range is inverted. Not clamped. */
    float getTargetValueFor (float macroValue) const;

    juce::ValueTree state;
    juce::CachedValue<juce::String> sourceMacroId;
    juce::CachedValue<juce::String> targetParameterId;
    juce::CachedValue<float> rangeStart;
    juce::CachedValue<float> rangeEnd;
    juce::CachedValue<bool> inverseRange;

private:
    AudioParam* target = nullptr;
    juce::String resolvedTargetId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroMapping)
};
} // namespace brc
