// A layer's signal path (oscillator, filter, amplifier) whose second channels may mirror their
// first, against the same path made to write every channel: the same samples to the bit.

#include "core/EventBuffer.h"
#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/AnalogOscillator.h"
#include "dsp/sources/LadderFilterProcessor.h"
#include "dsp/sources/Vca.h"
#include "OscillatorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
using namespace orvelle::osctest;

bool sameBits (const float* a, const float* b, int n)
{
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}

/** One layer: an oscillator into a filter, a second source into the filter's right input only
    (beside the oscillator's cable, as the layer's other engines are), the filter into an
    amplifier with an envelope source, the amplifier into a bus. With mirrors, the oscillator's
    and the filter's "out1" may mirror their "out0" (as an engine lets them); without, every
    channel is written. */
struct Layer
{
    explicit Layer (bool mirrors)
        : oscParams (recordFor ("Synth-Voice0-AnalogOscillator1")),
          filterParams (recordFor ("Synth-Voice0-AnalogFilter1")),
          vcaParams (recordFor ("Synth-Voice0-VCA1")),
          other (2),
          envelope (1)
    {
        oscParams.set ("on", 1.0f);
        oscParams.set ("vol", -3.0f);
        oscParams.set ("num_osc", 5.0f);
        filterParams.set ("cutoff", 900.0f);
        filterParams.set ("res", 0.4f);
        filterParams.set ("drive", 0.5f);
        filterParams.set ("drywet", 1.0f);
        filterParams.set ("type", 0.0f);
        osc = makeModule<brc::AnalogOscillator> (oscParams);
        filter = makeModule<brc::AnalogFilter> (filterParams);
        vca = makeModule<brc::VCA> (vcaParams);

        for (brc::AudioModule* m : { (brc::AudioModule*) osc.get(), (brc::AudioModule*) filter.get(), (brc::AudioModule*) vca.get() })
            m->prepare (48000.0, 64);

        // The lanes of a voice group: each layer its own, gathered around the block.
        brc::AnalogOscillator::shareSawLanes ({ osc.get() });
        brc::AnalogFilter::shareSteadyLanes ({ filter.get() });

        connect (*osc->getOutput ("out0"), *filter->getInput ("in0"));
        connect (*other.getOutputs()[1], *filter->getInput ("in1"));
        connect (*osc->getOutput ("out1"), *filter->getInput ("in1"));
        connect (*filter->getOutput ("out0"), *vca->getInput ("in0"));
        connect (*filter->getOutput ("out1"), *vca->getInput ("in1"));
        connect (*envelope.getOutputs()[0], *vca->getInput ("adsr_in"));

        osc->getOutput ("out1")->mayMirror = mirrors;
        filter->getOutput ("out1")->mayMirror = mirrors;
        other.getOutputs()[1]->buffer.clear();
    }

    void block (int n, bool otherSounds, float otherValue, float envelopeValue)
    {
        EventBuffer events;
        juce::AudioBuffer<float> unused (2, 64);

        if (otherSounds)
            other.fill (1, otherValue);
        else
            other.getOutputs()[1]->buffer.clear();

        envelope.fill (0, envelopeValue);
        auto* sawLanes = brc::AnalogOscillator::sawLanesOf (osc.get());
        auto* filterLanes = brc::AnalogFilter::steadyLanesOf (filter.get());
        sawLanes->begin();
        osc->processBlock (events, unused, n);
        sawLanes->finish();
        filterLanes->begin();
        filter->processBlock (events, unused, n);
        filterLanes->finish();
        bus.clear();
        vca->processBlock (events, bus, n);
    }

    ModuleParams oscParams, filterParams, vcaParams;
    SourceModule other, envelope;
    std::unique_ptr<brc::AnalogOscillator> osc;
    std::unique_ptr<brc::AnalogFilter> filter;
    std::unique_ptr<brc::VCA> vca;
    juce::AudioBuffer<float> bus { 2, 64 };
};

