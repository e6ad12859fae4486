#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/**
    The standalone application's audio device manager: JUCE's device types for the platform,
    with JACK's made quiet until the user picks it.

    On Linux the manager looks for devices of every type when it starts, and looking for JACK
    devices opens a JACK client. With no JACK server running, libjack then writes several lines
    to standard error ("Cannot connect to server socket ...", "jack server is not running or
    cannot be started", ...) although the user plays through ALSA and never asked for JACK. So
    the JACK type is wrapped: libjack's error and information messages are dropped while JACK is
    not the manager's current device type, and written to standard error (as libjack itself
    does) while it is, so a user who picks JACK still learns why no JACK device appears. JUCE
    already opens its clients without starting a server.

    libjack keeps one message handler per process, so the switch is process-wide: with several
    managers in one process the one that looked for devices last decides.

    Thread: message thread, like juce::AudioDeviceManager. The message handler itself may run on
    any thread (libjack calls it from its own threads too); it never blocks.
*/
class StandaloneDeviceManager : public juce::AudioDeviceManager
{
public:
    StandaloneDeviceManager() = default;

    /** JUCE's types for the platform; the JACK type, when there is one, wrapped as described
        above. Called by the manager the first time it needs its device types. */
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    class QuietJackType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneDeviceManager)
};
