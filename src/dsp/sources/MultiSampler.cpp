/*
 * Plays the notes of an installed instrument mapping as stereo audio, block by block. processBlock
 * turns the block's note-ons into a current and a previous entry of the mapping, has the player
 * render them into a scratch buffer at a pitch read once per block, and applies velocity, pan and
 * volume on the way to the outputs. The entries are raw pointers into the mapping, so they are
 * touched only under mappingLock: setMapping and the destructor wait for it, the audio-side
 * methods only try it. Play position, last frequency and envelope level carry over between blocks.
 */
#include "dsp/sources/MultiSampler.h"

#include "core/EventBuffer.h"
#include "dsp/sources/Adsr.h"
#include "dsp/sources/SamplerAudioLog.h"

#include <cmath>

namespace brc
{
namespace
{
constexpr float middleCFrequency = 261.62f; // note 60 with no offsets
constexpr float quarterTurn = 1.5707964f;
// Scales the equal-power pan so that the centre, where cosine and sine are both 0.7071, gives a
// gain of 1 on each side; a hard side then gets 1.414.
constexpr float sqrtTwo = 1.4142135f;

void post (SamplerAudioLog::Topic topic, const SamplerAudioLog::Line& line) noexcept
{
    SamplerAudioLog::post (topic, line);
}

// Control inputs are read at block rate: the first sample stands for the whole block, and an input
// that was not created counts as 0.
float firstSample (const Input* input) noexcept
{
    return input != nullptr ? input->buffer.getSample (0, 0) : 0.0f;
}
} // namespace

MultiSampler::MultiSampler (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    vol.resolve (info, context, "vol");
    tune.resolve (info, context, "tune");
    pitch.resolve (info, context, "pitch");
    panSpread.resolve (info, context, "panSpread");
    on.resolve (info, context, "on");
    // Both calls below take the parameter from the resolved handle, so "on" has to be resolved
    // before them.
    setEnableParam (on.getParam());
    declareActivity (ActivityRule::switched, on.getParam());

    renderBuffer.setSize (2, 4 * blockSize);
    renderBuffer.clear();

    // The audio thread reports through this log; it must exist before audio runs.
    SamplerAudioLog::instance();

    initialise();
}

MultiSampler::~MultiSampler()
{
    // Taking the lock waits for any holder to finish. The entries are dropped before the mapping
    // they point into.
    const juce::ScopedLock lock (mappingLock);
    currentEntry = nullptr;
    previousEntry = nullptr;
    mapping = nullptr;
}

void MultiSampler::createPorts()
{
    keyfollowIn = addInput ("keyfollow_in");
    addInput ("trigger_in");
    addInput ("vol_mod_in");
    addInput ("velocity_in");
    pitchModIn = addInput ("pitch_mod_in");
    addInput ("midinote_in");
    tuneModIn = addInput ("tuneModIn");
    // This is a separate input from "pitch_mod_in"; processBlock adds both, each at 24 semitones
    // per unit, so the two spellings must stay distinct.
    pitchModInCamel = addInput ("pitchModIn");
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
}

bool MultiSampler::isActive()
{
    // The comparison is exact, so a normalised value just below 1 counts as off.
    return on.getNormalised() == 1.0f && AudioModule::isActive();
}

void MultiSampler::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
    renderBuffer.setSize (2, 4 * juce::jmax (newBlockSize, Node::maxBlockSize));
    renderBuffer.clear();
    // reset leaves the position as it is, so it is rewound here.
    playPosition = 0.0;
}

void MultiSampler::clearOutputs() noexcept
{
    if (out0 != nullptr)
        out0->buffer.clear();

    if (out1 != nullptr)
        out1->buffer.clear();
}

void MultiSampler::reset()
{
    player.clearFadeBuffers();
    renderBuffer.clear();
    playing = false;
    clearOutputs();

    // If the lock is busy the entries stay, which is harmless to the sound: with playing false
    // nothing renders, and the next note-on sees no sounding note to fade out.
    const juce::ScopedTryLock lock (mappingLock);

    if (lock.isLocked())
    {
        currentEntry = nullptr;
        previousEntry = nullptr;
    }
}

void MultiSampler::processInactive (int, juce::AudioBuffer<float>&)
{
    // wasPlaying holds the playing state at the end of the last full processBlock, so this rewind
    // runs once after play stops and later inactive blocks only clear buffers.
    if (wasPlaying)
    {
        playPosition = 0.0;
        playing = false;
        wasPlaying = false;

        const juce::ScopedTryLock lock (mappingLock);

        if (lock.isLocked())
            currentEntry = nullptr;
    }

    renderBuffer.clear();
    clearOutputs();
}