/** Both layers block after block while notes start (the filter reset, as a voice's start
    does), the oscillator leaves its normal waves for its stereo stack and comes back, the
    second source sounds into one channel and falls silent, the filter changes mode, and a short
    block comes between; in a few rounds the cutoff moves (the ladders ramp) or the filter blends
    with its input (the mixer ramps). Every port's samples as its readers see them (a mirror's
    twin for a mirror) and the amplifier's bus are those of the layer that writes everything,
    and the mirrors are taken exactly where they may be. */
TEST (LayerMirrors, AMonoLayerWritesOneChannelAndSoundsAsTheOneThatWritesBoth)
{
    struct Block
    {
        const char* what;
        int wave; // 0 sine, 2 saw, 4 the stereo stack
        bool otherSounds;
        int type;
        int length;
        bool newNote;
        bool oscMirrors, filterMirrors; // expected of the mirroring layer (the filter's once its ramps have ended)
    };

    const Block blocks[] = {
        { "a new note, a saw, mono", 2, false, 0, 64, true, true, true },
        { "a saw, mono again", 2, false, 0, 64, false, true, true },
        { "the right input gets a second source", 2, true, 0, 64, false, true, false },
        { "mono, the ladders' states apart", 2, false, 0, 64, false, true, false },
        { "a new note through the band-pass", 2, false, 1, 64, true, true, true },
        { "the stack, stereo", 4, false, 1, 64, false, false, false },
        { "the stack again", 4, false, 1, 64, false, false, false },
        { "a new note, a sine through the high-pass", 0, false, 2, 64, true, true, true },
        { "a short block", 0, false, 2, 29, false, true, true },
        { "a new note, the low-pass", 0, false, 0, 64, true, true, true },
        { "the stack between sines", 4, true, 0, 64, false, false, false },
        { "a new note, a saw", 2, false, 0, 64, true, true, true },
        { "a saw again", 2, false, 0, 64, false, true, true },
    };

    Layer mirrored (true), written (false);
    int filterMirrored = 0;

    for (int round = 0; round < 70; ++round)
    {
        // The cutoff moves in rounds 30 and 31, the mixer blends in rounds 50 and 51; the ramps
        // from the first prepare and from those moves have long ended ten rounds later.
        const float cutoff = round == 30 || round == 31 ? 2400.0f : 900.0f;
        const float drywet = round == 50 || round == 51 ? 0.6f : 1.0f;
        const bool settled = (round >= 10 && round < 30) || (round >= 42 && round < 50) || round >= 62;

        for (size_t b = 0; b < std::size (blocks); ++b)
        {
            const auto& block = blocks[b];
            const std::string what = std::string (block.what) + ", round " + std::to_string (round);

            for (auto* layer : { &mirrored, &written })
            {
                layer->oscParams.set ("wavetype", (float) block.wave);
                layer->filterParams.set ("cutoff", cutoff);
                layer->filterParams.set ("type", (float) block.type);
                layer->filterParams.set ("drywet", drywet);

                if (block.newNote)
                    layer->filter->reset();

                layer->block (block.length, block.otherSounds, 0.125f + 0.01f * (float) b, 0.75f - 0.001f * (float) round);
            }

            const int n = block.length;

            for (const char* port : { "out0", "out1" })
            {
                const auto& oscPort = mirrored.osc->getOutput (port)->resolvedPort();
                const auto& filterPort = mirrored.filter->getOutput (port)->resolvedPort();
                ASSERT_TRUE (sameBits (oscPort.buffer.getReadPointer (0), written.osc->getOutput (port)->buffer.getReadPointer (0), n))
                    << what << ", the oscillator's " << port;
                ASSERT_TRUE (sameBits (filterPort.buffer.getReadPointer (0), written.filter->getOutput (port)->buffer.getReadPointer (0), n))
                    << what << ", the filter's " << port;
            }

            for (int channel = 0; channel < 2; ++channel)
                ASSERT_TRUE (sameBits (mirrored.bus.getReadPointer (channel), written.bus.getReadPointer (channel), n))
                    << what << ", bus channel " << channel;

            EXPECT_EQ (written.osc->getOutput ("out1")->mirror, nullptr) << what;
            EXPECT_EQ (written.filter->getOutput ("out1")->mirror, nullptr) << what;
            const bool oscMirrors = mirrored.osc->getOutput ("out1")->mirror == mirrored.osc->getOutput ("out0");
            const bool filterMirrors = mirrored.filter->getOutput ("out1")->mirror == mirrored.filter->getOutput ("out0");
            EXPECT_EQ (oscMirrors, block.oscMirrors) << what;
            EXPECT_TRUE (filterMirrors ? block.filterMirrors : ! settled || ! block.filterMirrors) << what;
            filterMirrored += filterMirrors ? 1 : 0;
        }
    }

    EXPECT_GT (filterMirrored, 8 * 36);
}

