/*
 * Turns note events into sound from one sample, block by block. processBlock works out pitch and
 * speed from the parameters and the first value of the control inputs, finds the block's note
 * start v, then renders either directly at the pitch ratio (renderNormal) or through a time
 * stretcher (renderWarp). playPosition, playing, tailAvailable and previousFrequency carry the
 * note from one block to the next. The sample is swapped and read under one lock, which the audio
 * side only tries. The stretcher may come and go with warp mode, and the buffer lengths follow it.
 */
#include "dsp/sources/Sampler.h"

#include "core/EventBuffer.h"
#include "dsp/sources/Adsr.h"
#include "dsp/sources/SamplerAudioLog.h"

#include <cmath>

namespace brc
{
namespace
{
constexpr float middleCFrequency = 261.62f; // note 60 with no offsets

// Control inputs are read once per block, from their first value. A port that does not exist reads
// 0 and so adds no offset.
float firstSample (const Input* input) noexcept
{
    return input != nullptr ? input->buffer.getSample (0, 0) : 0.0f;
}
} // namespace

Sampler::Sampler (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    tune.resolve (info, context, "tune");
    vol.resolve (info, context, "vol");
    keyfollow.resolve (info, context, "keyfollow");
    useDetectedPitch.resolve (info, context, "useDetectedPitch");
    sustainMode.resolve (info, context, "sustain_mode");
    snapOn.resolve (info, context, "snap_on");
    loopFwdRev.resolve (info, context, "loop_fwdrev");
    bypass.resolve (info, context, "bypass");
    warp.resolve (info, context, "warp");
    warpSpeed.resolve (info, context, "warp_speed");
    reverse.resolve (info, context, "reverse");
    xfade.resolve (info, context, "xfade");
    attack.resolve (info, context, "attack");
    decay.resolve (info, context, "decay");
    crossFadeAmount.resolve (info, context, "cross_fade_amt");
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());
    declareActivity (ActivityRule::switched, on.getParam());
    // Must come before the isMemoryOnDemand test below, which decides whether the stretcher is
    // built here.
    setMemoryOnDemand (context.engine != nullptr);

    // Usable before the first prepare: the stretcher and the buffers get the default block size.
    // On demand, the stretcher comes only while warp mode plays.
    if (! isMemoryOnDemand())
        makeStretcher();

    // Runs after the stretcher is made, because the render length depends on whether there is one.
    sizeBuffers (blockSize);

    SamplerAudioLog::instance();

    initialise();
}

Sampler::~Sampler()
{
    // The sample can outlive this module through pointers handed out by getSample, so its state
    // has to drop this listener first.
    const juce::ScopedLock sl (lock);

    if (sample != nullptr)
        sample->state.removeListener (this);

    sample = nullptr;
}

void Sampler::createPorts()
{
    keyfollowIn = addInput ("keyfollow_in");
    addInput ("trigger_in");
    addInput ("vol_mod_in");
    pitchModIn = addInput ("pitch_mod_in");
    tuneModIn = addInput ("tuneModIn");
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
}

bool Sampler::isActive()
{
    return on.get() == 1.0f && AudioModule::isActive();
}

// Frames that renderBuffer must hold for the largest block. With Node::maxBlockSize no larger than
// 512, a block of 512 gives 2048 frames without warp.
int Sampler::renderLength (int newBlockSize, bool forWarp) noexcept
{
    const int block = juce::jmax (newBlockSize, Node::maxBlockSize);

    if (! forWarp)
        return 4 * block;

    // Warp mode reads up to maxWarpSpeed samples per output sample, and half a stretcher block
    // when it primes a note.
    const int warpInput = (int) std::ceil (maxWarpSpeed * (float) block) + 1;
    return juce::jmax (4 * block, warpInput, stretchBlockLength / 2);
}

void Sampler::sizeBuffers (int newBlockSize)
{
    // The warp mode's length only while the stretcher is there (on demand: while warp plays).
    renderBuffer.setSize (2, renderLength (newBlockSize, stretcher != nullptr));
    // Takes the stretcher output thrown away during the latency countdown, so it needs one block
    // of output, not the longer warp input.
    latencyBuffer.setSize (2, juce::jmax (newBlockSize, Node::maxBlockSize));
    renderBuffer.clear();
    latencyBuffer.clear();
}

