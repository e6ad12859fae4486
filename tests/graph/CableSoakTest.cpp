// An audio thread renders the graph through juce::AudioProcessorPlayer, which holds the
// processor's callback lock around every callback, while the message thread adds, removes,
// undoes, redoes and rebuilds connections. Meant to run under ThreadSanitizer as well.
#include "core/Identifiers.h"
#include "graph/GraphTestSupport.h"
#include "graph/NodeManager.h"
#include "library/PresetManager.h"
#include "support/BareProcessor.h"
#include "support/TestSupport.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
using namespace orvelle::graphtest;

/** Renders the graph as the engine will: in sub-blocks of 64 samples, the modulation group, every
    voice group, then the effect levels, with the master output module's two outputs copied out. */
class GraphProcessor : public orvelle::test::BareProcessor
{
public:
    explicit GraphProcessor (brc::AudioGraph& graphToRender)
        : BareProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          graph (graphToRender)
    {
        // Found once here, so the audio thread does no search by name. The pointer stays in use
        // for the processor's whole life, so the graph must keep this module.
        outModule = graph.findModule ("MasterFx-MasterFx0-OutModule1");
    }

    const juce::String getName() const override { return "GraphProcessor"; }
    // Ignores the host's block size and prepares for 64, the longest piece processBlock() ever
    // passes on.
    void prepareToPlay (double sampleRate, int) override { graph.prepare (sampleRate, 64); }

    // Cuts the callback into pieces of at most 64 samples; a device block of 200 becomes 64, 64,
    // 64 and 8, so a short last piece is rendered in every callback.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // The tempo moves from block to block, as a host's may.
        graph.setTempo (callbacks.load() % 2 == 0 ? 120.0f : 96.0f);

        for (int start = 0; start < buffer.getNumSamples(); start += 64)
        {
            const int n = juce::jmin (64, buffer.getNumSamples() - start);
            // Clears all 64 samples, so nothing from the previous piece remains behind a shorter
            // one.
            work.clear();
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < n; ++i)
                    work.setSample (ch, i, 0.1f * std::sin (phase + 0.05f * (float) i));
            // Advances by the samples really used, which keeps the sine continuous across pieces:
            // a full piece moves it on by 64 * 0.05 = 3.2 radians.
            phase += 0.05f * (float) n;

            // Sources run before the modules that read them: LFOs before the voices they modulate,
            // and voices before effects that take a voice envelope. Another order would hand on
            // values of the previous piece.
            graph.getModulationLevel()->process (events, work, n);
            for (auto* voice : graph.getSynthLevel()->getGroups())
                voice->process (events, work, n);
            graph.renderEffectLevels (events, work, n, true);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* source = outModule->getOutputs()[ch]->buffer.getReadPointer (0);
                for (int i = 0; i < n; ++i)
                {
                    // Only raises a flag, which stays up once set; the test checks it after the
                    // audio thread has stopped.
                    if (! std::isfinite (source[i]))
                        nonFinite = true;
                    buffer.setSample (ch, start + i, source[i]);
                }
            }
        }

        // Counted at the end, so a higher number tells the waiting test thread that a whole block
        // has been rendered.
        ++callbacks;
    }

    using BareProcessor::processBlock;

    // Both atomics are written by the audio thread and read by the test thread.
    std::atomic<int> callbacks { 0 };
    std::atomic<bool> nonFinite { false };

private:
    brc::AudioGraph& graph;
    brc::AudioModule* outModule = nullptr;
    juce::AudioBuffer<float> work { 4, 64 };
    EventBuffer events;
    float phase = 0.0f;
};

/** Just enough of a device for the player to learn the rate, block size and channels. */
class OfflineDevice : public juce::AudioIODevice
{
public:
    OfflineDevice() : AudioIODevice ("Offline", "Offline") {}
    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    // In JUCE an empty string from open() means success.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    // The value 3 has bits 0 and 1 set, which marks two active output channels.
    juce::BigInteger getActiveOutputChannels() const override { return juce::BigInteger (3); }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Deliberately no multiple of 64: 200 leaves a remainder of 8 samples.
    static constexpr int blockSize = 200;
};

/** Calls the player the way a device thread does, as fast as it can with a short pause. */
class OfflineAudioThread : public juce::Thread
{
public:
    explicit OfflineAudioThread (juce::AudioProcessorPlayer& playerToDrive) : Thread ("offline audio"), player (playerToDrive) {}

    // Loops until stopThread() raises the exit flag. The buffers are allocated before the loop,
    // and the device has no inputs, hence the null pointer and the count of 0.
    void run() override
    {
        std::vector<float> left ((size_t) OfflineDevice::blockSize), right ((size_t) OfflineDevice::blockSize);
        float* outputs[] = { left.data(), right.data() };
        const juce::AudioIODeviceCallbackContext context {};

        while (! threadShouldExit())
        {
            player.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, OfflineDevice::blockSize, context);
            // wait() rather than sleep(), as stopThread() also notifies the thread and so ends the
            // pause early.
            wait (1);
        }
    }

private:
    juce::AudioProcessorPlayer& player;
};

