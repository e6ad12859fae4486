#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvelle::test
{
/** An audio processor that does nothing: every call JUCE requires has a neutral answer (no MIDI,
    no editor, one program, no state, blocks cleared). Tests and benchmarks that need a processor
    to own parameters, or an AudioProcessorPlayer to drive, derive from it and override only what
    they use. Header-only, so that the benchmarks can use it too.
*/
class BareProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override { return "BareProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace orvelle::test
