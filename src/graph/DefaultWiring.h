#pragma once

#include "graph/CableRouter.h"

namespace brc
{
/** The fixed cables of the instrument, laid once at start-up through a cable router (the
    engine's node manager) with an empty uuid: they carry their source at gain 1, are recorded
    under no connection, are never saved and live as long as the graph.

    Every function runs on the thread that builds the engine, before any audio, and reports
    nothing: a pattern that names no port simply makes no cable.
*/
namespace wiring
{
    /** "<source>-out0" to "<destination>-in0", then "-out1" to "-in1". */
    void connectStereo (CableRouter& router, const juce::String& sourceModuleId, const juce::String& destinationModuleId);

    /** "<source>-out<c>" to "<destination>-in<c>" for c = 0 .. channelCount - 1 (none for 0 or less). */
    void connectChannels (CableRouter& router, const juce::String& sourceModuleId,
                          const juce::String& destinationModuleId, int channelCount);

    /** Wires a chain of slots between a first and a last node: for slot n = 1 .. slotCount the
        previous node feeds every module "<groupId>-<type><n>" of moduleTypes (in list order),
        each of which feeds "<groupId>-SlotNode<n>", which becomes the previous node; the last
        slot node feeds lastNodeId. */
    void wireSlotChain (CableRouter& router, const juce::String& groupId, const juce::String& firstNodeId,
                        const juce::String& lastNodeId, const juce::StringArray& moduleTypes, int slotCount,
                        int channelCount);

    /** The first insert chain ("Bypass" and the insert effect types, 3 slots, 2 channels) and
        its out node into "in0"/"in1" of the master crossfader. */
    void createInsertFx0Connections (CableRouter& router);

    /** The second insert chain and its out node into "in2"/"in3" of the master crossfader. */
    void createInsertFx1Connections (CableRouter& router);

    /** The master chain from the crossfader through "Bypass" and the master effect types
        (3 slots, 4 channels) to the limiter. */
    void createMasterFxConnections (CableRouter& router);

    /** The whole default wiring, in this order: the 25 cables of layer 1 and the 25 of layer 2
        in every voice group, the three effect chains, the four cables of the modulation group,
        and the limiter to the master output module. Called exactly once. */
    void createDefaultConnections (CableRouter& router);

    /** The voices' amplitude envelopes (ADSR1 of every voice for the first insert chain, ADSR4
        for the second) into "noiseADSRIn" of the three Noise modules of each insert chain; each
        of those six inputs sums the envelope of every voice group. Runs right after
        createDefaultConnections. */
    void wireNoiseEnvelopes (CableRouter& router);

    /** Channel offsets in the engine's four-channel work buffer: "VCA1" of every voice group
        writes channels 0 and 1, "VCA2" channels 2 and 3; "InsertFx-InsertFx0-InNode1" reads 0
        and 1, "InsertFx-InsertFx1-InNode1" reads 2 and 3. */
    void setDefaultChannelOffsets (AudioGraph& graph);
} // namespace wiring
} // namespace brc
