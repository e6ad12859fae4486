/*
 * Holds one mapping's link between tree properties and target parameter, and computes the target
 * value that audioParamChanged applies.
 */
#include "params/MacroMapping.h"

#include "core/Identifiers.h"

namespace brc
{
// `state` is declared before the cached values and so is initialised first, which they need in
// order to bind to it.
MacroMapping::MacroMapping (const juce::ValueTree& mappingTree)
    : state (mappingTree),
      sourceMacroId (state, ids::mapping_source_macro_id, nullptr, {}),
      targetParameterId (state, ids::mapping_target_parameter_id, nullptr, {}),
      rangeStart (state, ids::mapping_range_start, nullptr, 0.0f),
      rangeEnd (state, ids::mapping_range_end, nullptr, 0.0f),
      inverseRange (state, ids::mapping_inverse_range, nullptr, false)
{
}

MacroMapping::~MacroMapping() = default;

bool MacroMapping::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::MACROMAPPING);
}

void MacroMapping::release()
{
    releaseReference();
}

void MacroMapping::setTarget (AudioParam* parameter) noexcept
{
    target = parameter;
    // Remembering the id lets isTargetCurrent notice a later edit of the property.
    resolvedTargetId = targetParameterId.get();
}

bool MacroMapping::isTargetCurrent() const
{
    return resolvedTargetId == targetParameterId.get();
}

// With a range of 0.2 to 0.6 and the macro at 0.25, the result is 0.3, or 0.5 when inverted.
float MacroMapping::getTargetValueFor (float macroValue) const
{
    const auto start = rangeStart.get();
    const auto end = rangeEnd.get();

    if (inverseRange.get())
        return end + (start - end) * macroValue;

    return start + (end - start) * macroValue;
}
} // namespace brc
