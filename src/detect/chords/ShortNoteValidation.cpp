#include "detect/chords/ShortNoteValidation.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <map>

namespace brc
{
namespace
{
constexpr std::array<int, 5> overtoneIntervals { 12, 19, 24, 28, 31 };
constexpr int lowestHarmonicPitch = 36;
constexpr int highestHarmonicPitch = 90;

void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}
} // namespace

void validateShortNotes (NoteCluster& cluster, double a, double b)
{
    std::vector<int> longPitches;
    for (const auto* n : cluster.longNotes)
        longPitches.push_back (n->pitch);

    log ("    validateShortNotes: " + juce::String (static_cast<int> (cluster.shortNotes.size())) + " short notes, "
         + juce::String (static_cast<int> (longPitches.size())) + " long note pitches");

    std::map<int, std::vector<const NoteEvent*>> groups;
    for (const auto* n : cluster.shortNotes)
        groups[n->pitch].push_back (n);
    log ("    Grouped into " + juce::String (static_cast<int> (groups.size())) + " unique pitches");

    for (const auto& [p, notes] : groups)
    {
        log ("      Pitch " + juce::String (p) + " (" + juce::MidiMessage::getMidiNoteName (p, true, true, 4) + "): "
             + juce::String (static_cast<int> (notes.size())) + " note(s)");

        if (p < lowestHarmonicPitch || p > highestHarmonicPitch)
        {
            log ("        REJECTED: outside harmonic range [" + juce::String (lowestHarmonicPitch) + "-"
                 + juce::String (highestHarmonicPitch) + "]");
            continue;
        }

        if (notes.size() == 1)
        {
            const auto* n = notes.front();
            const double duration = n->endTime - n->startTime;
            log ("        Single note: duration=" + juce::String (duration, 3) + "s" + ", amp=" + juce::String (n->amplitude, 2));

            bool rejected = false;
            for (auto f : longPitches)
            {
                if (p > f && std::find (overtoneIntervals.begin(), overtoneIntervals.end(), p - f) != overtoneIntervals.end())
                {
                    log ("        REJECTED: harmonic of pitch " + juce::String (f));
                    rejected = true;
                    break;
                }
            }
            if (rejected)
                continue;
            if (n->amplitude < a)
            {
                log ("        REJECTED: amplitude " + juce::String (n->amplitude, 2) + " < threshold " + juce::String (a));
                continue;
            }
            if (duration < b)
            {
                log ("        REJECTED: duration " + juce::String (duration, 3) + "s < min " + juce::String (b) + "s");
                continue;
            }
            for (auto f : longPitches)
            {
                if (((f % 12) + 12) % 12 == ((p % 12) + 12) % 12)
                {
                    log ("        REJECTED: pitch class duplicate of long note " + juce::String (f));
                    rejected = true;
                    break;
                }
            }
            if (rejected)
                continue;

            cluster.validatedShortNotes.push_back (n);
            log ("        ACCEPTED: passed all checks");
            continue;
        }

        log ("        Multiple notes detected (" + juce::String (static_cast<int> (notes.size())) + ") - checking durations only...");
        bool allPassed = true;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const auto* n = notes[i];
            const double duration = n->endTime - n->startTime;
            log ("          Note " + juce::String (static_cast<int> (i)) + ": duration=" + juce::String (duration, 3) + "s"
                 + ", amp=" + juce::String (n->amplitude, 2) + ", start=" + juce::String (n->startTime, 3) + "s");
            if (duration < b)
            {
                log ("            FAILED duration check (< " + juce::String (b) + "s)");
                allPassed = false;
            }
        }
        if (! allPassed)
        {
            log ("        REJECTED: not all notes passed duration check");
            continue;
        }
        const NoteEvent* loudest = notes.front();
        for (const auto* n : notes)
            if (n->amplitude > loudest->amplitude)
                loudest = n;
        cluster.validatedShortNotes.push_back (loudest);
        log ("        ACCEPTED: repeated notes (skipped harmonic check), keeping loudest (amp=" + juce::String (loudest->amplitude, 2) + ")");
    }

    log ("    validateShortNotes complete: " + juce::String (static_cast<int> (cluster.validatedShortNotes.size())) + " validated");
}
} // namespace brc
