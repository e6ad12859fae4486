#include "core/PluginProcessor.h"

namespace
{
bool loadedAsStandalone()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}


/** Placeholder until the editor exists. */
class PlaceholderEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlaceholderEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        setSize (760, 512);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff16161c));
        g.setColour (juce::Colours::white);
        g.setFont (28.0f);
        g.drawText ("Orvelle", getLocalBounds(), juce::Justification::centred);
    }
};
} // namespace

juce::AudioProcessor::BusesProperties PluginProcessor::makeBuses (bool standaloneInstance)
{
    auto buses = BusesProperties();

    if (standaloneInstance)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

PluginProcessor::PluginProcessor() : PluginProcessor (loadedAsStandalone())
{
}

PluginProcessor::PluginProcessor (bool isStandaloneInstance)
    : juce::AudioProcessor (makeBuses (isStandaloneInstance)),
      standalone (isStandaloneInstance)
{
}

PluginProcessor::~PluginProcessor() = default;

const juce::String PluginProcessor::getName() const { return "Orvelle"; }

void PluginProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = (int) sampleRate;
}

void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    if (standalone && layouts.getMainInputChannelSet() != out)
        return false;

    return true;
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return ! standalone; }
bool PluginProcessor::producesMidi() const { return ! standalone; }

bool PluginProcessor::hasEditor() const { return true; }
juce::AudioProcessorEditor* PluginProcessor::createEditor() { return new PlaceholderEditor (*this); }

int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = pluginState.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName ("PLUGINSTATE"))
            pluginState = juce::ValueTree::fromXml (*xml);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
