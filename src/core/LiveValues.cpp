/*
 * Keeps one fixed, read-only table that turns a live meter's name into its index.
 */
#include "core/LiveValues.h"

namespace brc
{
const std::map<juce::String, int>& liveValueNames()
{
    // Iteration follows the names, not the indices: the entry ending in 0B (6) comes before 1A
    // (5).
    static const std::map<juce::String, int> names {
        { "InsertFx_InsertFx0_OutNode1_rmsOut0", 0 },
        { "InsertFx_InsertFx0_OutNode1_rmsOut1", 1 },
        { "InsertFx_InsertFx1_OutNode1_rmsOut0", 2 },
        { "InsertFx_InsertFx1_OutNode1_rmsOut1", 3 },
        { "MasterFx_MasterFx0_Crossfader1_rmsOut0A", 4 },
        { "MasterFx_MasterFx0_Crossfader1_rmsOut1A", 5 },
        { "MasterFx_MasterFx0_Crossfader1_rmsOut0B", 6 },
        { "MasterFx_MasterFx0_Crossfader1_rmsOut1B", 7 },
    };

    return names;
}
} // namespace brc
