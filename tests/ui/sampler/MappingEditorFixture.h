#pragma once

// The mapping editor's panels over a real instrument: "Kit", one group of three one-second
// samples in three key zones (0-40, 41-80, 81-127), imported from an SFZ and loaded.

#include "SamplerUiFixtures.h"
#include "ui/sampler/GroupsPanel.h"
#include "ui/sampler/SampleEditPanel.h"
#include "ui/sampler/SampleListPanel.h"

namespace orvelle::samplerui
{
/** Records the action messages of one broadcaster. */
struct MessageLog : juce::ActionListener
{
    explicit MessageLog (juce::ActionBroadcaster& b) : source (b) { source.addActionListener (this); }
    ~MessageLog() override { source.removeActionListener (this); }
    void actionListenerCallback (const juce::String& m) override { messages.add (m); }
    int count (const juce::String& m) const
    {
        int n = 0;
        for (auto& s : messages)
            n += s == m ? 1 : 0;
        return n;
    }
    juce::ActionBroadcaster& source;
    juce::StringArray messages;
};

class MappingEditorSuite : public InstrumentSuite
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** The group's samples' file names, in order. */
    juce::StringArray sampleFiles();
    brc::Group::Ptr firstGroup();

    std::unique_ptr<brc::GroupsPanel> groups;
    std::unique_ptr<brc::SampleListPanel> list;
    std::unique_ptr<brc::SampleEditPanel> edit;
};
} // namespace orvelle::samplerui
