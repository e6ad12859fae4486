#include "theory/TheoryChordDetection.h"

#include "theory/TheoryChordTypes.h"
#include "theory/TheoryNote.h"
#include "theory/TheoryPitchClassSet.h"

#include <algorithm>
#include <array>

namespace brc::theory
{
namespace
{
// Scores parsed notes; each note is parsed once, so a call reaches the note cache only once per
// note and never the pitch-class-set cache (the rotations are computed directly).
std::vector<ChordCandidate> scoreNotes (const std::vector<TheoryNote>& notes, double baseWeight)
{
    std::vector<ChordCandidate> candidates;

    if (notes.empty())
        return candidates;

    const auto& tonic = notes.front().pitchClassName;
    const int tonicChroma = notes.front().chroma;

    // The first spelling given for each pitch class names the chords on it.
    std::array<const std::string*, 12> nameOfChroma {};
    std::string chroma (12, '0');

    for (const auto& note : notes)
    {
        if (note.isEmpty)
            continue;

        const auto pitchClass = static_cast<std::size_t> (note.chroma);
        chroma[pitchClass] = '1';

        if (nameOfChroma[pitchClass] == nullptr)
            nameOfChroma[pitchClass] = &note.pitchClassName;
    }

    // Rotation i is the set seen from pitch class i; comparing set numbers compares chromas.
    const auto rotations = chromaRotations (chroma);
    const auto& chordTypes = chordTypeDictionary().chordTypes;

    for (std::size_t i = 0; i < rotations.size(); ++i)
    {
        const int rotationNumber = chromaToNumber (rotations[i]);

        if (rotationNumber < 2048)
            continue; // pitch class i is not among the notes, and every chord type starts on its root

        for (const auto& type : chordTypes)
        {
            if (type.set.setNum != rotationNumber || type.symbols.empty())
                continue;

            std::string name = *nameOfChroma[i] + type.symbols.front();

            if (static_cast<int> (i) == tonicChroma)
                candidates.push_back ({ baseWeight, std::move (name) });
            else
                candidates.push_back ({ 0.5 * baseWeight, std::move (name) + "/" + tonic });
        }
    }

    return candidates;
}
} // namespace

std::vector<std::string> detectChordNames (const std::vector<std::string>& noteNames)
{
    std::vector<TheoryNote> notes;
    notes.reserve (noteNames.size());

    for (const auto& text : noteNames)
    {
        auto note = parseNote (text);

        if (! note.pitchClassName.empty())
            notes.push_back (std::move (note));
    }

    if (notes.empty())
        return {};

    auto candidates = scoreNotes (notes, 1.0);

    std::stable_sort (candidates.begin(), candidates.end(), [] (const ChordCandidate& a, const ChordCandidate& b) {
        return a.weight > b.weight;
    });

    std::vector<std::string> names;

    for (auto& candidate : candidates)
        if (candidate.weight > 0.0)
            names.push_back (std::move (candidate.name));

    return names;
}

std::vector<ChordCandidate> scoreChordCandidates (const std::vector<std::string>& pitchClasses, double baseWeight)
{
    std::vector<TheoryNote> notes;
    notes.reserve (pitchClasses.size());

    for (const auto& text : pitchClasses)
        notes.push_back (parseNote (text));

    // The first text stays the reference bass even when it is no note name.
    if (! notes.empty() && notes.front().isEmpty)
        notes.front().pitchClassName = pitchClasses.front();

    return scoreNotes (notes, baseWeight);
}
} // namespace brc::theory
