/*
 * Estimates the key of a set of notes and thins a chord list to one entry per name. detectKey sums
 * note lengths per pitch class, then compares that histogram, turned to each of the 12 tonics,
 * with the major and the minor profile. The winner is a mode (0 major, 1 minor) and a tonic pitch
 * class, the pair that keyName turns into text.
 */
#include "detect/chords/KeyDetection.h"

#include "detect/MidiListNotes.h"

#include <cmath>
#include <numeric>

namespace brc
{
namespace
{
const char* const majorNames[12] { "C Major", "Db Major", "D Major", "Eb Major", "E Major", "F Major",
                                   "Gb Major", "G Major", "Ab Major", "A Major", "Bb Major", "B Major" };
const char* const minorNames[12] { "C Minor", "Db Minor", "D Minor", "Eb Minor", "E Minor", "F Minor",
                                   "Gb Minor", "G Minor", "Ab Minor", "A Minor", "Bb Minor", "B Minor" };
} // namespace

const KeyDetection::Profile& KeyDetection::majorProfile()
{
    static const Profile p { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
    return p;
}

const KeyDetection::Profile& KeyDetection::minorProfile()
{
    static const Profile p { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
    return p;
}

juce::String KeyDetection::keyName (int mode, int tonic)
{
    // Also catches the {-1, -1} of a detection without a result, which would index outside the
    // tables.
    if (tonic < 0 || tonic > 11 || (mode != 0 && mode != 1))
        return "Unknown";
    return mode == 0 ? majorNames[tonic] : minorNames[tonic];
}

KeyDetection::Profile KeyDetection::rotatePitchClassProfile (const Profile& profile, int t)
{
    Profile out {};
    // With t = 7 the weight of G lands at index 0, where the profiles hold their tonic. The double
    // modulo keeps the index in 0 to 11 for a negative t.
    for (int i = 0; i < 12; ++i)
        out[static_cast<size_t> (i)] = profile[static_cast<size_t> ((((t + i) % 12) + 12) % 12)];
    return out;
}

double KeyDetection::pearsonCorrelation (const Profile& a, const Profile& b, double meanA, double meanB)
{
    double num = 0.0, sa = 0.0, sb = 0.0;
    for (size_t i = 0; i < 12; ++i)
    {
        const double da = a[i] - meanA, db = b[i] - meanB;
        num += da * db;
        sa += da * da;
        sb += db * db;
    }
    // A histogram without notes makes this 0 / 0, which is NaN; detectKey relies on NaN failing
    // its comparison.
    return num / std::sqrt (sa * sb);
}

DetectedKey KeyDetection::detectKey (const DetectionNotes& notes)
{
    Profile h {};
    for (const auto& n : notes)
        h[static_cast<size_t> (((n.noteNumber % 12) + 12) % 12)] += n.lengthInBeats;
    const double hMean = std::accumulate (h.begin(), h.end(), 0.0) / 12.0;

    // Below the least possible correlation of -1, so the first real value wins.
    double best = -2.0;
    DetectedKey key;
    for (int k = 0; k < 24; ++k)
    {
        const auto& profile = k < 12 ? majorProfile() : minorProfile();
        const double profileMean = std::accumulate (profile.begin(), profile.end(), 0.0) / 12.0;
        const int t = k % 12;
        // Rotation only reorders the histogram, so hMean holds for every tonic. k = 19 means the
        // minor profile with t = 7, G Minor.
        const double r = pearsonCorrelation (profile, rotatePitchClassProfile (h, t), profileMean, hMean);
        if (r > best)
        {
            best = r;
            key = { k < 12 ? 0 : 1, t };
        }
    }
    return key;
}

DetectedKey KeyDetection::detectKey (const MidiList& notes)
{
    return detectKey (MidiListNotes::notesOf (notes));
}

juce::Array<Chord> KeyDetection::getUniqueChords (const juce::Array<Chord>& chords)
{
    juce::Logger::writeToLog ("=== getUniqueChords START ===");
    juce::Logger::writeToLog ("Input chords: " + juce::String (chords.size()));

    juce::Array<Chord> result;
    juce::StringArray seen;
    for (const auto& chord : chords)
    {
        // Only the name counts: a later chord with the same name is dropped even if its notes or
        // times differ.
        if (seen.contains (chord.name, false))
        {
            juce::Logger::writeToLog ("  Skipped duplicate: " + chord.name);
            continue;
        }
        result.add (chord);
        seen.add (chord.name);
        juce::Logger::writeToLog ("  Added unique: " + chord.name);
    }

    juce::Logger::writeToLog ("Unique chords: " + juce::String (result.size()));
    juce::Logger::writeToLog ("=== getUniqueChords END ===");
    return result;
}
} // namespace brc