// Can be called again on an existing stretcher: it is configured anew and loses its history, and
// the buffers it depends on are resized with it.
void Sampler::makeStretcher()
{
    if (stretcher == nullptr)
        stretcher = std::make_unique<brcdsp::TimeStretcher>();

    stretcher->configure (2, stretchBlockLength, stretchInterval);
    stretcher->reset();
    primingBuffer.setSize (2, stretchBlockLength + stretchInterval);
    primingBuffer.clear();
    renderBuffer.setSize (2, renderLength (blockSize, true));
    renderBuffer.clear();
    latencyDone = false;
    latencyCountdown = 0;
}

bool Sampler::wantsWorkingMemory()
{
    return isActive() && ! isDisabled() && warp.get() != 0.0f;
}

// Lists the parameters whose change can alter the answer of wantsWorkingMemory, here the on switch
// and warp. Either may be null if it did not resolve.
void Sampler::addWorkingMemoryParams (juce::Array<AudioParam*>& params) const
{
    AudioModule::addWorkingMemoryParams (params);

    for (auto* param : { static_cast<AudioParam*> (on.getParam()), static_cast<AudioParam*> (warp.getParam()) })
        if (param != nullptr)
            params.addIfNotAlreadyThere (param);
}

// Resizes renderBuffer and replaces the stretcher without taking the lock, so it must not overlap
// a processBlock call. After a release, processBlock stays silent while warp is on.
void Sampler::setWorkingMemory (bool allocated)
{
    if (allocated)
    {
        makeStretcher();
        return;
    }

    stretcher.reset();
    primingBuffer.setSize (0, 0);
    renderBuffer.setSize (2, renderLength (blockSize, false));
    renderBuffer.clear();
}

void Sampler::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
    sizeBuffers (newBlockSize);

    if (stretcher != nullptr)
        makeStretcher();

    latencyDone = false;
    latencyCountdown = 0;
}

// With tailAvailable cleared, the next note-on renders nothing of an older note before its own
// position. playPosition can stay as it is, since both a new note and an idle block set it.
void Sampler::reset()
{
    player.clearFadeBuffers();
    playing = false;
    tailAvailable = false;
    playingFlag.store (false);
}

// Null, or a module that is not an ADSR, stores null, and processBlock then takes the level as 1.
// The pointer is not owned, so the envelope must outlive its use here.
void Sampler::setAmpEnvelope (AudioModule* envelope)
{
    ampEnvelope.store (dynamic_cast<ADSR*> (envelope));
}

void Sampler::setSample (Sample::Ptr newSample)
{
    // Holds the old sample until the lock is released, so that if this was the last reference, its
    // destruction does not lengthen the time the audio side finds the lock taken.
    Sample::Ptr replaced;

    {
        const juce::ScopedLock sl (lock);

        if (sample != nullptr)
            sample->state.removeListener (this);

        replaced = sample;
        sample = newSample;

        if (sample != nullptr)
        {
            sample->state.addListener (this);
            // The position is in frames, the play head a fraction: 48000 frames with start 0.25
            // give 12000 and 0.25. playing is left alone, so a sounding note goes on in the new
            // sample from its start.
            playPosition = (double) ((float) sample->getNumSamples() * sample->getStart());
            playHead.store (sample->getStart());
        }
        else
        {
            playHead.store (0.0f); // a module without a sample draws no position
        }
    }
}

Sample::Ptr Sampler::getSample()
{
    const juce::ScopedLock sl (lock);
    return sample;
}

float Sampler::warpSpeedFactor (int index) noexcept
{
    constexpr float factors[] = { 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f };
    return juce::isPositiveAndBelow (index, 7) ? factors[index] : 1.0f;
}

// Gain at frame x of the region s to e. The attack is a fraction of the region, the decay a
// fraction of what follows it, and a larger decay means a shorter fade-out. With s 0, e 1000,
// attack 0.1 and decay 0.8, the fade-in ends at 100 and the fade-out starts at 820, so x = 50 and
// x = 910 both give 0.5.
float Sampler::fadeGain (double x, float s, float e, float attackFraction, float decayFraction) noexcept
{
    const auto region = (double) e - (double) s;
    const auto fadeInEnd = (double) s + region * (double) attackFraction;
    double gain;

    if (x < fadeInEnd)
    {
        const auto fadeIn = region * (double) attackFraction;
        gain = fadeIn > 0.0 ? (x - (double) s) / fadeIn : 0.0;
    }
    else
    {
        const auto fadeOutStart = (double) e - region * (1.0 - (double) attackFraction) * (1.0 - (double) decayFraction);
        // The floor of 1 keeps the division defined when decay is 1 and the fade-out has no
        // length.
        gain = x >= fadeOutStart ? ((double) e - x) / juce::jmax (1.0, (double) e - fadeOutStart) : 1.0;
    }

    const auto result = juce::jmin (1.0, gain);
    // Positions outside the region give negative gains, which become 0 here along with tiny ones.
    return result < 1.0e-6 ? 0.0f : (float) result;
}