TEST (CableSoak, ConnectionsChangeWhileTheAudioThreadRenders)
{
    LogCapture quiet;
    brc::PresetManager presets;
    CatalogueGraph g ({}, false);
    GraphProcessor processor (g.graph);
    // The manager gets the same lock that the player holds around each callback. That shared lock
    // is what keeps a cable change from landing in the middle of a render; a lock of its own would
    // protect nothing here.
    brc::NodeManager nodes (g.graph, processor.getCallbackLock(), presets);
    brc::wiring::createDefaultConnections (nodes);
    brc::wiring::wireNoiseEnvelopes (nodes);
    brc::wiring::setDefaultChannelOffsets (g.graph);
    // Taken before any connection exists, as the baseline for the final count.
    const int fixedCables = g.countAllCables();

    juce::AudioProcessorPlayer player;
    OfflineDevice device;
    player.setProcessor (&processor);
    // Lets the player read rate and block size from the device and prepare the processor, which
    // has to happen before the thread delivers its first callback.
    player.audioDeviceAboutToStart (&device);

    OfflineAudioThread audio (player);
    audio.startThread();

    // The routes cover one LFO into every voice, envelopes paired voice by voice, all voices
    // summed into one effect input, and a single pair. The preset step below uses the first three.
    const juce::String routes[][2] = {
        { "Modulation-Modulation0-Lfo1-out", "Synth-AnalogFilter1-cutoffModIn" },
        { "Modulation-Modulation0-Lfo2-out", "Synth-AnalogFilter2-driveModIn" },
        { "Synth-ADSR2-adsr_out", "Synth-AnalogFilter1-driveModIn" },
        { "Synth-Voice*-ADSR5-adsr_out", "InsertFx-InsertFx1-Chorus2-amountModIn" },
        { "Modulation-Modulation0-PerformMod1-out", "MasterFx-MasterFx0-Crossfader1-levelModIn" },
    };

    // A fixed seed repeats the same choices on each run; only the interleaving with the audio
    // thread varies.
    juce::Random random (99);
    auto& undo = presets.getUndoManager();
    const int rounds = 120;

    for (int round = 0; round < rounds; ++round)
    {
        // Starts a transaction per round, so an undo takes back this round's changes and not those
        // of earlier rounds.
        undo.beginNewTransaction();
        const auto& route = routes[random.nextInt (5)];
        // The result is ignored on purpose: a route drawn again while its connection still stands
        // is refused with -1.
        nodes.addConnection (route[0], route[1], random.nextFloat());
        orvelle::test::runTimersFor (1);

        auto& objects = nodes.getConnectionList().getObjects();
        if (! objects.isEmpty())
        {
            auto* connection = objects[random.nextInt (objects.size())];
            connection->amount = random.nextFloat();
            connection->invert = random.nextBool();
        }

        // Rounds 0 and 4 of each six leave their changes standing; the other four undo, redo,
        // remove or load a preset. With 120 rounds each case comes up 20 times.
        switch (round % 6)
        {
            case 1: undo.undo(); break;
            case 2: undo.redo(); break;
            case 3:
                if (! objects.isEmpty())
                    nodes.removeConnection (objects[0]->getUuidString());
                break;
            case 5:
                // getOrCreateChildWithName() returns the child, so getParent() climbs back to the
                // PRESET tree, which now holds an empty CONNECTIONS list.
                presets.updatePresetState (juce::ValueTree (brc::ids::PRESET).getOrCreateChildWithName (brc::ids::CONNECTIONS, nullptr)
                                               .getParent());
                {
                    // Appended straight to the live tree without an undo manager, so these three
                    // arrive as single additions right after the rebuild and cannot be undone.
                    auto list = presets.getPresetState().getChildWithName (brc::ids::CONNECTIONS);
                    for (int k = 0; k < 3; ++k)
                        list.appendChild (makeConnection (routes[k][0], routes[k][1], 0.5), nullptr);
                }
                break;
            default: break;
        }

        // Every round overlaps at least one audio callback.
        const int seen = processor.callbacks.load();
        orvelle::test::pumpUntil ([&] { return processor.callbacks.load() > seen; });
    }

    // Let everything posted arrive, with audio still running, then stop it.
    orvelle::test::runTimersFor (50);
    const int callbacks = processor.callbacks.load();
    // The thread ends first, then the player stops and lets go of the processor. From here on
    // nothing renders, so the graph can be walked below without the lock.
    audio.stopThread (2000);
    player.audioDeviceStopped();
    player.setProcessor (nullptr);

    EXPECT_GE (callbacks, rounds) << "the audio thread rendered all along";
    EXPECT_FALSE (processor.nonFinite.load());

    // The cables are exactly those of the connections in the list; the fixed cables are intact.
    int fixed = 0, connectionCables = 0;
    // Fixed wiring carries no uuid, which is how the two kinds are told apart.
    for (auto* in : g.graph.getAllInputs())
        for (auto* cable : in->cables)
            (cable->uuid.isEmpty() ? fixed : connectionCables) += 1;

    int expected = 0;
    // Three counts must agree: cables found on the inputs, the manager's total, and the sum over
    // listed connections. A cable left behind by a removed connection would break the match.
    for (auto* connection : nodes.getConnectionList().getObjects())
        expected += nodes.getNumCablesOf (connection->getUuidString());

    EXPECT_EQ (fixed, fixedCables);
    EXPECT_EQ (connectionCables, nodes.getNumConnectionCables());
    EXPECT_EQ (connectionCables, expected);
}
} // namespace
