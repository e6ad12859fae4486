#pragma once

// fst declares the speaker arrangement with a flexible array of speakers, while JUCE's VST2 host
// code sizes it as the classic layout with eight speakers inline and writes past the end of the
// smaller block. The fst type keeps its name with a suffix, and the arrangement is declared here
// in the classic layout; the leading members, and so the binary interface, are the same.
#define VstSpeakerArrangement VstSpeakerArrangement_fst
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