void Sampler::clearOutputs() noexcept
{
    out0->buffer.clear();
    out1->buffer.clear();
}

// The last sample stops one step short of g1, the value the next block starts from: 0 to 1 over 4
// samples gives 0, 0.25, 0.5, 0.75. Source and destination may be the same, as in renderWarp.
void Sampler::applyRamp (float* left, float* right, const float* sourceLeft, const float* sourceRight, int count, float g0,
                         float g1) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto g = g0 + (g1 - g0) * (float) i / (float) count;
        left[i] = sourceLeft[i] * g;
        right[i] = sourceRight[i] * g;
    }
}

void Sampler::processBlock (EventBuffer& events, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    const auto tuneSemitones = tune.get() / 100.0f;
    const auto volumeDb = vol.get();
    const bool followKeys = keyfollow.get() != 0.0f;
    const bool warpOn = warp.get() != 0.0f;
    const auto speedIndex = warpSpeed.getIndex();
    const auto attackFraction = attack.get();
    const auto decayFraction = decay.get();
    juce::ignoreUnused (useDetectedPitch.get(), sustainMode.get(), snapOn.get(), loopFwdRev.get(), bypass.get(), reverse.get(),
                        xfade.get(), crossFadeAmount.get(), on.get());

    // Warp mode without its stretcher (the engine is still bringing it): silent.
    if (warpOn && stretcher == nullptr)
    {
        out0->buffer.clear();
        out1->buffer.clear();
        // Makes the first block with a stretcher count as warp being switched on, so that it is
        // reset before use.
        warpWasOn = false;
        return;
    }

    if (warpOn && ! warpWasOn)
    {
        stretcher->reset();
        latencyDone = false;
        // Unless a note-on sets its own countdown, 0 costs one silent block: renderWarp runs it
        // into the scratch buffer and then finds the latency done.
        latencyCountdown = 0;
    }

    warpWasOn = warpOn;

    const auto keyInput = firstSample (keyfollowIn);
    const auto tuneInput = firstSample (tuneModIn);
    const auto pitchInput = 24.0f * firstSample (pitchModIn);

    // The audio thread must not wait for setSample or getSample. Once taken, the lock is held to
    // the end of the block, which keeps the sample referred to below alive.
    const juce::ScopedTryLock sl (lock);

    // A sample is being swapped: this block is silent rather than a repeat of the last one.
    if (! sl.isLocked() || sample == nullptr)
    {
        clearOutputs();
        return;
    }

    auto& s = *sample;
    s.rebuildLoopCrossfadeIfStale();

    const auto length = (float) s.getNumSamples();
    startPosition = length * s.getStart();
    endPosition = length * s.getEnd();

    // Pitch and speed.
    const auto baseFrequency = SamplePlayer::sampleBaseFrequency (s, sampleRate);
    // With key follow, a key input of 0.25 adds 12 semitones, and a tune of 100 adds one. Without
    // it the base frequency cancels out, leaving a ratio that depends on tune alone.
    const auto frequency = followKeys ? middleCFrequency * std::pow (semitoneRatio, 48.0f * keyInput + tuneSemitones + tuneInput + pitchInput)
                                      : baseFrequency * std::pow (semitoneRatio, tuneSemitones);
    const auto ratio = frequency / baseFrequency;

    if (previousFrequency == 0.0f)
        previousFrequency = frequency;

    // The ratio of the note already sounding, so that its remainder and its restart fade keep
    // their old pitch when a new note changes the frequency.
    const auto previousRatio = previousFrequency / baseFrequency;

    const auto sampleBpm = s.getBpm() > 0.0f ? s.getBpm() : 120.0f;
    // Sample frames consumed per output sample in warp mode: tempo 120, a sample at 100 and index
    // 4 (factor 2) give 2.4.
    auto speed = getTempo() / sampleBpm * warpSpeedFactor (speedIndex);

    // Has to precede the conversion to a frame count in renderWarp, which is undefined for NaN or
    // infinity.
    if (! std::isfinite (speed) || speed < 0.0f)
        speed = 0.0f;

    speed = juce::jmin (speed, maxWarpSpeed);

    // Note-ons. The note starts at its own position in the block.
    bool restart = false, wasPlayingAtNote = false, warpRestart = false;
    // Offset of the last note-on in the block. With n = 512 and note-ons at 100 and 300, v ends as
    // 300, and the second note finds playing already set by the first.
    int v = 0;
    int consumed = 0;
    int remaining = n;

    for (const auto& event : events)
    {
        if (remaining < 1)
            break;

        if (event.hasLowFlag())
            continue;

        const int position = event.getSamplePosition();
        const int w = juce::jlimit (0, n, position - consumed);

        if (event.isNoteOn())
        {
            restart = true;
            wasPlayingAtNote = playing;
            playing = true;
            warpRestart = warpOn;
            v = juce::jlimit (0, n, position);
        }

        if (w > 0)
        {
            consumed += w;
            remaining -= w;
        }
    }

    // Stays silent if nothing was sounding; otherwise renderNormal writes the old note over it.
    if (v > 0)
    {
        out0->buffer.clear (0, 0, v);
        out1->buffer.clear (0, 0, v);
    }

    const int count = juce::jmax (0, n - v);

    // A note-on sets playing, so here v is 0 and the whole block is cleared.
    if (! playing)
    {
        if (count > 0)
        {
            out0->buffer.clear (0, v, count);
            out1->buffer.clear (0, v, count);
        }

        playPosition = startPosition;
        tailAvailable = false;
    }
    else
    {
        if (! warpOn)
            renderNormal (s, v, count, restart, wasPlayingAtNote, ratio, previousRatio, attackFraction, decayFraction);
        else
            renderWarp (s, n, v, count, warpRestart, ratio, speed, attackFraction, decayFraction);

        // Both modes follow "vol" the same way: the whole block, silent at the knob's bottom.
        const auto gain = decibelsToGain (volumeDb, levelSilenceDb);
        out0->buffer.applyGain (0, 0, n, gain);
        out1->buffer.applyGain (0, 0, n, gain);

        const auto* envelope = ampEnvelope.load();
        // Read after rendering, so the renderers use the previous block's value. It sets the level
        // from which a cut-off note fades and is not applied to the output here.
        envelopeLevel = envelope != nullptr ? envelope->getEnvelopeValue() : 1.0f;
        tailAvailable = true;
        previousFrequency = frequency;
    }

    playHead.store (length > 0.0f ? (float) (playPosition / (double) length) : 0.0f);
    playingFlag.store (playing);
}