/** An oscillator whose "out1" modulates its own pitch (fed back through a cable, read in place):
    the modulation reads last block's "out1" while the block writes "out0", so a mirror of
    "out0" must not be read through the twin being written. Normal waves (a mirror) and the
    stack (both written) take turns; the mirroring oscillator sounds as the writing one. */
TEST (LayerMirrors, AnOscillatorFedBackFromItsMirrorSoundsAsOneThatWritesBoth)
{
    struct Osc
    {
        explicit Osc (bool mirrors) : params (recordFor ("Synth-Voice0-AnalogOscillator1"))
        {
            params.set ("on", 1.0f);
            params.set ("vol", -6.0f);
            params.set ("num_osc", 3.0f);
            module = makeModule<brc::AnalogOscillator> (params);
            module->prepare (48000.0, 64);
            auto* in = module->getInput ("pitch_mod_in");
            auto* cable = new brc::AudioCable (in, module->getOutput ("out1"));
            cable->gain = 1.0f;
            in->cables.add (cable);
            module->getOutput ("out1")->mayMirror = mirrors;
        }

        ModuleParams params;
        std::unique_ptr<brc::AnalogOscillator> module;
    };

    Osc mirrored (true), written (false);
    const int waves[] = { 2, 2, 4, 0, 0, 4, 4, 1, 2, 3, 4, 2 };
    EventBuffer events;
    juce::AudioBuffer<float> unused (2, 64);

    for (int round = 0; round < 20; ++round)
        for (size_t b = 0; b < std::size (waves); ++b)
        {
            for (auto* o : { &mirrored, &written })
            {
                o->params.set ("wavetype", (float) waves[b]);
                o->module->processBlock (events, unused, 64);
            }

            for (const char* port : { "out0", "out1" })
                ASSERT_TRUE (sameBits (mirrored.module->getOutput (port)->resolvedPort().buffer.getReadPointer (0),
                                       written.module->getOutput (port)->buffer.getReadPointer (0), 64))
                    << "round " << round << ", block " << b << ", " << port;
        }
}

/** A reader that holds a port's buffer itself (as a scope tap does) cannot follow a mirror: an
    output whose mayMirror is off is written as ever, whatever it carries. */
TEST (LayerMirrors, AnOutputThatMayNotMirrorIsWrittenItself)
{
    Layer written (false);
    written.oscParams.set ("wavetype", 2.0f);

    for (int b = 0; b < 40; ++b)
    {
        written.block (64, false, 0.0f, 1.0f);
        const auto* out0 = written.osc->getOutput ("out0")->buffer.getReadPointer (0);
        const auto* out1 = written.osc->getOutput ("out1")->buffer.getReadPointer (0);
        ASSERT_TRUE (sameBits (out0, out1, 64)) << "the oscillator, block " << b;
        ASSERT_FALSE (written.osc->getOutput ("out1")->buffer.hasBeenCleared());
        const auto* f0 = written.filter->getOutput ("out0")->buffer.getReadPointer (0);
        const auto* f1 = written.filter->getOutput ("out1")->buffer.getReadPointer (0);
        ASSERT_TRUE (sameBits (f0, f1, 64)) << "the filter, block " << b;
    }
}
} // namespace
