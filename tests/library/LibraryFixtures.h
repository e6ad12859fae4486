#pragma once

#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "library/samples/PersistentStore.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace orvelle::librarytest
{
/** Points the data folder (ORVELLE_DATA_DIR) at a fresh empty folder for the object's life, and
    back afterwards. */
class ScopedDataFolder
{
public:
    ScopedDataFolder();
    ~ScopedDataFolder();

    const juce::File& get() const noexcept { return folder; }
    juce::File presets() const { return folder.getChildFile ("Presets"); }

    /** Every file below the data folder as relative paths, sorted. */
    juce::StringArray listEverything() const;

private:
    juce::File folder;
    juce::String previous;
};

/** A "PRESET" tree with name, tag, uuid and optional favourite flag and PARAM values. */
juce::ValueTree presetTree (const juce::String& name, const juce::String& tag = "Default",
                            const juce::String& uuid = juce::Uuid().toString(), bool favorite = false,
                            const std::vector<std::pair<juce::String, double>>& params = {});

/** Presets/<folder>/pack.xml with the given title (and date when not empty); returns the folder. */
juce::File writePack (const juce::File& presetsFolder, const juce::String& folderName, const juce::String& title,
                      const juce::String& date = {});

/** Writes the tree as the preset file <folder>/<name>.preset. */
juce::File writePreset (const juce::File& packFolder, const juce::ValueTree& tree);

/** Collects the manager's action strings (they arrive on the message thread). */
struct ActionLog : public juce::ActionListener
{
    explicit ActionLog (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~ActionLog() override { broadcaster.removeActionListener (this); }
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    int count (const juce::String& message) const;

    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};
/** Collects every log line written while it lives. */
struct LogCapture : public juce::Logger
{
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }
    bool contains (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);
        for (auto& l : lines)
            if (l.contains (text))
                return true;
        return false;
    }

    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** A test over one sample manager, made on first use and destroyed (with the sample store) at
    tear-down, before the test's data folder goes. */
class SampleManagerFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        manager.reset();
        brc::PersistentStore::deleteInstance();
    }

    brc::SampleManager& samples()
    {
        if (manager == nullptr)
            manager = std::make_unique<brc::SampleManager>();
        return *manager;
    }

    std::unique_ptr<brc::SampleManager> manager;
};

/** Writes the audio with JUCE's writer for the file's extension (WAV, AIFF, FLAC, Ogg; 16 bits),
    or for ".mp3" through Debian's lame at 192 kbit/s. */
juce::File writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate);

/** A sine of `hz` at `rate` and amplitude 0.5, `seconds` long, on every channel. */
juce::File writeSine (const juce::File& file, double hz, double rate = 44100.0, double seconds = 1.0, int channels = 1);
} // namespace orvelle::librarytest
