#pragma once

#include "library/instruments/Instrument.h"

namespace brc
{
/**
    Reads a DecentSampler preset (XML, ".dspreset") into an instrument whose tree has the form of
    mapping.xml: "INSTRUMENT" (name = the file's name without extension, a new uuid, tags
    "Imported" / "Default") holding a copy of the preset's "groups" element with every element
    type in upper case; the root's other children are not read.

    Each sample element (type "sample" in any letter case) with a "path": the mapping attributes
    (rootNote, loNote, hiNote, loVel, hiVel, loopEnabled, loopStart, loopEnd, loopMode, start,
    end) that it does not give itself are taken from its group, then from "groups", as the
    preset format inherits them; "pathFromJson" is the source file (the path, either slash,
    relative to the preset's folder, else found by name up to three levels below it; empty when
    it names no audio file this build reads: absolute paths, drive letters, "~" and URLs are
    refused); "path" becomes "Samples/" and the source's file name, made unique among the
    instrument's samples; start, end, loopStart and loopEnd given in frames (any of a pair above
    1) become fractions of the file's length (a sample without loop points gets the file's WAV
    "smpl" loop, if any).

    Null when the file is not XML this build accepts, its root is not "DecentSampler" (any
    letter case), or it holds more than maxSfzRegions sample elements; error, when given, then
    says so.
    Any thread; allocates; reads the file system.
*/
Instrument::Ptr convertDecentSamplerPreset (const juce::File& presetFile, juce::UndoManager* undoManager,
                                            juce::String* error = nullptr);
} // namespace brc
