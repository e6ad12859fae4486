#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The audio processor that every deliverable creates: the standalone window and the VST3 and
    VST2 wrappers obtain it from createPluginFilter().

    The bus layout depends on the deliverable and is decided at construction from the wrapper
    type the host code announced: the standalone has a stereo "Input" and a stereo "Output",
    the plug-ins only the stereo "Output".
*/
class PluginProcessor : public juce::AudioProcessor
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    /** True when this instance runs inside the standalone application. */
    bool isStandalone() const noexcept { return standalone; }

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

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    explicit PluginProcessor (bool isStandaloneInstance);
    static BusesProperties makeBuses (bool standaloneInstance);

    const bool standalone;
    int currentSampleRate = 44100;

    // Until the preset manager exists, the instance state is this tree alone.
    juce::ValueTree pluginState { "PLUGINSTATE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
