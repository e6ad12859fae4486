#pragma once

// The offline harness of the effect tests: a module made with its real parameters, prepared at
// a rate and block size, fed through its input ports in sub-blocks of at most 64 samples the
// way the graph runs it; signal makers (impulse, sine, noise, silence) and measures (RMS, peak,
// level at a frequency, magnitude spectrum, decay time); allocations counted around the
// processing calls only.

#include "core/EventBuffer.h"
#include "dsp/ModuleFactory.h"
#include "graph/AudioModule.h"
#include "params/ModuleParameterCreators.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace orvelle::fxtest
{
using Signal = std::vector<float>;

//==============================================================================
// Signals

/** length samples of 0 with `amplitude` at index `at`. */
Signal impulse (int length, float amplitude = 1.0f, int at = 0);

/** amplitude sin (2 pi f n / fs + phase). Computed in double precision. */
Signal sine (int length, double frequencyHz, double sampleRate, float amplitude = 1.0f, double phase = 0.0);

/** Uniform white noise in -amplitude .. amplitude from a fixed seed (the same seed, the same
    samples on every machine). */
Signal noise (int length, std::uint32_t seed, float amplitude = 1.0f);

Signal silence (int length);

/** The samples from `start` to `end` (end -1: to the end). */
Signal slice (const Signal& signal, int start, int end = -1);

//==============================================================================
// Measures, over samples start .. end (end -1: to the end)

double rms (const Signal& signal, int start = 0, int end = -1);
double peak (const Signal& signal, int start = 0, int end = -1);
double toDb (double gain);

/** The amplitude of the component at frequencyHz: |2/N sum x[n] e^(-j w n)| over the range, with
    a Hann window (and its coherent gain corrected) when `windowed`. A sine of amplitude A whose
    frequency completes whole periods in the range measures A. */
double amplitudeAt (const Signal& signal, double frequencyHz, double sampleRate, int start = 0, int end = -1,
                    bool windowed = true);

/** The magnitude spectrum (Hann window, amplitude-corrected like amplitudeAt) of the first 2^order
    samples from `start`: bins 0 .. 2^(order-1), bin k at k fs / 2^order Hz. */
std::vector<double> spectrum (const Signal& signal, int order, int start = 0);

/** The time in seconds until the energy still to come (backward-integrated squares) has fallen
    `dropDb` below the total; -1 when it never falls that far within the signal. */
double decayTime (const Signal& signal, double sampleRate, double dropDb);

/** The first index whose magnitude exceeds the threshold, or -1. */
int firstIndexAbove (const Signal& signal, float threshold, int start = 0);

//==============================================================================
/**
    One effect module with its own parameters (the real creators of its type, unbound to any
    preset), made through the central module factory. Its input ports are written directly (the
    module has no cables), its output ports read after every sub-block.

    Thread: the test's thread plays both the message thread (set) and the audio thread (run).
*/
class EffectRig
{
public:
    /** The catalogue module with that id ("InsertFx-InsertFx0-Noise1"); the test fails when the
        catalogue or the factory has none. */
    explicit EffectRig (const juce::String& moduleId);
    ~EffectRig();

    brc::AudioModule& module() { return *moduleObject; }

    template <typename ModuleClass>
    ModuleClass& as() { return dynamic_cast<ModuleClass&> (*moduleObject); }

    /** The module's parameter with that key ("drywet" -> "...-Drywet"), or null. */
    brc::AudioParam* param (const juce::String& key) const;

    /** Plain value into the parameter of that key (as the host would, clamped to its range). */
    void set (const juce::String& key, float plainValue);

    /** prepare (rate, block size) as the processor does (block size at most 64). */
    void prepare (double sampleRate, int blockSize = 64);

    /** What run measured besides the outputs. */
    struct RunStats
    {
        int allocations = 0;  ///< heap allocations inside processBlock / processInactive
        int activeBlocks = 0; ///< sub-blocks that ran processBlock
        int inactiveBlocks = 0;
    };

    /** Runs numSamples samples in sub-blocks of subBlockSize (at most the prepared block size),
        the graph's way: processInactive when the module is not active, else processBlock. Each
        named input port is fed its signal (0 after its end) through a cable of gain 1 from a
        feeding output, as the graph's cables feed it (modules that read their cables' sources
        see it too); ports never named have no cable and keep their contents. Returns every
        output port's samples by port name. */
    std::map<juce::String, Signal> run (const std::map<juce::String, Signal>& inputs, int numSamples,
                                        int subBlockSize = 64, RunStats* stats = nullptr);

    /** run over a's length with `a` on "in0" and "in1" and `b` on "in2" and "in3" (the two
        stereo pairs of a master effect). */
    std::map<juce::String, Signal> runPairs (const Signal& a, const Signal& b, RunStats* stats = nullptr);

    /** run over the input's length with it on all four inputs and `signal` on the named port (a
        modulation input). */
    std::map<juce::String, Signal> runWithPort (const Signal& input, const juce::String& port, const Signal& signal);

    double getSampleRate() const noexcept { return sampleRate; }
    const brc::ModuleInfo& record() const noexcept { return info; }

private:
    brc::ModuleInfo info;
    juce::ValueTree paramsTree { "PARAMS" };
    brc::ParameterList params;
    std::map<juce::String, brc::AudioParam*> byId;
    std::unique_ptr<brc::AudioModule> moduleObject;
    struct Feeder;
    std::unique_ptr<Feeder> feeder;
    std::map<juce::String, brc::Output*> feeds;
    EventBuffer events;
    juce::AudioBuffer<float> work { 4, 64 };
    double sampleRate = 44100.0;
    int blockSize = 64;
};
} // namespace orvelle::fxtest
