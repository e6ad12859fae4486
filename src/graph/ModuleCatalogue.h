#pragma once

#include "graph/ModuleInfo.h"

namespace brc
{
/** Number of module instances in the catalogue; valid indexes are 0 to numCatalogueModules - 1. */
inline constexpr int numCatalogueModules = 826;

/** The catalogue record of the module instance at `index` (0 to 825), in the order in which the
    graph is built: "Modulation0" (0-3), the voice groups "Voice0" to "Voice32" (22 each from 4),
    "InsertFx0" and "InsertFx1" (34 each from 730) and "MasterFx0" (798-825).

    Any other index, negative ones included, gives the default record. Every call builds a new
    record that belongs to the caller; the catalogue keeps no state.

    Thread: any, also concurrently. Allocates (the texts of the record); never blocks.
*/
ModuleInfo getModuleInfo (int index);

namespace catalogue
{
    inline constexpr int firstVoiceIndex = 4;         ///< first index of "Voice0"
    inline constexpr int modulesPerVoice = 22;        ///< modules of one voice group
    inline constexpr int numVoiceGroups = 33;         ///< "Voice0" to "Voice32"
    inline constexpr int firstInsertIndex = 730;      ///< first index of "InsertFx0"
    inline constexpr int modulesPerInsertChain = 34;  ///< modules of one insert group
    inline constexpr int firstMasterIndex = 798;      ///< first index of "MasterFx0"
    inline constexpr int modulesInMasterChain = 28;   ///< modules of "MasterFx0"
    inline constexpr int numSlots = 3;                ///< effect slots per chain
} // namespace catalogue
} // namespace brc
