#include "standalone/StandaloneDeviceManager.h"

#include "standalone/StandaloneTestHooks.h"

#include <atomic>
#include <cstdio>
#include <memory>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace
{
/** True while libjack's messages reach standard error. */
std::atomic<bool> jackMessagesShown { false };

void writeJackMessage (const char* text)
{
    if (text != nullptr && jackMessagesShown.load (std::memory_order_relaxed))
    {
        std::fputs (text, stderr);
        std::fputc ('\n', stderr);
    }
}

/** Points libjack's error and information handlers at writeJackMessage. The library is the one
    JUCE loads (the same name, so the same loaded object), and stays loaded like JUCE's. */
void installJackMessageFilter()
{
#if JUCE_LINUX || JUCE_BSD
    static const bool installed = []
    {
        void* library = dlopen ("libjack.so.0", RTLD_LAZY);

        if (library == nullptr)
            library = dlopen ("libjack.so", RTLD_LAZY);

        if (library == nullptr)
            return false;

        using SetHandler = void (*) (void (*) (const char*));

        for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<SetHandler> (dlsym (library, name)))
                set (writeJackMessage);

        return true;
    }();

    juce::ignoreUnused (installed);
#endif
}
} // namespace

//==============================================================================
/** JUCE's JACK device type, unchanged except that each time it looks for devices or opens one
    it first lets libjack's messages through or not, by whether JACK is the manager's current
    device type. */
class StandaloneDeviceManager::QuietJackType : public juce::AudioIODeviceType,
                                               private juce::AudioIODeviceType::Listener
{
public:
    QuietJackType (juce::AudioDeviceManager& managerToAsk, std::unique_ptr<juce::AudioIODeviceType> jackType)
        : juce::AudioIODeviceType (jackType->getTypeName()),
          manager (managerToAsk),
          inner (std::move (jackType))
    {
        installJackMessageFilter();
        inner->addListener (this);
    }

    ~QuietJackType() override
    {
        inner->removeListener (this);
    }

    void scanForDevices() override
    {
        updateMessageSwitch();
        inner->scanForDevices();
    }

    juce::StringArray getDeviceNames (bool wantInputNames) const override { return inner->getDeviceNames (wantInputNames); }
    int getDefaultDeviceIndex (bool forInput) const override { return inner->getDefaultDeviceIndex (forInput); }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return inner->getIndexOfDevice (device, asInput); }
    bool hasSeparateInputsAndOutputs() const override { return inner->hasSeparateInputsAndOutputs(); }

    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override
    {
        updateMessageSwitch();
        return inner->createDevice (outputDeviceName, inputDeviceName);
    }

private:
    void updateMessageSwitch()
    {
        jackMessagesShown.store (manager.getCurrentAudioDeviceType() == getTypeName(), std::memory_order_relaxed);
    }

    // The manager listens to this wrapper, so the inner type's news are passed on.
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    juce::AudioDeviceManager& manager;
    std::unique_ptr<juce::AudioIODeviceType> inner;
};

//==============================================================================
void StandaloneDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    // A scripted session hears the app through a file instead of a sound card.
    if (const auto hooks = StandaloneTestHooks::getFolder(); hooks != juce::File())
    {
        types.add (StandaloneTestHooks::createSinkType (hooks).release());
        return;
    }

    juce::AudioDeviceManager::createAudioDeviceTypes (types);

    for (int i = 0; i < types.size(); ++i)
    {
        if (types[i]->getTypeName() == "JACK")
        {
            std::unique_ptr<juce::AudioIODeviceType> jack (types.removeAndReturn (i));
            types.insert (i, new QuietJackType (*this, std::move (jack)));
        }
    }
}
