#pragma once

#include <string>
#include <vector>

namespace brc::theory
{
/** One scored chord symbol: weight 1 for a chord in root position, 0.5 for an inversion (written
    as a slash chord over the first note), both times the caller's base weight. */
struct ChordCandidate
{
    double weight = 0.0;
    std::string name;
};

/** The chord symbols that spell exactly the pitch classes of the given note names, best first:
    root-position chords (whose root is the first valid note) before inversions, and otherwise
    in the order they were found. Texts that are no note names are dropped; octaves and
    doublings do not matter; the spelling of the names follows the input ("Eb" gives "EbM").
    Empty when nothing matches. Any thread; allocates. */
std::vector<std::string> detectChordNames (const std::vector<std::string>& noteNames);

/** Every chord type on every one of the twelve roots whose pitch classes equal those given, in
    discovery order (by root pitch class, then dictionary order). The first pitch class is the
    reference bass. Empty for an empty list. Any thread; allocates. */
std::vector<ChordCandidate> scoreChordCandidates (const std::vector<std::string>& pitchClasses, double baseWeight);
} // namespace brc::theory
