/*
 * Re-voices chord progressions by doing arithmetic on semitone numbers. applyStyleToProgression
 * picks a recipe for each chord or a step from one pattern; recipes run through
 * applyRecipeToPitches and steps through applyPatternCode, and both end in the same small pitch
 * operations. These take their vector by value and return the result, so they can be chained and
 * share no mutable state. blockChord then builds a fresh chord from the pitches, which is why a
 * re-voiced chord loses the note velocities, lengths and staggered onsets of its input.
 */
#include "chords/ChordStyle.h"

#include "chords/ScaleModeNames.h"
#include "detect/DetectedChord.h"

#include <algorithm>

namespace brc
{
namespace
{
struct StepName
{
    const char* name;
    VoicingStep step;
};

// The link between the text in style files and the enum. A step without an entry here cannot be
// found by name, so a new VoicingStep needs a row as well.
constexpr StepName stepNames[] = {
    { "rootPosition", VoicingStep::rootPosition },   { "firstInversion", VoicingStep::firstInversion },
    { "secondInversion", VoicingStep::secondInversion }, { "drop2Voicing", VoicingStep::drop2Voicing },
    { "drop3Voicing", VoicingStep::drop3Voicing },   { "spreadVoicing", VoicingStep::spreadVoicing },
    { "closeVoicing", VoicingStep::closeVoicing },   { "octaveUp", VoicingStep::octaveUp },
    { "octaveDown", VoicingStep::octaveDown },       { "add9th", VoicingStep::add9th },
    { "add9thAnd13th", VoicingStep::add9thAnd13th }, { "addFullJazz", VoicingStep::addFullJazz },
    { "addFlat9", VoicingStep::addFlat9 },           { "addSharp9", VoicingStep::addSharp9 },
    { "addSharp11", VoicingStep::addSharp11 },       { "addFlat13", VoicingStep::addFlat13 },
    { "pattern251", VoicingStep::pattern251 },       { "pattern2516", VoicingStep::pattern2516 },
    { "pattern1625", VoicingStep::pattern1625 },     { "pattern145", VoicingStep::pattern145 },
    { "pattern6251", VoicingStep::pattern6251 },     { "wide", VoicingStep::wide },
    { "wide9", VoicingStep::wide9 },
};

// The C++ remainder takes the sign of the dividend, so -3 % 12 is -3; this gives 9 instead. The
// divisor must be above zero, which callers ensure by checking for empty lists first.
int positiveModulo (long long value, long long divisor)
{
    const auto r = value % divisor;
    return static_cast<int> (r < 0 ? r + divisor : r);
}

std::vector<int> sorted (std::vector<int> pitches)
{
    std::sort (pitches.begin(), pitches.end());
    return pitches;
}

// A tone below the highest note moves up by whole octaves to the first value above it.
int raiseAbove (int value, int highest)
{
    // With value 71 and highest 79, (79 - 71 - 1) / 12 + 1 is 1, giving 83. A value exactly some
    // octaves below would land on highest itself (62 against 74 gives 74), so callers first rule
    // out that its pitch class is present.
    if (value < highest)
        value += 12 * ((highest - value - 1) / 12 + 1);

    return value;
}

std::vector<int> toVector (const juce::Array<int>& notes)
{
    return std::vector<int> (notes.begin(), notes.end());
}

juce::Array<int> toArray (const std::vector<int>& notes)
{
    juce::Array<int> result;

    for (const int n : notes)
        result.add (n);

    return result;
}

// A chord of these notes at one onset, four beats long, velocity 100.
Chord blockChord (const std::vector<int>& notes, const juce::String& name, double start, double onset)
{
    Chord result;
    result.notes = toArray (notes);
    result.name = name;
    result.startBeat = start;
    result.endBeat = start + 4.0;

    // The three per-note arrays run parallel to notes, so each note needs one entry in every one
    // of them.
    for (size_t i = 0; i < notes.size(); ++i)
    {
        result.noteStarts.add (onset);
        result.velocities.add (100);
        result.noteLengths.add (4.0);
    }

    return result;
}

// The case numbers are the values of pattern251 to pattern6251 in VoicingStep, so reordering that
// enum breaks this switch. The entries are semitones above the key, not scale step numbers: 2, 7,
// 0 is the second, fifth and first degree. A null result is how applyPatternCode tells that a code
// is no progression. The vectors are static, so the returned pointer stays valid.
const std::vector<int>* degreesOfProgression (int code)
{
    static const std::vector<int> p251 { 2, 7, 0 }, p2516 { 2, 7, 0, 9 }, p1625 { 0, 9, 2, 7 }, p145 { 0, 5, 7 },
        p6251 { 9, 2, 7, 0 };

    switch (code)
    {
        case 17: return &p251;
        case 18: return &p2516;
        case 19: return &p1625;
        case 20: return &p145;
        case 21: return &p6251;
        default: return nullptr;
    }
}
} // namespace

std::optional<VoicingStep> voicingStepFromName (const juce::String& name)
{
    for (const auto& entry : stepNames)
        if (name == entry.name)
            return entry.step;

    return std::nullopt;
}

// Compares member by member; a field added to the recipe has to be added here too, or recipes
// differing only in it count as equal.
bool ChordStyleRecipe::operator== (const ChordStyleRecipe& o) const
{
    return inversion == o.inversion && useClose == o.useClose && useSpread == o.useSpread && useDrop2 == o.useDrop2
           && useDrop3 == o.useDrop3 && ensureSeventh == o.ensureSeventh && add9 == o.add9 && add13 == o.add13
           && addFullJazz == o.addFullJazz && addFlat9 == o.addFlat9 && addSharp9 == o.addSharp9
           && addSharp11 == o.addSharp11 && addFlat13 == o.addFlat13 && octaveShift == o.octaveShift;
}

namespace styleops
{
// Works from the order of the list, not from the lowest note: 60, 64, 67 with k = 1 gives 64, 67,
// 72, but 67, 60, 64 raises the 67. Recipes sort beforehand, while voiceByCode passes the chord's
// own order. A k beyond the note count stops after each note has moved once, so the whole chord is
// one octave up.
std::vector<int> raiseFirst (std::vector<int> pitches, int k)
{
    const int n = static_cast<int> (pitches.size());

    if (n < 2)
        return pitches;

    for (int i = 0; i < std::min (k, n); ++i)
    {
        const int first = pitches.front();
        pitches.erase (pitches.begin());
        pitches.push_back (first + 12);
    }

    return sorted (std::move (pitches));
}

std::vector<int> close (std::vector<int> pitches)
{
    pitches = sorted (std::move (pitches));

    if (pitches.size() < 2)
        return pitches;

    const int lowest = pitches.front();

    // 60, 67, 76 becomes 60, 67, 64 and needs the sort below. An octave doubling of the lowest
    // note folds onto it, and both copies remain.
    for (auto& p : pitches)
        p = lowest + positiveModulo (p - lowest, 12);

    return sorted (std::move (pitches));
}

std::vector<int> spread (std::vector<int> pitches)
{
    pitches = sorted (std::move (pitches));

    if (pitches.size() < 2)
        return pitches;

    // The integer division gives offsets 0, 0, 12, 12, 24 and so on, so 60, 64, 67, 71 becomes 60,
    // 64, 79, 83. The offsets do not fall as j rises, which keeps the list sorted without another
    // sort.
    for (size_t j = 1; j < pitches.size(); ++j)
        pitches[j] += 12 * static_cast<int> (j / 2);

    return pitches;
}

namespace
{
std::vector<int> dropFromTop (std::vector<int> pitches, size_t position)
{
    pitches = sorted (std::move (pitches));

    // Needing more notes than position keeps index at 1 or higher, so the lowest note is not the
    // one dropped. For 60, 64, 67, 71, position 2 turns 67 into 55 and position 3 turns 64 into
    // 52.
    if (pitches.size() <= position)
        return pitches;

    const auto index = pitches.size() - position;
    pitches[index] -= 12;
    return sorted (std::move (pitches));
}
} // namespace

std::vector<int> drop2 (std::vector<int> pitches)
{
    return dropFromTop (std::move (pitches), 2);
}

std::vector<int> drop3 (std::vector<int> pitches)
{
    return dropFromTop (std::move (pitches), 3);
}

std::vector<int> addSeventh (std::vector<int> pitches)
{
    pitches = sorted (std::move (pitches));

    if (pitches.empty())
        return pitches;

    const int lowest = pitches.front();
    bool minorThird = false;

    // Intervals count from the lowest note, not from the chord's root. The inversion 64, 67, 72
    // therefore shows a minor third (64 to 67) and gets 64 + 10 = 74 on top.
    for (const int p : pitches)
    {
        const int interval = positiveModulo (p - lowest, 12);

        if (interval == 10 || interval == 11)
            return pitches;

        minorThird = minorThird || interval == 3;
    }

    pitches.push_back (raiseAbove (lowest + (minorThird ? 10 : 11), pitches.back()));
    return pitches;
}

std::vector<int> addTone (std::vector<int> pitches, int t)
{
    pitches = sorted (std::move (pitches));

    if (pitches.empty())
        return pitches;

    const int target = pitches.front() + 12 + t;

    // The pitch class counts in whatever octave it sounds, so a ninth is not added to a chord that
    // already has the second. For 60, 64, 67 and t = 2 the target is 74, already above the top
    // note.
    for (const int p : pitches)
        if (positiveModulo (p, 12) == positiveModulo (target, 12))
            return pitches;

    pitches.push_back (raiseAbove (target, pitches.back()));
    return pitches;
}

std::vector<int> shiftNotesByOctaves (std::vector<int> pitches, int octaves)
{
    for (auto& p : pitches)
        p += 12 * octaves;

    return pitches;
}

// The order of the steps shapes the result. Inversion, close or spread and the drops come first
// because the added tones are measured from the lowest note these leave behind: with one
// inversion, 60, 64, 67 becomes 64, 67, 72 and its seventh is 74, not 71. The octave shift comes
// last and moves the added tones along with the rest.
std::vector<int> applyRecipeToPitches (const std::vector<int>& pitches, const ChordStyleRecipe& recipe)
{
    if (pitches.empty())
        return pitches;

    const int lowest = *std::min_element (pitches.begin(), pitches.end());
    const bool wide = std::any_of (pitches.begin(), pitches.end(), [lowest] (int p) { return p - lowest >= 14; });

    // Chords this large or wide count as already voiced. They come back in their input order,
    // since this exit precedes the first sort.
    if (pitches.size() >= 5 || wide)
        return recipe.octaveShift != 0 ? shiftNotesByOctaves (pitches, recipe.octaveShift) : pitches;

    auto p = sorted (pitches);

    if (recipe.inversion > 0 && p.size() >= 2)
        p = raiseFirst (std::move (p), recipe.inversion);

    if (recipe.useClose)
        p = close (std::move (p));
    else if (recipe.useSpread)
        p = spread (std::move (p));

    // Both drops may be set; the second then works on the result of the first: 60, 64, 67, 71
    // becomes 55, 60, 64, 71 and then 48, 55, 64, 71.
    if (recipe.useDrop2)
        p = drop2 (std::move (p));
    if (recipe.useDrop3)
        p = drop3 (std::move (p));

    p = sorted (std::move (p));

    if (recipe.ensureSeventh)
        p = addSeventh (std::move (p));

    // On 60, 64, 67 this stacks 71, 74 and 81. The addSeventh call changes nothing when
    // ensureSeventh has already put a seventh in.
    if (recipe.addFullJazz)
    {
        p = addSeventh (std::move (p));
        p = addTone (std::move (p), 2);
        p = addTone (std::move (p), 9);
    }
    else
    {
        if (recipe.add9)
            p = addTone (std::move (p), 2);
        if (recipe.add13)
            p = addTone (std::move (p), 9);
    }

    // Each tone goes above the current top, so its octave depends on what was added before: after
    // a thirteenth at 81, the flat ninth over 60 rises from 73 to 85.
    if (recipe.addFlat9)
        p = addTone (std::move (p), 1);
    if (recipe.addSharp9)
        p = addTone (std::move (p), 3);
    if (recipe.addSharp11)
        p = addTone (std::move (p), 6);
    if (recipe.addFlat13)
        p = addTone (std::move (p), 8);

    if (recipe.octaveShift != 0)
        p = shiftNotesByOctaves (std::move (p), recipe.octaveShift);

    return sorted (std::move (p));
}

Chord applyRecipe (const Chord& chord, const ChordStyleRecipe& recipe)
{
    if (chord.notes.isEmpty())
        return chord;

    const double x = chord.noteStarts.isEmpty() ? chord.startBeat : chord.noteStarts.getFirst();
    return blockChord (applyRecipeToPitches (toVector (chord.notes), recipe), chord.getDisplayName(), x, x);
}

// Unlike applyRecipeToPitches, this has no exemption for large or wide chords. The enum's
// underlying type is int, so casting an unknown code is well defined and ends in the default case.
std::vector<int> voiceByCode (const std::vector<int>& pitches, int code)
{
    switch (static_cast<VoicingStep> (code))
    {
        case VoicingStep::firstInversion: return raiseFirst (pitches, 1);
        case VoicingStep::secondInversion: return raiseFirst (pitches, 2);
        case VoicingStep::drop2Voicing: return drop2 (pitches);
        case VoicingStep::drop3Voicing: return drop3 (pitches);
        case VoicingStep::spreadVoicing: return spread (pitches);
        case VoicingStep::closeVoicing: return close (pitches);
        case VoicingStep::octaveUp: return shiftNotesByOctaves (pitches, 1);
        case VoicingStep::octaveDown: return shiftNotesByOctaves (pitches, -1);
        case VoicingStep::add9th: return addTone (pitches, 2);
        case VoicingStep::add9thAnd13th: return addTone (addTone (pitches, 2), 9);
        case VoicingStep::addFullJazz: return addTone (addTone (addSeventh (pitches), 2), 9);
        case VoicingStep::addFlat9: return addTone (pitches, 1);
        case VoicingStep::addSharp9: return addTone (pitches, 3);
        case VoicingStep::addSharp11: return addTone (pitches, 6);
        case VoicingStep::addFlat13: return addTone (pitches, 8);
        case VoicingStep::wide9: return addTone (spread (pitches), 14);
        case VoicingStep::rootPosition:
        case VoicingStep::pattern251:
        case VoicingStep::pattern2516:
        case VoicingStep::pattern1625:
        case VoicingStep::pattern145:
        case VoicingStep::pattern6251:
        case VoicingStep::wide:
        default:
            return pitches;
    }
}

juce::Array<Chord> progressionChords (const juce::Array<Chord>& chords, int code)
{
    const auto* degrees = degreesOfProgression (code);

    if (degrees == nullptr || chords.isEmpty() || chords.getFirst().notes.isEmpty())
        return chords;

    // Only the pitch class of the first chord's first listed note sets the key. With 65 the key is
    // 5, and pattern251 gives chords on 67, 60 and 65, because the modulo keeps each base within
    // 60 to 71.
    const int key = positiveModulo (chords.getFirst().notes.getFirst(), 12);
    juce::Array<Chord> result;

    for (size_t p = 0; p < degrees->size(); ++p)
    {
        const int g = (*degrees)[p];
        const int base = 60 + (g + key) % 12;
        std::vector<int> notes;
        juce::String suffix;

        if (g == 0 || g == 5)
        {
            notes = { base, base + 4, base + 7, base + 11 };
            suffix = "maj7";
        }
        else if (g == 2 || g == 9)
        {
            notes = { base, base + 3, base + 7, base + 10 };
            suffix = "m7";
        }
        else
        {
            // With the current degree tables only 7 gets here; another degree added to them would
            // also become a dominant seventh chord unless it gets its own branch.
            notes = { base, base + 4, base + 7, base + 10 };
            suffix = "7";
        }

        const double at = 4.0 * static_cast<double> (p);
        result.add (blockChord (notes, pitchClassName (base) + suffix, at, at));
    }

    return result;
}

juce::Array<Chord> applyPatternCode (const juce::Array<Chord>& chords, int code)
{
    if (chords.isEmpty())
        return chords;

    if (degreesOfProgression (code) != nullptr)
        return progressionChords (chords, code);

    juce::Array<Chord> result;

    for (int i = 0; i < chords.size(); ++i)
    {
        const auto& chord = chords.getReference (i);
        result.add (blockChord (voiceByCode (toVector (chord.notes), code), chord.getDisplayName(), 4.0 * i, 0.0));
    }

    return result;
}

juce::Array<Chord> applyStyleToProgression (const ChordStyle& style, const juce::Array<Chord>& progression,
                                            int variationIndex)
{
    if (progression.isEmpty())
        return progression;

    juce::Array<Chord> result;

    if (style.progressionPatterns.empty())
    {
        for (int i = 0; i < progression.size(); ++i)
        {
            const auto& chord = progression.getReference (i);
            // The family indexes a fixed array of six lists, so it is clamped to stay inside it.
            const int family = juce::jlimit (0, ChordStyle::numFamilies - 1, classifyChordSymbol (chord.getDisplayName()));
            const auto& list = style.recipes[family];
            ChordStyleRecipe recipe;

            if (!list.empty())
                recipe = list[static_cast<size_t> (positiveModulo (static_cast<long long> (variationIndex) * 17 + 31LL * i,
                                                                   static_cast<long long> (list.size())))];

            result.add (applyRecipe (chord, recipe));
        }

        return result;
    }

    const auto& pattern = style.progressionPatterns[static_cast<size_t> (
        positiveModulo (variationIndex, static_cast<long long> (style.progressionPatterns.size())))];

    for (int i = 0; i < progression.size(); ++i)
    {
        // The pattern repeats over the progression: with three steps, chord 3 takes step 0 again.
        // An empty pattern would mean a modulo by zero, hence the rule that a style holds none.
        const int code = static_cast<int> (pattern[static_cast<size_t> (i) % pattern.size()]);
        // Each chord goes in as a list of its own, so a progression step contributes just the
        // first chord of its fixed progression: pattern251 on a chord whose first note is 60 gives
        // 62, 65, 69, 72.
        result.add (applyPatternCode ({ progression.getReference (i) }, code).getFirst());
    }

    return result;
}
} // namespace styleops
} // namespace brc
