#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
class Engine;

/** "Maj", "Min", "Ion", "Dor", "Phr", "Lyd", "Mix", "Aeo", "Loc", "Mel", "Har" for the scale
    modes 1..11; the empty text for any other number. Any thread. */
juce::String scaleModeShortName (int mode);

/** What saving the session key into the current palette's file came to: the title and text of
    the message box the caller shows. */
struct SessionKeySaveResult
{
    bool saved = false;
    juce::String title;
    juce::String text;
};

/**
    Gives the current palette the session key and scale (kept in memory whatever follows) and
    writes the palette back to the file it is linked to.

    The link ("chord_palette_file_path") may come from a preset, a pack or a host state, so it is
    outside input: it is used only when it resolves to a file inside the "Chords" folder (a
    relative path without "..", or an absolute path inside that folder); any other link is
    refused as "The chords file path is not available." and nothing is written.

    Message thread; writes a file.
*/
SessionKeySaveResult saveSessionKeyToChords (Engine& engine);
} // namespace brc