void Sampler::renderNormal (const Sample& s, int v, int count, bool restart, bool wasPlayingAtNote, float ratio,
                            float previousRatio, float attackFraction, float decayFraction) noexcept
{
    auto* left = out0->buffer.getWritePointer (0);
    auto* right = out1->buffer.getWritePointer (0);
    const auto* renderedLeft = renderBuffer.getReadPointer (0);
    const auto* renderedRight = renderBuffer.getReadPointer (1);

    // The previous note continues up to the new note's position.
    if (v > 0 && tailAvailable)
    {
        const auto before = playPosition;
        // May clear playing if the old note ends within these v samples; the restart below sets it
        // again.
        playPosition = player.render (s, nullptr, renderBuffer, playPosition, v, false, false, previousRatio, previousRatio,
                                      playing, 1.0f);
        applyRamp (left, right, renderedLeft, renderedRight, v, fadeGain (before, startPosition, endPosition, attackFraction, decayFraction),
                   fadeGain (playPosition, startPosition, endPosition, attackFraction, decayFraction));
    }

    if (count > 0)
    {
        // Taken before the call because a restart moves playPosition to the sample's start. Until
        // then it is the old note's position, which gives the level its restart fade begins at.
        const auto g0 = fadeGain (playPosition, startPosition, endPosition, attackFraction, decayFraction);
        playPosition = player.render (s, wasPlayingAtNote ? &s : nullptr, renderBuffer, playPosition, count, restart, wasPlayingAtNote,
                                      ratio, previousRatio, playing, g0 * envelopeLevel);
        const auto g1 = fadeGain (playPosition, startPosition, endPosition, attackFraction, decayFraction);
        applyRamp (left + v, right + v, renderedLeft, renderedRight, count, g0, g1);
    }
}

