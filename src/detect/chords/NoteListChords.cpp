/*
 * Groups a beat-based note list into chord records in three independent ways: by nearly equal
 * starts, by low root notes, and by overlap with a run's first note. Each works on a copy sorted
 * by start, which lets it scan forward or search by beat. Each then collects members with times
 * relative to the chord's start and hands them to one shared builder that orders them by pitch.
 * The root is either the low note itself or is worked out from the finished pitch list.
 */
#include "detect/chords/NoteListChords.h"

#include "detect/DetectedChord.h"
#include "detect/chords/NoteCleanup.h"

#include <algorithm>

namespace brc
{
namespace
{
struct Member
{
    int noteNumber;
    int velocity;
    double start; ///< relative to the chord's reference start
    double end;   ///< relative for the fuzzy and root groupings, absolute while an overlap group is built
};

DetectionNotes sortedCopy (const DetectionNotes& notes)
{
    auto copy = notes;
    sortByStartBeat (copy);
    return copy;
}

// Sorting before the arrays are filled keeps them parallel: entry k of the starts, velocities and
// ends belongs to the k-th pitch in the text. Repeated pitches are all kept, in the order they
// were collected.
ChordInfo makeRecord (std::vector<Member> members, double startBeat, double endBeat)
{
    std::stable_sort (members.begin(), members.end(), [] (const Member& a, const Member& b) { return a.noteNumber < b.noteNumber; });
    ChordInfo info;
    juce::StringArray parts;
    for (const auto& m : members)
    {
        parts.add (juce::String (m.noteNumber));
        info.noteStarts.add (m.start);
        info.velocities.add (m.velocity);
        info.noteEnds.add (m.end);
    }
    info.pitchList = parts.joinIntoString (", ");
    info.startBeat = startBeat;
    info.endBeat = endBeat;
    return info;
}

std::optional<int> rootOrLowest (const ChordInfo& info)
{
    const auto pitches = parsePitchList (info.pitchList);
    if (auto root = detectChordRootPitch (pitches))
        return root;
    // makeRecord wrote the pitches in ascending order, so the first one is the lowest. An empty
    // list gives no root.
    return pitches.isEmpty() ? std::nullopt : std::optional<int> (pitches.getFirst());
}
} // namespace

juce::Array<ChordInfo> NoteListChords::extractChordsFuzzy (const DetectionNotes& notes, float tolerance)
{
    // A higher tolerance widens the start window and lowers both length limits. At t = 0 they are
    // 0.05, 0.25 and 0.5 beats; at t = 1 they are 0.25, 0.05 and 0.05.
    const double t = tolerance;
    const double window = 0.2 * t + 0.05;
    const double minLength = 0.2 * (1.0 - t) + 0.05;
    const double minDuration = 0.45 * (1.0 - t) + 0.05;

    const auto sorted = sortedCopy (notes);
    juce::Array<ChordInfo> chords;

    size_t i = 0;
    while (i < sorted.size())
    {
        // The index moves past the anchor at once, so every branch below makes progress. A note
        // too short to anchor a group is simply passed over.
        const auto& anchor = sorted[i++];
        if (anchor.lengthInBeats < minLength)
            continue;

        const double o = anchor.startBeat;
        std::vector<const DetectionNote*> group { &anchor };
        // The window is measured from the anchor and does not slide with later members. Short
        // notes inside it are consumed without joining the group.
        while (i < sorted.size() && sorted[i].startBeat - o < window)
        {
            if (sorted[i].lengthInBeats >= minLength)
                group.push_back (&sorted[i]);
            ++i;
        }
        // The notes of a rejected group are not tried again; the next anchor is the first note
        // after the window.
        if (group.size() < 3)
            continue;

        double u = group.front()->startBeat, v = group.front()->endBeat();
        for (const auto* n : group)
        {
            u = std::min (u, n->startBeat);
            v = std::max (v, n->endBeat());
        }
        if (v - u < minDuration)
            continue;

        std::vector<Member> members;
        for (const auto* n : group)
            members.push_back ({ n->noteNumber, n->velocity, n->startBeat - o, n->endBeat() - o });
        auto info = makeRecord (std::move (members), u, v);
        info.rootPitch = rootOrLowest (info);
        chords.add (std::move (info));
    }
    return chords;
}

RootNoteExtractionResult NoteListChords::extractChordsByRootNotes (const DetectionNotes& notes)
{
    RootNoteExtractionResult result;
    const auto sorted = sortedCopy (notes);

    std::vector<const DetectionNote*> roots;
    for (const auto& n : sorted)
        if (n.noteNumber <= 24)
            roots.push_back (&n);

    for (size_t j = 1; j < roots.size(); ++j)
    {
        const auto* previous = roots[j - 1];
        const auto* root = roots[j];
        // Checking neighbours is enough: if each root ends by the start of the next, no two can
        // overlap. Touching is allowed, so a root from 0 to 4 may be followed by one at 4. Two
        // roots of positive length on the same beat count as an overlap.
        if (previous->endBeat() > root->startBeat)
        {
            result.errorMessage = "Chord detection halted at root note #" + juce::String (static_cast<int> (j + 1))
                                  + " due to an overlap.\n\n" + "Details: Root note (pitch " + juce::String (previous->noteNumber)
                                  + ") ends at beat " + juce::String (previous->endBeat()) + ", but the next root note (pitch "
                                  + juce::String (root->noteNumber) + ") starts earlier at beat " + juce::String (root->startBeat);
            // Returns before any chord is built, so an error always comes with an empty chord
            // list.
            return result;
        }
    }

    // The notes are sorted by start, so a root's members are one run of them, found by search:
    // looking through every note for every root took minutes for a file of 100,000 notes.
    for (const auto* root : roots)
    {
        std::vector<Member> members;
        auto first = std::lower_bound (sorted.begin(), sorted.end(), root->startBeat,
                                       [] (const DetectionNote& n, double beat) { return n.startBeat < beat; });
        // Membership goes by start alone, from the root's start up to but not including its end. A
        // note struck earlier and still sounding is left out, and one starting exactly at the end
        // belongs to the next root.
        for (auto it = first; it != sorted.end() && it->startBeat < root->endBeat(); ++it)
            if (it->noteNumber > 24)
                members.push_back ({ it->noteNumber, it->velocity, it->startBeat - root->startBeat, it->endBeat() - root->startBeat });
        if (members.empty())
            continue;
        // The chord lasts as long as its root, even if a member rings longer. The root goes into
        // rootPitch but not into the pitch list.
        auto info = makeRecord (std::move (members), root->startBeat, root->endBeat());
        info.rootPitch = root->noteNumber;
        result.chords.add (std::move (info));
    }
    return result;
}

juce::Array<ChordInfo> NoteListChords::extractChordsByOverlap (const DetectionNotes& notes)
{
    const auto sorted = sortedCopy (notes);
    juce::Array<ChordInfo> chords;

    size_t i = 0;
    while (i < sorted.size())
    {
        const auto& opening = sorted[i];
        const double s = opening.startBeat;
        // The limit stays at the first note's end and is not extended by later members. With notes
        // 0 to 4, 3 to 8 and 5 to 6, the first two form a chord from 0 to 8, and the third opens
        // its own run because 5 is not below 4.
        const double limit = opening.startBeat + opening.lengthInBeats;
        double end = limit;

        std::vector<Member> members;
        size_t next = i;
        while (next < sorted.size() && sorted[next].startBeat < limit)
        {
            const auto& n = sorted[next];
            members.push_back ({ n.noteNumber, n.velocity, n.startBeat - s, n.endBeat() - s });
            end = std::max (end, n.endBeat());
            ++next;
        }
        // This happens when the opening note has no positive length, since not even its own start
        // lies before the limit. Stepping over it prevents an endless loop.
        if (members.empty())
        {
            ++i;
            continue;
        }
        // There is no least size here, so a single note also becomes a record.
        auto info = makeRecord (std::move (members), s, end);
        info.rootPitch = rootOrLowest (info);
        chords.add (std::move (info));
        i = next;
    }
    return chords;
}
} // namespace brc
