#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brc::theory
{
/** Chord symbol (byte-exact) to its interval stacks. The first interval of a stack is the bottom
    tone's distance from the tonic; the later ones place the other tones above the same tonic. */
using VoicingDictionary = std::map<std::string, std::vector<std::string>, std::less<>>;

/** A voicing: note names with octave, lowest first. */
using Voicing = std::vector<std::string>;

/** The program's voicing dictionary (16 entries), built on first use and never changed.
    Any thread. */
const VoicingDictionary& defaultVoicingDictionary();

/** The stacks of a chord-type text: its own entry; else the entry of the first symbol of its
    chord type that has one ("maj7" finds "^7", "dim" finds "o"); else, for the empty type, the
    stacks of "M"; else nothing. Any thread; allocates. */
std::optional<std::vector<std::string>> lookupVoicingStacks (std::string_view type, const VoicingDictionary& dictionary);

/** Every voicing of a chord symbol whose bottom note is at or above the range's first note and
    whose top note is at or below the range's last note, grouped by stack in dictionary order
    and within a stack from the lowest start upwards. A bass after "/" is ignored. Empty for a
    symbol without tonic, a type without stacks, or a range whose last note has no MIDI number.
    Message thread or worker threads; allocates. */
std::vector<Voicing> searchVoicings (std::string_view symbol, const std::vector<std::string>& range,
                                     const VoicingDictionary& dictionary = defaultVoicingDictionary());
} // namespace brc::theory
