#include "dsp/sources/AnalogOscillator.h"

#include "dsp/ProcessorFeatures.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELLE_OSCILLATOR_HAS_AVX_PATH 1
#endif

namespace brc
{
#if ORVELLE_OSCILLATOR_HAS_AVX_PATH
namespace
{
// Known when the library loads, so that the audio thread only reads it.
const bool cpuHasAvx = brcdsp::processorHasAvx();

/** wave times gain into both outputs, eight samples at a time as far as whole vectors go
    (returns where it stopped): the same product in every sample. */
__attribute__ ((target ("avx"))) int multiplyIntoBothAvx (const float* wave, float gain, float* left, float* right,
                                                         int numSamples) noexcept
{
    const __m256 g = _mm256_set1_ps (gain);
    int i = 0;

    for (; i + 8 <= numSamples; i += 8)
    {
        const __m256 v = _mm256_mul_ps (_mm256_loadu_ps (wave + i), g);
        _mm256_storeu_ps (left + i, v);
        _mm256_storeu_ps (right + i, v);
    }

    return i;
}
} // namespace
#endif

namespace
{
// What a cleared port holds, for the cores to read in its place.
alignas (64) const float zeroBlock[Node::maxBlockSize] {};
} // namespace

AnalogOscillator::AnalogOscillator (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    pitch.resolve (info, context, "pitch");
    octave.resolve (info, context, "octave");
    vol.resolve (info, context, "vol");
    wavetype.resolve (info, context, "wavetype");
    bypass.resolve (info, context, "bypass");
    subon.resolve (info, context, "subon");
    sublevel.resolve (info, context, "sublevel");
    glide.resolve (info, context, "glide");
    phaseResetOn.resolve (info, context, "phase_reset_on");
    numOsc.resolve (info, context, "num_osc");
    stack.resolve (info, context, "stack");
    detune.resolve (info, context, "detune");
    mix.resolve (info, context, "mix");
    width.resolve (info, context, "width");
    superWaveType.resolve (info, context, "super_wave_type");
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::switched, on.getParam());

    oscillators.setSampleRate (static_cast<float> (sampleRate));
    initialise();
}

void AnalogOscillator::createPorts()
{
    pitchModAudioIn = addInput ("pitch_mod_in");
    keyfollowIn = addInput ("keyfollow_in");
    addInput ("trigger_in");
    addInput ("vol_adsr_in");
    pitchModIn = addInput ("pitchModIn");
    detuneModIn = addInput ("detuneModIn");
    mixModIn = addInput ("mixModIn");
    jassert (inputs.indexOf (keyfollowIn) == keyfollowInIndex && inputs.indexOf (pitchModIn) == pitchModInIndex
             && inputs.indexOf (detuneModIn) == detuneModInIndex && inputs.indexOf (mixModIn) == mixModInIndex);

    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
    scopeTriggerOut = addOutput ("scopeTriggerOut");
    addOutput ("scopeOut");
}

void AnalogOscillator::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    oscillators.setSampleRate (static_cast<float> (newSampleRate));
    reset();
    oscillators.prepare (newBlockSize);
}

void AnalogOscillator::reset()
{
    oscillators.reset();
}

bool AnalogOscillator::isActive()
{
    // A switch's plain value is its normalised one (0 or 1): read without the range conversion.
    return on.get() == 1.0f && AudioModule::isActive();
}

