/*
 * Checks key detection against answers worked out apart from it, for rotated rating profiles,
 * scales, very small note sets and a list of named chords. A histogram holds one weight per pitch
 * class; it is turned into notes whose lengths are those weights, and the detected mode and tonic
 * are compared with the expected ones. Mode 0 is major and 1 is minor, and the tonic runs from 0
 * for C to 11 for B.
 */
#include "detect/chords/KeyDetection.h"

#include "DetectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brc;
using orvelle::test::detect::CapturingLogger;
using orvelle::test::detect::note;

namespace brc
{
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DetectedKey.
inline void PrintTo (const DetectedKey& k, std::ostream* os)
{
    *os << KeyDetection::keyName (k.mode, k.tonic) << " {" << k.mode << ", " << k.tonic << "}";
}
} // namespace brc

namespace
{
// The published Krumhansl-Kessler probe-tone ratings, typed here independently of the code.
const double kkMajor[12] { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
const double kkMinor[12] { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

/** The best key by a brute-force correlation written for the test (ties to the earlier key). */
DetectedKey referenceKey (const double (&histogram)[12])
{
    DetectedKey best;
    // Correlations lie between -1 and 1, so the first finite one replaces this start value. A NaN
    // fails the > test below and leaves best alone.
    double bestR = -2.0;
    for (int mode = 0; mode < 2; ++mode)
    {
        const double* profile = mode == 0 ? kkMajor : kkMinor;
        for (int tonic = 0; tonic < 12; ++tonic)
        {
            double mp = 0, mh = 0;
            for (int i = 0; i < 12; ++i)
            {
                mp += profile[i] / 12;
                // The rotation puts the tonic at profile index 0: for tonic 9, i = 3 reads pitch
                // class (9 + 3) % 12 = 0.
                mh += histogram[(tonic + i) % 12] / 12;
            }
            double num = 0, dp = 0, dh = 0;
            for (int i = 0; i < 12; ++i)
            {
                const double a = profile[i] - mp, b = histogram[(tonic + i) % 12] - mh;
                num += a * b;
                dp += a * a;
                dh += b * b;
            }
            const double r = num / std::sqrt (dp * dh);
            if (r > bestR)
            {
                bestR = r;
                best = { mode, tonic };
            }
        }
    }
    return best;
}

// Turns weights into note lengths, with starts one beat apart. In octave 4, pitch class 0 becomes
// 12 * 5 + 0 = 60. A weight of zero gives no note but still takes up its beat.
DetectionNotes notesOf (const double (&histogram)[12], int octave = 4)
{
    DetectionNotes notes;
    double start = 0;
    for (int pc = 0; pc < 12; ++pc)
    {
        if (histogram[pc] > 0)
            notes.push_back (note (12 * (octave + 1) + pc, start, histogram[pc]));
        start += 1;
    }
    return notes;
}

Chord named (const juce::String& name)
{
    Chord c;
    c.notes = { 60 };
    c.name = name;
    return c;
}
} // namespace

TEST (KeyDetection, EveryKeyIsFoundFromItsOwnProfile)
{
    for (int mode = 0; mode < 2; ++mode)
    {
        for (int tonic = 0; tonic < 12; ++tonic)
        {
            SCOPED_TRACE (KeyDetection::keyName (mode, tonic));
            double h[12] {};
            for (int i = 0; i < 12; ++i)
                h[(tonic + i) % 12] = (mode == 0 ? kkMajor : kkMinor)[i];
            EXPECT_EQ (KeyDetection::detectKey (notesOf (h, 3)), (DetectedKey { mode, tonic }));
        }
    }
}

TEST (KeyDetection, ScalesAgreeWithAnIndependentCorrelation)
{
    // The 12 major scales and the 12 harmonic minor scales, all notes of equal length; the
    // leading note of harmonic minor tells the minor key from its relative major.
    const int major[] { 0, 2, 4, 5, 7, 9, 11 };
    const int harmonicMinor[] { 0, 2, 3, 5, 7, 8, 11 };
    for (int mode = 0; mode < 2; ++mode)
    {
        for (int tonic = 0; tonic < 12; ++tonic)
        {
            SCOPED_TRACE (KeyDetection::keyName (mode, tonic));
            double h[12] {};
            // For A minor (tonic 9) the steps land on 9, 11, 0, 2, 4, 5 and 8; the 8 in place of 7
            // sets it apart from C major.
            for (auto step : (mode == 0 ? major : harmonicMinor))
                h[(tonic + step) % 12] = 1.0;
            const auto found = KeyDetection::detectKey (notesOf (h));
            EXPECT_EQ (found, referenceKey (h));
            EXPECT_EQ (found, (DetectedKey { mode, tonic }));
        }
    }
}

TEST (KeyDetection, SmallAndDegenerateNoteSets)
{
    EXPECT_EQ (KeyDetection::detectKey (DetectionNotes { note (60, 0, 1), note (64, 0, 1), note (67, 0, 1) }), (DetectedKey { 0, 0 }));
    EXPECT_EQ (KeyDetection::detectKey (DetectionNotes { note (57, 0, 1), note (60, 0, 1), note (64, 0, 1) }), (DetectedKey { 1, 9 }));
    // A lone note is nearly a tie: by the formula in referenceKey it correlates about 0.6845 with
    // its major key and 0.6842 with its minor one, so major wins narrowly.
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (KeyDetection::detectKey (DetectionNotes { note (48 + pc, 0, 3.5) }), (DetectedKey { 0, pc }));

    EXPECT_EQ (KeyDetection::detectKey (DetectionNotes {}), DetectedKey {});
    EXPECT_EQ (KeyDetection::detectKey (DetectionNotes { note (60, 0, 0), note (64, 1, 0) }), DetectedKey {});
    // Twelve equal weights have no spread around their mean, so no correlation is defined and the
    // default key is expected.
    DetectionNotes chromatic;
    for (int pc = 0; pc < 12; ++pc)
        chromatic.push_back (note (60 + pc, pc, 1));
    EXPECT_EQ (KeyDetection::detectKey (chromatic), DetectedKey {});

    EXPECT_EQ (KeyDetection::keyName (0, 1), "Db Major");
    EXPECT_EQ (KeyDetection::keyName (1, 10), "Bb Minor");
    EXPECT_EQ (KeyDetection::keyName (-1, -1), "Unknown");
}

TEST (KeyDetection, UniqueChordsKeepTheFirstOfEachName)
{
    CapturingLogger log;
    juce::Array<Chord> chords;
    // Case counts, so "am" survives beside "Am", and "Unknown" is reduced like any other name:
    // eight chords in, five out.
    for (auto n : { "C", "Am", "C", "F", "Am", "am", "Unknown", "Unknown" })
        chords.add (named (n));

    juce::StringArray names;
    for (const auto& c : KeyDetection::getUniqueChords (chords))
        names.add (c.name);
    EXPECT_EQ (names, juce::StringArray ({ "C", "Am", "F", "am", "Unknown" }));
    EXPECT_TRUE (log.contains ("  Skipped duplicate: Unknown"));
    EXPECT_TRUE (log.contains ("Unique chords: 5"));
    EXPECT_TRUE (KeyDetection::getUniqueChords ({}).isEmpty());
}
