#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brc
{
class PropertyStorage;
}

/**
    What the standalone host needs of the instrument inside the processor it plays: the
    application settings store of the processor's engine, and the road by which the computer
    keyboard's notes reach the engine (its user-interface event queue, taken by the audio
    thread at the next block).

    Every function accepts any processor pointer, null included: a processor that is not the
    program's own, or whose engine is not built (yet), gives null / false.

    Thread: message thread. No function waits except queueComputerKeyboardNote, which holds the
    engine's event lock while it adds one event.
*/
struct StandaloneEngineAccess
{
    /** The engine's application settings store, or null. */
    static brc::PropertyStorage* getPropertyStorage (juce::AudioProcessor* processor);

    /** True when notes can be played: the processor is ours and its engine and chord manager
        exist. */
    static bool canPlayNotes (juce::AudioProcessor* processor);

    /** Queues a computer-keyboard note on the engine: a note-on (kind 22, velocity 88) or a
        note-off (kind 23, velocity 0) with channel byte 16 at sample position 0. False when
        canPlayNotes is false, in which case nothing is queued. */
    static bool queueComputerKeyboardNote (juce::AudioProcessor* processor, int noteNumber, bool isNoteOn);

    /** The octave of the chord palette (application setting "chordPaletteOctave", held to
        0..6), default 3 when there is no store or no value. */
    static int getChordPaletteOctave (juce::AudioProcessor* processor);

    static constexpr int noteOnKind = 22;
    static constexpr int noteOffKind = 23;
    static constexpr int noteOnVelocity = 88;
    static constexpr int defaultChordPaletteOctave = 3;
};