// Reads the sample at ratio 1 and leaves both changes to the stretcher: speed sets how many frames
// go in for each block, ratio the pitch.
void Sampler::renderWarp (const Sample& s, int n, int v, int count, bool warpRestart, float ratio, float speed,
                          float attackFraction, float decayFraction) noexcept
{
    if (warpRestart)
    {
        // The history ends with the note's first input-latency frames, so that the note's start
        // reaches the output just when the latency countdown ends. Before them: silence.
        const int primeLength = primingBuffer.getNumSamples();
        const int lead = juce::jmin (stretcher->getInputLatency(), primeLength, renderBuffer.getNumSamples());
        primingBuffer.clear();
        renderBuffer.clear();
        // Whole-frame positions at ratio 1 avoid interpolating between frames. Reading resumes
        // after the primed part: start 1000 with a lead of 2000 continues at 3000.
        playPosition = std::trunc (player.render (s, nullptr, renderBuffer, std::trunc ((double) startPosition), lead, false, false,
                                                  1.0f, 1.0f, playing, 0.0f));

        for (int c = 0; c < 2; ++c)
            primingBuffer.copyFrom (c, primeLength - lead, renderBuffer, c, 0, lead);

        const float* priming[2] = { primingBuffer.getReadPointer (0), primingBuffer.getReadPointer (1) };
        stretcher->prime (priming, primeLength, count > 0 ? speed * ratio : 1.0f);
        latencyDone = false;
        latencyCountdown = stretcher->getOutputLatency();
    }

    // A note-on always clears latencyDone, so its whole block goes through the scratch buffer.
    // Once the latency is done, v is 0 and count equals n. For n = 512 at speed 1.5, 768 frames
    // are read.
    const int outputCount = latencyDone ? count : n;
    const auto inputCount = juce::jlimit (0, renderBuffer.getNumSamples(),
                                          (int) std::nearbyint ((double) outputCount * (double) speed));

    const auto before = playPosition;
    const auto level = fadeGain (playPosition, startPosition, endPosition, attackFraction, decayFraction) * envelopeLevel;
    // The player writes nothing once playing is false, for example when the sample ended during
    // priming. The stretcher then gets silence instead of stale frames.
    renderBuffer.clear (0, 0, inputCount);
    renderBuffer.clear (1, 0, inputCount);
    playPosition = std::trunc (player.render (s, nullptr, renderBuffer, playPosition, inputCount, false, false, 1.0f, 1.0f, playing, level));

    stretcher->setPitchRatio (ratio, speed);

    const float* stretchInputs[2] = { renderBuffer.getReadPointer (0), renderBuffer.getReadPointer (1) };

    if (! latencyDone)
    {
        float* scratch[2] = { latencyBuffer.getWritePointer (0), latencyBuffer.getWritePointer (1) };
        stretcher->process (stretchInputs, inputCount, scratch, outputCount);
        // An output latency of 1200 with blocks of 512 counts down 688, 176, 0: three silent
        // blocks, with sound from the fourth.
        latencyCountdown = juce::jmax (0, latencyCountdown - outputCount);
        clearOutputs();
        latencyDone = latencyCountdown <= 0;
        return;
    }

    float* stretchOutputs[2] = { out0->buffer.getWritePointer (0) + v, out1->buffer.getWritePointer (0) + v };
    stretcher->process (stretchInputs, inputCount, stretchOutputs, count);

    const auto g0 = fadeGain (before, startPosition, endPosition, attackFraction, decayFraction);
    const auto g1 = fadeGain (playPosition, startPosition, endPosition, attackFraction, decayFraction);
    applyRamp (stretchOutputs[0], stretchOutputs[1], stretchOutputs[0], stretchOutputs[1], count, g0, g1);
}

// Rewinds once, on the first inactive block after sound, and clears the outputs on every call.
void Sampler::processInactive (int, juce::AudioBuffer<float>&)
{
    if (tailAvailable)
    {
        const juce::ScopedTryLock sl (lock);

        if (sl.isLocked())
        {
            if (sample != nullptr)
            {
                playPosition = (double) ((float) sample->getNumSamples() * sample->getStart());
                playHead.store (sample->getStart());
            }
            else
            {
                playPosition = 0.0;
            }
        }

        // Cleared even if the lock was not free: playing is cleared below, so the next active
        // block sets the position itself.
        tailAvailable = false;
    }

    clearOutputs();
    playing = false;
    playingFlag.store (false);
}
} // namespace brc
