#pragma once

// Fixtures of the instrument editor's tests: small SFZ and DecentSampler sources with real WAV
// samples, an editor suite whose instrument library starts empty, and a scripted chooser.

#include "EditorTestSupport.h"
#include "library/instruments/InstrumentManager.h"
#include "ui/sampler/InstrumentImportActions.h"

#include <deque>

namespace orvelle::samplerui
{
/** A mono 16-bit WAV of a short 440 Hz sine. */
juce::File writeTone (const juce::File& file, int frames = 4410);

juce::File writeText (const juce::File& file, const juce::String& text);

/** "<name>.sfz" in the folder with one region playing "tone.wav" (written beside it). */
juce::File writeSfz (const juce::File& folder, const juce::String& fileName);

/** "Kit.sfz" in the folder: one group of three one-second tones ("low.wav", "mid.wav",
    "high.wav", written beside it) in the key zones 0-40, 41-80 and 81-127, rooted at 20, 60 and
    100; `midOpcodes` adds to the middle zone's region (e.g. " lovel=0 hivel=90"). */
juce::File writeKit (const juce::File& folder, const juce::String& midOpcodes = {});

/** Starts loading the instruments the manager lists under the name, as a pick in the browser
    does; the caller waits for the manager to be idle. */
void startLoading (brc::InstrumentManager& manager, const juce::String& name);

/** "<name>" (a .dspreset) in the folder with one sample "tone.wav" (written beside it). */
juce::File writeDsPreset (const juce::File& folder, const juce::String& fileName);

/** A chooser that answers from a queue and records what it was asked. */
struct ScriptedChooser
{
    std::deque<juce::File> answers;
    std::vector<brc::InstrumentImportActions::ChooserRequest> requests;

    brc::InstrumentImportActions::Chooser make();
};

/** An editor suite over layer A whose instruments folder is emptied before each test. */
class InstrumentSuite : public orvelle::edtest::EditorSuite
{
protected:
    void SetUp() override;
    void TearDown() override;

    brc::InstrumentManager& manager();
    juce::File instrumentsFolder() const;

    /** A fresh folder for sources outside the data folder. */
    juce::File sources;

    /** The title and text of the editor's message dialog when it is on the stack, else empty. */
    juce::String shownMessage();

    /** Names of the instruments the manager lists, sorted. */
    juce::StringArray instrumentNames();

    /** Loads "Solo" (one tone sample on notes 48..59, every velocity, root 54) into layer A, plays
        layer A alone through an open filter with every effect slot bypassed, and prepares the
        processor at 44.1 kHz in blocks of 256 to render offline. */
    void loadSoloInstrumentAlone();

    /** Plays layer A alone through an open filter with every effect slot bypassed, and prepares
        the processor at 44.1 kHz in blocks of 256 to render offline. */
    void playLayerAAlone();

    /** The RMS of the first 0.2 s of a held note through the processor, after every voice has
        gone quiet. */
    float loudness (int note, int velocity);
};
} // namespace orvelle::samplerui