void MultiSampler::setAmpEnvelope (AudioModule* envelope)
{
    // Anything that is not an ADSR is stored as null, which processBlock reads as level 0. The
    // pointer is atomic because the audio thread loads it without taking a lock.
    ampEnvelope.store (dynamic_cast<ADSR*> (envelope));
}

void MultiSampler::setMapping (InstrumentMapping::Ptr newMapping)
{
    // The replaced mapping is released after the lock, on this thread, so that the audio
    // thread's try-lock is never kept waiting by a mapping's destruction.
    InstrumentMapping::Ptr replaced;

    {
        const juce::ScopedLock lock (mappingLock);

        if (newMapping != mapping)
        {
            replaced = mapping;
            mapping = newMapping;
        }

        // The entries point into the mapping they came from; none may outlive a swap.
        currentEntry = nullptr;
        previousEntry = nullptr;

        playing = false;

        if (mapping != nullptr)
        {
            wasPlaying = false;
            playPosition = 0.0;
        }
    }

    // The log is written after the lock, so the audio thread's try-lock never waits on a file.
    if (newMapping != nullptr)
    {
        juce::Logger::writeToLog ({});
        juce::Logger::writeToLog ("MultiSampler::setMapping: " + newMapping->getName());
        juce::Logger::writeToLog ("MultiSampler::setMapping - Mapping set successfully with "
                                  + juce::String (newMapping->getNumGroups()) + " groups");
    }
}

InstrumentMapping::Ptr MultiSampler::getMapping()
{
    const juce::ScopedLock lock (mappingLock);
    // The pointer is copied while the lock is held, so a swap in setMapping cannot happen halfway
    // through the copy.
    return mapping;
}

