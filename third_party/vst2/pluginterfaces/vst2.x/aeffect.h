#pragma once

// Two fst types are shorter than the classic layout that hosts allocate and that JUCE's VST2 code
// assumes: the speaker arrangement (a flexible array where the classic one holds eight speakers
// inline) and the pin properties (no reserved tail, so the wrapper's nine-byte short label runs
// past the end of a host's block). Both fst types keep their names with a suffix and are declared
// here in the classic layout; the leading members, and so the binary interface, are the same.
#define VstSpeakerArrangement VstSpeakerArrangement_fst
#define VstPinProperties VstPinProperties_fst
#include <pluginterfaces/fst/aeffect.h>
#undef VstPinProperties
#undef VstSpeakerArrangement

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char reserved[48];
};

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
