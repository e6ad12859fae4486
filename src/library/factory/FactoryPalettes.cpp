/*
 * Holds the factory chord palettes as recipes of chord symbols and turns each into a palette tree.
 * readChord() reduces a symbol to pitch classes; voiceChords() places them as one bass and several
 * upper voices, choosing each chord by its distance from the one before; notesWithRhythm() spreads
 * the result over a four-beat bar; buildPaletteTree() hands the notes to a temporary ChordPalette
 * that fills the tree. A symbol that cannot be read keeps its place as an empty chord through
 * these steps.
 */
#include "library/factory/FactoryPalettes.h"

#include "chords/ChordPalette.h"
#include "core/Identifiers.h"
#include "chords/PaletteFiles.h"
#include "chords/ScaleModeNames.h"
#include "library/factory/FactoryContent.h"
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryNote.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brc::factory
{
namespace
{
constexpr int C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, Gb = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11;

// The upper voices stay in this range, the bass in the one below it.
constexpr int upperLowest = 55, upperHighest = 83, upperCentre = 67;
// Seventeen semitones, so each pitch class fits at least once and C to E twice. The highest bass,
// 52, lies below the lowest upper voice, 55, which keeps a voiced chord in ascending order.
constexpr int bassLowest = 36, bassHighest = 52, bassCentre = 45;

PaletteRecipe palette (const juce::String& name, const juce::String& style, int key, bool minor, float tempo,
                       const char* chords, Rhythm rhythm)
{
    // Symbols are split at every space, so a double space would add an empty symbol and shift the
    // chords after it.
    return { name, style, key, minor, tempo, juce::StringArray::fromTokens (chords, " ", ""), rhythm };
}

// The octave only completes the note name; the remainder drops it again. Adding 12 before the
// second remainder keeps a negative number within 0 to 11. An unreadable name gives -1.
int pitchClassOf (const std::string& name)
{
    if (const auto midi = theory::noteNameToMidi (name + "4"))
        return ((*midi % 12) + 12) % 12;

    return -1;
}

/** Every placement of the tones in the upper range, lowest first, at most an octave and a
    sixth wide. */
std::vector<std::vector<int>> placements (const std::vector<int>& tones)
{
    // One empty partial, so that the first tone has something to extend. The tones must not be
    // empty: the filter below reads front() and back().
    std::vector<std::vector<int>> result { {} };

    for (const int pc : tones)
    {
        // Each partial is extended by each octave of the tone. The start is the lowest note from
        // 55 up with that pitch class: for C, (0 - 55) % 12 is -7, plus 12 gives 5, so 60, then
        // 72. A C major triad gives 2 x 2 x 3 = 12 combinations.
        std::vector<std::vector<int>> next;

        for (const auto& partial : result)
            for (int midi = upperLowest + ((pc - upperLowest) % 12 + 12) % 12; midi <= upperHighest; midi += 12)
            {
                auto extended = partial;
                extended.push_back (midi);
                next.push_back (std::move (extended));
            }

        result = std::move (next);
    }

    std::vector<std::vector<int>> wellSpread;

    for (auto& voicing : result)
    {
        std::sort (voicing.begin(), voicing.end());

        // With distinct tones something always passes: their lowest places all lie within 55 to
        // 66, at most 11 semitones apart.
        if (std::adjacent_find (voicing.begin(), voicing.end()) == voicing.end() && voicing.back() - voicing.front() <= 21)
            wellSpread.push_back (voicing);
    }

    return wellSpread;
}

double movement (const std::vector<int>& from, const std::vector<int>& to)
{
    double total = 0.0;

    // Both voicings are sorted, so voices are paired by rank: {60, 64, 67} to {60, 65, 69} costs 0
    // + 1 + 2 = 3.
    if (from.size() == to.size())
    {
        for (size_t i = 0; i < to.size(); ++i)
            total += std::abs (to[i] - from[i]);

        return total;
    }

    // Different counts: each new voice moves from the nearest old one.
    for (const int note : to)
    {
        // An old voice that is nearest to no new one costs nothing. The old chord must not be
        // empty, or the largest int is added for each note; voiceChords() checks that first.
        int nearest = std::numeric_limits<int>::max();

        for (const int old : from)
            nearest = std::min (nearest, std::abs (note - old));

        total += nearest;
    }

    return total;
}

// Lower is better. For {59, 60, 64, 67} the mean is 62.5, which costs 0.15 x 4.5 = 0.675, and the
// semitone from 59 to 60 adds 3. The voicing must be sorted and not empty.
double colourCost (const std::vector<int>& voicing)
{
    double mean = 0.0;

    for (const int n : voicing)
        mean += n;

    mean /= (double) voicing.size();
    double cost = 0.15 * std::abs (mean - upperCentre);

    // Seconds low in the voicing sound muddy; a second at the top is colour.
    for (size_t i = 0; i + 1 < voicing.size(); ++i)
        if (voicing[i + 1] - voicing[i] <= 2 && voicing[i] < 62)
            cost += 3.0;

    return cost;
}
} // namespace

// Built on the first call and kept for the life of the program, so the pointers from
// findPaletteRecipe() stay valid. Names serve as lookup keys and styles pick the folder, so both
// must be spelled exactly.
const std::vector<PaletteRecipe>& paletteRecipes()
{
    // Seven chords each, one per white key of the palette; written as a producer would type them.
    static const std::vector<PaletteRecipe> recipes {
        // Pop
        palette ("Pop Anthem", "Pop", C, false, 118, "C G/B Am F Dm7 Gsus4 G", Rhythm::stabs),
        palette ("Heartland", "Pop", G, false, 96, "G D/F# Em C Am7 Dsus4 D", Rhythm::halfBars),
        palette ("Midnight Pop", "Pop", A, true, 104, "Am F C G Dm Esus4 E", Rhythm::pulse),
        palette ("Sunday Drive", "Pop", D, false, 90, "D A/C# Bm G Em7 A7 Gmaj7", Rhythm::brokenUp),
        // Jazz
        palette ("Blue Room", "Jazz", F, false, 92, "Gm9 C13 Fmaj9 Dm7 Gm7 C7b9 F6/9", Rhythm::held),
        palette ("Autumn Minor", "Jazz", G, true, 100, "Am7b5 D7b9 Gm9 Cm7 F7 Bbmaj7 Ebmaj7", Rhythm::held),
        palette ("Late Set", "Jazz", Bb, false, 84, "Bbmaj7 G7 Cm7 F7 Dm7 Gm7 Ebmaj7", Rhythm::halfBars),
        // Neo-soul
        palette ("Neo-Soul Drift", "Neo-Soul", Eb, false, 82, "Fm9 Bb13 Ebmaj9 Cm9 Abmaj7 G7#9 Gm7", Rhythm::brokenUp),
        palette ("Velvet Hour", "Neo-Soul", D, true, 76, "Dm9 G13 Cmaj9 Am7 Bbmaj7 A7b9 Dm7", Rhythm::held),
        palette ("Slow Jam", "Neo-Soul", Ab, false, 70, "Abmaj9 Fm9 Dbmaj7 Eb13 Cm7 Bbm9 Db/Eb", Rhythm::pulse),
        // Gospel
        palette ("Sunday Choir", "Gospel", C, false, 72, "C C7/E F F#dim7 C/G A7 Dm7", Rhythm::gospel),
        palette ("Amen Walk", "Gospel", Ab, false, 68, "Ab Fm7 Db Dbm6 Ab/Eb Eb7 Cm7", Rhythm::held),
        palette ("Praise Break", "Gospel", F, true, 110, "Fm9 Bbm9 Eb13 Abmaj7 Db9 C7#9 Fm", Rhythm::gospel),
        // Cinematic
        palette ("Horizon", "Cinematic", D, true, 70, "Dm Bb F C Gm A Dm/F", Rhythm::held),
        palette ("Dark Matter", "Cinematic", C, true, 64, "Cm Ab Eb Bb Fm G Abmaj7", Rhythm::held),
        palette ("Wide Open", "Cinematic", E, false, 80, "E B/D# C#m A F#m7 Badd9 Asus2", Rhythm::brokenUp),
        // Lo-fi
        palette ("Tape Rain", "Lo-Fi", F, false, 78, "Fmaj7 Em7 Am7 Dm9 Gm7 C9 Bbmaj7", Rhythm::halfBars),
        palette ("Cloudy Study", "Lo-Fi", C, true, 74, "Cm9 Fm9 Bb7 Ebmaj7 Abmaj7 Dm7b5 G7", Rhythm::stabs),
        palette ("Bedroom Tapes", "Lo-Fi", A, true, 80, "Am9 Dm9 G13 Cmaj7 Fmaj7 Bm7b5 E7", Rhythm::halfBars),
        // EDM
        palette ("Festival Lift", "EDM", F, true, 126, "Fm Db Ab Eb Bbm Csus4 C", Rhythm::pulse),
        palette ("Neon Skyline", "EDM", A, true, 124, "Am F C G Em Dm Esus4", Rhythm::pulse),
        palette ("Euphoria", "EDM", B, false, 128, "B F# G#m E C#m7 D#m F#sus4", Rhythm::halfBars),
    };

    return recipes;
}

const PaletteRecipe* findPaletteRecipe (const juce::String& name)
{
    for (const auto& recipe : paletteRecipes())
        if (recipe.name == name)
            return &recipe;

    return nullptr;
}

namespace
{
/** The chord's own tones in root position (root first) and the pitch class of its bass. */
struct ChordTones
{
    std::vector<int> tones;
    int bass = -1;
};

ChordTones readChord (const juce::String& symbol)
{
    const auto tokens = theory::tokenizeChordSymbol (symbol.toStdString());

    if (tokens.tonic.empty())
        return {};

    const auto chord = theory::buildChord (tokens.type, tokens.tonic);

    if (chord.set.empty || chord.notes.empty())
        return {};

    ChordTones result;

    for (const auto& name : chord.notes)
    {
        const int pc = pitchClassOf (name);

        // One unreadable note rejects the whole chord instead of voicing it incomplete.
        if (pc < 0)
            return {};

        if (std::find (result.tones.begin(), result.tones.end(), pc) == result.tones.end())
            result.tones.push_back (pc);
    }

    // The bass need not be a chord tone: Db/Eb gives bass 3 beside the tones 1, 5 and 8.
    result.bass = tokens.bass.empty() ? result.tones.front() : pitchClassOf (tokens.bass);
    return result.bass >= 0 ? result : ChordTones {};
}

void removeTone (std::vector<int>& tones, int pc)
{
    tones.erase (std::remove (tones.begin(), tones.end(), pc), tones.end());
}
} // namespace

// The bass is moved to the front and not repeated: G/B gives 11, 7, 2.
std::vector<int> chordPitchClasses (const juce::String& symbol)
{
    const auto chord = readChord (symbol);

    if (chord.tones.empty())
        return {};

    std::vector<int> result { chord.bass };

    for (const int pc : chord.tones)
        if (pc != chord.bass)
            result.push_back (pc);

    return result;
}

std::vector<VoicedChord> voiceChords (const juce::StringArray& symbols)
{
    std::vector<VoicedChord> result;
    std::vector<int> previousUpper;
    int previousBass = bassCentre;

    for (const auto& symbol : symbols)
    {
        VoicedChord voiced { symbol, {} };
        const auto chord = readChord (symbol);

        if (chord.tones.empty())
        {
            // The previous voices and bass are left alone, so the next chord leads on from the
            // last readable one.
            result.push_back (voiced);
            continue;
        }

        // The bass: the nearest place of its pitch class to the last bass.
        int bass = bassLowest + ((chord.bass - bassLowest) % 12 + 12) % 12;

        // Only a strictly nearer octave replaces the lower one. A first C starts at 36, 9 from the
        // centre 45, and moves to 48, 3 away; on a tie the lower note stays.
        for (int candidate = bass; candidate <= bassHighest; candidate += 12)
            if (std::abs (candidate - previousBass) < std::abs (bass - previousBass))
                bass = candidate;

        // The upper voices: where the bass sounds the root, chords of four or more tones leave
        // it out above; five or more also leave out the fifth, and the eleventh over a major
        // third. A slash bass that is a chord tone is not doubled when enough tones remain.
        const int root = chord.tones.front();
        auto upper = chord.tones;

        if (upper.size() >= 4 && chord.bass == root)
            removeTone (upper, root);

        // The count is taken after each removal: five tones over their own root are four by now
        // and keep the fifth, six are five and lose it.
        if (upper.size() >= 5)
            removeTone (upper, (root + 7) % 12);

        if (upper.size() >= 5 && std::find (upper.begin(), upper.end(), (root + 4) % 12) != upper.end())
            removeTone (upper, (root + 5) % 12);

        // At least three upper voices remain. C7/E goes from C E G Bb to C G Bb, while the triad
        // of G/B keeps its B above the bass.
        if (chord.bass != root && upper.size() > 3)
            removeTone (upper, chord.bass);

        std::vector<int> best;
        double bestCost = std::numeric_limits<double>::max();

        // The first chord has nothing to move from, so a narrow spread is favoured instead. For C,
        // {64, 67, 72} costs 0.1 + 0.2 x 8 = 1.7 and beats {60, 64, 67} at 0.5 + 1.4 = 1.9.
        for (const auto& candidate : placements (upper))
        {
            const double cost = colourCost (candidate)
                                + (previousUpper.empty() ? 0.2 * (candidate.back() - candidate.front())
                                                         : movement (previousUpper, candidate));

            if (cost < bestCost)
            {
                bestCost = cost;
                best = candidate;
            }
        }

        voiced.notes.push_back (bass);
        voiced.notes.insert (voiced.notes.end(), best.begin(), best.end());
        previousUpper = best;
        previousBass = bass;
        result.push_back (voiced);
    }

    return result;
}

juce::Array<ChordNote> notesWithRhythm (const VoicedChord& chord, Rhythm rhythm)
{
    juce::Array<ChordNote> notes;

    if (chord.notes.empty())
        return notes;

    const int bass = chord.notes.front();
    const std::vector<int> upper (chord.notes.begin() + 1, chord.notes.end());

    auto hit = [&] (double start, double length, int velocity, bool withBass)
    {
        if (withBass)
            notes.add (ChordNote { bass, velocity, start, length, true });

        for (const int n : upper)
            notes.add (ChordNote { n, velocity, start, length, false });
    };

    // Starts and lengths are in beats. There is no default, so a Rhythm added to the enum without
    // a case here gives no notes.
    switch (rhythm)
    {
        case Rhythm::held:
            hit (0.0, 4.0, 100, true);
            break;

        case Rhythm::stabs:
            notes.add (ChordNote { bass, 100, 0.0, 4.0, true });
            hit (0.0, 1.25, 104, false);
            hit (1.5, 1.0, 92, false);
            hit (3.0, 0.9, 96, false);
            break;

        case Rhythm::pulse:
            for (int beat = 0; beat < 4; ++beat)
                notes.add (ChordNote { bass, 104, (double) beat, 0.9, beat == 0 });

            for (int eighth = 0; eighth < 8; ++eighth)
                hit (0.5 * eighth, 0.4, eighth % 2 == 0 ? 96 : 84, false);
            break;

        case Rhythm::brokenUp:
            // Each voice starts a quarter of a beat later and is shortened by the same amount, so
            // all end at beat 4: the fourth starts at 0.75 and lasts 3.25.
            for (size_t i = 0; i < chord.notes.size(); ++i)
                notes.add (ChordNote { chord.notes[i], 96, 0.25 * (double) i, 4.0 - 0.25 * (double) i, i == 0 });
            break;

        case Rhythm::gospel:
            notes.add (ChordNote { bass, 104, 0.0, 1.5, true });
            notes.add (ChordNote { bass, 98, 2.5, 1.5, false });
            hit (0.0, 0.7, 104, false);
            hit (0.75, 0.5, 88, false);
            hit (1.5, 1.0, 98, false);
            hit (2.5, 0.5, 90, false);
            hit (3.0, 1.0, 100, false);
            break;

        case Rhythm::halfBars:
            hit (0.0, 1.9, 100, true);
            hit (2.0, 1.9, 92, true);
            break;
    }

    return notes;
}

juce::ValueTree buildPaletteTree (ChordStyleLoader& styles, const PaletteRecipe& recipe)
{
    // A palette of its own over a fresh tree: the chord items write their notes and voicings
    // into it as they do for a palette the user edits, and no instance's palette is touched.
    juce::ValueTree tree (ids::CHORD_PALETTE_LIST);
    {
        // A ValueTree is a shared handle, so what the palette writes remains in the tree after the
        // palette goes out of scope at the end of this block.
        ChordPalette palette (nullptr, styles, tree);
        palette.setPaletteKey (recipe.keyPitchClass);
        palette.setMode (scaleModeFromName (recipe.minor ? "Minor" : "Major"));

        for (const auto& voiced : voiceChords (recipe.chords))
            palette.createChordItem (voiced.name, notesWithRhythm (voiced, recipe.rhythm), recipe.tempo);
    }

    tree.setProperty (ids::chord_palette_name, recipe.name, nullptr);
    return tree;
}

juce::String paletteFolder (const PaletteRecipe& recipe)
{
    // Palette folders are named like the packs, so the palette picker shows each pack's picture.
    if (recipe.style == "Pop" || recipe.style == "EDM")
        return starterPackTitle;

    if (recipe.style == "Jazz" || recipe.style == "Neo-Soul" || recipe.style == "Gospel")
        return studioPackTitle;

    // Cinematic and Lo-Fi come here, and so does any style not named above.
    return texturesPackTitle;
}

juce::String paletteRelativePath (const PaletteRecipe& recipe)
{
    return paletteFolder (recipe) + "/" + makeSafeFileName (recipe.name) + ".palette";
}
} // namespace brc::factory
