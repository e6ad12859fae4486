#pragma once

#include <juce_dsp/juce_dsp.h>

namespace brcdsp::tube
{
/**
    The gains before and after a stage's circuits (two channels), gliding over 10 ms to the
    targets the stage's drive gives them.

    Threads: prepare on the thread that prepares the processor; the rest on the audio thread,
    without allocation.
*/
class StageGains
{
public:
    struct Values
    {
        float pre, post;
    };

    /** Both gains start at values, whatever was heard before, and glide over 10 ms from then on. */
    void prepare (double sampleRate, int blockSize, Values values)
    {
        setTargets (values);
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, blockSize), 2 };

        for (auto* gain : { &pre, &post })
        {
            gain->prepare (spec);
            gain->setRampDurationSeconds (0.01);
        }
    }

    void setTargets (Values values) noexcept
    {
        pre.setGainLinear (values.pre);
        post.setGainLinear (values.post);
    }

    void processPre (juce::dsp::AudioBlock<float>& block) noexcept { pre.process (juce::dsp::ProcessContextReplacing<float> (block)); }
    void processPost (juce::dsp::AudioBlock<float>& block) noexcept { post.process (juce::dsp::ProcessContextReplacing<float> (block)); }

private:
    juce::dsp::Gain<float> pre, post;
};
} // namespace brcdsp::tube
