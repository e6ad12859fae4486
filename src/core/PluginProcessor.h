#pragma once

#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "core/TransformerPlaybackControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The audio processor that every deliverable creates: the standalone window and the VST3 and
    VST2 wrappers obtain it from createPluginFilter().

    The bus layout depends on the deliverable and is decided at construction from the wrapper
    type the host code announced: the standalone has a stereo "Input" and a stereo "Output",
    the plug-ins only the stereo "Output". The processor owns the instance's engine, which it
    creates in its constructor (the engine hands the 919 host parameters to the processor).

    The block road (processBlock), in order: transport and tempo; the host's MIDI as engine
    events; the events the user interface queued (taken only when their lock is free); scale
    quantisation; the keyboard state; the chord manager; sub-blocks of at most 64 samples, each
    handing its note events, pitch-wheel moves and "all notes off" to the voice allocator and then
    rendered by the engine; the fades of
    a preset switch; audio previews; every NaN or infinite sample replaced by 0
    (silenceNonFiniteSamples); and the transformer's notes as the host's MIDI output.

    Threads: processBlock runs on the audio thread and never allocates, logs or waits on a lock
    other than the keyboard state's; the transformer switches and the tempo are atomics set from
    the message thread; everything else runs on the host's message thread.
*/
class PluginProcessor : public juce::AudioProcessor,
                        public brc::TransformerPlaybackControl,
                        public juce::ValueTree::Listener,
                        public juce::VSTCallbackHandler
{
public:
    /** The processor as a host creates it: the wrapper type decides the deliverable. */
    PluginProcessor();

    /** A processor for tools and tests: the deliverable and the engine's options are given. */
    PluginProcessor (bool isStandaloneInstance, brc::EngineOptions engineOptions);

    ~PluginProcessor() override;

    /** True when this instance runs inside the standalone application. */
    bool isStandalone() const noexcept { return standalone; }

    /** The instance's engine. Message thread (the editor, the standalone holder, tools). */
    brc::Engine& getEngine() noexcept { return *engine; }

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    /** Set once the first editor of this instance has been created. Message thread. */
    bool wasEditorCreated() const noexcept { return editorCreated; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** The preset, the preset extras and the instance settings as "PLUGINSTATE". */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores a saved state later on the message thread; null or empty data is ignored. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void setDisableTransformerOnPlayback (bool shouldDisable) override;
    void setOutputTransformerMidi (bool shouldOutput) override;

    bool isDisablingTransformerOnPlayback() const noexcept { return disableTransformerOnPlayback.load(); }
    bool isOutputtingTransformerMidi() const noexcept { return outputTransformerMidi.load(); }

    /** The tempo used when the host gives none: the instance setting "standaloneBpm" (120 when
        absent). Any thread. */
    double getStandaloneBpm() const noexcept { return currentBpm.load(); }

    /** The gain of the fade-in after a preset switch (1 when none runs). Audio thread. */
    float getFadeGain() const noexcept { return fadeGain; }

    /** The events of the last block as the sub-blocks received them: the host's and the user
        interface's, after scale quantisation and the keyboard state. The thread that processes
        the blocks (tools and tests read it between blocks). */
    const EventBuffer& getBlockEvents() const noexcept { return blockEvents; }

    /** Blocks in which a sample that was not a number had to be silenced. Any thread. */
    int getSilencedBlocks() const noexcept { return silencedBlocks.load (std::memory_order_relaxed); }

    /** The vendor-specific VST2 call voiceCountsOpcode (its index; any other is answered 0):
        value 0 answers the engine's rendered sub-blocks, value 1 the voices summed over them
        (brc::Engine::getRenderedSubBlocks, getSoundedVoiceSubBlocks), so that a host loop can
        tell how many voices played a stretch of blocks. Any thread. */
    static constexpr juce::int32 voiceCountsOpcode = 0x4f725663; // 'OrVc'
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                           float opt) override;

    /** Follows "standaloneBpm" of the instance settings. Message thread. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    explicit PluginProcessor (bool isStandaloneInstance);
    static BusesProperties makeBuses (bool standaloneInstance);

    /** Audio at the input channels (the standalone's) wakes a resting engine. */
    void wakeOnInput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void followTransport (double& tempo) noexcept;
    void quantiseHostNotes() noexcept;
    void renderSubBlocks (juce::AudioBuffer<float>& buffer, const EventBuffer& outputEvents, int numSamples) noexcept;
    void applyPresetFades (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void writeTransformerMidi (juce::MidiBuffer& midi, const EventBuffer& outputEvents) noexcept;

    // Declared first so that it is destroyed last of the members.
    std::unique_ptr<brc::Engine> engine;

    const bool standalone;
    float fadeGain = 1.0f;
    EventBuffer blockEvents;
    EventBuffer quantizedEvents;
    double lastPpqPosition = 0.0;
    bool wasPlaying = false;
    std::atomic<bool> disableTransformerOnPlayback { true };
    std::atomic<bool> outputTransformerMidi { false };
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<int> silencedBlocks { 0 };
    int currentSampleRate = 44100;
    bool editorCreated = false;

    // The sub-block the engine renders into, sized in prepareToPlay for the output channels and
    // 64 samples; processBlock only narrows it, never reallocates it.
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