void AnalogOscillator::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);

    if (sumInputsTellingPlan (n) || keptLeft == nullptr)
        findPorts();

    const float pitchValue = pitch.get();
    const int octaveValue = static_cast<int> (octave.get());
    const float volume = vol.get();
    const int wave = static_cast<int> (wavetype.get());
    // "bypass", "subon", "sublevel", "glide" and "phase_reset_on" act on nothing and are not
    // read; the stack's values are read only by the super wave.
    SetUpInputs setUp;
    setUp.pitch = pitchValue;
    setUp.keyfollow = firstSampleOf (keptKeyfollow);
    setUp.pitchMod = firstSampleOf (keptPitchMod);
    setUp.detuneMod = firstSampleOf (keptDetuneMod);
    setUp.volume = volume;
    setUp.octave = octaveValue;

    // A cleared pitch modulation (no pitch envelope) is the block of zeros, one value throughout:
    // its samples are neither read nor looked through.
    const bool pitchModCleared = keptPitchModAudio.port->buffer.hasBeenCleared();
    const float* pitchModSamples = pitchModCleared ? zeroBlock : keptPitchModAudio.samples;
    // What getWritePointer does, from the kept samples.
    out0->buffer.setNotClear();
    out1->buffer.setNotClear();
    float* left = keptLeft;
    float* right = keptRight;

    if (wave != superWave)
    {
        // Made again only when an input moved (each the same product of the same powers).
        if (! setUpHeld || std::memcmp (&setUp, &heldInputs, sizeof (SetUpInputs)) != 0)
        {
            // The normal mode's transposition input uses 1.059, not the exact semitone ratio.
            heldFrequency = frequencyOf (setUp) * detunePower (1.059f, setUp.detuneMod);
            heldGain = volume > levelSilenceDb ? volumePower (10.0f, volume * 0.05f) : 0.0f;
            heldInputs = setUp;
            setUpHeld = true;
        }

        const float core0Frequency = heldFrequency;
        const float gain = heldGain;

        // A steady saw may wait in the lanes, which then write the wave times the volume into
        // both outputs themselves (the product writeOutputs makes).
        brcdsp::MultiOscil::WaitingBlock waiting;
        waiting.output = left;
        waiting.secondOutput = right;
        waiting.gain = gain;

        // Core 0 renders straight into the left output, which writeOutputs then scales in place,
        // unless that output is what the pitch modulation reads (fed back to itself) or the wave
        // code is one the core does not render (then its buffer is scaled, as ever).
        const bool intoLeft = wave >= brcdsp::MultiOscil::sine && wave <= brcdsp::MultiOscil::pulse && pitchModSamples != left;

        if (const float* c0 = oscillators.renderSingleOrWait (intoLeft ? left : nullptr, pitchModSamples, pitchModCleared, n,
                                                              core0Frequency, wave, waiting))
            writeOutputs (c0, gain, n);

        return;
    }
    else
    {
        const int voices = static_cast<int> (numOsc.get());
        const int stackPattern = static_cast<int> (stack.get());
        const float detuneValue = detune.get();
        const float mixValue = mix.get();
        const float widthValue = width.get();
        const int superWaveChoice = static_cast<int> (superWaveType.get());

        brcdsp::SuperOscillator::StackSettings settings;
        settings.detuneAmount = (1.0f - setUp.detuneMod) * detuneValue;
        settings.sideGain = mixValue > -100.0f ? std::pow (10.0f, mixValue * 0.05f) * (1.0f - firstSample (*this, mixModInIndex, *mixModIn)) : 0.0f;
        settings.numVoices = voices;
        settings.stackPattern = stackPattern;
        settings.width = widthValue;
        settings.waveChoice = superWaveChoice;

        // The cores never restart, so none reads a trigger.
        oscillators.renderStack (left, right, scopeTriggerOut->buffer.getWritePointer (0), pitchModSamples, nullptr, n,
                                 frequencyOf (setUp), settings);
    }

    const float gain = decibelsToGain (volume, levelSilenceDb);
    juce::FloatVectorOperations::multiply (left, gain, n);
    juce::FloatVectorOperations::multiply (right, gain, n);
}

void AnalogOscillator::findPorts() noexcept
{
    auto keep = [this] (KeptSource& kept, int inputIndex, const Input& input)
    {
        kept.port = inputHasNoCable (inputIndex) ? static_cast<const Node*> (&input) : &input.samplesPort();
        kept.samples = kept.port->buffer.getReadPointer (0);
    };

    keep (keptKeyfollow, keyfollowInIndex, *keyfollowIn);
    keep (keptPitchMod, pitchModInIndex, *pitchModIn);
    keep (keptDetuneMod, detuneModInIndex, *detuneModIn);
    keptPitchModAudio.port = &pitchModAudioIn->samplesPort();
    keptPitchModAudio.samples = keptPitchModAudio.port->buffer.getReadPointer (0);
    keptLeft = out0->buffer.getWritePointer (0);
    keptRight = out1->buffer.getWritePointer (0);
}

float AnalogOscillator::frequencyOf (const SetUpInputs& setUp) noexcept
{
    const float base = static_cast<float> (octaveBaseFrequencies[static_cast<size_t> (juce::jlimit (0, 7, setUp.octave + 4))]);
    return keyPower (semitoneRatio, 48.0f * setUp.keyfollow) * base * pitchPower (semitoneRatio, 24.0f * setUp.pitchMod + setUp.pitch);
}

void AnalogOscillator::writeOutputs (const float* wave, float gain, int numSamples) noexcept
{
    // The wave times the volume into both outputs in one pass (what copying it and then
    // multiplying each output gives); the wave may be the left output itself, each sample read
    // before it is written.
    // The block has dropped both outputs' cleared marks already.
    float* left = keptLeft;
    float* right = keptRight;
    int i = 0;

#if ORVELLE_OSCILLATOR_HAS_AVX_PATH
    if (cpuHasAvx)
        i = multiplyIntoBothAvx (wave, gain, left, right, numSamples);
#endif

    for (; i < numSamples; ++i)
    {
        const float v = wave[i] * gain;
        left[i] = v;
        right[i] = v;
    }
}

void AnalogOscillator::shareSawLanes (const std::vector<AudioModule*>& modules)
{
    brcdsp::MultiOscil::SawLanes* shared = nullptr;

    for (auto* module : modules)
        if (auto* oscillator = dynamic_cast<AnalogOscillator*> (module))
        {
            if (shared == nullptr)
            {
                oscillator->ownedSawLanes = std::make_unique<brcdsp::MultiOscil::SawLanes>();
                shared = oscillator->ownedSawLanes.get();
            }

            oscillator->oscillators.getCore (0).setSawLanes (shared);
        }
}

brcdsp::MultiOscil::SawLanes* AnalogOscillator::sawLanesOf (AudioModule* module) noexcept
{
    // The type's identity, not a dynamic cast: this runs for every step of the lockstep.
    if (module != nullptr && typeid (*module) == typeid (AnalogOscillator))
        return static_cast<AnalogOscillator*> (module)->oscillators.getCore (0).getSawLanes();

    return nullptr;
}

void AnalogOscillator::processInactive (int, juce::AudioBuffer<float>&)
{
    out0->buffer.clear();
    out1->buffer.clear();
}
} // namespace brc
