#pragma once

// The factory content as a user gets it: the build's content folder (rendered instruments,
// samples and previews) and a data folder into which the installer put everything on its first
// pass. Shared by the factory tests of one process.

#include "core/PluginProcessor.h"
#include "library/factory/FactoryContent.h"
#include "library/factory/FactoryInstaller.h"
#include "library/factory/FactoryRendering.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvelle::factorytest
{
/** The build's factory content folder (the content step's output). */
juce::File buildContentFolder();

/** Points ORVELLE_CONTENT_DIR at the build's content folder and installs the factory content
    into the process's data folder, once per process. The result of that first pass. */
const brc::factory::FactoryInstaller::Result& installedContent();

/** The data folder file of a factory preset. */
juce::File presetFile (const brc::factory::PresetRecipe& recipe);

/** Levels and shape of a rendered sound: third-octave band levels of its held part (0.15 s
    to 1 s) and its level over four quarter seconds, in dB relative to its own mean, so that loudness alone
    does not count. */
struct Fingerprint
{
    std::vector<double> bands;
    std::vector<double> envelope;
};

Fingerprint fingerprintOf (const juce::AudioBuffer<float>& audio, double sampleRate);

/** Root mean square difference of two fingerprints, in dB. */
double distance (const Fingerprint& a, const Fingerprint& b);

/** The same chord for every preset, with the chord step switched off so that the notes
    themselves sound: C2 under C4, E4 and G4, held for 0.8 s and heard to 1 s. */
std::vector<brc::factory::OfflineNote> testChord();
constexpr double testChordSeconds = 1.0;

/** RMS and peak of a buffer over [from, to) seconds, both channels. */
double rmsOf (const juce::AudioBuffer<float>& audio, double from, double to, double sampleRate = 48000.0);
double peakOf (const juce::AudioBuffer<float>& audio);
bool allFinite (const juce::AudioBuffer<float>& audio);
} // namespace orvelle::factorytest
