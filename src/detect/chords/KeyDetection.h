// Key detection by the Krumhansl-Kessler profiles, and the unique chords of a run.

#pragma once

#include "chords/MidiList.h"
#include "detect/DetectedChord.h"
#include "detect/DetectionTypes.h"

#include <array>

namespace brc
{
/**
    The finishing steps of a detection run. Functions of their arguments.
    Thread: any (the extractor's worker thread, or the message thread for the MIDI import).
*/
struct KeyDetection
{
    using Profile = std::array<double, 12>;

    /** The probe-tone ratings of the scale degrees 0 to 11 above the tonic. */
    static const Profile& majorProfile();
    static const Profile& minorProfile();

    /** "C Major" ... "B Major" and "C Minor" ... "B Minor" by tonic pitch class (flat spelling). */
    static juce::String keyName (int mode, int tonic);

    /** The key whose profile correlates best with the duration-weighted pitch-class histogram;
        ties keep the earlier key (majors first, lower tonics first). No key {-1, -1} when the
        histogram has no variance (no notes, or equal weight on every class). */
    static DetectedKey detectKey (const DetectionNotes& notes);
    static DetectedKey detectKey (const MidiList& notes);

    /** profile[(t + i) mod 12] at index i. */
    static Profile rotatePitchClassProfile (const Profile& profile, int t);

    /** Pearson correlation of two 12-value profiles with the given means (double precision). */
    static double pearsonCorrelation (const Profile& a, const Profile& b, double meanA, double meanB);

    /** The first chord of each distinct name (exact, case-sensitive), in order. Logs. Allocates. */
    static juce::Array<Chord> getUniqueChords (const juce::Array<Chord>& chords);
};
} // namespace brc
