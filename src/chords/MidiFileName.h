#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brc
{
/** What a MIDI file's name says about its content. */
struct MidiFileNameInfo
{
    std::optional<int> tempo; ///< beats per minute, 30 ... 300
    std::optional<int> mode;  ///< 1 Major, 2 Minor, 3 Ionian ... 9 Locrian, 10 Melodic Minor, 11 Harmonic Minor
    std::optional<int> key;   ///< pitch class, 0 = C
};

/** Reads tempo ("120bpm", "120 bpm"), key and mode ("C minor", "Am", "Db-Major", "F# dorian")
    from a file name (with its extension, folders are dropped). Words count only as whole words.
    Never fails: what the name does not say stays empty. Any thread; allocates. */
MidiFileNameInfo parseMidiFileName (const juce::String& fileName);
} // namespace brc