void MultiSampler::processBlock (EventBuffer& events, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    const auto volumeDb = vol.get();
    const auto tuneSemitones = tune.get() * 0.01f;
    const auto pitchSemitones = pitch.get();
    const auto spread = panSpread.get();
    juce::ignoreUnused (on.get());

    // The lock is held until the method returns, so the mapping and both entries stay valid
    // through the whole render; a setMapping call made meanwhile waits for the end of the block.
    const juce::ScopedTryLock lock (mappingLock);

    if (lock.isLocked())
    {
        if (mapping == nullptr)
        {
            post (SamplerAudioLog::Topic::noMapping, SamplerAudioLog::Line() << "MultiSampler::processBlock - No mapping loaded");
            clearOutputs();
            return;
        }

        // The sum is in semitones, with tune already converted from hundredths. For example,
        // keyfollow 0.25 gives 12, and with the other terms at 0 the frequency is about 523.2 Hz,
        // twice middle C.
        const auto s = 48.0f * firstSample (keyfollowIn) + pitchSemitones + tuneSemitones + 24.0f * firstSample (pitchModInCamel)
                       + 24.0f * firstSample (pitchModIn) + firstSample (tuneModIn);
        const auto frequency = middleCFrequency * std::pow (semitoneRatio, s);

        // Note-ons. The newest note of the block plays from the block's first sample.
        bool noteStarted = false;
        bool crossfadeWanted = false;
        int passed = 0;
        int remaining = n;

        for (const auto& event : events)
        {
            if (remaining < 1)
                break;

            if (event.hasLowFlag())
                continue;

            // Steps are distances between events, clamped to the block. With n = 64, events at 10
            // and 30 give steps of 10 and 20 and leave 34 samples; an event at or before the point
            // already reached gives 0. The step does not delay the note, it only decides when the
            // loop ends and what the log says.
            const int w = juce::jlimit (0, n, event.getSamplePosition() - passed);

            if (event.isNoteOn())
            {
                const int note = event.getNoteNumber();
                velocity = (float) event.getVelocity();

                // The old entry is kept before the lookup replaces it, because it is the sample
                // that a crossfade fades out.
                previousEntry = currentEntry;
                currentEntry = mapping->getSampleForNoteOn (note, event.getVelocity());

                if (currentEntry == nullptr)
                {
                    SamplerAudioLog::Line line;
                    line << "MultiSampler::processBlock - No sample found for MIDI note " << note << ", velocity "
                         << event.getVelocity() << (w == 0 ? " (at offset 0)" : "");
                    post (SamplerAudioLog::Topic::noSampleForNote, line);
                    // A note without a sample also ends the note that was sounding, since
                    // currentEntry is now null.
                    playing = false;
                }
                else if (currentEntry->sample == nullptr)
                {
                    SamplerAudioLog::Line line;
                    line << "MultiSampler::processBlock - sampleDataPtr->sample is null for MIDI note " << note
                         << (w == 0 ? " (at offset 0)" : "");
                    post (SamplerAudioLog::Topic::sampleEntryEmpty, line);
                    currentEntry = nullptr;
                    playing = false;
                }
                else
                {
                    // This must be read before playing is set below: a fade-out is wanted only if
                    // something was already playing, and a note started from silence has nothing
                    // to fade.
                    crossfadeWanted = playing;
                    playing = true;
                    noteStarted = true;

                    // Every note that found a sample takes the next side, also one replaced
                    // within this block, so that the voices of the mapping alternate note by
                    // note however the notes fall into blocks.
                    panSide.store (mapping->flipPanSide());
                }
            }

            passed += w;
            remaining -= w;
        }

        // Clearing here also marks the buffers as cleared, which the volume stage at the end
        // relies on to skip blocks where nothing was rendered.
        clearOutputs();

        if (currentEntry != nullptr && playing)
        {
            if (currentEntry->sample == nullptr)
            {
                post (SamplerAudioLog::Topic::sampleMissingInRender,
                      SamplerAudioLog::Line() << "MultiSampler::processBlock - sampleDataPtr->sample is null during render phase");
                playing = false;
                return;
            }

            const auto& sample = *currentEntry->sample;
            // The ratio is the wanted frequency over the sample's own base frequency, so a base of
            // 261.62 Hz played at 523.24 Hz gives 2.
            const auto ratio = frequency / SamplePlayer::sampleBaseFrequency (sample, sampleRate);
            auto previousRatio = 1.0f;

            if (previousEntry != nullptr)
            {
                if (previousEntry->sample == nullptr)
                {
                    post (SamplerAudioLog::Topic::previousSampleMissing,
                          SamplerAudioLog::Line() << "MultiSampler::processBlock - prevSampleDataPtr->sample is null during crossfade");
                    previousEntry = nullptr;
                    crossfadeWanted = false;
                }
                else
                {
                    // The cut-off note keeps the pitch of the previous block, because frequency
                    // already follows the new key.
                    previousRatio = previousFrequency / SamplePlayer::sampleBaseFrequency (*previousEntry->sample, sampleRate);
                }
            }

            // The side flag becomes -0.5 or +0.5, scaled by the spread around the centre. Spread 0
            // gives an eighth of a turn for either side; spread 1 gives 0 (left only) or a quarter
            // turn (right only).
            const auto angle = (((panSide.load() ? 1.0f : 0.0f) - 0.5f) * spread + 0.5f) * quarterTurn;
            const auto leftGain = std::cos (angle) * sqrtTwo;
            const auto rightGain = std::sin (angle) * sqrtTwo;
            // Velocity 127 gives (123 + 4) / 127 = 1, velocity 64 gives about 0.28, and velocity 0
            // still leaves 4 / 127, about 0.03.
            const auto velocityGain = (velocity * velocity * 123.0f / 16129.0f + 4.0f) / 127.0f;

            // previousEntry stays set in the blocks after a note change, so crossfadeWanted is
            // what limits the hand-over to the block where the new note begins.
            const Sample* interrupted = crossfadeWanted && previousEntry != nullptr ? previousEntry->sample.get() : nullptr;

            renderBuffer.clear();
            playPosition = player.render (sample, interrupted, renderBuffer, playPosition, n, noteStarted, crossfadeWanted, ratio,
                                          previousRatio, playing, envelopeLevel);

            auto* left = out0->buffer.getWritePointer (0);
            auto* right = out1->buffer.getWritePointer (0);
            const auto* renderedLeft = renderBuffer.getReadPointer (0);
            const auto* renderedRight = renderBuffer.getReadPointer (1);

            for (int i = 0; i < n; ++i)
            {
                left[i] = renderedLeft[i] * velocityGain * leftGain;
                right[i] = renderedRight[i] * velocityGain * rightGain;
            }
        }

        // Stored after the render, which still needed the older value for the interrupted note.
        previousFrequency = frequency;
    }
    else
    {
        post (SamplerAudioLog::Topic::mappingBusy, SamplerAudioLog::Line() << "MultiSampler::processBlock - Failed to acquire mappingLock");
        clearOutputs();
    }

    const auto gain = decibelsToGain (volumeDb, levelSilenceDb);

    // Taking a write pointer in the render loop removed the cleared mark, so the gain is applied
    // only to blocks that hold sound.
    if (! out0->buffer.hasBeenCleared())
        out0->buffer.applyGain (0, 0, n, gain);

    if (! out1->buffer.hasBeenCleared())
        out1->buffer.applyGain (0, 0, n, gain);

    const auto* envelope = ampEnvelope.load();
    // Read at the end of the block, so that a note cut off in the next block fades from the level
    // reached here.
    envelopeLevel = envelope != nullptr ? envelope->getEnvelopeValue() : 0.0f;
    wasPlaying = playing;
}
} // namespace brc
