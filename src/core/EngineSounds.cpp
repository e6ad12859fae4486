// The dice's sounds: the layers' sound parameters rolled and a new instrument or sample picked.

#include "core/Engine.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"

#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "library/instruments/InstrumentManager.h"
#include "params/AudioParam.h"
#include "params/ParameterManager.h"
#include "params/Randomiser.h"

namespace brc
{
namespace
{
// One row for each layer, indexed from zero, so row 0 holds the modules numbered 1.
// randomizeSounds passes the rows of the layers taking part to the randomiser, and a module
// missing from its row is not offered to it.
const char* const layerModules[2][4] = {
    { "Synth-AnalogOscillator1", "Synth-Sampler1", "Synth-MultiSampler1", "Synth-Eq1" },
    { "Synth-AnalogOscillator2", "Synth-Sampler2", "Synth-MultiSampler2", "Synth-Eq2" },
};

// Layers count from 0 in the code and from 1 in parameter ids: layer 0 gives "Synth-Engines1", and
// with "-On" added the id "Synth-Engines1-On".
juce::String layerPrefix (int engineIndex)
{
    return "Synth-Engines" + juce::String (engineIndex + 1);
}

// A category that fails this test is not held on to, and the next pick is drawn from the whole
// list instead.
bool usableCategory (const juce::String& category)
{
    return category.isNotEmpty() && category != "Imported" && category != "Default";
}
} // namespace

// A manager that does not exist counts as idle, so a missing one cannot keep checkMissingSounds
// waiting.
bool Engine::areSoundsLoading() const
{
    for (const auto* manager : { instrumentManagerA.get(), instrumentManagerB.get() })
        if (manager != nullptr && manager->isBusy())
            return true;

    return sampleManager != nullptr && sampleManager->isLoading();
}

juce::StringArray Engine::findMissingSounds() const
{
    juce::StringArray missing;

    for (int layer = 0; layer < 2; ++layer)
    {
        const auto* on = getParam (layerPrefix (layer) + "-On");
        const auto* selected = getParam (layerPrefix (layer) + "-Selected");

        // A layer that is switched off, or whose parameters are not there, is passed by: its
        // missing files cannot be heard.
        if (on == nullptr || selected == nullptr || on->get() != 1.0f)
            continue;

        // The layer's source: 0 the multi-sample instrument, 1 the single sample, 2 the oscillator.
        const int source = juce::roundToInt (selected->get());
        juce::StringArray found;

        if (source == 0)
        {
            if (auto* instruments = layer == 0 ? instrumentManagerA.get() : instrumentManagerB.get())
                found = instruments->findMissingSounds();
        }
        else if (source == 1)
        {
            if (auto* simpler = layer == 0 ? simplerManagerA.get() : simplerManagerB.get())
                found = simpler->findMissingSounds();
        }

        // The layer is named in front, since both layers may lack a sound: layer 1 gives "layer B:
        // " and then the manager's own line.
        for (const auto& line : found)
            missing.add ("layer " + juce::String (layer == 0 ? "A" : "B") + ": " + line);
    }

    return missing;
}

// Runs again and again from missingSoundsTimer until the loads have settled, then reports once.
// One busy check puts quietChecks back to 0, so the sequence idle, idle, busy, idle, idle, idle
// reports only at the sixth check.
void Engine::checkMissingSounds()
{
    // Idle must hold for a few checks: an ending load may post work that starts another.
    quietChecks = areSoundsLoading() ? 0 : quietChecks + 1;

    if (quietChecks < 3)
        return;

    // Stopped before the search, so the same load is not reported again at the next tick.
    missingSoundsTimer.stopTimer();
    lastMissingSounds = findMissingSounds();

    if (lastMissingSounds.isEmpty())
        return;

    const auto name = presetManager->getPresetState().getProperty (ids::name).toString();
    juce::Logger::writeToLog ("Engine: the preset \"" + name + "\" plays what could not be loaded: " + lastMissingSounds.joinIntoString ("; "));

    if (missingSoundsNotifier != nullptr)
        missingSoundsNotifier ("Missing Sounds", "The preset \"" + name + "\" plays sounds that could not be found, and sounds without them:\n\n"
                                                     + lastMissingSounds.joinIntoString ("\n"));
}

// Rolls the layers chosen by engineSelector: 0 or 1 for a single layer, -1 for both. The sound
// parameters are rolled first, then each layer gets a new sample or instrument, and the Monopoly
// switch is set last.
void Engine::randomizeSounds (float amount, int engineSelector)
{
    if (parameterManager == nullptr)
        return;

    bool takesPart[2] {};

    for (int layer = 0; layer < 2; ++layer)
    {
        auto* on = getParam (layerPrefix (layer) + "-On");
        // A layer that is switched off is left alone even when it is selected. If its On parameter
        // cannot be found, the layer counts as on.
        takesPart[layer] = (engineSelector == layer || engineSelector == -1) && (on == nullptr || on->get() == 1.0f);
    }

    // Leaves before the extras are put together, so the crossfader is not rolled when no layer
    // takes part.
    if (! takesPart[0] && ! takesPart[1])
        return;

    juce::StringArray modules;
    juce::StringArray extras { "MasterFx-MasterFx0-Crossfader1-Level" };

    for (int layer = 0; layer < 2; ++layer)
    {
        if (! takesPart[layer])
            continue;

        for (const auto* id : layerModules[layer])
            modules.add (id);

        extras.add ("Synth-AnalogOscillator" + juce::String (layer + 1) + "-Vol");
    }

    randomiser->randomizeLevelParameters (modules, amount, extras);

    for (int layer = 0; layer < 2; ++layer)
    {
        if (! takesPart[layer])
            continue;

        const auto info = getEngineSoundInfo (layer);
        pickRandomSoundForEngine (layer, info.type, info.category);
    }

    // Layers that play an instrument end with Monopoly at 0, whatever the steps before have set.
    // The change is marked as coming from the randomiser.
    for (int layer = 0; layer < 2; ++layer)
        if (takesPart[layer] && isEngineInInstrumentMode (layer))
            if (auto* mono = getParam (layerPrefix (layer) + "-Monopoly"))
                mono->setValueAndStore (0.0f, ParamChangeSource::randomiser);
}

// Tells which kind of source a layer has and the category of the sound loaded in it. The type is
// the text shown for the Selected parameter, so the comparisons with "Instruments" and "Sampler"
// depend on that wording. Other types leave the category empty, and an index other than 0 or 1
// gives an empty result.
Engine::SoundInfo Engine::getEngineSoundInfo (int engineIndex) const
{
    if (engineIndex != 0 && engineIndex != 1)
        return {};

    SoundInfo info;

    if (auto* selected = getParam (layerPrefix (engineIndex) + "-Selected"))
        info.type = selected->getCurrentValueAsText().trim();

    if (info.type == "Instruments")
    {
        if (auto* manager = getInstrumentManager (engineIndex == 0 ? "Instrument-A" : "Instrument-B"))
            if (auto current = manager->getCurrentInstrument())
                info.category = current->getPrimaryTag();
    }
    else if (info.type == "Sampler")
    {
        if (auto* simpler = getSimplerManager (engineIndex == 0 ? "Simpler-A" : "Simpler-B"))
        {
            const auto samples = simpler->getSamples();

            // The first sample stands for the whole simpler: its primary tag becomes the category.
            if (! samples.isEmpty() && samples.getFirst() != nullptr)
                info.category = samples.getFirst()->descriptor.primaryTag;
        }
    }

    return info;
}

bool Engine::isEngineInInstrumentMode (int engineIndex) const
{
    return getEngineSoundInfo (engineIndex).type == "Instruments";
}

// Loads a random sound of the layer's present type. The draw stays within previousCategory if the
// type is still previousType and the category is usable; if nothing is found there, it is made
// from the full list. The current sound is not excluded, so the same one may come up again. Types
// other than "Sampler" and "Instruments" change nothing.
void Engine::pickRandomSoundForEngine (int engineIndex, const juce::String& previousType, const juce::String& previousCategory)
{
    if (engineIndex != 0 && engineIndex != 1)
        return;

    auto& random = juce::Random::getSystemRandom();
    const auto type = getEngineSoundInfo (engineIndex).type;
    const bool keepCategory = type == previousType && usableCategory (previousCategory);

    if (type == "Sampler")
    {
        auto* simpler = getSimplerManager (engineIndex == 0 ? "Simpler-A" : "Simpler-B");

        if (simpler == nullptr || sampleManager == nullptr)
            return;

        if (keepCategory)
        {
            for (auto* tag : sampleManager->getTags())
            {
                // An empty tag is passed over, as nextInt needs a range above zero. With 3 samples
                // it returns 0, 1 or 2.
                if (tag->name == previousCategory && ! tag->samples.isEmpty())
                {
                    simpler->setSample (tag->samples[random.nextInt (tag->samples.size())]->uuid);
                    return;
                }
            }
        }

        const auto& all = sampleManager->getAvailableSamples();

        if (! all.isEmpty())
            simpler->setSample (all[random.nextInt (all.size())].uuid);

        return;
    }

    if (type == "Instruments")
    {
        auto* manager = getInstrumentManager (engineIndex == 0 ? "Instrument-A" : "Instrument-B");

        if (manager == nullptr)
            return;

        if (keepCategory)
        {
            // Primary tags are searched before the others, so when both groups have a tag of this
            // name, the primary one supplies the instrument.
            for (const bool primary : { true, false })
            {
                for (const auto& tag : manager->getInstruments (primary))
                {
                    if (tag->name == previousCategory && ! tag->entries.isEmpty())
                    {
                        manager->loadInstrumentWithUuid (tag->entries[random.nextInt (tag->entries.size())]->uuid, true);
                        return;
                    }
                }
            }
        }

        const auto& list = manager->getInstrumentList();

        // Reached when no category was kept or no tag with entries matched it. An empty list
        // leaves the loaded instrument in place.
        if (! list.empty())
            manager->loadInstrumentWithUuid (list[(size_t) random.nextInt ((int) list.size())]->getUuid().toString(), true);
    }
}
} // namespace brc
